/*
 * Runs export and import against a workspace that is rebuilt for each test with two tasks, at a
 * fixed time. Exports go from list options through the rebuilt view to bytes, as delimited text or
 * as a calendar, and the task log can be exported instead of the view. Imports go from a file and
 * a field map into the task table. The parsers for column lists and field maps are tested on their
 * own, and failed imports must leave the task names as they were.
 */
#include "exchange/exchange_commands.h"
#include "exchange/export_grid.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/list_output.h"
#include "tasklist/view_builder.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
const QDate Today(2024, 6, 12);
}

class TestExchangeCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exportsTheFilteredView();
    void exportsTheLog();
    void columnNames_data();
    void columnNames();
    void fieldMaps_data();
    void fieldMaps();
    void importsDelimitedAndCalendarFiles();
    void failedImportChangesNothing();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    // Declared last so that it is destroyed before the store and the clock it was built from.
    std::unique_ptr<Workspace> ws;
};

void TestExchangeCommands::initTestCase()
{
    // The tests expect and supply dates as month/day/year, such as 6/12/2024, so the default
    // locale is fixed instead of taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestExchangeCommands::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(9, 0)));
    ws = std::make_unique<Workspace>(*store, *clock);
    // Later expectations count on exactly these two tasks: the filter test keeps one of them, and
    // the import test includes both in its total.
    FillTasks(ws->tasks, {TaskRow("home task").Project("Home").Due(Today, QTime(8, 15)),
                          TaskRow("work task").Project("Work")});
}

void TestExchangeCommands::cleanup()
{
    // Ends the workspace while its store and clock still exist; the next init() replaces those.
    ws.reset();
}

void TestExchangeCommands::exportsTheFilteredView()
{
    ListOptions filter;
    filter.hasProjects = true;
    // Lower case on purpose: the filter has to match the project "Home" regardless of case.
    filter.projects = {"home"};
    ApplyListOptions(*ws, filter);
    // The export reads the view, so it is rebuilt after the options change; "work task" must then
    // be missing from the output.
    RebuildView(*ws, false);
    ExportOptions options;
    QCOMPARE(ExportBytes(*ws, options),
             QByteArray("Done?\tTask name\tDue date\tProject\tPriority\tNotes\tAttachments\t"
                        "Assignee\tTime\r\n0\thome task\t6/12/2024\tHome\t\t\t\t\t08:15\r\n"));
    // The list picks columns but does not order them: Time is named first, yet the output has Task
    // name before it.
    options.columns = {ExportColumn::Time, ExportColumn::TaskName};
    options.separator = u';';
    QCOMPARE(ExportBytes(*ws, options), QByteArray("Task name;Time\r\nhome task;08:15\r\n"));
    options.calendar = true;
    const QByteArray calendar = ExportBytes(*ws, options);
    QCOMPARE(calendar.count("BEGIN:VTODO"), 1);
    QVERIFY(calendar.contains("SUMMARY:home task"));
}

void TestExchangeCommands::exportsTheLog()
{
    // The empty first row comes out as eight empty cells, that is seven tabs. The log has no
    // heading line, and its numbers are written as stored.
    ws->taskLog.Assign({QStringList(), {"logged", "100000", "", "", "45010", "", "", ""}});
    ExportOptions options;
    options.log = true;
    QCOMPARE(ExportBytes(*ws, options),
             QByteArray("\t\t\t\t\t\t\t\r\nlogged\t100000\t\t\t45010\t\t\t\r\n"));
    options.calendar = true;
    QVERIFY(ExportBytes(*ws, options).contains("STATUS:COMPLETED"));
}

// An empty expected list means that the text must be refused.
void TestExchangeCommands::columnNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ExportColumn>>("columns");
    QTest::newRow("names in any case")
        << "time, done?,Task Name"
        << QList<ExportColumn>{ExportColumn::Time, ExportColumn::Done, ExportColumn::TaskName};
    // One unknown name refuses the whole text, even though "Done?" is valid.
    QTest::newRow("unknown") << "Done?,Colour" << QList<ExportColumn>{};
    QTest::newRow("none") << " , " << QList<ExportColumn>{};
}

void TestExchangeCommands::columnNames()
{
    QFETCH(QString, text);
    QFETCH(QList<ExportColumn>, columns);
    QList<ExportColumn> parsed;
    QString error;
    // Success and the error text must go together: a message on failure, none on success.
    QCOMPARE(ParseExportColumns(text, parsed, &error), !columns.isEmpty());
    QCOMPARE(error.isEmpty(), !columns.isEmpty());
    if (!columns.isEmpty())
        QCOMPARE(parsed, columns);
}

void TestExchangeCommands::fieldMaps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("nameColumn");  // -1: the map is refused
    QTest::addColumn<int>("dueColumn");
    // Column numbers start at 0, so with the headings Subject, Due and When, 2 means When.
    QTest::newRow("numbers") << "0=Task name,2=due date" << 0 << 2;
    QTest::newRow("headings") << "subject=Task name, Due = Due date" << 0 << 1;
    // No column is given for the due date, so its entry in the map is expected to be -1.
    QTest::newRow("a heading that is a number counts as a column number")
        << "1=Task name" << 1 << -1;
    QTest::newRow("unknown field") << "0=Colour" << -1 << -1;
    QTest::newRow("unknown column") << "Owner=Assignee" << -1 << -1;
    QTest::newRow("column past the end") << "3=Task name" << -1 << -1;
    QTest::newRow("no equals sign") << "Subject" << -1 << -1;
    QTest::newRow("nothing") << "" << -1 << -1;
}

void TestExchangeCommands::fieldMaps()
{
    QFETCH(QString, text);
    QFETCH(int, nameColumn);
    QFETCH(int, dueColumn);
    const QList<QStringList> rows = {{"Subject", "Due", "When"}};
    FieldColumnMap map;
    QString error;
    const bool ok = ParseFieldMap(text, rows, map, &error);
    QCOMPARE(ok, nameColumn >= 0);
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        QCOMPARE(map[ImportField::TaskName], nameColumn);
        QCOMPARE(map[ImportField::DueDate], dueColumn);
    }
}

void TestExchangeCommands::importsDelimitedAndCalendarFiles()
{
    const QString path = env->Path("in.csv");
    TestEnv::WriteFile(path, "Name;When\r\n\"a; b\";6/1/2024\r\nc;\r\n");
    ImportOptions options;
    options.separator = u';';
    // Rows are counted from 1, so 2 skips the heading line; the map can still refer to the names
    // in it.
    options.firstRow = 2;
    options.map = "Name=Task name,When=Due date";
    QString error;
    const std::optional<FileImport> delimited = ImportFile(*ws, path, options, &error);
    QVERIFY2(delimited, qPrintable(error));
    QCOMPARE(delimited->count.tasks, 2);
    QVERIFY(!delimited->calendar);
    // Imported tasks go above the existing ones and the last line of the file ends on top, so "a;
    // b" is at index 1 in the next check.
    QCOMPARE(Names(ws->tasks).mid(0, 2), QStringList({"c", "a; b"}));
    QCOMPARE(ws->tasks.Cell(TaskField::Due, 1), FormatDayNumber(DateToDay(QDate(2024, 6, 1))));

    // A calendar needs no map.
    const std::optional<FileImport> calendar =
        ImportFile(*ws, QStringLiteral(TEST_DATA_DIR "/exchange/rules_and_alarms.ics"),
                   ImportOptions(), &error);
    QVERIFY2(calendar, qPrintable(error));
    QVERIFY(calendar->calendar);
    QCOMPARE(calendar->count.tasks, 13);
    // Rules and alarms that could not be kept are counted, but do not make the import fail.
    QCOMPARE(calendar->calendarImport.read.recurrencesNotKept, 2);
    QCOMPARE(calendar->calendarImport.read.alarmsNotKept, 2);
    // Two tasks from init(), two from the delimited file and 13 from the calendar make 17.
    QCOMPARE(ws->tasks.RowCount(), 17);
}

void TestExchangeCommands::failedImportChangesNothing()
{
    const QStringList before = Names(ws->tasks);
    QString error;
    ImportOptions options;
    options.map = "0=Task name";
    QVERIFY(!ImportFile(*ws, env->Path("missing.txt"), options, &error));
    QVERIFY(!error.isEmpty());
    const QString path = env->Path("in.txt");
    TestEnv::WriteFile(path, "a\tb\r\n");
    // The file has columns 0 and 1, so column 5 does not exist.
    options.map = "5=Task name";
    // Emptied before the next call, so that a message left from the previous failure cannot
    // satisfy the check.
    error.clear();
    QVERIFY(!ImportFile(*ws, path, options, &error));
    QVERIFY(!error.isEmpty());
    const QString notCalendar = env->Path("broken.ics");
    TestEnv::WriteFile(notCalendar, "this is no calendar\r\n");
    error.clear();
    QVERIFY(!ImportFile(*ws, notCalendar, options, &error));
    QVERIFY(!error.isEmpty());
    // One comparison after all three failures shows that none of them added, removed or renamed a
    // task.
    QCOMPARE(Names(ws->tasks), before);
}

QTEST_GUILESS_MAIN(TestExchangeCommands)
#include "test_exchange_commands.moc"
