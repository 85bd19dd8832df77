/*
 * Checks how a task view or the task log becomes the bytes of an export file, and what a failed
 * write leaves behind. BuildExportGrid makes a table with the headings in row 0 and
 * FormatDelimited turns a table into text; FormatExport goes from the view to the text in one step
 * and is held to the result of the other two. The log takes its own way through LogExportTable.
 * Apart from constants and two helpers the tests share nothing but the injected write failure,
 * which has to be switched off again.
 */
#include "exchange/delimited.h"
#include "exchange/export_grid.h"
#include "platform/atomic_file.h"
#include "store/task_fields.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
// Locales are passed in explicitly, so the expected dates do not depend on the machine's settings.
const QLocale Us(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);
const QDate Day(2024, 6, 12);

StringTable View(const QList<QStringList>& rows)
{
    // A task view has its first task in row 0, unlike the log table, whose row 0 is a placeholder.
    StringTable t(MirrorDeclaredWidth);
    t.Assign(rows);
    return t;
}

QStringList Line(const StringTable& grid, int row)
{
    // Goes by the declared width, so a surplus or missing column fails the comparison too.
    QStringList cells;
    for (int c = 0; c < grid.DeclaredWidth(); ++c)
        cells.append(grid.Cell(c, row));
    return cells;
}
}  // namespace

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsKeepTheirFixedOrder();
    void dueDateAndTimeCells_data();
    void dueDateAndTimeCells();
    void storedFieldsAsTheyAre();
    void emptyViewWritesTheHeadingOnly();
    void fileIsTheGridByteForByte_data();
    void fileIsTheGridByteForByte();
    void logIsWrittenWhole();
    void fileTypeDecidesTheSeparator_data();
    void fileTypeDecidesTheSeparator();
    void failedWriteKeepsTheOldFile();
};

void TestExport::columnsKeepTheirFixedOrder()
{
    const StringTable view = View({TaskRow("Pay rent").Done("50").Project("Home")});
    using enum ExportColumn;
    // Project is asked for twice and ahead of Done; the grid still has three columns, in the order
    // Done?, Task name, Project.
    const StringTable grid = BuildExportGrid(view, {Project, TaskName, Done, Project}, Us);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(Line(grid, 0), QStringList({"Done?", "Task name", "Project"}));
    QCOMPARE(Line(grid, 1), QStringList({"50", "Pay rent", "Home"}));
}

void TestExport::dueDateAndTimeCells_data()
{
    QTest::addColumn<QStringList>("task");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // The time has two-digit hours on a 24-hour clock even for the US locale, while the date
    // follows the locale.
    QTest::newRow("date and time")
        << QStringList(TaskRow("a").Due(Day, QTime(9, 5))) << Us << "6/12/2024"
        << "09:05";
    QTest::newRow("German date") << QStringList(TaskRow("a").Due(Day, QTime(17, 30))) << German
                                 << "12.06.2024"
                                 << "17:30";
    // A due date is stored as a day number with the time as its fraction, so midnight and "no
    // time" are the same value and the cell stays empty.
    QTest::newRow("00:00 has no time") << QStringList(TaskRow("a").Due(Day)) << Us << "6/12/2024"
                                       << "";
    QTest::newRow("no due date") << QStringList(TaskRow("a")) << Us << ""
                                 << "";
    // Text that is not a day number empties both cells and does not reach the file.
    QTest::newRow("unreadable due") << QStringList(TaskRow("a").DueText("soon")) << Us << ""
                                    << "";
}

void TestExport::dueDateAndTimeCells()
{
    QFETCH(QStringList, task);
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const StringTable view = View({task});
    // Time alone is written without the date, and the date alone without the time.
    const StringTable timeOnly = BuildExportGrid(view, {ExportColumn::Time}, locale);
    QCOMPARE(Line(timeOnly, 0), QStringList{"Time"});
    QCOMPARE(Line(timeOnly, 1), QStringList{time});
    const StringTable dateOnly = BuildExportGrid(view, {ExportColumn::DueDate}, locale);
    QCOMPARE(Line(dateOnly, 1), QStringList{date});
}

void TestExport::storedFieldsAsTheyAre()
{
    const StringTable view = View({TaskRow("Plan")
                                       .Done("100")
                                       .Priority("1 - High")
                                       .Notes("line 1\n\nline 3")
                                       .Attach("/home/ann/plan.odt")
                                       .Assignee("Ann")});
    using enum ExportColumn;
    const StringTable grid =
        BuildExportGrid(view, {Notes, Attachments, Assignee, Priority, Done}, Us);
    QCOMPARE(Line(grid, 0), QStringList({"Done?", "Priority", "Notes", "Attachments", "Assignee"}));
    const QString esc(NotesLineEnd);
    QCOMPARE(Line(grid, 1), QStringList({"100", "1 - High", "line 1" + esc + esc + "line 3" + esc,
                                         "/home/ann/plan.odt", "Ann"}));
}

void TestExport::emptyViewWritesTheHeadingOnly()
{
    const StringTable view(MirrorDeclaredWidth);  // the one blank row of an empty view
    // The blank row gets no line of its own, so the bytes end after the heading.
    const StringTable grid = BuildExportGrid(view, {ExportColumn::TaskName}, Us);
    QCOMPARE(FormatDelimited(grid, grid.DeclaredWidth(), TabSeparator),
             QByteArray("Task name\r\n"));
}

void TestExport::fileIsTheGridByteForByte_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("TAB, US") << TabSeparator << Us;
    QTest::newRow("semicolon, German") << SemicolonSeparator << German;
    // Finnish writes times with a dot where US and German use a colon, so both paths must agree on
    // the form of the time.
    QTest::newRow("semicolon, Finnish") << SemicolonSeparator << QLocale(QLocale::Finnish);
}

// The file is written straight from the view; it must be what the grid gives.
void TestExport::fileIsTheGridByteForByte()
{
    QFETCH(QChar, separator);
    QFETCH(QLocale, locale);
    // The rows are picked for places where the two paths could part: separators and quotes inside
    // cells, seconds in a due time, a byte order mark at the start of a name, an unreadable and a
    // far too large day number, and an empty name.
    StringTable view = View({
        TaskRow("Caf\u00e9; \"quoted\"").Done("25").Due(Day, QTime(9, 5)).Project("\u65e5\u672c"),
        TaskRow("same minute").Due(Day.addDays(1), QTime(9, 5, 40)),
        TaskRow(QString(QChar(0xFEFF)) + "mark").Due(Day).Notes("a\nb").Assignee("\"Ann\""),
        TaskRow("no due").Priority("1 - High").Attach("/home/a;b.txt"),
        TaskRow("unreadable").DueText("soon"),
        TaskRow("far").DueText("9999999.5"),
        TaskRow("").Done("x"),
    });
    // Row 3, counted from 0, is "no due". Tab, quote-worthy separators and line breaks meet in one
    // cell.
    view.SetCell(TaskField::Assignee, 3, "tab\tand\r\nbreak");  // only code can store these
    // A stored row that is not all UTF-8: its valid cells as they are, the others decoded.
    const char stored[] = "0\tcaf\xC3\xA9\t45000.75\t\t\tbad \xE9\t\tAnn";
    // One end offset for each of the eight cells, with the tab not counted in: "0" ends at 1, the
    // five bytes of the name run from 2 to 7, and an empty cell ends where it starts, as at 17 and
    // 18. The last offset, 29, is the length of the row; changing the text means counting again.
    const uint32_t ends[] = {1, 7, 16, 17, 18, 24, 25, 29};
    view.AppendStoredRow(stored, uint32_t(sizeof(stored) - 1), ends, 8);
    const QList<ExportColumn> all = AllExportColumns();
    // The second choice has the time without the due date, so the time must be worked out from a
    // column that is not written.
    for (const QList<ExportColumn>& chosen :
         {all, QList<ExportColumn>{ExportColumn::Time, ExportColumn::Notes}}) {
        const StringTable grid = BuildExportGrid(view, chosen, locale);
        QCOMPARE(FormatExport(view, chosen, separator, locale),
                 FormatDelimited(grid, grid.DeclaredWidth(), separator));
    }
    const StringTable empty(MirrorDeclaredWidth);
    // With all columns chosen the grid's width is ExportColumnCount.
    QCOMPARE(FormatExport(empty, all, separator, locale),
             FormatDelimited(BuildExportGrid(empty, all, locale), ExportColumnCount, separator));
}

void TestExport::logIsWrittenWhole()
{
    StringTable log(LogTableColumns);
    // Four rows go in and three lines come out: the placeholder in row 0 is written as seven
    // separators for eight empty cells, and the blank record is dropped.
    log.Assign(
        {QStringList(),
         {"Old", "45000.5", "Home", "1 - High", "45010", "n" + QString(NotesLineEnd), "", "Ann"},
         QStringList(LogTableColumns),  // a blank record
         {"Older", "100000", "", "", "45011", "", "/x", ""}});
    const StringTable table = LogExportTable(log);
    QCOMPARE(FormatDelimited(table, LogTableColumns, SemicolonSeparator),
             QByteArray(";;;;;;;\r\n"
                        "Old;45000.5;Home;1 - High;45010;n\x1B;;Ann\r\n"
                        "Older;100000;;;45011;;/x;\r\n"));
    // A log without records still has its placeholder line and one empty line.
    const StringTable empty = LogExportTable(StringTable(LogTableColumns));
    QCOMPARE(FormatDelimited(empty, LogTableColumns, TabSeparator),
             QByteArray("\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\r\n"));
}

void TestExport::fileTypeDecidesTheSeparator_data()
{
    QTest::addColumn<ExportFileType>("type");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("TAB delimited") << ExportFileType::Tab << QChar(u'\t') << "txt";
    QTest::newRow("CSV") << ExportFileType::Csv << QChar(u';') << "csv";
    QTest::newRow("all files") << ExportFileType::AllFiles << QChar(u'\t') << "txt";
}

void TestExport::fileTypeDecidesTheSeparator()
{
    QFETCH(ExportFileType, type);
    QFETCH(QChar, separator);
    QFETCH(QString, suffix);
    QCOMPARE(SeparatorForType(type), separator);
    QCOMPARE(DefaultSuffixForType(type), suffix);
}

void TestExport::failedWriteKeepsTheOldFile()
{
    TestEnv env;
    const QString path = env.Path("tasks.csv");
    TestEnv::WriteFile(path, "old contents\r\n");
    // Set only after the old file is in place, so the failure meets the export and not the setup.
    InjectWriteFailureAfter(3);
    QString error;
    const bool written = WriteExportFile(path, QByteArray(4096, 'x'), &error);
    // Switched off before the first check, because a failed QVERIFY returns at once and would
    // leave the failure on for later writes.
    InjectWriteFailureAfter(-1);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestEnv::ReadFile(path), QByteArray("old contents\r\n"));
    // The old file must also be the only one: a leftover partial or temporary file would be listed
    // here.
    QCOMPARE(QDir(env.Path()).entryList(QDir::Files), QStringList{"tasks.csv"});
}

// Runs without a GUI application, so no test in this class may create a widget.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
