/*
 * Checks the commands that act on tasks: delete, tick, roll over, edit notes, and rename or delete
 * by name. The tasks sit in one table, and the view holds copies of its rows, each with the index
 * it came from; a command given a view row has to find its way back to the right task. The fixture
 * therefore has two nearly identical tasks, so that hitting the wrong one shows. Its clock stands
 * at noon on 10 March 2024, the moment the tasks are due, and questions and messages go to
 * scripted prompts.
 */
#include "base/language.h"
#include "editing/task_commands.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/task_store.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QTest>

namespace {
// Two tasks that differ only in their notes, and a third one; the view shows them in reverse
// order, so the view row of the second twin (view row 1) was copied from task-table row 1.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2024, 3, 10), QTime(12, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};

    Fixture()
    {
        // 45361.5 is noon on 10 March 2024, the same moment as the clock. The 1 near the end means
        // daily, and no alarm is set, so a roll-over gives 45362.5.
        const QStringList twin{"40", "Call Bob", "45361.5", "Home", "3 - Low", "",
                               "",   "Ann",      "",        "1",    ""};
        QStringList first = twin, second = twin, other = twin;
        first[Col(TaskField::Notes)] = EncodeNotesText(QStringLiteral("one"));
        second[Col(TaskField::Notes)] = EncodeNotesText(QStringLiteral("two"));
        other[Col(TaskField::TaskName)] = QStringLiteral("Shop");
        other[Col(TaskField::Recurrence)] = QStringLiteral("0");
        // The table starts with one blank row, so the first task overwrites it and the other two
        // are appended.
        ws.tasks.SetRow(0, first);
        ws.tasks.AppendRow(second);
        ws.tasks.AppendRow(other);
        ShowView();
    }
    // Rebuilds the view from the task table, last row first: view row 0 is task row 2, and view
    // row 2 is task row 0. The rows are copies, so call this again after changing the tasks
    // directly. The index stored with each copy leads to its task even where the cells look alike.
    void ShowView()
    {
        QList<StringTableRow> view;
        for (int r = ws.tasks.RowCount() - 1; r >= 0; --r)
            view.append(StringTableRow{ws.tasks.Row(r), r});
        ws.view.ReplaceRows(view);
    }
    QString Notes(int row) const { return DecodeNotesText(ws.tasks.Cell(TaskField::Notes, row)); }
};
}  // namespace

class TestTaskCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deleteAsksUnlessSwitchedOff_data();
    void deleteAsksUnlessSwitchedOff();
    void commandsFindTheSecondTwin();
    void toggledCompletion_data();
    void toggledCompletion();
    void checkingRollsOverWhenAsked_data();
    void checkingRollsOverWhenAsked();
    void listCheckFollowsTheSetting();
    void rollOverCommand();
    void commitNotesOnTheBlankRowOfAnEmptyView();
    void renameAndDeleteNames();
};

void TestTaskCommands::deleteAsksUnlessSwitchedOff_data()
{
    QTest::addColumn<bool>("askSetting");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("dontAskAgain");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("asked, yes") << true << true << false << true << true;
    QTest::newRow("asked, no") << true << false << false << true << false;
    QTest::newRow("asked, yes, never again") << true << true << true << true << true;
    // The queued answer is No, yet the task is deleted, which shows that the answer was not
    // consulted.
    QTest::newRow("switched off") << false << false << false << false << true;
}

void TestTaskCommands::deleteAsksUnlessSwitchedOff()
{
    QFETCH(bool, askSetting);
    QFETCH(bool, answer);
    QFETCH(bool, dontAskAgain);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);
    Fixture f;
    f.store.Write(keys::ConfirmTaskDeletion, askSetting);
    f.prompts.QueueConfirm(answer, dontAskAgain);
    QCOMPARE(DeleteTask(f.ws, f.prompts, 2), deleted);
    QCOMPARE(f.prompts.questions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts.questions[0], MessageText(235) + u'\n' + MessageText(236));
    QCOMPARE(f.ws.tasks.RowCount(), deleted ? 2 : 3);
    // Yes together with "don't ask again" turns the setting off in the store; the other rows leave
    // it as it was.
    QCOMPARE(f.store.Read(keys::ConfirmTaskDeletion), askSetting && !dontAskAgain);
}

// Each block builds a new Fixture because the commands change the tables. A search by cells that
// passed over the notes would stop at the first twin in row 0, so the blocks look at row 0 as well
// as at the task that was meant.
void TestTaskCommands::commandsFindTheSecondTwin()
{
    {
        Fixture f;
        QCOMPARE(ToggleTaskCompletion(f.ws, 1), 1);
        QCOMPARE(f.ws.tasks.Cell(TaskField::Completion, 1), QStringLiteral("100"));
        QCOMPARE(f.ws.tasks.Cell(TaskField::Completion, 0), QStringLiteral("40"));
    }
    {
        Fixture f;
        QVERIFY(CommitNotes(f.ws, 1, QStringLiteral("two, edited\nsecond line")));
        QCOMPARE(f.Notes(1), QStringLiteral("two, edited\nsecond line"));
        QCOMPARE(f.Notes(0), QStringLiteral("one"));
        // The copy in the view is updated along with the task, without a call to ShowView.
        QCOMPARE(DecodeNotesText(f.ws.view.Cell(TaskField::Notes, 1)),
                 QStringLiteral("two, edited\nsecond line"));
    }
    {
        Fixture f;
        f.store.Write(keys::ConfirmTaskDeletion, false);
        // The result is the task row that was removed. The notes left in row 0 are those of the
        // first twin, so the second one has gone.
        QCOMPARE(DeleteViewTask(f.ws, f.prompts, 1), 1);
        QCOMPARE(f.ws.tasks.RowCount(), 2);
        QCOMPARE(f.Notes(0), QStringLiteral("one"));
    }
    {
        Fixture f;
        QCOMPARE(RollOverViewTask(f.ws, f.prompts, 1), RollOver::Rolled);
        // The next daily occurrence, noon tomorrow, is later than now, so one step is enough.
        QCOMPARE(f.ws.tasks.Cell(TaskField::Due, 1), QStringLiteral("45362.5"));
        QCOMPARE(f.ws.tasks.Cell(TaskField::Due, 0), QStringLiteral("45361.5"));
    }
}

// The exact text 100 is what counts as done. With a leading blank it is treated as unfinished and
// becomes 100, as an empty cell does. The percentage from before a check is not brought back by
// unchecking.
void TestTaskCommands::toggledCompletion_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("toggled");
    QTest::newRow("partial is checked") << "40"
                                        << "100";
    QTest::newRow("done is unchecked") << "100"
                                       << "0";
    QTest::newRow("zero is checked") << "0"
                                     << "100";
    QTest::newRow("empty is checked") << ""
                                      << "100";
    QTest::newRow("text 100 with blank is checked") << " 100"
                                                    << "100";
}

void TestTaskCommands::toggledCompletion()
{
    QFETCH(QString, current);
    QFETCH(QString, toggled);
    QCOMPARE(ToggledCompletion(current), toggled);
    // Twice from a partial percentage: 100, then 0.
    QCOMPARE(ToggledCompletion(ToggledCompletion(QStringLiteral("40"))), QStringLiteral("0"));
}

// With the setting on, checking an unfinished task tries to roll it over and sets completion back
// to 0 for the next occurrence. Where there is no date to move to, the task is completed as if the
// setting were off.
void TestTaskCommands::checkingRollsOverWhenAsked_data()
{
    QTest::addColumn<bool>("rollOverOnCheck");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("recurrence");
    QTest::addColumn<QString>("completion");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("dueAfter");
    QTest::addColumn<QString>("completionAfter");
    // Due at noon today, 10 March 2024, which is now.
    const QString due = QStringLiteral("45361.5");
    const int rolled = int(CheckResult::RolledOver);
    const int completed = int(CheckResult::Completed);
    QTest::newRow("off: recurring is completed") << false << due << "1"
                                                 << "40" << completed << due << "100";
    QTest::newRow("on: daily moves past now, starts again") << true << due << "1"
                                                            << "40" << rolled << "45362.5"
                                                            << "0";
    // March has 31 days, so noon on 10 April is 45361.5 + 31 = 45392.5.
    QTest::newRow("on: monthly") << true << due << "6"
                                 << "0" << rolled << "45392.5"
                                 << "0";
    QTest::newRow("on: once is completed") << true << due << "0"
                                           << "40" << completed << due << "100";
    // 100000 stands for no due date, so there is nothing to step from, although the task is daily.
    QTest::newRow("on: no due date is completed") << true << "100000"
                                                  << "1"
                                                  << "0" << completed << "100000"
                                                  << "100";
    QTest::newRow("on: unknown recurrence is completed") << true << due << "11"
                                                         << "0" << completed << due << "100";
    // 2958465.5 is noon on 31 December 9999, and a yearly step from there has no date to land on.
    QTest::newRow("on: past the last day is completed") << true << "2958465.5"
                                                        << "9"
                                                        << "0" << completed << "2958465.5"
                                                        << "100";
    // CheckTask sets the done state and does not toggle it: a task at 100 stays at 100, and its
    // date is not moved although it recurs.
    QTest::newRow("on: done already stays done") << true << due << "1"
                                                 << "100" << completed << due << "100";
}

void TestTaskCommands::checkingRollsOverWhenAsked()
{
    QFETCH(bool, rollOverOnCheck);
    QFETCH(QString, due);
    QFETCH(QString, recurrence);
    QFETCH(QString, completion);
    QFETCH(int, result);
    QFETCH(QString, dueAfter);
    QFETCH(QString, completionAfter);
    Fixture f;
    f.store.Write(keys::RollOverOnCheck, rollOverOnCheck);
    StringTable& grid = f.ws.tasks;
    grid.SetCell(TaskField::Due, 2, due);
    grid.SetCell(TaskField::Recurrence, 2, recurrence);
    grid.SetCell(TaskField::Completion, 2, completion);
    // The expected row is the current one with two cells replaced, so a change to another cell
    // fails the comparison too. It has to be taken before CheckTask runs.
    QStringList expected = grid.Row(2);
    expected[Col(TaskField::Due)] = dueAfter;
    expected[Col(TaskField::Completion)] = completionAfter;
    const QStringList twin = grid.Row(0);
    QCOMPARE(int(CheckTask(f.ws, 2)), result);
    QCOMPARE(grid.Row(2), expected);
    QCOMPARE(grid.Row(0), twin);
}

void TestTaskCommands::listCheckFollowsTheSetting()
{
    // The view shows task-table row 1 (daily, at 40 percent) as view row 1.
    Fixture f;
    f.store.Write(keys::RollOverOnCheck, true);
    // Starts as Unchecked, so the RolledOver compared below must have been written by the command.
    CheckResult result = CheckResult::Unchecked;
    QCOMPARE(ToggleTaskCompletion(f.ws, 1, &result), 1);
    QCOMPARE(int(result), int(CheckResult::RolledOver));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Due, 1), QStringLiteral("45362.5"));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Completion, 1), QStringLiteral("0"));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Due, 0), QStringLiteral("45361.5"));

    // A task the view shows done is unchecked, not moved.
    f.ws.tasks.SetCell(TaskField::Completion, 1, QStringLiteral("100"));
    // The edit above reached the task table alone. Without this rebuild the view's copy would not
    // show 100, and the toggle would start from a task that still looks open.
    f.ShowView();
    QCOMPARE(ToggleTaskCompletion(f.ws, 1, &result), 1);
    QCOMPARE(int(result), int(CheckResult::Unchecked));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Completion, 1), QStringLiteral("0"));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Due, 1), QStringLiteral("45362.5"));
}

// Covers the three outcomes. A task that does not recur brings an error box and stays as it is, a
// recurring one without a due date is left alone silently, and otherwise the date moves. The rows
// are those of the task table: 2 is Shop, with recurrence 0.
void TestTaskCommands::rollOverCommand()
{
    Fixture f;
    const QStringList once = f.ws.tasks.Row(2);
    QCOMPARE(RollOverCommand(f.ws, f.prompts, 2), RollOver::NotRecurring);
    QCOMPARE(f.prompts.messages, QStringList{MessageText(268)});
    QCOMPARE(f.prompts.kinds.value(0), BoxKind::Error);
    QCOMPARE(f.ws.tasks.Row(2), once);

    f.ws.tasks.SetCell(TaskField::Due, 1, QStringLiteral("100000"));
    QCOMPARE(RollOverCommand(f.ws, f.prompts, 1), RollOver::Unchanged);
    // Still the one message from the first call: Unchanged is reported through the return value
    // alone.
    QCOMPARE(f.prompts.messages.size(), 1);

    QCOMPARE(RollOverCommand(f.ws, f.prompts, 0), RollOver::Rolled);
    QCOMPARE(f.ws.tasks.Cell(TaskField::Due, 0), QStringLiteral("45362.5"));
}

// A view without tasks still has a blank row 0, so a command can be given a row that stands for no
// task. Each one turns it down with false, -1 or Unchanged, and none asks a question or shows a
// message.
void TestTaskCommands::commitNotesOnTheBlankRowOfAnEmptyView()
{
    Fixture f;
    f.ws.view.ReplaceRows({});
    const QList<QStringList> before{f.ws.tasks.Row(0), f.ws.tasks.Row(1), f.ws.tasks.Row(2)};
    QVERIFY(!CommitNotes(f.ws, 0, QStringLiteral("lost?")));
    // The text must not stay in the blank view row either, where it would look like a saved note.
    QCOMPARE(f.ws.view.Cell(TaskField::Notes, 0), QString());
    QCOMPARE((QList<QStringList>{f.ws.tasks.Row(0), f.ws.tasks.Row(1), f.ws.tasks.Row(2)}), before);
    QCOMPARE(ToggleTaskCompletion(f.ws, 0), -1);
    QCOMPARE(DeleteViewTask(f.ws, f.prompts, 0), -1);
    QCOMPARE(RollOverViewTask(f.ws, f.prompts, 0), RollOver::Unchanged);
    QVERIFY(f.prompts.questions.isEmpty() && f.prompts.messages.isEmpty());
}

// Names on tasks are matched with their case, unlike in the name lists, where ALPHA clashes with
// Alpha. Both operations return the number of tasks they touched.
void TestTaskCommands::renameAndDeleteNames()
{
    Fixture f;
    StringTable& grid = f.ws.tasks;
    grid.SetCell(TaskField::Project, 2, QStringLiteral("home"));  // differs in case only
    QCOMPARE(f.ws.taskStore.RenameNames(TaskField::Project, QStringLiteral("Home"),
                                        QStringLiteral("House")),
             2);
    QCOMPARE(grid.Cell(TaskField::Project, 2), QStringLiteral("home"));
    // All three tasks belong to Ann, so neither call finds a task with an empty assignee.
    QCOMPARE(f.ws.taskStore.RenameNames(TaskField::Assignee, QString(), QStringLiteral("Bob")), 0);
    QCOMPARE(f.ws.taskStore.DeleteNamed(TaskField::Assignee, QString()), 0);

    // Deleting moves a row kept elsewhere; deleting that task itself clears it.
    int tracked = 2;
    // The two House tasks stand at rows 0 and 1, above Shop, so the tracked row goes from 2 to 0.
    QCOMPARE(f.ws.taskStore.DeleteNamed(TaskField::Project, QStringLiteral("House"), &tracked), 2);
    QCOMPARE(grid.RowCount(), 1);
    QCOMPARE(tracked, 0);
    QCOMPARE(grid.Cell(TaskField::TaskName, 0), QStringLiteral("Shop"));
    // The table keeps one blank row when its last task goes, hence a row count of 1 with an empty
    // task name. The tracked row becomes -1, as 0 would now point at that blank row.
    QCOMPARE(f.ws.taskStore.DeleteNamed(TaskField::Project, QStringLiteral("home"), &tracked), 1);
    QCOMPARE(tracked, -1);
    QCOMPARE(grid.RowCount(), 1);
    QCOMPARE(grid.Cell(TaskField::TaskName, 0), QString());
}

// Questions go to ScriptedPrompts and no window is opened, so an application object without GUI is
// enough.
QTEST_GUILESS_MAIN(TestTaskCommands)
#include "test_task_commands.moc"
