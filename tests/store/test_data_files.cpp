/*
 * Loads, edits and saves dataset files in a folder made afresh for each case, then compares the
 * bytes on disk and the rows in memory with values written out by hand. Bytes go through the table
 * reader and writer alone in the first cases; later ones go through a Workspace, whose path, lock
 * and tables the load and save functions share. A load comes before a save in most of them,
 * because its outcome decides whether the save may replace the file. Other cases make a load, a
 * save or a lock fail and check that the old file, the tables and the held lock survive.
 */
#include "base/language.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/data_folder.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <unistd.h>

namespace {
// A dataset folder with a workspace on it, locked as the program would hold it.
struct Dataset {
    // Members are built in the order they are declared, and later ones use earlier ones: the store
    // needs the config path from env, and the workspace needs the store and the clock. Moving env
    // or clock below their users would hand out objects that do not exist yet.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    // A fixed clock makes dated names predictable: copies kept before a conversion end in
    // .bak-2026-03-05.
    FixedTimeSource clock{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts;
    QString folder = env.MakeFolder(QStringLiteral("ds"));

    // The lock is opened directly on the folder, with no load or save involved. Passing false
    // gives a workspace that has the path but not the lock, which is how the reader cases are set
    // up.
    explicit Dataset(bool locked = true)
    {
        ws.DataPath = folder;
        if (locked)
            ws.Lock.Open(folder);
    }
    QString File(const char* name) const { return JoinPath(folder, QString::fromLatin1(name)); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        TestEnv::WriteFile(File(name), bytes);
    }
    QByteArray Read(const char* name) const { return TestEnv::ReadFile(File(name)); }
};

// Rows as "a,b|c": cells joined with commas, rows with bars.
QString Shape(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& r : rows)
        lines.append(r.join(u','));
    return lines.join(u'|');
}

// The stored cells of every row.
QString StoredShape(const StringTable& table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.RowCount(); ++r)
        rows.append(table.Row(r));
    return Shape(rows);
}

// Shows the cells the reader stored, with no padding or trimming, so empty cells at the end of a
// line stay visible: "x\t" gives "x,".
QString ReadShape(const QByteArray& bytes)
{
    StringTable t;
    ReadTableBytes(bytes, t);
    return StoredShape(t);
}

// Asks for a fixed number of cells in every row and then cuts the empty ones at the end, so rows
// stored at different widths compare equal. With width 11, a row holding 100, A and nine empty
// cells shows as "100,A", while an empty cell between filled ones keeps its comma. Cells beyond
// the width do not show.
QString Shape(const StringTable& table, int width)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < width; ++c)
            cells.append(table.Cell(c, r));
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows.append(cells);
    }
    return Shape(rows);
}

// Folder check that brings the folder back, as a user pressing Retry after reconnecting.
class RestoringCheck final : public DataFolderCheck {
public:
    // Lets a test prove how often one operation asked for the folder.
    int calls = 0;
    FolderState WaitForFolder(Workspace& ws) override
    {
        ++calls;
        QDir().mkpath(ws.DataPath);
        return FolderState::Ready;
    }
};
}  // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once for each row of it. A failed QVERIFY or QCOMPARE
// returns from the slot at once, so anything that must be undone has to happen before the check.
class TestDataFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableText_data();
    void tableText();
    void rowsWrittenAtDeclaredWidth();
    void decodeBytes_data();
    void decodeBytes();
    void validLinesSavedByteForByte();
    void mappedRowsOutliveTheirFile();
    void streamedBytesAreTheTablesBytes();
    void tasksFormats_data();
    void tasksFormats();
    void originalKeptBeforeConversion();
    void emptyLinesCostNoRows();
    void emptyFolderGetsNewFiles();
    void unlockedLoadCreatesNothing();
    void taskLogFormats();
    void unknownTaskLogIsLeftAlone_data();
    void unknownTaskLogIsLeftAlone();
    void diarySpecialDaysAndNameLists();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void unreadableFileIsNeverOverwritten();
    void missingFolder_data();
    void missingFolder();
    void badTasksFiles_data();
    void badTasksFiles();
    void lockIsHeldAndTakenBack();
};

void TestDataFiles::tableText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rows");
    QTest::newRow("CR LF") << QByteArray("a\tb\r\nc\r\n") << "a,b|c";
    QTest::newRow("lone CR") << QByteArray("a\tb\rc\r") << "a,b|c";
    QTest::newRow("lone LF") << QByteArray("a\nb\tc\n") << "a|b,c";
    QTest::newRow("no final break") << QByteArray("a\r\nb") << "a|b";
    // CR LF is one break in that order only. Here LF ends "a" and the CR then ends an empty line
    // of its own.
    QTest::newRow("LF CR ends two lines") << QByteArray("a\n\rb") << "a||b";
    QTest::newRow("empty line inside") << QByteArray("a\r\n\r\nb\r\n") << "a||b";
    QTest::newRow("empty file is one empty row") << QByteArray() << "";
    QTest::newRow("only a line break") << QByteArray("\r\n") << "";
    QTest::newRow("empty cells kept") << QByteArray("\t\tx\t\r\n") << ",,x,";
    // Lines are looked at sixteen bytes at a time: TABs, line ends and characters at its edges.
    QTest::newRow("TABs at 15 and 16") << QByteArray("aaaaaaaaaaaaaaa\t\tbbbbbbbbbbbbbbb\tc")
                                       << "aaaaaaaaaaaaaaa,,bbbbbbbbbbbbbbb,c";
    // Eight letters and seven TABs take bytes 0 to 14, which puts CR at 15 and LF at 16. The pair
    // is split between two blocks and must still count as one line end.
    QTest::newRow("line end at 16 after TABs")
        << QByteArray("a\tb\tc\td\te\tf\tg\th\r\nnext line of more than sixteen\tx")
        << "a,b,c,d,e,f,g,h|next line of more than sixteen,x";
    // Fourteen letters and a TAB put the two bytes of é at 15 and 16, so the character must be
    // checked across the block edge.
    QTest::newRow("character across 16")
        << QByteArray("aaaaaaaaaaaaaa\t\xc3\xa9\taaaaaaaaaaaaaaaaa\t")
        << QString::fromUtf8("aaaaaaaaaaaaaa,é,aaaaaaaaaaaaaaaaa,");
    // E9 followed by a TAB is not valid UTF-8, so the line is read as Windows-1252, where E9 is é.
    // The bad byte lies in the second block, after a first block of plain ASCII.
    QTest::newRow("stray byte after 16")
        << QByteArray("aaaaaaaaaaaaaaaaaaaa\t\xe9\tbbbbbbbbbbbbbbbbbbbbbbbbb\r\n")
        << QString::fromUtf8("aaaaaaaaaaaaaaaaaaaa,é,bbbbbbbbbbbbbbbbbbbbbbbbb");
}

void TestDataFiles::tableText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rows);
    QCOMPARE(ReadShape(bytes), rows);
}

void TestDataFiles::rowsWrittenAtDeclaredWidth()
{
    // Cells are addressed as column, then row. The first row is left unset and is still written as
    // eleven empty cells, that is ten TABs. The cell at column 12 lies outside the eleven written
    // columns and does not reach the file.
    StringTable t(11);
    t.SetRowCount(2);
    t.SetCell(1, 1, QStringLiteral("Grüße"));
    t.SetCell(12, 1, QStringLiteral("beyond the width"));
    // The literal is broken before the "e" because that letter is a hex digit: joined up, it would
    // become part of the \x9f escape. Other literals here are split for the same reason.
    QCOMPARE(FormatTableBytes(t, 11), QByteArray("\t\t\t\t\t\t\t\t\t\t\r\n\tGr\xc3\xbc\xc3\x9f"
                                                 "e\t\t\t\t\t\t\t\t\t\r\n"));
    // A separator inside a cell would break the row apart: it is written as a blank.
    StringTable bad(2);
    bad.SetCell(0, 0, QStringLiteral("a\tb"));
    bad.SetCell(1, 0, QStringLiteral("c\r\nd"));
    // CR and LF are replaced one by one, so the pair inside the cell becomes two blanks.
    QCOMPARE(FormatTableBytes(bad, 2), QByteArray("a b\tc  d\r\n"));
    // A table made with a width alone already has one empty row. The tasks writer puts its format
    // line in front and pads that to eleven cells as well.
    QCOMPARE(FormatTasksBytes(StringTable(11)),
             QByteArray("300\t\t\t\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\t\t\t\r\n"));
}

void TestDataFiles::decodeBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac") << QString::fromUtf8("Café €");
    QTest::newRow("Windows-1252 letters")
        << QByteArray("Caf\xe9 \xfc\xdf") << QString::fromUtf8("Café üß");
    QTest::newRow("Windows-1252 high controls")
        << QByteArray("\x80\x85\x8a\x93\x94\x99\x9f") << QString::fromUtf8("€…Š“”™Ÿ");
    // Windows-1252 gives these five bytes no character, so each becomes the code point of the same
    // value instead of a replacement mark. No byte of the input is lost that way.
    QTest::newRow("unassigned bytes stay controls")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    // Each line on its own: one stray byte makes a Windows line of its own line only.
    QTest::newRow("stray byte spoils its line")
        << QByteArray("\xc3\xa9\t\xe9") << QString::fromUtf8("Ã©,é");
    QTest::newRow("UTF-8 lines beside a Windows line")
        << QByteArray("Gr\xc3\xbc\xc3\x9f"
                      "e\r\nM\xfc"
                      "ller\tK\xc3\xb6ln\r\n\xe2\x82\xac")
        << QString::fromUtf8("Grüße|Müller,KÃ¶ln|€");
    // C3 would need a continuation byte, and the search for it ends at the line break. The first
    // line is therefore Windows text, while the second is judged afresh and gives é.
    QTest::newRow("sequence cut at the line end")
        << QByteArray("a\xc3\r\n\xc3\xa9") << QString::fromUtf8("aÃ|é");
    // C0 AF is a two-byte form of a slash and ED A0 80 encodes a surrogate. A strict decoder must
    // refuse both, after which each byte is read as its Windows-1252 character.
    QTest::newRow("overlong and surrogate forms are not UTF-8")
        << QByteArray("\xc0\xaf\n\xed\xa0\x80") << QString::fromUtf8("À¯|í\u00a0€");
    // The mark is dropped at the start of the file when its line is valid UTF-8. It does not
    // settle the encoding of the rest: the E9 in the second line still makes that one a Windows
    // line.
    QTest::newRow("byte order mark of a UTF-8 file") << QByteArray("\xef\xbb\xbf"
                                                                   "Caf\xc3\xa9\r\nx\xe9")
                                                     << QString::fromUtf8("Café|xé");
    QTest::newRow("byte order mark bytes of a Windows line are text")
        << QByteArray("\xef\xbb\xbf\xe9") << QString::fromUtf8("ï»¿é");
    QTest::newRow("a mark inside a line is a character") << QByteArray("a\r\n\xef\xbb\xbf"
                                                                       "b")
                                                         << QString::fromUtf8("a|\ufeffb");
}

void TestDataFiles::decodeBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(ReadShape(bytes), text);
}

void TestDataFiles::validLinesSavedByteForByte()
{
    // A file that went through a Windows program: only its Windows line changes when saved.
    Dataset d;
    // The row already has eleven cells, so saving has no reason to pad it, and any difference in
    // its bytes would come from decoding or encoding.
    const QByteArray utf8Task("0\tR\xc3\xa9union \xe2\x80\x93 Caf\xc3\xa9\t36526\tB\xc3\xbcro\t\t"
                              "\xe2\x9c\x93 fertig\x1b\t\t\t\t\t\r\n");
    d.Write(DataFile::Tasks, "300\t\t\t\t\t\t\t\t\t\t\r\n" + utf8Task +
                                 "0\tStra\xdf"
                                 "e\t\t\t\t\t\t\t\t\t\r\n");
    QVERIFY(LoadTasks(d.ws, d.prompts));
    QVERIFY(SaveTasks(d.ws));
    // The single byte DF comes back as C3 9F, since a save writes UTF-8 throughout.
    QCOMPARE(d.Read(DataFile::Tasks), "300\t\t\t\t\t\t\t\t\t\t\r\n" + utf8Task +
                                          "0\tStra\xc3\x9f"
                                          "e\t\t\t\t\t\t\t\t\t\r\n");
}

void TestDataFiles::mappedRowsOutliveTheirFile()
{
    // A command maps a large tasks file: the rows read the same as from a plain read, and stay
    // as read after the file is replaced and the mapping is no longer asked for.
    Dataset d;
    QByteArray file = "300\t\t\t\t\t\t\t\t\t\t\r\n";
    for (int i = 0; i < 2000; ++i)
        file += "0\tTask " + QByteArray::number(i) +
                " with a name of some length, R\xc3\xa9union\t" + QByteArray::number(46000 + i) +
                "\tHome\t\t\t\t\t\t0\t\r\n";
    file += "0\tStra\xdf"
            "e\t\t\t\t\t\t\t\t\t\r\n";  // a Windows line among them
    // The rows take about 69 bytes each, so 2000 of them make roughly 138,000 bytes, well over the
    // 65,536 asked for here.
    QVERIFY(file.size() > 64 * 1024);
    d.Write(DataFile::Tasks, file);
    QVERIFY(LoadTasks(d.ws, d.prompts));
    // A copy of the plainly read table, kept as the reference for the mapped load that follows.
    const StringTable read = d.ws.tasks;
    {
        // The request for mapping ends with this block, so every check and the save below run
        // without it.
        const MappedLoads mapped;
        QVERIFY(LoadTasks(d.ws, d.prompts));
    }
    QVERIFY(d.ws.tasks.SameRows(read));
    d.ws.tasks.SetCell(1, 0, QStringLiteral("changed"));
    QVERIFY(SaveTasks(d.ws));
    // The new content has the same size but holds nothing except x, so a cell still being read
    // from this path would show it.
    d.Write(DataFile::Tasks, QByteArray(file.size(), 'x'));
    // Task numbers and row numbers agree because the format line is not kept as a row of the
    // table.
    QCOMPARE(d.ws.tasks.Cell(1, 1999),
             QString::fromUtf8("Task 1999 with a name of some length, Réunion"));
    QCOMPARE(d.ws.tasks.Cell(1, 2000), QString::fromUtf8("Straße"));
    QCOMPARE(d.ws.tasks.Cell(1, 0), QStringLiteral("changed"));
}

void TestDataFiles::streamedBytesAreTheTablesBytes()
{
    // The bytes a save writes piece by piece are those made whole, over several pieces, with a
    // first cell that begins with a mark and cells set by code that hold separators.
    StringTable t(4);
    // At about 45 bytes a row this makes some 900,000 bytes, enough that the writer hands them
    // over in more than one piece.
    t.SetRowCount(20000);
    t.SetCell(0, 0, QString(QChar(0xFEFF)) + QStringLiteral("marked"));
    for (int r = 1; r < t.RowCount(); ++r)
        t.SetRow(r, {QString::number(r), QStringLiteral("a row of some length to fill pieces")});
    t.SetCell(2, 7, QStringLiteral("tab\there"));
    t.SetCell(6, 8, QStringLiteral("beyond the width"));
    for (int format : {-1, 250}) {
        QByteArray pieces;
        int count = 0;
        // The piece is a view that does not own its bytes, so it is copied into the result within
        // the call.
        WriteTableBytes(t, 4, format, [&](QByteArrayView piece) {
            pieces += piece;
            ++count;
        });
        QVERIFY(count > 1);
        QCOMPARE(pieces, FormatTableBytes(t, 4, format));
    }
    // The reader drops one mark at the start of a file. The writer therefore puts a mark of its
    // own before a first cell that begins with one, and the cell's own mark survives the next
    // load.
    QVERIFY(FormatTableBytes(t, 4).startsWith("\xef\xbb\xbf\xef\xbb\xbfmarked"));
}

void TestDataFiles::tasksFormats_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("tasks");  // fields 0 to 4 and beyond, trailing empties cut
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("readable");
    QTest::newRow("current") << QByteArray("300\t\t\t\t\t\t\t\t\t\t\r\n100\tA\t36526.5\tP\r\n")
                             << "100,A,36526.5,P" << false << true;
    // From 300 upwards rows are taken as they stand, so Y stays Y instead of becoming 100.
    QTest::newRow("above current, no conversion")
        << QByteArray("999\r\nY\tA\r\n") << "Y,A" << false << true;
    // In this format the completion cell is a yes or no: Y becomes 100, and even a cell that
    // already reads 100 becomes 0.
    QTest::newRow("intermediate: Y is done, all else 0")
        << QByteArray("250\r\nY\tA\r\n50\tB\r\n100\tC\r\n") << "100,A|0,B|0,C" << false << true;
    // Notes alone do not make a row a task. With no name in it the row keeps its Y unchanged,
    // while the named row below has its N turned into 0.
    QTest::newRow("intermediate: a blank row gets no completion")
        << QByteArray("250\r\nY\t\t\t\t\tnotes\r\nN\tA\r\n") << "Y,,,,,notes|0,A" << false << true;
    // Three date cells shrink to one, so the project moves from cell 5 to cell 3. 1 January 2000
    // becomes day number 36526. A missing date, 30 February and the year 2100 all become 100000,
    // and the empty line leaves no row.
    QTest::newRow("oldest: dates from three cells")
        << QByteArray("Y\tA\t2000\t1\t1\tProj\t1 - High\tnotes\x1b\r\n"
                      "N\tB\t\t\t\tP2\r\n"
                      "\r\n"
                      "N\tC\t2001\t2\t30\tP3\r\n"
                      "N\tD\t2100\t1\t1\r\n")
        << QString::fromUtf8("100,A,36526,Proj,1 - High,notes\x1b|0,B,100000,P2|0,C,100000,P3|"
                             "0,D,100000")
        << true << true;
    // Only a file whose every line starts with the old completion mark is of the oldest format;
    // anything else without a format line is left alone.
    QTest::newRow("a damaged format line")
        << QByteArray("3O0\r\n0\tA\t36526\r\n") << "" << false << false;
    // 200 is a number, but below 250 it is not taken as a format line, and the line does not start
    // with a completion mark either.
    QTest::newRow("a format number below the intermediate one")
        << QByteArray("200\r\nY\tA\r\n") << "" << false << false;
    QTest::newRow("foreign TAB file")
        << QByteArray("Name\tWhen\r\nfoo\tbar\r\n") << "" << false << false;
    QTest::newRow("old rows and one that is not")
        << QByteArray("Y\tA\t2000\t1\t1\r\nfoo\tbar\r\n") << "" << false << false;
    // No line is there to contradict the old format, yet no warning is shown: the load succeeds
    // with one empty row.
    QTest::newRow("empty file is no old task") << QByteArray() << "" << false << true;
}

void TestDataFiles::tasksFormats()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, tasks);
    QFETCH(bool, warned);
    QFETCH(bool, readable);
    Dataset d;
    d.Write(DataFile::Tasks, file);
    QString error;
    QCOMPARE(LoadTasks(d.ws, d.prompts, QString(), &error), readable);
    QCOMPARE(Shape(d.ws.tasks, 11), tasks);
    QCOMPARE(d.ws.tasks.DeclaredWidth(), 11);
    // The two texts arrive as a single message, and just for the oldest format. The 250 format is
    // converted without a word.
    QCOMPARE(d.prompts.messages,
             warned ? QStringList{MessageText(206) + u'\n' + MessageText(207)} : QStringList());
    QCOMPARE(d.Read(DataFile::Tasks), file);  // converted only in memory until the next save
    if (!readable) {
        QVERIFY(error.startsWith(MessageText(1200)));
        d.ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("typed meanwhile"));
        // A failed load blocks later saves even after the user has typed something, because the
        // rows in memory do not stand for what is in the file.
        QVERIFY(!SaveTasks(d.ws));
        QCOMPARE(d.Read(DataFile::Tasks), file);  // never overwritten
        return;
    }
    QVERIFY(SaveTasks(d.ws));
    // Whatever format was read, the save writes the 300 format line at full width.
    QVERIFY(d.Read(DataFile::Tasks).startsWith("300\t\t\t\t\t\t\t\t\t\t\r\n"));
}

void TestDataFiles::originalKeptBeforeConversion()
{
    Dataset d;
    const QString kept = d.File(DataFile::Tasks) + QStringLiteral(".bak-2026-03-05");
    const QByteArray old("250\r\nY\tA\r\n");
    d.Write(DataFile::Tasks, old);
    QVERIFY(LoadTasks(d.ws, d.prompts));
    // The copy is made while loading, when the tasks file itself is still unchanged, so the
    // original exists before any save can replace it.
    QCOMPARE(TestEnv::ReadFile(kept), old);
    // Loaded again the same day with other bytes: the first copy stays, the second is numbered.
    const QByteArray older("N\tB\t2000\t1\t1\r\n");
    d.Write(DataFile::Tasks, older);
    QVERIFY(LoadTasks(d.ws, d.prompts));
    QCOMPARE(TestEnv::ReadFile(kept), old);
    // Copies are told apart by content as well as by date: a second original on the same day gets
    // "-2" after the date instead of replacing the first.
    QCOMPARE(TestEnv::ReadFile(kept + QStringLiteral("-2")), older);
    // A new tasks file holds no task, so nothing of it is kept; a reader without the lock
    // converts in memory only and keeps nothing either.
    Dataset fresh;
    QVERIFY(LoadTasks(fresh.ws, fresh.prompts));
    Dataset reader(false);
    reader.Write(DataFile::Tasks, old);
    QVERIFY(LoadTasks(reader.ws, reader.prompts));
    QCOMPARE(QDir(fresh.folder).entryList({QStringLiteral("*.bak-*")}, QDir::Files), QStringList());
    QCOMPARE(QDir(reader.folder).entryList({QStringLiteral("*.bak-*")}, QDir::Files),
             QStringList());
    // The task log too, before its converted form is written.
    const QByteArray oldLog("Old\t2000\t1\t2\tP\t\t2000\t1\t3\r\n");
    d.Write(DataFile::TaskLog, oldLog);
    QVERIFY(LoadTaskLog(d.ws, d.prompts));
    QCOMPARE(TestEnv::ReadFile(d.File(DataFile::TaskLog) + QStringLiteral(".bak-2026-03-05")),
             oldLog);
    // Loading an old log writes the converted form at once, unlike tasks, which stay in the old
    // format on disk until a save.
    QVERIFY(d.Read(DataFile::TaskLog).startsWith("250\t"));
}

void TestDataFiles::emptyLinesCostNoRows()
{
    Dataset d;
    const QByteArray task("0\tA\t\t\t\t\t\t\t\t\t\r\n");
    // 4 << 20 and 1 << 20 make 4,194,304 LFs before the task and 1,048,576 CRs after it. A row for
    // each would leave over five million rows; just the one with content may remain.
    d.Write(DataFile::Tasks,
            "300\r\n" + QByteArray(4 << 20, '\n') + task + QByteArray(1 << 20, '\r'));
    QVERIFY(LoadTasks(d.ws, d.prompts));
    QCOMPARE(d.ws.tasks.RowCount(), 1);
    QCOMPARE(d.ws.tasks.Cell(TaskField::TaskName, 0), QStringLiteral("A"));
}

void TestDataFiles::emptyFolderGetsNewFiles()
{
    Dataset d;
    QVERIFY(LoadTasks(d.ws, d.prompts));
    QVERIFY(LoadProjects(d.ws));
    QVERIFY(LoadAssignees(d.ws));
    QVERIFY(LoadDiary(d.ws));
    QVERIFY(LoadSpecialDays(d.ws));
    QVERIFY(LoadTaskLog(d.ws, d.prompts));
    // The file a load creates carries the older 250 format line, and it is the first save that
    // brings it to 300 and eleven cells.
    QCOMPARE(d.Read(DataFile::Tasks), QByteArray("250\r\n\t\t\t\t\t\t\t\t\r\n"));
    QCOMPARE(d.Read(DataFile::TaskLog), QByteArray("250\r\n"));
    QCOMPARE(d.Read(DataFile::Diary), QByteArray("1\t1\t1\t\t\r\n"));
    for (const char* empty : {DataFile::Special, DataFile::Projects, DataFile::Assignees}) {
        // The list files are created empty, so their existence is checked apart from their
        // content: reading back no bytes would not tell an empty file from a missing one.
        QVERIFY2(QFile::exists(d.File(empty)), empty);
        QCOMPARE(d.Read(empty), QByteArray());
    }
    QVERIFY(d.prompts.messages.isEmpty());
    QCOMPARE(d.ws.tasks.RowCount(), 1);
    QCOMPARE(d.ws.taskLog.RowCount(), 2);  // placeholder and the empty table's row
    // The new file counts as the intermediate format; its blank row is no task and gets no
    // completion.
    QVERIFY(SaveTasks(d.ws));
    QCOMPARE(d.Read(DataFile::Tasks),
             QByteArray("300\t\t\t\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\t\t\t\r\n"));
}

void TestDataFiles::unlockedLoadCreatesNothing()
{
    // A reader that does not hold the lock writes nothing into the dataset.
    Dataset d(false);
    QVERIFY(LoadTasks(d.ws, d.prompts));
    QVERIFY(LoadDiary(d.ws));
    QVERIFY(LoadTaskLog(d.ws, d.prompts));
    QCOMPARE(QDir(d.folder).entryList(QDir::Files), QStringList());
    // The reader still gets the starting row in memory, the same one a lock holder would find in a
    // new diary file.
    QCOMPARE(d.ws.diary.Cell(0, 0), QStringLiteral("1"));
}

void TestDataFiles::taskLogFormats()
{
    Dataset d;
    // Old layout: name, due y m d, project, priority, logged y m d, notes, attachment, assignee.
    d.Write(DataFile::TaskLog, "Old\t2000\t1\t2\tP\t2 - Medium\t2000\t1\t3\tn\x1b\t/a.txt\tAnn\r\n"
                               "Nodate\t\t\t\tQ\r\n");
    QVERIFY(LoadTaskLog(d.ws, d.prompts));
    QCOMPARE(d.prompts.messages, QStringList{MessageText(203) + u'\n' + MessageText(204)});
    // The expected text begins with a bar because row 0 is the empty placeholder. 2 and 3 January
    // 2000 become 36527 and 36528, and the row without dates gets 100000 in both date cells.
    QCOMPARE(Shape(d.ws.taskLog, 8),
             QString::fromUtf8("|Old,36527,P,2 - Medium,36528,n\x1b,/a.txt,Ann|"
                               "Nodate,100000,Q,,100000"));
    // The converted log is written at once, without the placeholder row.
    QCOMPARE(
        d.Read(DataFile::TaskLog),
        QByteArray("250\t\t\t\t\t\t\t\r\nOld\t36527\tP\t2 - Medium\t36528\tn\x1b\t/a.txt\tAnn\r\n"
                   "Nodate\t100000\tQ\t\t100000\t\t\t\r\n"));
    // Loading the current format again adds the placeholder, which the save writes as an
    // empty second line.
    d.prompts.messages.clear();
    QVERIFY(LoadTaskLog(d.ws, d.prompts));
    QVERIFY(d.prompts.messages.isEmpty());
    // The placeholder and the two logged tasks.
    QCOMPARE(d.ws.taskLog.RowCount(), 3);
    QVERIFY(SaveTaskLog(d.ws));
    QVERIFY(d.Read(DataFile::TaskLog).startsWith("250\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\r\nOld\t"));
}

void TestDataFiles::unknownTaskLogIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("lines of text") << QByteArray("Shopping list\r\nmilk and bread\r\n");
    QTest::newRow("TAB-separated text") << QByteArray("milk\tbread\tbutter\r\ntea\tsugar\r\n");
}

void TestDataFiles::unknownTaskLogIsLeftAlone()
{
    QFETCH(QByteArray, file);
    Dataset d;
    d.Write(DataFile::TaskLog, file);
    // Neither a format line nor the old layout's dates: not taken for an old log and converted.
    QString error;
    // The error must name the file in the platform's own path form, so that the user can find it.
    QVERIFY(!LoadTaskLog(d.ws, d.prompts, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(d.File(DataFile::TaskLog))),
             qPrintable(error));
    QVERIFY(d.prompts.messages.isEmpty());
    // As with tasks, the refused load also blocks the save, although the table in memory is free
    // to use.
    QVERIFY(!SaveTaskLog(d.ws));
    QCOMPARE(d.Read(DataFile::TaskLog), file);
    QCOMPARE(QDir(d.folder).entryList({QStringLiteral("*.bak-*")}, QDir::Files), QStringList());
}

void TestDataFiles::diarySpecialDaysAndNameLists()
{
    Dataset d;
    d.Write(DataFile::Diary, "\t\t3\ttext\x1b\r\n2026\t3\t5\t\r\n2026\t3\t6\tx\x1b\r\n");
    QVERIFY(LoadDiary(d.ws));
    // An empty year or month is filled with 1 and the day that is there stays, so the first row
    // reads 1,1,3.
    QCOMPARE(Shape(d.ws.diary, 4), QString::fromUtf8("1,1,3,text\x1b|2026,3,5|2026,3,6,x\x1b"));
    DropEmptyDiaryRows(d.ws.diary);
    // The row for 5 March has a date but no text and is dropped; the two rows with text stay.
    QCOMPARE(d.ws.diary.RowCount(), 2);
    StringTable onlyEmpty(4);
    onlyEmpty.SetRowCount(3);
    DropEmptyDiaryRows(onlyEmpty);
    // One row is left even when all are empty, so the table does not end up without rows.
    QCOMPARE(onlyEmpty.RowCount(), 1);

    // Six cells are kept, including the two empty ones at the end of them; the seventh, "extra",
    // is cut on loading and is gone from the file after the save.
    d.Write(DataFile::Special, "Ann\tM\t3\t5\t\t\textra\r\n");
    QVERIFY(LoadSpecialDays(d.ws));
    QCOMPARE(d.ws.specialDays.Row(0).size(), 6);
    QVERIFY(SaveSpecialDays(d.ws));
    QCOMPARE(d.Read(DataFile::Special), QByteArray("Ann\tM\t3\t5\t\t\r\n"));

    // Name lists: sorted, unique without regard to case, empty lines name nothing.
    d.Write(DataFile::Projects, "work\r\n\r\nHome\nWORK\rgarden");
    QVERIFY(LoadProjects(d.ws));
    QCOMPARE(d.ws.Projects.Names(), (QStringList{"garden", "Home", "work"}));
    QVERIFY(SaveProjects(d.ws));
    QCOMPARE(d.Read(DataFile::Projects), QByteArray("garden\r\nHome\r\nwork\r\n"));
    NameList copy;
    QVERIFY(ReadNameListFile(d.File(DataFile::Projects), copy));
    QCOMPARE(copy.Names(), d.ws.Projects.Names());
}

void TestDataFiles::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("failAfter");
    QTest::newRow("disk full half-way") << false << 5000 << 4096;
    // The file is written while it is made: the failure comes after pieces went out.
    QTest::newRow("disk full after some pieces") << false << 60000 << 700000;
    QTest::newRow("read-only folder") << true << 5000 << -1;
}

void TestDataFiles::failedSaveKeepsOldFile()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(int, tasks);
    QFETCH(int, failAfter);
    Dataset d;
    const QByteArray old("300\t\t\t\t\t\t\t\t\t\t\r\n0\told task\t100000\t\t\t\t\t\t\t\t\r\n");
    d.Write(DataFile::Tasks, old);
    QVERIFY(LoadTasks(d.ws, d.prompts));
    for (int i = 0; i < tasks; ++i) {
        // New rows go in at the top, so the old task ends up last and the final count is tasks +
        // 1.
        d.ws.tasks.InsertRow(0);
        d.ws.tasks.SetCell(1, 0, QStringLiteral("task %1").arg(i));
    }
    if (readOnlyFolder) {
        // Permission bits do not stop root, so the save would succeed and the case would prove
        // nothing.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        // Read and execute rights still allow entering the folder and reading its files, but no
        // file can be created or renamed in it.
        QFile::setPermissions(d.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        InjectWriteFailureAfter(failAfter);
    }
    QString error;
    // The result is stored and checked further down. A failing QVERIFY here would leave the slot
    // with the write failure still switched on and the folder still read-only, which would upset
    // later tests and the clean-up.
    const bool saved = SaveTasks(d.ws, &error);
    InjectWriteFailureAfter(-1);
    QFile::setPermissions(d.folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(d.Read(DataFile::Tasks), old);
    QCOMPARE(d.ws.tasks.RowCount(), tasks + 1);
    // The failure left nothing behind that blocks saving: with the cause gone, the same rows can
    // be written without loading again.
    QVERIFY(SaveTasks(d.ws));
    const QByteArray last = "task " + QByteArray::number(tasks - 1);
    QVERIFY(d.Read(DataFile::Tasks).contains(last));
}

void TestDataFiles::unreadableFileIsNeverOverwritten()
{
    Dataset d;
    // A folder in place of the file exists at that path but cannot be opened for reading, which
    // tells "unreadable" apart from "missing". A missing file would be created.
    QVERIFY(QDir().mkpath(d.File(DataFile::Tasks)));  // cannot be read as a file
    d.ws.tasks.SetCell(1, 0, QStringLiteral("from the dataset before"));
    QString error;
    QVERIFY(!LoadTasks(d.ws, d.prompts, QString(), &error));
    QVERIFY(error.startsWith(MessageText(906)));
    QCOMPARE(d.ws.tasks.RowCount(), 1);
    // The table is emptied although the load failed; otherwise the next save could write one
    // dataset's tasks into another.
    QVERIFY(d.ws.tasks.Cell(1, 0).isEmpty());  // nothing of another dataset stays
    d.ws.tasks.SetCell(1, 0, QStringLiteral("new task"));
    QVERIFY(!SaveTasks(d.ws, &error));
    QVERIFY(error.startsWith(MessageText(907)));
    QVERIFY(QFileInfo(d.File(DataFile::Tasks)).isDir());
    // The same failure for a backup file being read leaves the tasks alone.
    QVERIFY(!LoadTasks(d.ws, d.prompts, d.File(DataFile::Tasks)));
    QCOMPARE(d.ws.tasks.Cell(1, 0), QStringLiteral("new task"));
}

void TestDataFiles::missingFolder_data()
{
    QTest::addColumn<bool>("isFile");
    QTest::newRow("folder gone") << false;
    QTest::newRow("a file where the folder was") << true;
}

void TestDataFiles::missingFolder()
{
    QFETCH(bool, isFile);
    Dataset d;
    // Nothing is created at this path, while the lock stays on the folder that was set up first.
    d.ws.DataPath = d.env.Path(QStringLiteral("gone"));
    if (isFile)
        TestEnv::WriteFile(d.ws.DataPath, "not a folder");
    QString error;
    QVERIFY(!SaveTasks(d.ws, &error));
    QVERIFY(error.startsWith(MessageText(905)));
    QVERIFY(!LoadTasks(d.ws, d.prompts));
    // Neither the save nor the load made the folder on its own. Doing so could hide a disconnected
    // drive behind a new, empty dataset.
    QCOMPARE(QFileInfo::exists(d.ws.DataPath), isFile);
    QCOMPARE(TestEnv::ReadFile(d.ws.DataPath), isFile ? QByteArray("not a folder") : QByteArray());
    // The rest needs the folder to be created, which cannot work while a file has its name.
    if (isFile)
        return;
    // A folder check that brings the folder back lets the operation go on.
    RestoringCheck check;
    // The workspace is given the address of a local object, which has to outlive every operation
    // that may consult it.
    d.ws.FolderCheck = &check;
    // The load that failed for want of a folder does not block this save, unlike one that failed
    // on an unreadable file.
    QVERIFY(SaveTasks(d.ws));
    QCOMPARE(check.calls, 1);
    QVERIFY(QFile::exists(DataFilePath(d.ws, DataFile::Tasks)));
}

void TestDataFiles::badTasksFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rows");  // -1: any
    QTest::addColumn<QString>("firstTask");
    QByteArray random(200000, Qt::Uninitialized);
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator gen(2026);
    for (char& c : random)
        c = char(gen.bounded(256));
    // How many rows random bytes make is not stated, so -1 and a null name switch off those two
    // checks. The width limit and the round trip are still tested.
    QTest::newRow("random bytes after a format line") << "300\r\n" + random << -1 << QString();
    QTest::newRow("one huge line")
        << ("300\r\n0\t" + QByteArray(8 << 20, 'x')) << 1 << QString(8 << 20, u'x');
    // The length is given because the constructor would otherwise stop at the first NUL. The 14
    // bytes are 5 for the format line, 7 for the row and 2 for its line end.
    QTest::newRow("NUL bytes") << QByteArray("300\r\n0\ta\0b\t\0\r\n", 14) << 1
                               << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QByteArray wide("300\r\n");
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 50; ++c)
            wide += "c" + QByteArray::number(c) + (c < 49 ? "\t" : "\r\n");
    }
    QTest::newRow("50 cells per line") << wide << 3 << QStringLiteral("c1");
    QTest::newRow("only CR line ends") << QByteArray("300\r0\tone\r0\ttwo\r") << 2 << "one";
    // The last line has two cells and no line break, and still counts as a row.
    QTest::newRow("truncated in a line")
        << QByteArray("300\r\n0\tfirst\t100000\r\n0\tsec") << 2 << "first";
}

void TestDataFiles::badTasksFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, rows);
    QFETCH(QString, firstTask);
    Dataset d;
    d.Write(DataFile::Tasks, file);
    QVERIFY(LoadTasks(d.ws, d.prompts));
    if (rows >= 0)
        QCOMPARE(d.ws.tasks.RowCount(), rows);
    // Null means "do not check", which is not the same as an expected empty name, so isEmpty would
    // be the wrong question.
    if (!firstTask.isNull())
        QCOMPARE(d.ws.tasks.Cell(TaskField::TaskName, 0), firstTask);
    for (int r = 0; r < d.ws.tasks.RowCount(); ++r)
        QVERIFY(d.ws.tasks.CellCount(r) <= TaskTableColumns);
    // Whatever was read is written back as a well-formed file of 11-cell rows.
    QVERIFY(SaveTasks(d.ws));
    // The plain table reader knows nothing of task formats and keeps the format line as a row,
    // hence the one extra row in the comparison. That line has to be eleven cells wide too.
    StringTable back;
    ReadTableBytes(d.Read(DataFile::Tasks), back);
    QCOMPARE(back.RowCount(), d.ws.tasks.RowCount() + 1);
    for (int r = 0; r < back.RowCount(); ++r)
        QCOMPARE(back.CellCount(r), TaskTableColumns);
}

void TestDataFiles::lockIsHeldAndTakenBack()
{
    Dataset d(false);
    QVERIFY(OpenDatasetLock(d.ws));
    QVERIFY(HoldsDatasetLock(d.ws));
    QVERIFY(QFile::exists(d.File(DatasetLock::FileName)));
    DatasetLock other;
    QVERIFY(!other.Open(d.folder));  // a second holder is refused, in any process
    QVERIFY(OpenDatasetLock(d.ws));  // the held lock is kept

    // A refused new lock leaves the previous one in place.
    const QString busy = d.env.MakeFolder(QStringLiteral("busy"));
    // A separate lock object holds the second folder, so the workspace's attempt to move there has
    // to fail.
    DatasetLock elsewhere;
    QVERIFY(elsewhere.Open(busy));
    const QString before = d.ws.DataPath;
    d.ws.DataPath = busy;
    QVERIFY(!OpenDatasetLock(d.ws));
    // The path is put back before asking, since the lock still held belongs to the first folder.
    d.ws.DataPath = before;
    QVERIFY(HoldsDatasetLock(d.ws));

    // A lock file deleted meanwhile no longer protects the dataset: the lock is taken again.
    QVERIFY(QFile::remove(d.File(DatasetLock::FileName)));
    QVERIFY(!HoldsDatasetLock(d.ws));
    QVERIFY(OpenDatasetLock(d.ws));
    QVERIFY(HoldsDatasetLock(d.ws));
    // The new lock has to keep others out just as the first one did.
    QVERIFY(!other.Open(d.folder));
}

// Runs the tests with a core application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_data_files.moc"
