/*
 * Checks how tasks are filtered, ordered and linked when the visible list is rebuilt. Most tests
 * fill ws->tasks, set ws->Filter or ws->Sort, call RebuildView and then read ws->view and the
 * returned ViewRebuild. The state has to be set before the rebuild, because the view reflects what
 * held at that moment. Each run gets a new workspace and a fixed clock from init, so no filter or
 * row carries over. The tests of deadline limits and of the single-row count call their functions
 * directly, without a rebuild.
 */
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/task_rows.h"
#include "store/workspace.h"
#include "tasklist/view_builder.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
// A Wednesday.
const QDate Today(2024, 6, 12);

// The rows lie on both sides of the date limits. From 12 June the week ends on the 15th, next week
// on the 22nd and the month on the 30th, with "july" one day past that. The view lists them from
// last to first, so a row added here changes the expected list of every rule it passes.
QList<QStringList> FilterFixture()
{
    return {
        TaskRow(QStringLiteral("overdue")).Due(Today.addDays(-2)).Project(QStringLiteral("Home")),
        TaskRow(QStringLiteral("today")).Due(Today, QTime(14, 0)).Project(QStringLiteral("home")),
        TaskRow(QStringLiteral("tomorrow")).Due(Today.addDays(1)).Assignee(QStringLiteral("Ann")),
        TaskRow(QStringLiteral("saturday")).Due(QDate(2024, 6, 15), QTime(23, 59)),
        TaskRow(QStringLiteral("sunday")).Due(QDate(2024, 6, 16)).Project(QStringLiteral("Work")),
        TaskRow(QStringLiteral("next saturday")).Due(QDate(2024, 6, 22)),
        TaskRow(QStringLiteral("month end"))
            .Due(QDate(2024, 6, 30))
            .Assignee(QStringLiteral("ann")),
        TaskRow(QStringLiteral("july")).Due(QDate(2024, 7, 1)).Project(QStringLiteral("Work")),
        TaskRow(QStringLiteral("no date")).Assignee(QStringLiteral("Bob")),
        TaskRow(QStringLiteral("unreadable")).DueText(QStringLiteral("soon")),
        TaskRow(QStringLiteral("done recurring")).Done().Recurs(4).Due(QDate(2025, 1, 1)),
        TaskRow(QStringLiteral("recurring")).Recurs(1).Project(QStringLiteral("Work")),
        TaskRow(QStringLiteral("bad recurrence")).DueText(QString()).RecurrenceText("weekly"),
    };
}
}  // namespace

class TestViewBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void deadlineLimits_data();
    void deadlineLimits();
    void filterRules_data();
    void filterRules();
    void viewRowsLeadBackToTheirTasks();
    void emptyDatasetShowsOneBlankRow();
    void taskCountOfASingleRow_data();
    void taskCountOfASingleRow();
    void moveNewTaskToTop();
    void widthsOfDueTexts();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<Workspace> ws;
};

void TestViewBuilder::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(9, 30)));
    ws = std::make_unique<Workspace>(*store, *clock);
    // Both settings are needed: with AdvancedSort off the view would be ordered by SortColumn, and
    // the lists expected in reverse table order would not hold.
    ws->Sort.AdvancedSort = true;
    ws->Sort.Keys[0] = NoSortKey;  // the view stays in filter order
}

void TestViewBuilder::cleanup()
{
    // The reverse of the order in init, so ws goes before the store and clock it was built from.
    ws.reset();
    clock.reset();
    store.reset();
    env.reset();
}

void TestViewBuilder::deadlineLimits_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("choice");
    QTest::addColumn<double>("limit");
    const QDate saturday(2024, 6, 15);
    const QDate sunday(2024, 6, 16);
    auto day = [](const QDate& d) { return DateToDay(d); };
    // The two fixed limits differ by one but act very differently: in filterRules 100001 lets
    // dated and undated tasks through, while 100000 leaves just those without a readable due date.
    QTest::newRow("all dates") << Today << 0 << 100001.0;
    QTest::newRow("no due date") << Today << 1 << 100000.0;
    QTest::newRow("today") << Today << 2 << day(Today);
    QTest::newRow("tomorrow") << Today << 3 << day(Today.addDays(1));
    // Weeks run from Sunday to Saturday. On Wednesday 12 June the week ends on the 15th, on
    // Saturday the 15th it ends that same day, and on Sunday the 16th the new week ends on the
    // 22nd.
    QTest::newRow("this week on a Wednesday") << Today << 4 << day(saturday);
    QTest::newRow("this week on a Saturday is today") << saturday << 4 << day(saturday);
    QTest::newRow("this week on a Sunday") << sunday << 4 << day(QDate(2024, 6, 22));
    QTest::newRow("next week on a Saturday") << saturday << 5 << day(QDate(2024, 6, 22));
    QTest::newRow("next week on a Sunday") << sunday << 5 << day(QDate(2024, 6, 29));
    QTest::newRow("this month") << Today << 6 << day(QDate(2024, 6, 30));
    QTest::newRow("this month, leap February")
        << QDate(2024, 2, 10) << 6 << day(QDate(2024, 2, 29));
    QTest::newRow("this month, December") << QDate(2023, 12, 31) << 6 << day(QDate(2023, 12, 31));
    QTest::newRow("recurring only") << Today << 7 << 0.0;
    QTest::newRow("unknown choice leaves the limit") << Today << 8 << 12345.0;
    QTest::newRow("negative choice leaves the limit") << Today << -1 << 12345.0;
}

void TestViewBuilder::deadlineLimits()
{
    QFETCH(QDate, today);
    QFETCH(int, choice);
    QFETCH(double, limit);
    FilterState f;
    // The preset value lets the test tell an untouched limit from a written one.
    f.DeadlineLimit = 12345;
    ApplyDeadlineChoice(f, choice, today);
    QCOMPARE(f.DeadlineLimit, limit);
}

// An empty name list puts no condition on that column, while a list holding "" picks the tasks
// without a name there. A row must meet the deadline, completed, project and assignee conditions
// together to be shown.
void TestViewBuilder::filterRules_data()
{
    QTest::addColumn<int>("deadline");
    QTest::addColumn<bool>("showChecked");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("assignees");
    QTest::addColumn<QStringList>("shown");  // in view order: reverse task-table order
    const QStringList none;
    QTest::newRow("everything") << 0 << true << none << none
                                << QStringList{"bad recurrence", "recurring",     "done recurring",
                                               "unreadable",     "no date",       "july",
                                               "month end",      "next saturday", "sunday",
                                               "saturday",       "tomorrow",      "today",
                                               "overdue"};
    QTest::newRow("no due date: empty and unreadable count as none")
        << 1 << true << none << none
        << QStringList{"bad recurrence", "recurring", "unreadable", "no date"};
    // The limit has no lower bound, so "overdue" from 10 June passes. Whole days are compared, so
    // 14:00 does not push "today" past the limit.
    QTest::newRow("today includes overdue")
        << 2 << true << none << none << QStringList{"today", "overdue"};
    QTest::newRow("this week ends on Saturday, its time does not count")
        << 4 << true << none << none << QStringList{"saturday", "tomorrow", "today", "overdue"};
    QTest::newRow("next week") << 5 << true << none << none
                               << QStringList{"next saturday", "sunday", "saturday",
                                              "tomorrow",      "today",  "overdue"};
    QTest::newRow("this month") << 6 << true << none << none
                                << QStringList{"month end", "next saturday", "sunday", "saturday",
                                               "tomorrow",  "today",         "overdue"};
    // Due dates play no part, and "weekly" is not accepted as a recurrence, so "bad recurrence" is
    // left out.
    QTest::newRow("recurring only, any date")
        << 7 << true << none << none << QStringList{"recurring", "done recurring"};
    QTest::newRow("recurring only, completed hidden")
        << 7 << false << none << none << QStringList{"recurring"};
    QTest::newRow("project names compare without case")
        << 0 << true << QStringList{"HOME"} << none << QStringList{"today", "overdue"};
    QTest::newRow("the empty project name: tasks without one")
        << 2 << true << QStringList{""} << none << QStringList{};
    QTest::newRow("two projects and a deadline") << 6 << true << QStringList{"Work", "Home"} << none
                                                 << QStringList{"sunday", "today", "overdue"};
    QTest::newRow("assignee") << 0 << true << none << QStringList{"ANN"}
                              << QStringList{"month end", "tomorrow"};
    QTest::newRow("without assignee and project")
        << 0 << true << QStringList{""} << QStringList{""}
        << QStringList{"bad recurrence", "done recurring", "unreadable", "next saturday",
                       "saturday"};
}

void TestViewBuilder::filterRules()
{
    QFETCH(int, deadline);
    QFETCH(bool, showChecked);
    QFETCH(QStringList, projects);
    QFETCH(QStringList, assignees);
    QFETCH(QStringList, shown);
    FillTasks(ws->tasks, FilterFixture());
    ws->Filter.ShowChecked = showChecked;
    ws->Filter.ProjectFilter.Assign(projects);
    ws->Filter.AssigneeFilter.Assign(assignees);
    ApplyDeadlineChoice(ws->Filter, deadline, Today);
    const ViewRebuild r = RebuildView(*ws, false);
    // When nothing matches, the view still keeps one blank row, so RowCount is 1 although
    // taskCount is 0.
    if (shown.isEmpty()) {
        QCOMPARE(ws->view.RowCount(), 1);
        QCOMPARE(r.taskCount, 0);
        return;
    }
    QCOMPARE(Names(ws->view), shown);
    QCOMPARE(r.taskCount, shown.size());
    QVERIFY(!ws->ViewRefreshing);
}

// After a sort, row numbers in view and table differ, and dropping the blank row shifts the tasks
// after it: the second "b" moves from table row 3 to 2. An origin noted before that shift would
// point one row too far.
void TestViewBuilder::viewRowsLeadBackToTheirTasks()
{
    // Two tasks that differ only in their notes, a blank row between the tasks, and a sort.
    FillTasks(ws->tasks, {TaskRow(QStringLiteral("b")).Notes(QStringLiteral("first")),
                          QStringList(TaskTableColumns), TaskRow(QStringLiteral("a")),
                          TaskRow(QStringLiteral("b")).Notes(QStringLiteral("second"))});
    ws->Sort.AdvancedSort = false;
    ws->Sort.SortColumn = ColumnKind::TaskName;
    RebuildView(*ws, false);
    QCOMPARE(ws->tasks.RowCount(), 3);  // the blank row is gone
    QCOMPARE(Names(ws->view), (QStringList{"a", "b", "b"}));
    // Whole rows are compared because the names match for both "b" tasks; a link to the wrong one
    // shows up in the notes.
    for (int v = 0; v < ws->view.RowCount(); ++v) {
        const int task = LocateTaskRow(ws->tasks, ws->view, v);
        QCOMPARE(task, ws->view.Origin(v));
        QCOMPARE(ws->tasks.Row(task), ws->view.Row(v));
    }
}

void TestViewBuilder::emptyDatasetShowsOneBlankRow()
{
    // Three empty task rows must shrink to one and the old view's five rows likewise. The move to
    // the top is requested here, and having no task to move gives -1.
    ws->tasks.SetRowCount(3);
    ws->view.SetRowCount(5);  // rows of an earlier view
    const ViewRebuild r = RebuildView(*ws, true);
    QCOMPARE(ws->tasks.RowCount(), 1);
    QCOMPARE(ws->view.RowCount(), 1);
    QVERIFY(ws->view.Row(0).join(QString()).isEmpty());
    QCOMPARE(r.taskCount, 0);
    QCOMPARE(r.movedRow, -1);
}

void TestViewBuilder::taskCountOfASingleRow_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("count");
    // Without name, due date, project and priority a row is no task, whatever else it holds.
    QTest::newRow("completion of a new file's blank row") << Col(TaskField::Completion) << 0;
    QTest::newRow("notes only") << Col(TaskField::Notes) << 0;
    QTest::newRow("assignee only") << Col(TaskField::Assignee) << 0;
    QTest::newRow("name") << Col(TaskField::TaskName) << 1;
    QTest::newRow("due date") << Col(TaskField::Due) << 1;
    QTest::newRow("project") << Col(TaskField::Project) << 1;
    QTest::newRow("priority") << Col(TaskField::Priority) << 1;
}

void TestViewBuilder::taskCountOfASingleRow()
{
    QFETCH(int, field);
    QFETCH(int, count);
    StringTable view(MirrorDeclaredWidth);
    // A single row is judged by its contents, a longer view by its row count. "notes only" gives 0
    // with one row but 2 after SetRowCount(2), although the second row was never filled.
    QCOMPARE(ViewTaskCount(view), 0);
    view.SetCell(field, 0, QStringLiteral("0"));
    QCOMPARE(ViewTaskCount(view), count);
    view.SetRowCount(2);
    QCOMPARE(ViewTaskCount(view), 2);
}

void TestViewBuilder::moveNewTaskToTop()
{
    // Task-table row 0 is the new task; an older twin equal in fields 0-7 comes before it in
    // the view, which stays in filter order (reverse task-table order).
    const QStringList added = TaskRow(QStringLiteral("m")).Project(QStringLiteral("P"));
    QStringList twin = added;
    twin[Col(TaskField::Alarm)] = QStringLiteral(" 15=0");  // fields past 7 take no part
    FillTasks(ws->tasks, {added, TaskRow(QStringLiteral("z")), twin, TaskRow(QStringLiteral("a"))});
    // Passing true asks for the task in table row 0 to be brought to the top, and it is found by
    // comparing fields. Filter order is a (3), m (2), z (1), m (0), so the first match is in view
    // row 1; moving it gives m, a, z, m.
    const ViewRebuild r = RebuildView(*ws, true);
    QCOMPARE(Names(ws->view), (QStringList{"m", "a", "z", "m"}));
    QCOMPARE(r.movedRow, 1);
    QCOMPARE(ws->view.Origin(0), 2);  // the first match is moved, not the new task
    QCOMPARE(ws->view.CurrentRow(), 0);

    // The new task filtered out: nothing moves.
    ws->tasks.SetCell(TaskField::Completion, 0, QStringLiteral("100"));
    // Table row 0 now has completion 100 and the twin does not, so the twin, still shown in view
    // row 1, is no match and stays there.
    ws->Filter.ShowChecked = false;
    const ViewRebuild none = RebuildView(*ws, true);
    QCOMPARE(none.movedRow, -1);
    QCOMPARE(Names(ws->view), (QStringList{"a", "m", "z"}));
}

void TestViewBuilder::widthsOfDueTexts()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    FillTasks(ws->tasks,
              {TaskRow(QStringLiteral("timed")).Due(QDate(2024, 6, 5), QTime(9, 5)),
               TaskRow(QStringLiteral("no time")).Due(QDate(2024, 12, 25)),
               TaskRow(QStringLiteral("none")), TaskRow(QStringLiteral("bad")).DueText("x1")});
    QStringList measured;
    const TextMeasure measure = [&](const QString& text) {
        measured.append(text);
        return int(text.size()) * 10;
    };
    RebuildView(*ws, false, measure);
    // The result is the measured width plus 6: ten characters give 106 for the date, five give 56
    // for the time.
    QCOMPARE(ws->DueTextWidth, 10 * 10 + 6);  // "25/12/2024"
    QCOMPARE(ws->TimeTextWidth, 5 * 10 + 6);  // "09:05"
    QCOMPARE(measured.size(), 3);             // two dates and one time; nothing for the others
    // With no date left to show, both widths must fall back to a plain 0, without the added 6.
    ws->tasks.SetRowCount(1);
    ws->tasks.SetRow(0, TaskRow(QStringLiteral("none")));
    RebuildView(*ws, false, measure);
    QCOMPARE(ws->DueTextWidth, 0);
    QCOMPARE(ws->TimeTextWidth, 0);
    QLocale::setDefault(QLocale::system());
}

QTEST_GUILESS_MAIN(TestViewBuilder)
#include "test_view_builder.moc"
