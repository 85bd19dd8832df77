/*
 * Checks that updating the task view in place after a single change gives the same result as
 * building it anew. Each edit goes through the TaskStore, whose changed signal supplies the
 * TaskChange that UpdateViewInPlace needs. The outcome is copied into a ViewSnapshot before
 * RebuildView overwrites the same workspace, and the two copies are then compared. Fixed cases
 * cover ties under both kinds of sort, a seeded random run chains several edits on one view, and a
 * last test covers changes that the update must decline.
 */
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/task_change.h"
#include "store/task_store.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tasklist/view_builder.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {
// The fixed clock is set to this same day, so due dates relative to it mean the same on every run.
const QDate Today(2024, 6, 12);

// Widths that differ with the text, so that the widest due texts tell rows apart.
int FakeWidth(const QString& text)
{
    // A digit is 5 to 7 wide by its value modulo 3 and any other character is 4. So "12" measures
    // 6 + 7 = 13 and "10" only 6 + 5 = 11, although both have two characters.
    int width = 0;
    for (QChar c : text)
        width += c.isDigit() ? 5 + c.digitValue() % 3 : 4;
    return width;
}

// Both ways of updating write to the one view in the workspace, so a result has to be copied out
// before the other way runs.
struct ViewSnapshot {
    QList<QStringList> rows;
    QList<int> origins;
    int dueWidth = 0;
    int timeWidth = 0;
    int current = 0;
    int taskCount = 0;
};

// The task count is passed in because it comes from the ViewRebuild result, not from the
// workspace.
ViewSnapshot Snapshot(const Workspace& ws, int taskCount)
{
    ViewSnapshot s;
    for (int r = 0; r < ws.view.RowCount(); ++r) {
        s.rows.append(ws.view.Row(r));
        s.origins.append(ws.view.Origin(r));
    }
    s.dueWidth = ws.DueTextWidth;
    s.timeWidth = ws.TimeTextWidth;
    s.current = ws.view.CurrentRow();
    s.taskCount = taskCount;
    return s;
}

// One change through the store, with what it announced.
using StoreEdit = std::function<void(TaskStore&)>;
}  // namespace

class TestViewUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oneTaskChangesMatchARebuild_data();
    void oneTaskChangesMatchARebuild();
    void randomChangesMatchARebuild();
    void otherChangesAreLeftToARebuild();

private:
    // Applies the edit, updates the view in place and compares it with a full rebuild;
    // false when the update declined.
    bool ChangeAndCompare(const StoreEdit& edit);

    // Listed in the order init builds them, each of the later ones from those above.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<Workspace> ws;
    TextMeasure measure = FakeWidth;
};

// Qt Test calls this before each test function and each of its data rows, so no edit carries over
// to the next case.
void TestViewUpdate::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(9, 30)));
    ws = std::make_unique<Workspace>(*store, *clock);
}

// Takes things down in the reverse order of init, so that the workspace goes before the store and
// clock it was given.
void TestViewUpdate::cleanup()
{
    ws.reset();
    clock.reset();
    store.reset();
    env.reset();
}

bool TestViewUpdate::ChangeAndCompare(const StoreEdit& edit)
{
    TaskChange change;
    // The signal arrives directly, within the edit, so the change is filled in by the time the
    // edit returns. If several are announced, the last one counts.
    const auto connection = connect(&ws->taskStore, &TaskStore::changed, this,
                                    [&change](const TaskChange& c) { change = c; });
    edit(ws->taskStore);
    // The connection holds a reference to a local variable and must not outlive this function.
    disconnect(connection);
    // At this point the tasks are already changed while the view still shows the old state, which
    // is what the update starts from.
    const std::optional<ViewRebuild> update = UpdateViewInPlace(*ws, change, measure);
    if (!update) {
        // After a refusal the view is rebuilt all the same, so that the next edit of a series
        // starts from a current one.
        RebuildView(*ws, false, measure);
        return false;
    }
    // Must come before the rebuild, which replaces the rows and widths recorded here.
    const ViewSnapshot inPlace = Snapshot(*ws, update->taskCount);
    const ViewRebuild full = RebuildView(*ws, false, measure);
    const ViewSnapshot rebuilt = Snapshot(*ws, full.taskCount);
    // Prints the rows side by side before the comparison fails. The value calls return empty
    // defaults past the end, so lists of different length are no problem.
    if (inPlace.rows != rebuilt.rows || inPlace.origins != rebuilt.origins) {
        for (int r = 0; r < std::max(inPlace.rows.size(), rebuilt.rows.size()); ++r)
            qWarning() << r << inPlace.rows.value(r).mid(0, 6) << inPlace.origins.value(r)
                       << rebuilt.rows.value(r).mid(0, 6) << rebuilt.origins.value(r);
    }
    // A failing QCOMPARE leaves the enclosing function with a plain return, which a function
    // returning bool doesn't allow. The lambda takes that return, so after a mismatch this
    // function still returns true and the failure shows only in Qt Test's own state.
    [&] {
        QCOMPARE(inPlace.rows, rebuilt.rows);
        QCOMPARE(inPlace.origins, rebuilt.origins);
        QCOMPARE(inPlace.dueWidth, rebuilt.dueWidth);
        QCOMPARE(inPlace.timeWidth, rebuilt.timeWidth);
        QCOMPARE(inPlace.current, rebuilt.current);
        QCOMPARE(inPlace.taskCount, rebuilt.taskCount);
    }();
    return true;
}

void TestViewUpdate::oneTaskChangesMatchARebuild_data()
{
    QTest::addColumn<bool>("threeLevel");
    QTest::addColumn<bool>("hideChecked");
    QTest::addColumn<int>("kind");  // what the store does to row 2
    // Ties on every key: the origin decides, and a placed row must land among its equals
    // exactly where the rebuild puts it.
    enum { Delete, Check, Uncheck, Roll, Rename, Edit };
    for (const bool threeLevel : {false, true}) {
        for (const bool hide : {false, true}) {
            // Builds a row name such as "check three-level hiding checked", which tells the 24
            // combinations apart in the test output.
            const auto add = [&](const char* name, int kind) {
                QTest::addRow("%s %s%s", name, threeLevel ? "three-level" : "header",
                              hide ? " hiding checked" : "")
                    << threeLevel << hide << kind;
            };
            add("delete", Delete);
            add("check", Check);
            add("uncheck", Uncheck);
            add("roll", Roll);
            add("rename", Rename);
            add("edit", Edit);
        }
    }
}

void TestViewUpdate::oneTaskChangesMatchARebuild()
{
    QFETCH(bool, threeLevel);
    QFETCH(bool, hideChecked);
    QFETCH(int, kind);
    const QString home = QStringLiteral("Home");
    // Tasks 0, 2 and 4 share name, project and day and differ at most in the time. Task 3 is the
    // checked one, and "B" in task 5 ties with "b" once case is ignored.
    SetRows(ws->tasks, {
                           TaskRow(QStringLiteral("b")).Project(home).Due(Today),
                           TaskRow(QStringLiteral("a")).Project(home).Due(Today),
                           TaskRow(QStringLiteral("b")).Project(home).Due(Today, QTime(8, 0)),
                           TaskRow(QStringLiteral("done")).Done().Project(home).Due(Today),
                           TaskRow(QStringLiteral("b")).Project(home).Due(Today),
                           TaskRow(QStringLiteral("B")).Due(Today.addDays(3)),
                           TaskRow(QStringLiteral("c")).Project(QStringLiteral("work")),
                       });
    // This flag selects between the single column and the three keys; both are set up so that each
    // data row needs only the flag.
    ws->Sort.AdvancedSort = threeLevel;
    ws->Sort.SortColumn = ColumnKind::TaskName;
    ws->Sort.SortAscending = false;
    ws->Sort.Keys[0] = ColumnKind::Project;
    ws->Sort.Keys[1] = ColumnKind::DueDate;
    ws->Sort.Keys[2] = ColumnKind::TaskName;
    // With checked tasks hidden, checking a task must remove its row from the view and unchecking
    // one must insert it.
    ws->Filter.ShowChecked = !hideChecked;
    RebuildView(*ws, false, measure);
    // The last row is current, so a row removed or inserted above it shifts its number, and the
    // update has to follow.
    ws->view.SetCurrentRow(ws->view.RowCount() - 1);
    // Has the same name, project and day as task 4 before the edit, so its place among its equals
    // rests on the origin.
    const QStringList edited = TaskRow(QStringLiteral("b")).Project(home).Due(Today);
    // Indexed by kind. Uncheck works on task 3, the one that starts out checked, and Edit on task
    // 4.
    const StoreEdit edits[] = {
        [](TaskStore& s) { s.Delete(2); },
        [](TaskStore& s) { s.SetCompletion(2, true); },
        [](TaskStore& s) { s.SetCompletion(3, false); },
        [](TaskStore& s) { s.Roll(2, FormatDayNumber(DateToDay(Today.addDays(3)))); },
        [](TaskStore& s) {
            // The new name gives the same key as before, but the empty project changes the first
            // of the three keys and so moves the row in the three-level sort.
            s.SetCells(2, {{TaskField::TaskName, QStringLiteral("B")}, {TaskField::Project, {}}});
        },
        [edited](TaskStore& s) { s.Replace(4, edited); },
    };
    // A refusal counts as a failure here: each of these edits must be handled in place.
    QVERIFY(ChangeAndCompare(edits[kind]));
}

void TestViewUpdate::randomChangesMatchARebuild()
{
    // The fixed seed makes every run draw the same trials, so a reported trial and step can be
    // found again.
    QRandomGenerator random(20240612);
    const QStringList names = {QStringLiteral("alpha"), QStringLiteral("Alpha"),
                               QStringLiteral("beta"), QStringLiteral("Öl"), QString()};
    const QStringList projects = {QStringLiteral("Home"), QStringLiteral("home"),
                                  QStringLiteral("Work"), QString()};
    const QStringList priorities = {QStringLiteral("High"), QStringLiteral("Low"), QString()};
    const auto pick = [&random](const QStringList& from) {
        return from[int(random.bounded(from.size()))];
    };
    const auto randomTask = [&]() -> QStringList {
        TaskRow row(pick(names).isEmpty() ? QStringLiteral("x") : pick(names));
        row.Project(pick(projects)).Priority(pick(priorities)).Assignee(pick(projects));
        // Values 0 to 3 give yesterday to two days ahead, the odd ones with a full hour; 4 and 5
        // leave the task undated. A draw of 3 is thus Today plus 2 with a time.
        const int due = int(random.bounded(6));
        if (due < 4)
            row.Due(Today.addDays(due - 1), due % 2 ? QTime(int(random.bounded(24)), 0) : QTime());
        if (random.bounded(4) == 0)
            row.Done();
        if (random.bounded(5) == 0)
            row.Recurs(1);
        return row;
    };
    const double limits[] = {AllDates, NoDueDate, DateToDay(Today), 0};
    // Refusals also pass the comparison, so they are counted against all changes; otherwise the
    // test could succeed without the in-place path ever running.
    int updated = 0;
    int changes = 0;
    for (int trial = 0; trial < 300; ++trial) {
        QList<QStringList> rows;
        const int count = 2 + int(random.bounded(30));
        for (int i = 0; i < count; ++i)
            rows.append(randomTask());
        SetRows(ws->tasks, rows);
        // Starts from a fresh filter, since the project filter is set in only some trials and
        // would otherwise linger.
        ws->Filter = FilterState();
        ws->Filter.ShowChecked = random.bounded(2) == 0;
        ws->Filter.DeadlineLimit = limits[random.bounded(4)];
        if (random.bounded(3) == 0)
            ws->Filter.ProjectFilter.Assign({pick(projects)});
        ws->Sort.AdvancedSort = random.bounded(2) == 0;
        // The draw covers -1 up to ColumnKindCount - 1, so having no sort column is tried as well.
        ws->Sort.SortColumn = SortKeyFromNumber(int(random.bounded(ColumnKindCount + 1)) - 1);
        ws->Sort.SortAscending = random.bounded(2) == 0;
        for (int level = 0; level < 3; ++level) {
            ws->Sort.Keys[level] = SortKeyFromNumber(int(random.bounded(ColumnKindCount + 1)) - 1);
            ws->Sort.Ascending[level] = random.bounded(2) == 0;
        }
        RebuildView(*ws, false, measure);
        ws->view.SetCurrentRow(int(random.bounded(ws->view.RowCount())));
        // Several changes in a row: each update starts from the one before.
        for (int step = 0; step < 6 && ws->tasks.RowCount() > 1; ++step) {
            const int row = int(random.bounded(ws->tasks.RowCount()));
            StoreEdit edit;
            switch (random.bounded(5)) {
            case 0:
                edit = [row](TaskStore& s) { s.Delete(row); };
                break;
            case 1:
                // The random draw happens when the edit runs. The captured references are still
                // valid then, because the edit is used within this same step.
                edit = [row, &random](TaskStore& s) {
                    s.SetCompletion(row, random.bounded(2) == 0);
                };
                break;
            case 2:
                edit = [row, &random](TaskStore& s) {
                    // The new due date lies 0 to 3 days from today, half the time with 0.5 added,
                    // which is noon.
                    s.Roll(row, FormatDayNumber(DateToDay(Today) + random.bounded(4) +
                                                (random.bounded(2) ? 0.5 : 0)));
                };
                break;
            case 3:
                // The added "n" keeps the name from being empty even when the empty one is picked.
                edit = [row, &pick, &projects, &names](TaskStore& s) {
                    s.SetCells(row, {{TaskField::Project, pick(projects)},
                                     {TaskField::TaskName, pick(names) + QStringLiteral("n")}});
                };
                break;
            default:
                // Here the task is drawn while the edit is being made and is stored in it by
                // value.
                edit = [row, task = randomTask()](TaskStore& s) { s.Replace(row, task); };
                break;
            }
            ++changes;
            if (ChangeAndCompare(edit))
                ++updated;
            // The return value doesn't reveal a mismatch, so the state of the test is asked.
            // Stopping at once keeps the first failing trial and step at the end of the output.
            if (QTest::currentTestFailed()) {
                qWarning() << "trial" << trial << "step" << step;
                return;
            }
        }
    }
    // Most changes meet a view of more than one row: the in-place path is what ran.
    QVERIFY2(updated * 2 > changes,
             qPrintable(QStringLiteral("%1 of %2").arg(updated).arg(changes)));
}

void TestViewUpdate::otherChangesAreLeftToARebuild()
{
    SetRows(ws->tasks, {TaskRow(QStringLiteral("a")), TaskRow(QStringLiteral("b")),
                        TaskRow(QStringLiteral("c"))});
    RebuildView(*ws, false, measure);
    // These kinds concern more than one existing task, or a new one, and must be refused even
    // though the view is up to date.
    QVERIFY(!UpdateViewInPlace(*ws, TaskChange{TaskChangeKind::TasksReplaced}, measure));
    QVERIFY(!UpdateViewInPlace(*ws, TaskChange{TaskChangeKind::NamesChanged}, measure));
    QVERIFY(!UpdateViewInPlace(*ws, TaskChange{TaskChangeKind::Added, 0, true}, measure));
    // The table changed behind the view's back: its rows no longer show their tasks.
    ws->tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("z"));
    // Task 0 now differs from its row without any announcement. The count of 3 only fills the
    // snapshot, as just the rows are compared below.
    const ViewSnapshot before = Snapshot(*ws, 3);
    ws->tasks.SetCell(TaskField::TaskName, 2, QStringLiteral("y"));
    // The announced change is to task 2 alone, yet the stale row of task 0 must make the update
    // refuse, since placing a row among outdated neighbours could put it anywhere.
    QVERIFY(!UpdateViewInPlace(*ws, TaskChange{TaskChangeKind::Changed, 2}, measure));
    // A refusal must leave the rows as they were, not half updated.
    QCOMPARE(Snapshot(*ws, 3).rows, before.rows);
}

QTEST_GUILESS_MAIN(TestViewUpdate)
#include "test_view_update.moc"
