/*
 * Checks what the view commands do to the filter and sort state, and what they ask of the window
 * in return. A command changes ws->Filter or ws->Sort and returns a ViewCommandEffect with panel
 * texts, menu checks and flags such as refresh. Shown then rebuilds the view, so a test can
 * compare the tasks that the new state lets through. Other tests save filter and sort settings or
 * the dialog state and load them back, some of them through a second SettingsStore on the same
 * file. Each run starts from init with the same four tasks, sorted by name.
 */
#include "base/language.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tasklist/filter_choice.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_commands.h"
#include "tasklist/view_settings.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
const QDate Today(2024, 6, 15);  // a Saturday

// The dates lie around Saturday 15 June: "home task" is due on the 14th, "work task" on the 18th,
// and the other two have no date. Table order matters too, since the unsorted view runs from the
// last row to the first.
QList<QStringList> Tasks()
{
    return {TaskRow("home task").Project("home").Assignee("Ann").Due(Today.addDays(-1)),
            TaskRow("work task").Project("Work").Due(Today.addDays(3)), TaskRow("loose task"),
            TaskRow("done task").Done().Project("Work")};
}
}  // namespace

class TestViewCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showCompletedToggles();
    void showAllTasksClearsEveryFilter();
    void nameMenus();
    void deadlineMenu();
    void headerClicks();
    void threeLevelSortNeedsAPrimaryKey();
    void filterDialogChoice_data();
    void filterDialogChoice();
    void maskRule_data();
    void maskRule();
    void viewSettingsRoundTrip();
    void storedValuesOutOfRange();
    void filterDialogStateIsKept();
    void startupTexts();

private:
    QStringList Shown();

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<Workspace> ws;
};

void TestViewCommands::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(12, 0)));
    ws = std::make_unique<Workspace>(*store, *clock);
    FillTasks(ws->tasks, Tasks());
    ws->Sort.AdvancedSort = false;
    // Expected lists are alphabetical by name unless a test changes the sort, and headerClicks
    // relies on TaskName being the current column when its first click comes.
    ws->Sort.SortColumn = ColumnKind::TaskName;
}

void TestViewCommands::cleanup()
{
    ws.reset();
    clock.reset();
    store.reset();
    env.reset();
}

// Rebuilds first, so the result matches the state a command has just set. A view without tasks
// still has a blank row, which is why the task count decides between the names and an empty list.
QStringList TestViewCommands::Shown()
{
    RebuildView(*ws, false);
    return ViewTaskCount(ws->view) ? Names(ws->view) : QStringList();
}

void TestViewCommands::showCompletedToggles()
{
    ViewCommandEffect e = ToggleShowCompleted(*ws);
    QVERIFY(!ws->Filter.ShowChecked);
    QVERIFY(e.refresh);
    QVERIFY(!e.autosize && !e.headerRepaint);
    QCOMPARE(e.showCompleted->buttonImage, 23);
    QCOMPARE(e.showCompleted->buttonHint, 232);
    QCOMPARE(e.showCompleted->menuHint, 233);
    QCOMPARE(e.showCompleted->menuCaption, 234);
    QVERIFY(!Shown().contains("done task"));
    e = ToggleShowCompleted(*ws);
    QCOMPARE(e.showCompleted->buttonImage, 17);
    QCOMPARE(e.showCompleted->buttonHint, 229);
    QCOMPARE(e.showCompleted->menuHint, 230);
    QCOMPARE(e.showCompleted->menuCaption, 231);
    QVERIFY(Shown().contains("done task"));
}

void TestViewCommands::showAllTasksClearsEveryFilter()
{
    // The filters add up to an empty list: "home task" and "loose task" are not in Work, "work
    // task" is due after today, and "done task" is hidden once completed tasks are off. All four
    // coming back therefore shows that no condition was left behind.
    ShowProject(*ws, QStringLiteral("Work"));
    ShowTasksWithoutAssignee(*ws);
    ChooseDeadline(*ws, 2);
    ToggleShowCompleted(*ws);
    QCOMPARE(Shown(), QStringList());
    ViewCommandEffect e = ShowAllTasks(*ws);
    QCOMPARE(Shown().size(), 4);
    QCOMPARE(ws->Filter.DeadlineChoice, 0);
    QCOMPARE(ws->Filter.DeadlineLimit, 100001.0);
    QCOMPARE(e.deadlineCheck, 0);
    QCOMPARE(e.projectCheck.kind, NameMenuCheck::Kind::All);
    QCOMPARE(e.assigneeCheck.kind, NameMenuCheck::Kind::All);
    QCOMPARE(*e.projectPanel, MessageText(227));
    QCOMPARE(*e.assigneePanel, MessageText(228));
    QCOMPARE(e.showCompleted->menuCaption, 226);
    QCOMPARE(e.showCompleted->buttonHint, 224);
    QVERIFY(e.autosize && e.headerRepaint);
    // With completed tasks already shown the look is left alone.
    QVERIFY(!ShowAllTasks(*ws).showCompleted);
}

void TestViewCommands::nameMenus()
{
    ViewCommandEffect e = ShowProject(*ws, QStringLiteral("HOME"));
    QCOMPARE(Shown(), QStringList{"home task"});  // names compare without case
    QCOMPARE(*e.projectPanel, QStringLiteral("HOME"));
    QCOMPARE(e.projectCheck.kind, NameMenuCheck::Kind::Name);
    QCOMPARE(e.projectCheck.name, QStringLiteral("HOME"));
    QCOMPARE(e.selectRow, -1);
    e = ShowTasksWithoutProject(*ws);
    QCOMPARE(Shown(), QStringList{"loose task"});
    QCOMPARE(*e.projectPanel, MessageText(242));
    e = ShowAllProjects(*ws);
    QCOMPARE(*e.projectPanel, MessageText(265));
    QCOMPARE(Shown().size(), 4);

    // With this setting stored as false the effect must not ask for autosize, while the header
    // repaint is still requested.
    store->Write(keys::Autosize, false);
    e = ShowAssignee(*ws, QStringLiteral("ann"));
    QCOMPARE(Shown(), QStringList{"home task"});
    QCOMPARE(e.selectRow, 0);
    QVERIFY(!e.autosize);
    QVERIFY(e.headerRepaint);
    e = ShowTasksWithoutAssignee(*ws);
    QCOMPARE(Shown().size(), 3);
    QCOMPARE(*e.assigneePanel, MessageText(247));
    QCOMPARE(*ShowAllAssignees(*ws).assigneePanel, MessageText(248));
}

void TestViewCommands::deadlineMenu()
{
    // Chosen on a Saturday, "this week" ends today; the limit stays when the date changes.
    ViewCommandEffect e = ChooseDeadline(*ws, 4);
    QCOMPARE(e.deadlineCheck, 4);
    QCOMPARE(ws->Filter.DeadlineChoice, 4);
    QCOMPARE(Shown(), QStringList{"home task"});
    // On Sunday 16 June the week would end on the 22nd and let in "work task", due on the 18th.
    // The list stays the same because the limit was fixed at the 15th when the choice was made,
    // and a rebuild does not work it out again.
    clock->Set(QDateTime(Today.addDays(1), QTime(0, 1)));
    QCOMPARE(Shown(), QStringList{"home task"});
    // An unknown choice changes nothing.
    e = ChooseDeadline(*ws, 9);
    QVERIFY(!e.refresh);
    QCOMPARE(ws->Filter.DeadlineChoice, 4);
}

void TestViewCommands::headerClicks()
{
    ws->Sort.AdvancedSort = true;
    ViewCommandEffect e = SortByHeader(*ws, ColumnKind::TaskName);
    QVERIFY(!ws->Sort.AdvancedSort);
    QVERIFY(!ws->Sort.SortAscending);  // the kind that was already the sort column: reversed
    QCOMPARE(e.selectRow, 0);
    QVERIFY(e.refresh && e.headerRepaint);
    QCOMPARE(Shown().first(), QStringLiteral("work task"));
    SortByHeader(*ws, ColumnKind::TaskName);
    QVERIFY(ws->Sort.SortAscending);
    // This third click leaves the order descending, so the ascending order after the click on
    // Project shows a real reset and not a leftover.
    SortByHeader(*ws, ColumnKind::TaskName);
    SortByHeader(*ws, ColumnKind::Project);  // another column starts ascending
    QVERIFY(ws->Sort.SortAscending);
    QCOMPARE(ws->Sort.SortColumn, ColumnKind::Project);
    // The two "Work" tasks keep the filter order, which is the file's from the last.
    QCOMPARE(Shown(), (QStringList{"home task", "done task", "work task", "loose task"}));
}

void TestViewCommands::threeLevelSortNeedsAPrimaryKey()
{
    ScriptedPrompts prompts;
    ws->Sort.Keys[0] = NoSortKey;
    ViewCommandEffect e = PerformThreeLevelSort(*ws, prompts);
    QVERIFY(!e.refresh);
    QVERIFY(!ws->Sort.AdvancedSort);
    QCOMPARE(prompts.messages, QStringList{MessageText(266) + "\n" + MessageText(267)});
    QCOMPARE(prompts.kinds, QList<BoxKind>{BoxKind::Error});

    // The setup closed with Sort and no primary key: the message at once, the three-level sort
    // in force, and the list in filter order.
    const ColumnKind keys[3] = {NoSortKey, NoSortKey, NoSortKey};
    const bool up[3] = {true, true, true};
    // Unlike PerformThreeLevelSort, which leaves AdvancedSort off when the primary key is missing,
    // this switches it on and shows the message as well, which makes two messages in all.
    e = ApplySortSetup(*ws, prompts, keys, up);
    QCOMPARE(prompts.messages.size(), 2);
    QVERIFY(ws->Sort.AdvancedSort);
    QCOMPARE(Shown(), (QStringList{"done task", "loose task", "work task", "home task"}));

    // Project descends and the name ascends within it. The task without a project now comes first,
    // then "done task" before "work task" inside Work, then "home task".
    const ColumnKind project[3] = {ColumnKind::Project, ColumnKind::TaskName, NoSortKey};
    const bool down[3] = {false, true, true};
    e = ApplySortSetup(*ws, prompts, project, down);
    QVERIFY(e.refresh && e.headerRepaint);
    QCOMPARE(prompts.messages.size(), 2);
    QCOMPARE(Shown(), (QStringList{"loose task", "done task", "work task", "home task"}));
}

void TestViewCommands::filterDialogChoice_data()
{
    QTest::addColumn<bool>("projectDontCare");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<bool>("assigneeDontCare");
    QTest::addColumn<QStringList>("assignees");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("projectPanel");
    QTest::addColumn<int>("assigneePanel");
    QTest::newRow("don't care on both sides")
        << true << QStringList{"Work"} << true << QStringList{"Ann"} << 0
        << QStringList{"done task", "home task", "loose task", "work task"} << 199 << 200;
    // An empty selection is not the same as don't care: it leaves the tasks without a project, and
    // the panel gets text 201 where don't care gives 199.
    QTest::newRow("nothing checked: only tasks without a project")
        << false << QStringList{} << true << QStringList{} << 0 << QStringList{"loose task"} << 201
        << 200;
    // Next week ends on 22 June, so "work task" passes with the 18th. "home task" drops out
    // because it has an assignee and none was checked, and "done task" because it has no due date.
    QTest::newRow("checked names and a deadline")
        << false << QStringList{"Work", "home"} << false << QStringList{} << 5
        << QStringList{"work task"} << 201 << 202;
}

void TestViewCommands::filterDialogChoice()
{
    FilterChoice choice;
    QFETCH(bool, projectDontCare);
    QFETCH(bool, assigneeDontCare);
    QFETCH(QStringList, shown);
    QFETCH(int, projectPanel);
    QFETCH(int, assigneePanel);
    choice.projectDontCare = projectDontCare;
    choice.assigneeDontCare = assigneeDontCare;
    QFETCH(QStringList, projects);
    QFETCH(QStringList, assignees);
    QFETCH(int, deadline);
    choice.checkedProjects = projects;
    choice.checkedAssignees = assignees;
    choice.deadline = deadline;
    // A project filter is set beforehand, so the don't care row also proves that the dialog's
    // choice replaces an earlier filter.
    ShowProject(*ws, QStringLiteral("home"));
    const ViewCommandEffect e = ApplyFilterChoice(*ws, choice);
    QCOMPARE(Shown(), shown);
    QCOMPARE(*e.projectPanel, MessageText(projectPanel));
    QCOMPARE(*e.assigneePanel, MessageText(assigneePanel));
    QCOMPARE(e.projectCheck.kind, NameMenuCheck::Kind::None);
    QCOMPARE(e.assigneeCheck.kind, NameMenuCheck::Kind::None);
    QCOMPARE(e.deadlineCheck, deadline);
    QCOMPARE(ws->Filter.DeadlineChoice, deadline);
}

void TestViewCommands::maskRule_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QList<bool>>("checked");  // for Home, home office, Work, Ärger
    // An empty mask gives an empty list, not one of false values, which lets a caller tell "no
    // change" from "uncheck all".
    QTest::newRow("empty mask changes nothing") << "" << QList<bool>{};
    QTest::newRow("whole text, any case") << "HOME" << QList<bool>{true, false, false, false};
    QTest::newRow("beginning") << "ho*" << QList<bool>{true, true, false, false};
    // Text after the first star is ignored, so "wo*zz*" tests for the beginning "wo" and matches
    // "Work". By the same rule a leading star leaves nothing to compare and checks every name.
    QTest::newRow("only the part before the first star")
        << "wo*zz*" << QList<bool>{false, false, true, false};
    QTest::newRow("star alone checks all") << "*" << QList<bool>{true, true, true, true};
    QTest::newRow("star first checks all") << "*ork" << QList<bool>{true, true, true, true};
    QTest::newRow("accents lower-cased") << "ä*" << QList<bool>{false, false, false, true};
}

void TestViewCommands::maskRule()
{
    QFETCH(QString, mask);
    QFETCH(QList<bool>, checked);
    QCOMPARE(CheckedByMask({"Home", "home office", "Work", "Ärger"}, mask), checked);
    QCOMPARE(CheckedByMask({}, QStringLiteral("*")), QList<bool>{});
}

void TestViewCommands::viewSettingsRoundTrip()
{
    ShowTasksWithoutProject(*ws);
    ShowAssignee(*ws, QStringLiteral("Ann"));
    ChooseDeadline(*ws, 3);
    ToggleShowCompleted(*ws);
    const ColumnKind keys[3] = {ColumnKind::Assign, NoSortKey, NoSortKey};
    const bool up[3] = {false, true, true};
    ScriptedPrompts prompts;
    ApplySortSetup(*ws, prompts, keys, up);
    // The header click turns the three-level sort off but leaves its keys alone. Both must survive
    // saving: DueDate ascending as the sort in force, and Assign descending as the first key for
    // later use.
    SortByHeader(*ws, ColumnKind::DueDate);
    // The deadline saved is the last one chosen, whichever command chose it.
    FilterChoice viaDialog;
    viaDialog.projectDontCare = false;
    viaDialog.assigneeDontCare = false;
    viaDialog.checkedAssignees = {"Ann"};
    viaDialog.deadline = 6;
    ApplyFilterChoice(*ws, viaDialog);
    SaveViewSettings(*store, ws->Filter, ws->Sort);

    SettingsStore reread(env->ConfigFile());
    FilterState f;
    SortState s;
    // Loading works the limit out from the date passed in: choice 6 with 15 June gives 30 June.
    // The store is a second one on the same file, so the values must have reached the disk.
    LoadViewSettings(reread, f, s, Today);
    QCOMPARE(f.ProjectFilter.Names(), QStringList{QString()});
    QCOMPARE(f.AssigneeFilter.Names(), QStringList{"Ann"});
    QCOMPARE(f.DeadlineChoice, 6);
    QCOMPARE(f.DeadlineLimit, DateToDay(QDate(2024, 6, 30)));
    QVERIFY(!f.ShowChecked);
    QCOMPARE(s.SortColumn, ColumnKind::DueDate);
    QVERIFY(s.SortAscending);
    QVERIFY(!s.AdvancedSort);
    QCOMPARE(s.Keys[0], ColumnKind::Assign);
    QCOMPARE(s.Keys[1], NoSortKey);
    QVERIFY(!s.Ascending[0]);

    // An empty filter leaves its section absent.
    ShowAllTasks(*ws);
    SaveViewSettings(*store, ws->Filter, ws->Sort);
    QVERIFY(!SettingsStore(env->ConfigFile())
                 .SectionNames()
                 .contains(QStringLiteral("Filter\\Project")));
}

void TestViewCommands::storedValuesOutOfRange()
{
    store->Write(keys::SortingColumn, 7);
    store->Write(keys::FilterDate, 12);
    FilterState f;
    SortState s;
    LoadViewSettings(*store, f, s, Today);
    QCOMPARE(s.SortColumn, ColumnKind::TaskName);
    QCOMPARE(f.DeadlineChoice, 0);
    QCOMPARE(f.DeadlineLimit, 100001.0);
    // 6 is the highest column number accepted; 7 and -1 both fall back to TaskName. The sort keys
    // below have the same range, but there a number outside it means no key.
    store->Write(keys::SortingColumn, 6);
    LoadSortSettings(*store, s);
    QCOMPARE(s.SortColumn, ColumnKind::Time);
    store->Write(keys::SortingColumn, -1);
    LoadSortSettings(*store, s);
    QCOMPARE(s.SortColumn, ColumnKind::TaskName);

    // A sort key outside the kinds is no key; the known ones are stored back as their numbers.
    store->Write(keys::PrimKey, 6);
    store->Write(keys::SecKey, 7);
    store->Write(keys::TerKey, -5);
    LoadSortSettings(*store, s);
    QCOMPARE(s.Keys[0], ColumnKind::Time);
    QCOMPARE(s.Keys[1], NoSortKey);
    QCOMPARE(s.Keys[2], NoSortKey);
    // Completed is stored as 0, so 0 is a real key and cannot stand for "none". A missing key is
    // written as -1, which is how the -5 read above comes back.
    s.Keys[1] = ColumnKind::Completed;
    SaveViewSettings(*store, f, s);
    SettingsStore reread(env->ConfigFile());
    QCOMPARE(reread.Read(keys::PrimKey), 6);
    QCOMPARE(reread.Read(keys::SecKey), 0);
    QCOMPARE(reread.Read(keys::TerKey), -1);
    QCOMPARE(reread.Read(keys::SortingColumn), 1);
}

void TestViewCommands::filterDialogStateIsKept()
{
    // The names are checked while don't care is set and must still be kept, so that the checks are
    // there again if the option is cleared later.
    FilterChoice choice;
    choice.projectDontCare = true;
    choice.checkedProjects = {"Home", "Work & Play"};
    choice.checkedAssignees = {"Ann"};
    choice.deadline = 7;
    SaveFilterDialogState(*store, choice);
    QCOMPARE(LoadFilterDialogState(SettingsStore(env->ConfigFile())), choice);
    // Nothing kept yet: the names are not filtered.
    FilterChoice first;
    first.projectDontCare = first.assigneeDontCare = true;
    QCOMPARE(LoadFilterDialogState(SettingsStore(env->Path("other.conf"))), first);
}

void TestViewCommands::startupTexts()
{
    ViewCommandEffect e = StartupViewEffect(*ws);
    QCOMPARE(*e.projectPanel, MessageText(199));
    QCOMPARE(*e.assigneePanel, MessageText(200));
    QCOMPARE(e.showCompleted->menuHint, 194);
    QCOMPARE(e.showCompleted->menuCaption, 195);
    ws->Filter.ProjectFilter.Assign({"Work"});
    ws->Filter.ShowChecked = false;
    ws->Filter.DeadlineChoice = 5;
    e = StartupViewEffect(*ws);
    QCOMPARE(*e.projectPanel, MessageText(201));
    // At startup a filter on one name leaves the menu without a check, whereas ShowProject checks
    // that name.
    QCOMPARE(e.projectCheck.kind, NameMenuCheck::Kind::None);
    QCOMPARE(e.assigneeCheck.kind, NameMenuCheck::Kind::All);
    QCOMPARE(e.deadlineCheck, 5);
    QCOMPARE(e.showCompleted->menuHint, 196);
    QCOMPARE(e.showCompleted->menuCaption, 197);
    QCOMPARE(e.showCompleted->buttonImage, 23);
    QCOMPARE(e.showCompleted->buttonHint, 189);
    QVERIFY(!e.refresh);
    QCOMPARE(TaskCountText(12), MessageText(809) + "12");
    // If every number gave the same text, the panel comparisons above would pass whatever number
    // the code had used.
    QVERIFY(MessageText(199) != MessageText(201));  // the texts come from the language file
}

QTEST_GUILESS_MAIN(TestViewCommands)
#include "test_view_commands.moc"
