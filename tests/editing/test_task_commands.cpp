/*
 * Exercises the commands that change tasks: deleting, toggling completion, storing notes, rolling
 * over, and renaming or deleting by project or assignee. Some commands take a row of the task
 * table, others a row of the view that must first be led back to its task-table row. The fixture
 * makes that step visible by using near-identical tasks in a reversed view. Return values, grid
 * cells and recorded prompts are checked together, so a command that reports one thing and does
 * another is noticed.
 */
#include "editing/task_commands.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/language.h"
#include "store/notes.h"
#include "store/task_fields.h"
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
        // Recurrence "1" is daily, and the due date is a day number whose fraction is the time of
        // day.
        const QStringList twin{"40", "Call Bob", "45361.5", "Home", "3 - Low", "",
                               "",   "Ann",      "",        "1",    ""};
        QStringList first = twin, second = twin, other = twin;
        first[TaskField::Notes] = EncodeNotesText(QStringLiteral("one"));
        second[TaskField::Notes] = EncodeNotesText(QStringLiteral("two"));
        other[TaskField::TaskName] = QStringLiteral("Shop");
        // The third task does not repeat, which the roll-over refusal relies on.
        other[TaskField::Recurrence] = QStringLiteral("0");
        // A new table already has row 0, so the first task is set there and the other two are
        // appended.
        ws.MainGrid.SetRow(0, first);
        ws.MainGrid.AppendRow(second);
        ws.MainGrid.AppendRow(other);
        QList<StringTableRow> view;
        // View rows 0, 1, 2 carry the source rows 2, 1, 0. Just the middle one has the same number
        // in both tables.
        for (int r = ws.MainGrid.RowCount() - 1; r >= 0; --r)
            view.append(StringTableRow{ws.MainGrid.Row(r), r});
        ws.MirrorGrid.ReplaceRows(view);
    }
    // Reads the task table, not the view, and decodes the stored form.
    QString Notes(int row) const
    {
        return DecodeNotesText(ws.MainGrid.Cell(TaskField::Notes, row));
    }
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
    void rollOverCommand();
    void commitNotesOnTheBlankRowOfAnEmptyView();
    void renameAndDeleteNames();
};

// The last two columns are the outcome: whether a question appears and whether the task goes.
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
    // The queued answer is "no", yet the task is deleted: with the setting off, nobody is asked.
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
    // Queued in all cases, including the one where the question must not come up.
    f.prompts.QueueConfirm(answer, dontAskAgain);
    QCOMPARE(DeleteTask(f.ws, f.prompts, 2), deleted);
    QCOMPARE(f.prompts.questions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts.questions[0], MessageText(235) + u'\n' + MessageText(236));
    QCOMPARE(f.ws.MainGrid.RowCount(), deleted ? 2 : 3);
    // The setting ends up off if it was off before or if "never again" was ticked with the answer.
    QCOMPARE(f.store.Read(keys::ConfirmTaskDeletion), askSetting && !dontAskAgain);
}

// Each block has its own fixture because the commands change the grids. All of them start from
// view row 1 and must hit the second twin, never the first.
void TestTaskCommands::commandsFindTheSecondTwin()
{
    {
        Fixture f;
        // The return value is the task-table row that was changed.
        QCOMPARE(ToggleTaskCompletion(f.ws, 1), 1);
        QCOMPARE(f.ws.MainGrid.Cell(TaskField::Completion, 1), QStringLiteral("100"));
        QCOMPARE(f.ws.MainGrid.Cell(TaskField::Completion, 0), QStringLiteral("40"));
    }
    {
        Fixture f;
        QVERIFY(CommitNotes(f.ws, 1, QStringLiteral("two, edited\nsecond line")));
        QCOMPARE(f.Notes(1), QStringLiteral("two, edited\nsecond line"));
        QCOMPARE(f.Notes(0), QStringLiteral("one"));
        // The view's copy is updated as well, so it shows the new notes without being filled
        // again.
        QCOMPARE(DecodeNotesText(f.ws.MirrorGrid.Cell(TaskField::Notes, 1)),
                 QStringLiteral("two, edited\nsecond line"));
    }
    {
        Fixture f;
        // Switched off so that the deletion needs no queued answer.
        f.store.Write(keys::ConfirmTaskDeletion, false);
        QCOMPARE(DeleteViewTask(f.ws, f.prompts, 1), 1);
        QCOMPARE(f.ws.MainGrid.RowCount(), 2);
        // The remaining first row still has the notes "one", so the right twin was removed.
        QCOMPARE(f.Notes(0), QStringLiteral("one"));
    }
    {
        Fixture f;
        QCOMPARE(RollOverViewTask(f.ws, f.prompts, 1), RollOver::Rolled);
        // A daily step adds exactly 1 to the day number and keeps the fraction .5, the time of
        // day.
        QCOMPARE(f.ws.MainGrid.Cell(TaskField::Due, 1), QStringLiteral("45362.5"));
        QCOMPARE(f.ws.MainGrid.Cell(TaskField::Due, 0), QStringLiteral("45361.5"));
    }
}

// Only the exact text "100" counts as done and turns into "0". The other values here become "100",
// even " 100", because texts are compared, not numbers.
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

void TestTaskCommands::rollOverCommand()
{
    Fixture f;
    const QStringList once = f.ws.MainGrid.Row(2);
    // This command takes task-table rows, so 2 is "Shop", the task without recurrence. It is
    // refused with an error box and stays as it was.
    QCOMPARE(RollOverCommand(f.ws, f.prompts, 2), RollOver::NotRecurring);
    QCOMPARE(f.prompts.messages, QStringList{MessageText(268)});
    QCOMPARE(f.prompts.kinds.value(0), BoxKind::Error);
    QCOMPARE(f.ws.MainGrid.Row(2), once);

    // This value means no due date, so a repeating task has nothing to step from.
    f.ws.MainGrid.SetCell(TaskField::Due, 1, QStringLiteral("100000"));
    QCOMPARE(RollOverCommand(f.ws, f.prompts, 1), RollOver::Unchanged);
    // Still the one message from before: an unchanged date is reported by the return value alone.
    QCOMPARE(f.prompts.messages.size(), 1);

    QCOMPARE(RollOverCommand(f.ws, f.prompts, 0), RollOver::Rolled);
    QCOMPARE(f.ws.MainGrid.Cell(TaskField::Due, 0), QStringLiteral("45362.5"));
}

void TestTaskCommands::commitNotesOnTheBlankRowOfAnEmptyView()
{
    Fixture f;
    // With no rows, row 0 of the view can still be read as a blank row but has no task behind it.
    f.ws.MirrorGrid.ReplaceRows({});
    const QList<QStringList> before{f.ws.MainGrid.Row(0), f.ws.MainGrid.Row(1),
                                    f.ws.MainGrid.Row(2)};
    // Must fail although the task table does have a row 0. Taking the view row's number for a
    // task-table row would overwrite the notes "one".
    QVERIFY(!CommitNotes(f.ws, 0, QStringLiteral("lost?")));
    QCOMPARE(f.ws.MirrorGrid.Cell(TaskField::Notes, 0), QString());
    QCOMPARE((QList<QStringList>{f.ws.MainGrid.Row(0), f.ws.MainGrid.Row(1), f.ws.MainGrid.Row(2)}),
             before);
    // -1 means that no task belongs to the view row.
    QCOMPARE(ToggleTaskCompletion(f.ws, 0), -1);
    QCOMPARE(DeleteViewTask(f.ws, f.prompts, 0), -1);
    QCOMPARE(RollOverViewTask(f.ws, f.prompts, 0), RollOver::Unchanged);
    // The missing task is noticed before anything is asked or said.
    QVERIFY(f.prompts.questions.isEmpty() && f.prompts.messages.isEmpty());
}

void TestTaskCommands::renameAndDeleteNames()
{
    Fixture f;
    StringTable& grid = f.ws.MainGrid;
    grid.SetCell(TaskField::Project, 2, QStringLiteral("home"));  // differs in case only
    // Names must match exactly here, so the two "Home" tasks are renamed and "home" in row 2 is
    // not counted.
    QCOMPARE(
        RenameTaskNames(grid, TaskField::Project, QStringLiteral("Home"), QStringLiteral("House")),
        2);
    QCOMPARE(grid.Cell(TaskField::Project, 2), QStringLiteral("home"));
    // An empty name matches no task, in renaming as in deleting, and gives a count of 0.
    QCOMPARE(RenameTaskNames(grid, TaskField::Assignee, QString(), QStringLiteral("Bob")), 0);
    QCOMPARE(DeleteTasksNamed(grid, TaskField::Assignee, QString()), 0);

    // Deleting moves a row kept elsewhere; deleting that task itself clears it.
    int tracked = 2;
    // Rows 0 and 1 go, both above the tracked row, so 2 becomes 0 and still means "Shop".
    QCOMPARE(DeleteTasksNamed(grid, TaskField::Project, QStringLiteral("House"), &tracked), 2);
    QCOMPARE(grid.RowCount(), 1);
    QCOMPARE(tracked, 0);
    QCOMPARE(grid.Cell(TaskField::TaskName, 0), QStringLiteral("Shop"));
    // Now the tracked task itself is deleted, which sets the number to -1.
    QCOMPARE(DeleteTasksNamed(grid, TaskField::Project, QStringLiteral("home"), &tracked), 1);
    QCOMPARE(tracked, -1);
    // The table never drops below one row: after the last task is deleted, a blank row remains.
    QCOMPARE(grid.RowCount(), 1);
    QCOMPARE(grid.Cell(TaskField::TaskName, 0), QString());
}

QTEST_GUILESS_MAIN(TestTaskCommands)
#include "test_task_commands.moc"
