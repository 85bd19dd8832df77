/*
 * Checks the task import from raw bytes to stored rows. Most tests build a small task table, run
 * file rows through ImportRows with a field-to-column map, and compare names, cells and the two
 * counts it returns; others call a single step such as ConvertCompletion or ParseDelimited
 * directly. Slots ending in _data supply the rows for the slot of the same name, and QFETCH reads
 * them by column name, so both must agree on name and type. Rows, fields and dates shared by the
 * tests are constants, while tables that change are built inside each test.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/delimited.h"
#include "exchange/exchange_commands.h"
#include "exchange/export_grid.h"
#include "exchange/import_rows.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/task_rows.h"
#include "store/workspace.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

#include <new>

namespace {
const QLocale Us(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);
// A fixed date is passed wherever the import wants the current day, so results don't depend on
// when the tests run.
const QDate Today(2024, 6, 12);

// Expected due dates are built with the store's own day conversion, so these tests check how a
// date is read and not how days are numbered.
QString DayText(const QDate& date)
{
    return FormatDayNumber(DateToDay(date));
}

FieldColumnMap Pairs(std::initializer_list<std::pair<ImportField, int>> pairs)
{
    // Starting from the unpaired map leaves each field that isn't listed without a column. Columns
    // count from 0, and a field listed twice keeps its last column.
    FieldColumnMap map = UnpairedFieldColumnMap();
    for (const auto& [field, column] : pairs)
        map[field] = column;
    return map;
}

// The text in UTF-16 with its byte order mark, little- or big-endian.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        // Each UTF-16 unit is split into two bytes and written in the chosen order: U+20AC gives
        // 20 AC big-endian and AC 20 little-endian. The loop runs over units, not characters, so a
        // surrogate pair goes out as two units in their original order.
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// The rows of a file as the import reads them.
StringTable FileTable(const QList<QStringList>& rows)
{
    StringTable table;
    table.Assign(rows);
    return table;
}

// The last row is short on purpose: it has no percent or due cell. Several tests rely on these
// four rows, on the heading being row 1 and on the mix of fraction and percentage, so a change
// here shifts their expected counts and positions.
const StringTable FileRows = FileTable({{"Subject", "Percent", "Due"},
                                        {"first", "0.5", "6/1/2024"},
                                        {"second", "100", ""},
                                        {"third"}});
}  // namespace

// Qt Test runs the private slots as tests and, by its naming convention, treats a _data slot as
// the table for its partner. A _data slot whose partner is renamed alone no longer feeds it.
class TestImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completion_data();
    void completion();
    void dueDate_data();
    void dueDate();
    void textCellsNeverBreakTheTasksFile();
    void rowsGoToTheTopInReverseFileOrder();
    void tasksWithoutADoneColumnCanBePurged();
    void blankLinesAreSkipped_data();
    void blankLinesAreSkipped();
    void firstDataRowSkipsTheHeading();
    void nothingWithoutPairsOrPastTheEnd();
    void textOnlyInUnpairedColumnsMakesNoTask_data();
    void textOnlyInUnpairedColumnsMakesNoTask();
    void insertingAtTheTopKeepsTheTable();
    void readsFilesAsDataFilesAre_data();
    void readsFilesAsDataFilesAre();
    void exportedFileComesBack();
    void runningOutOfMemoryChangesNothing();
};

void TestImport::completion_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    // A value between -1 and 1 is taken as a fraction and multiplied by 100, so 0.25 gives 25 and
    // -0.5 gives -50.
    QTest::newRow("fraction") << "0.25"
                              << "25";
    // This is the boundary of the fraction rule: 1 already counts as a percentage and must not
    // become 100.
    QTest::newRow("one is one percent") << "1"
                                        << "1";
    QTest::newRow("word") << "done"
                          << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("no clamping") << "250"
                                 << "250";
    // 0.125 and 0.375 are exact in binary, so times 100 they are true ties, 12.5 and 37.5. Ties go
    // to the even neighbour, 12 and 38. A value such as 0.145 would not test this reliably,
    // because its double is not exactly the decimal written.
    QTest::newRow("half down to even") << "0.125"
                                       << "12";
    QTest::newRow("half up to even") << "0.375"
                                     << "38";
    QTest::newRow("2.5 to 2") << "2.5"
                              << "2";
    QTest::newRow("3.5 to 4") << "3.5"
                              << "4";
    QTest::newRow("blanks around") << " 50 "
                                   << "50";
    QTest::newRow("negative fraction") << "-0.5"
                                       << "-50";
    QTest::newRow("comma is no decimal separator") << "0,5"
                                                   << "0";
    // The text is a valid double but far outside any integer range, so it must end as 0, like text
    // that is no number, and not reach an integer conversion.
    QTest::newRow("too large") << "1e300"
                               << "0";
}

void TestImport::completion()
{
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    QCOMPARE(ConvertCompletion(cell), expected);
}

void TestImport::dueDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    // The day text stored for a task without a due date. Cells that can't be read as a date give
    // the same value as an empty cell.
    const QString none = QStringLiteral("100000");
    QTest::newRow("US") << Us << "6/12/2024" << DayText(Today);
    QTest::newRow("US leading zeros") << Us << "06/12/2024" << DayText(Today);
    QTest::newRow("two-digit year") << Us << "6/12/24" << DayText(Today);
    QTest::newRow("two-digit year of the last century")
        << Us << "1/2/80" << DayText(QDate(1980, 1, 2));
    QTest::newRow("German") << German << "12.06.2024" << DayText(Today);
    // Blanks are ignored inside the date as well as around it.
    QTest::newRow("German with blanks") << German << " 12. 6. 2024 " << DayText(Today);
    QTest::newRow("with a time of day") << Us << "6/12/2024 10:00" << none;
    QTest::newRow("another order") << Us << "2024-06-12" << none;
    // 13 can't be a month, and the cell is not retried with day and month exchanged.
    QTest::newRow("day and month swapped") << Us << "13/6/2024" << none;
    QTest::newRow("German text in a US file") << Us << "12.06.2024" << none;
    // An impossible day is refused rather than carried over into March.
    QTest::newRow("no such day") << German << "31.02.2024" << none;
    QTest::newRow("word") << Us << "tomorrow" << none;
    QTest::newRow("empty") << Us << "" << none;
}

void TestImport::dueDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    QCOMPARE(ConvertDueDate(cell, Today, locale), expected);
}

void TestImport::textCellsNeverBreakTheTasksFile()
{
    using enum ImportField;
    const ImportConversion conversion(Today, Us);
    // Tab, CR and LF each turn into one blank, so the CR LF pair leaves two blanks between "Bob"
    // and "now".
    QCOMPARE(conversion.Cell(TaskName, "Call\tBob\r\nnow"), QString("Call Bob  now"));
    QCOMPARE(conversion.Cell(Project, "Home"), QString("Home"));
    const QString esc(NotesLineEnd);
    // Notes with real line breaks get the one-cell form; the one-cell form stays as it is.
    QCOMPARE(conversion.Cell(Notes, "a\r\n\r\nb"), "a" + esc + esc + "b" + esc);
    QCOMPARE(conversion.Cell(Notes, "a" + esc + "b" + esc), "a" + esc + "b" + esc);
}

void TestImport::rowsGoToTheTopInReverseFileOrder()
{
    StringTable main = TaskTable({TaskRow("existing")});
    using enum ImportField;
    // The first data row counts from 1, so passing 1 imports the heading as a task too, which is
    // why four tasks are expected from three real ones.
    const ImportCount count =
        ImportRows(main, FileRows, 1, Pairs({{TaskName, 0}, {Done, 1}, {DueDate, 2}}), Today, Us);
    QCOMPARE(count.rows, 4);
    QCOMPARE(count.tasks, 4);
    QCOMPARE(Names(main), QStringList({"third", "second", "first", "Subject", "existing"}));
    // Row 2 is "first", whose "0.5" becomes 50.
    QCOMPARE(main.Cell(TaskField::Completion, 2), QString("50"));
    QCOMPARE(main.Cell(TaskField::Due, 2), DayText(QDate(2024, 6, 1)));
    // Missing cells and unreadable values; unpaired fields, alarm and recurrence stay empty.
    QCOMPARE(main.Cell(TaskField::Completion, 0), QString("0"));
    // Row 0 is "third", which has no due cell; row 3 is the heading, whose "Due" is no date. Both
    // get the value for no due date.
    QCOMPARE(main.Cell(TaskField::Due, 0), QString("100000"));
    QCOMPARE(main.Cell(TaskField::Due, 3), QString("100000"));
    for (const TaskField f : {TaskField::Project, TaskField::Notes, TaskField::Alarm,
                              TaskField::Recurrence, TaskField::Spare})
        QCOMPARE(main.Cell(f, 1), QString());
    QCOMPARE(main.CurrentRow(), 0);
}

void TestImport::tasksWithoutADoneColumnCanBePurged()
{
    // The environment is declared first so that it outlives the settings store, which uses a file
    // path from it.
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    const FixedTimeSource clock(QDateTime(Today, QTime(9, 0)));
    Workspace ws(store, clock);
    FillTasks(ws.tasks, {TaskRow("existing")});
    // No column is paired with Done, yet completion must be stored as "0" and not left empty like
    // other unpaired fields.
    ImportRows(ws.tasks, FileRows, 2, Pairs({{ImportField::TaskName, 0}}), Today, Us);
    // A task's completion is a percentage: "not done" unless the file says otherwise.
    for (int r = 0; r < 3; ++r)
        QCOMPARE(ws.tasks.Cell(TaskField::Completion, r), QString("0"));
    // Three imported tasks and the existing one make four.
    QCOMPARE(PurgeTasks(ws, PurgeMode::All, Today), 4);
}

void TestImport::blankLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QChar>("separator");
    // Empty lines, lines of blanks or of separators only, in the middle and at the end.
    QTest::newRow("TAB") << QByteArray("a\t6/1/2024\r\n\r\n\t\r\n \r\nb\t\r\n\r\n") << TabSeparator;
    QTest::newRow("semicolon") << QByteArray("a;6/1/2024\r\n\r\n;\r\n \r\nb;\r\n\r\n")
                               << SemicolonSeparator;
    QTest::newRow("final empty line, LF only") << QByteArray("a\t6/1/2024\nb\n\n") << TabSeparator;
    // A single CR ends a line too, so these bytes hold "a", "b" and an empty line.
    QTest::newRow("semicolon, final lone CR")
        << QByteArray("a;6/1/2024\rb;\r\r") << SemicolonSeparator;
}

void TestImport::blankLinesAreSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, separator);
    StringTable main = TaskTable({TaskRow("existing")});
    const ImportCount count =
        ImportRows(main, FileTable(ParseDelimited(bytes, separator)), 1,
                   Pairs({{ImportField::TaskName, 0}, {ImportField::DueDate, 1}}), Today, Us);
    // The row count covers inserted rows, not lines of the file, so skipped lines don't show up in
    // it.
    QCOMPARE(count.rows, 2);
    QCOMPARE(count.tasks, 2);
    QCOMPARE(Names(main), QStringList({"b", "a", "existing"}));
    QCOMPARE(main.Cell(TaskField::Due, 1), DayText(QDate(2024, 6, 1)));
}

void TestImport::firstDataRowSkipsTheHeading()
{
    StringTable main(TaskTableColumns);  // an empty task table: one blank row
    const ImportCount count =
        ImportRows(main, FileRows, 2, Pairs({{ImportField::TaskName, 0}}), Today, Us);
    QCOMPARE(count.tasks, 3);
    RemoveBlankRows(main);  // as the view rebuild after the import does
    QCOMPARE(Names(main), QStringList({"third", "second", "first"}));
}

void TestImport::nothingWithoutPairsOrPastTheEnd()
{
    StringTable main = TaskTable({TaskRow("existing")});
    QCOMPARE(ImportRows(main, FileRows, 1, UnpairedFieldColumnMap(), Today, Us).rows, 0);
    // The file has four rows, so 5 is the first position past the end; it yields an empty result
    // rather than an error.
    QCOMPARE(ImportRows(main, FileRows, 5, Pairs({{ImportField::TaskName, 0}}), Today, Us).rows, 0);
    QCOMPARE(Names(main), QStringList{"existing"});
    // A row with notes alone is inserted but is no task.
    const ImportCount blank =
        ImportRows(main, FileTable({{"", "x"}}), 1,
                   Pairs({{ImportField::Project, 0}, {ImportField::Notes, 1}}), Today, Us);
    // The two counts differ here: the notes text keeps the row from being skipped as blank, but
    // nothing makes it a task.
    QCOMPARE(blank.rows, 1);
    QCOMPARE(blank.tasks, 0);
}

void TestImport::textOnlyInUnpairedColumnsMakesNoTask_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::newRow("empty paired cells") << QStringList{"", "", "stray", ""};
    QTest::newRow("blanks in the paired cells") << QStringList{" ", "\t", "stray", " "};
    // Project is paired with column 3, which this three-cell row doesn't have; a missing cell must
    // count as blank.
    QTest::newRow("the project's cell missing") << QStringList{"", "", "stray"};
}

void TestImport::textOnlyInUnpairedColumnsMakesNoTask()
{
    QFETCH(QStringList, row);
    StringTable main = TaskTable({TaskRow("existing")});
    // The due date is paired: its empty cell would otherwise be stored as "no due date".
    const ImportCount count = ImportRows(
        main, FileTable({{"a", "6/1/2024"}, row, {"b"}}), 1,
        Pairs({{ImportField::TaskName, 0}, {ImportField::DueDate, 1}, {ImportField::Project, 3}}),
        Today, Us);
    QCOMPARE(count.rows, 2);
    QCOMPARE(count.tasks, 2);
    QCOMPARE(Names(main), QStringList({"b", "a", "existing"}));
}

void TestImport::insertingAtTheTopKeepsTheTable()
{
    StringTable table(2);
    table.Assign({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // The rows keep the order they are given in, unlike file rows passed to ImportRows. The short
    // row {"x"} reads as empty in its second column, hence "x" beside "y9".
    InsertRowsAtTop(table, {{"x"}, {"y", "9"}});
    QStringList rows;
    for (int r = 0; r < table.RowCount(); ++r)
        rows.append(table.Cell(0, r) + table.Cell(1, r));
    QCOMPARE(rows, QStringList({"x", "y9", "a1", "b2", "c3"}));
}

void TestImport::readsFilesAsDataFilesAre_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QList<QStringList>>("rows");
    // A hex escape in a C++ literal takes in all hex digits that follow it. These texts work
    // because the next character, such as N or r, is none; one starting with a to f would need a
    // split literal.
    QTest::newRow("TAB, byte order mark dropped")
        << QByteArray("\xEF\xBB\xBFName\tWhen\r\nZahn\xC3\xA4rztin\t\r\n") << TabSeparator
        << QList<QStringList>{{"Name", "When"}, {"Zahnärztin", ""}};
    // Without a mark, E9 followed by a tab is not valid UTF-8, so the line is read as
    // Windows-1252, where 80 is the euro sign.
    QTest::newRow("TAB, Windows-1252")
        << QByteArray("Caf\xE9\t\x80\n") << TabSeparator << QList<QStringList>{{"Café", "€"}};
    // The mark has to go before quotes are looked at, since otherwise the first cell wouldn't
    // begin with its quote.
    QTest::newRow("semicolon, byte order mark dropped")
        << QByteArray("\xEF\xBB\xBF\"Name\";When\r\n") << SemicolonSeparator
        << QList<QStringList>{{"Name", "When"}};
    QTest::newRow("empty file") << QByteArray() << TabSeparator << QList<QStringList>{};
    // A byte order mark decides the encoding of the whole file.
    QTest::newRow("UTF-16 little-endian, TAB")
        << Utf16("Name\tWhen\r\nZahnärztin\t€\r\n", false) << TabSeparator
        << QList<QStringList>{{"Name", "When"}, {"Zahnärztin", "€"}};
    // The separator inside quotes belongs to the cell, and the last line counts as a row although
    // no line break ends it.
    QTest::newRow("UTF-16 big-endian, semicolon")
        << Utf16("\"Call Bob; ask\";Köln\r\nx", true) << SemicolonSeparator
        << QList<QStringList>{{"Call Bob; ask", "Köln"}, {"x"}};
    // The two units D83D and DE00 form the single character U+1F600 and must be joined again after
    // decoding.
    QTest::newRow("UTF-16, a character beyond the basic plane")
        << Utf16(QString("a\tb") + QChar(0xD83D) + QChar(0xDE00), false) << TabSeparator
        << QList<QStringList>{{"a", "b\U0001F600"}};
    QTest::newRow("UTF-8 byte order mark: no line is Windows-1252")
        << QByteArray("\xEF\xBB\xBFName\r\nCaf\xE9\r\n") << TabSeparator
        << QList<QStringList>{{"Name"}, {"Caf\uFFFD"}};
    // A second mark is a character; a sequence cut at a line's end is not dropped.
    QTest::newRow("UTF-8 byte order mark, damaged line")
        << QByteArray("\xEF\xBB\xBF\r\n\xEF\xBB\xBFin\xE2\x82\r\n") << TabSeparator
        << QList<QStringList>{{}, {QChar(0xFEFF) + QString("in") + QString(2, QChar(0xFFFD))}};
}

void TestImport::readsFilesAsDataFilesAre()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, separator);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(ParseDelimited(bytes, separator), rows);
}

void TestImport::exportedFileComesBack()
{
    StringTable view(MirrorDeclaredWidth);
    // The first task has a semicolon in its name and a line break in its notes, the two things
    // most likely to break a delimited file.
    view.Assign({TaskRow("Call Bob; ask about rent")
                     .Done("40")
                     .Due(Today, QTime(10, 30))
                     .Project("Home")
                     .Priority("1 - High")
                     .Notes("two\nlines")
                     .Assignee("Ann")
                     .Attach("/tmp/a b.txt"),
                 TaskRow("Undated").Priority("3 - Low")});
    // Export and import must use the same locale, because the due date travels as text in that
    // locale's form.
    const StringTable grid = BuildExportGrid(view, AllExportColumns(), German);
    const QByteArray bytes = FormatDelimited(grid, grid.DeclaredWidth(), SemicolonSeparator);
    const QList<QStringList> rows = ParseDelimited(bytes, SemicolonSeparator);
    // One heading row and two tasks.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].size(), ExportColumnCount);

    // Pair every heading with the field of the same name, as a user of the wizard would.
    FieldColumnMap map = UnpairedFieldColumnMap();
    for (int c = 0; c < rows[0].size(); ++c) {
        // This export heading differs from the import field's name, so it is translated before the
        // lookup. Headings that match no field are left unpaired.
        const QString heading = rows[0][c] == "Attachments" ? QString("Attached file") : rows[0][c];
        if (const std::optional<ImportField> field = ImportFieldFromName(heading))
            map[*field] = c;
    }
    StringTable main = TaskTable({TaskRow("existing")});
    QCOMPARE(ImportRows(main, FileTable(rows), 2, map, Today, German).tasks, 2);
    QCOMPARE(Names(main), QStringList({"Undated", "Call Bob; ask about rent", "existing"}));
    // Reverse order puts the first task of the view at row 1 of the table, so row 1 is compared
    // with row 0.
    for (const TaskField f : {TaskField::Completion, TaskField::Project, TaskField::Priority,
                              TaskField::Notes, TaskField::Attachment, TaskField::Assignee})
        QCOMPARE(main.Cell(f, 1), view.Cell(f, 0));
    QCOMPARE(main.Cell(TaskField::Due, 1), DayText(Today));  // the time is lost
    QCOMPARE(main.Cell(TaskField::Due, 0), QString("100000"));
}

void TestImport::runningOutOfMemoryChangesNothing()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    const FixedTimeSource clock(QDateTime(Today, QTime(9, 0)));
    Workspace ws(store, clock);
    FillTasks(ws.tasks, {TaskRow("existing"), TaskRow("second")});
    // A full copy, taken before the import, to compare both the rows and the current row
    // afterwards.
    const StringTable before = ws.tasks;
    const QString path = env.Path("in.txt");
    // Four lines make sure the failure strikes partway, with tasks already built and more still to
    // come.
    TestEnv::WriteFile(path, "a\r\nb\r\nc\r\nd\r\n");
    ImportOptions options;
    options.map = "0=Task name";
    // An allocation that fails at the third task, after two were built.
    struct Probe {
        Probe()
        {
            // Counts 0 and 1 pass, and 2 throws. A throw expression may stand beside a void
            // operand, which lets the whole test be one expression.
            SetImportProbe([](int tasks) { tasks < 2 ? void() : throw std::bad_alloc(); });
        }
        ~Probe() { SetImportProbe(nullptr); }
    } probe;
    QString error;
    // The exception must not leave ImportFile: it returns false and passes the message back
    // through the pointer.
    QVERIFY(!ImportFile(ws, path, options, &error));
    QCOMPARE(error, MessageText(msg::ImportOutOfMemory));
    QVERIFY(ws.tasks.SameRows(before));
    QCOMPARE(ws.tasks.CurrentRow(), before.CurrentRow());
}

// Runs the tests with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
