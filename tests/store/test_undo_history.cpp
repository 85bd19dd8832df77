/*
 * Checks UndoHistory by comparing the bytes the task file and the task log would hold before a
 * change, after it, after an undo and after a redo. The history is built on the two tables of a
 * Workspace; a test edits those tables directly and then calls Record, which closes the edits into
 * one labelled step. Undo and Redo write into the same tables and report which of them they
 * changed. The tables must therefore be filled before the history is built, and Record must follow
 * each change that is to be a step of its own.
 */
#include "base/message_ids.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/undo_history.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"

#include <QTest>

#include <functional>
#include <numeric>
#include <vector>

namespace {
// Six tasks (two completed, not side by side) and a task log of two entries.
struct Fixture {
    // The order of the members matters, as they are built from top to bottom: the settings need
    // the environment's file, the workspace needs settings and clock, and the prompts need the
    // settings.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    // A fixed day, number 36526 in the tables, so a purge gives the same log bytes whenever the
    // test runs.
    FixedTimeSource clock{QDateTime(QDate(2000, 1, 1), QTime(15, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};

    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("data"));
        // Cells run completion, name, due, project, priority, notes, alarm, assignee; those left
        // out at the end stay blank. The notes hold a backslash and an n, not a line break.
        SetRows(ws.tasks, {{"0", "Pay rent", "36530", "Home", "High", "n1", "", "Ann"},
                           {"100", "Call Bob", "100000", "", "Low"},
                           {"0", "Paint fence", "36540.5", "Garden", "Normal", "a\\nb"},
                           {"0", "Buy milk", "36527", "Home", "Low"},
                           {"100", "File taxes", "36600", "Office", "High"},
                           {"0", "Water plants", "36528", "Garden", "Normal"}});
        // Row 0 of the log is a blank placeholder, so the entries start at row 1.
        SetRows(ws.taskLog,
                {{},
                 {"Old report", "36500", "Office", "High", "36510", "kept notes", "", "Ann"},
                 {"Sold car", "100000", "", "Low", "36511"}});
    }
    QByteArray Tasks() const { return DataFileBytes(ws, DataFile::Tasks); }
    QByteArray Log() const { return DataFileBytes(ws, DataFile::TaskLog); }
};

using Change = std::function<void(Fixture&)>;

// Reports success without calling the save functions, so a move back changes the tables and writes
// no files.
bool Written(const SaveFunctions&, QString*)
{
    return true;
}
}  // namespace
// QTest keeps the column's values in QVariants, so the type is made known to Qt before its first
// use. The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestUndoHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoAndRedoGiveTheTablesBack_data();
    void undoAndRedoGiveTheTablesBack();
    void stepsUndoneInTurnAndRedone();
    void aNewChangeDropsTheRedoSteps();
    void theOldestStepsGoBeyondTheLimit();
    void aChangeNotToldBelongsToTheStepBefore();
    void resetLeavesNothingToUndo();
    void moveBackMakesTasksOfLogEntries();
};

void TestUndoHistory::undoAndRedoGiveTheTablesBack_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<bool>("log");
    // The two flags say which table the change alters, and so which flags the undo has to report.
    auto row = [](const char* name, Change c, bool tasks, bool log) {
        QTest::newRow(name) << c << tasks << log;
    };
    row(
        "add",
        [](Fixture& f) {
            f.ws.tasks.InsertRow(0);
            f.ws.tasks.SetRow(0, {"0", "New task", "100000"});
        },
        true, false);
    row(
        "edit", [](Fixture& f) { f.ws.tasks.SetCell(TaskField::TaskName, 3, "Buy oat milk"); },
        true, false);
    row(
        "delete", [](Fixture& f) { f.ws.tasks.DeleteRow(2); }, true, false);
    // Row 5 is the last of six, so the undo has to put a row back at the very end.
    row(
        "delete the last", [](Fixture& f) { f.ws.tasks.DeleteRow(5); }, true, false);
    row(
        "check", [](Fixture& f) { f.ws.tasks.SetCell(TaskField::Completion, 0, "100"); }, true,
        false);
    row(
        "roll over", [](Fixture& f) { f.ws.tasks.SetCell(TaskField::Due, 5, "36535"); }, true,
        false);
    row(
        "notes", [](Fixture& f) { f.ws.tasks.SetCell(TaskField::Notes, 2, "other\\nnotes"); }, true,
        false);
    // The completed tasks are rows 1 and 4, so the undo has to fill two separate gaps and take the
    // new entries out of the log again.
    row(
        "purge",
        [](Fixture& f) { QCOMPARE(PurgeTasks(f.ws, PurgeMode::Completed, f.clock.Today()), 2); },
        true, true);
    row(
        "import",
        [](Fixture& f) {
            // Read once before the loop, because writing past the end makes the table longer. With
            // 6 rows the names go to rows 6, 7 and 8; asking again each time would leave gaps.
            const int at = f.ws.tasks.RowCount();
            for (int i = 0; i < 3; ++i)
                f.ws.tasks.SetCell(TaskField::TaskName, at + i,
                                   QStringLiteral("Imported %1").arg(i));
        },
        true, false);
    row(
        "restore",
        [](Fixture& f) {
            SetRows(f.ws.tasks, {{"0", "From backup", "36531"}, {"0", "Pay rent", "36530"}});
            SetRows(f.ws.taskLog, {{}, {"Backup entry", "36400", "", "", "36401"}});
        },
        true, true);
    // Ends with one row that holds just a completion of 0 and no name.
    row(
        "the only task deleted",
        [](Fixture& f) {
            SetRows(f.ws.tasks, {});
            f.ws.tasks.SetCell(TaskField::Completion, 0, "0");
        },
        true, false);
    row(
        "move back",
        [](Fixture& f) {
            QCOMPARE(MoveLogRowsBack(f.ws, f.prompts, {2, 1}, &Written).moved, 2);
        },
        true, true);
    row(
        "log entry deleted", [](Fixture& f) { f.ws.taskLog.DeleteRow(1); }, false, true);
    row(
        "rows in another order",
        [](Fixture& f) {
            std::vector<int> order(size_t(f.ws.tasks.RowCount()));
            // Filling from the back gives 5, 4, 3, 2, 1, 0: the same rows reversed, so nothing but
            // the order tells the two states apart.
            std::iota(order.rbegin(), order.rend(), 0);
            f.ws.tasks.SelectRows(order);
        },
        true, false);
}

// Each kind of change, undone and redone, gives the files' bytes back exactly.
void TestUndoHistory::undoAndRedoGiveTheTablesBack()
{
    QFETCH(Change, change);
    QFETCH(bool, tasks);
    QFETCH(bool, log);
    Fixture f;
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    const QByteArray tasksBefore = f.Tasks();
    const QByteArray logBefore = f.Log();
    change(f);
    const QByteArray tasksAfter = f.Tasks();
    const QByteArray logAfter = f.Log();
    // Makes sure that the change really did, or did not, touch the tasks; a change without effect
    // would let the undo checks pass for nothing.
    QCOMPARE(tasksAfter != tasksBefore, tasks);
    // The label is just carried along with the step, so one label serves for each kind of change
    // here.
    QVERIFY(history.Record(msg::UndoDelete));
    QCOMPARE(history.UndoLabel(), msg::UndoDelete);

    const UndoEffect undone = history.Undo();
    QVERIFY(undone.done);
    QCOMPARE(undone.tasks, tasks);
    QCOMPARE(undone.taskLog, log);
    QCOMPARE(f.Tasks(), tasksBefore);
    QCOMPARE(f.Log(), logBefore);
    QVERIFY(!history.CanUndo());
    QCOMPARE(history.RedoLabel(), msg::UndoDelete);

    QVERIFY(history.Redo().done);
    QCOMPARE(f.Tasks(), tasksAfter);
    QCOMPARE(f.Log(), logAfter);
    QVERIFY(!history.CanRedo());
    // Nothing changed since: no step.
    QVERIFY(!history.Record(msg::UndoEdit));
    QCOMPARE(history.UndoCount(), 1);
}

void TestUndoHistory::stepsUndoneInTurnAndRedone()
{
    Fixture f;
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    // states[i] holds the bytes after i changes.
    QList<QByteArray> states{f.Tasks() + f.Log()};
    f.ws.tasks.SetCell(TaskField::Completion, 3, "100");
    QVERIFY(history.Record(msg::UndoCheck));
    states.append(f.Tasks() + f.Log());
    PurgeTasks(f.ws, PurgeMode::Completed, f.clock.Today());
    QVERIFY(history.Record(msg::UndoPurge));
    states.append(f.Tasks() + f.Log());
    // The log had rows 0 to 2 at first; row 3 exists because the purge has just added three
    // completed tasks.
    QCOMPARE(MoveLogRowsBack(f.ws, f.prompts, {3}, &Written).moved, 1);
    QVERIFY(history.Record(msg::UndoMoveBack));
    states.append(f.Tasks() + f.Log());
    f.ws.tasks.DeleteRow(0);
    QVERIFY(history.Record(msg::UndoDelete));
    states.append(f.Tasks() + f.Log());

    // Five states come from four steps. The tables are at states[4] now, so the first undo must
    // lead to states[3].
    for (int i = states.size() - 2; i >= 0; --i) {
        QVERIFY(history.Undo().done);
        QCOMPARE(f.Tasks() + f.Log(), states[i]);
    }
    // Beyond either end nothing is done, and the call says so instead of failing.
    QVERIFY(!history.Undo().done);
    for (int i = 1; i < states.size(); ++i) {
        QVERIFY(history.Redo().done);
        QCOMPARE(f.Tasks() + f.Log(), states[i]);
    }
    QVERIFY(!history.Redo().done);
}

void TestUndoHistory::aNewChangeDropsTheRedoSteps()
{
    Fixture f;
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    f.ws.tasks.DeleteRow(0);
    history.Record(msg::UndoDelete);
    f.ws.tasks.DeleteRow(0);
    history.Record(msg::UndoDelete);
    history.Undo();
    QVERIFY(history.CanRedo());
    f.ws.tasks.SetCell(TaskField::TaskName, 0, "Renamed");
    QVERIFY(history.Record(msg::UndoEdit));
    QVERIFY(!history.CanRedo());
    QVERIFY(!history.Redo().done);
    // Two deletions less one undone, plus the edit, make 2.
    QCOMPARE(history.UndoCount(), 2);
}

void TestUndoHistory::theOldestStepsGoBeyondTheLimit()
{
    Fixture f;
    UndoHistory history(f.ws.tasks, f.ws.taskLog, 3);
    QList<QByteArray> states{f.Tasks()};
    for (int i = 0; i < 5; ++i) {
        // Each value differs from the one before, starting from "High", so each round is a real
        // change.
        f.ws.tasks.SetCell(TaskField::Priority, 0, QString::number(i));
        QVERIFY(history.Record(msg::UndoEdit));
        states.append(f.Tasks());
    }
    QCOMPARE(history.UndoCount(), 3);
    while (history.Undo().done) {
    }
    // Five steps with a limit of 3 leave the last three. Undoing them ends after the second
    // change, not at the start.
    QCOMPARE(f.Tasks(), states[2]);
    QCOMPARE(history.RedoCount(), 3);
}

// The viewer drops blank log rows and reads the log again on its own: the step before still
// undoes to the state before it, with the same bytes.
void TestUndoHistory::aChangeNotToldBelongsToTheStepBefore()
{
    Fixture f;
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    const QByteArray before = f.Tasks() + f.Log();
    PurgeTasks(f.ws, PurgeMode::Completed, f.clock.Today());
    QVERIFY(history.Record(msg::UndoPurge));
    // Read again from the file written: other blocks, and a blank row more in front.
    QVERIFY(SaveTaskLog(f.ws));
    QVERIFY(LoadTaskLog(f.ws, f.prompts));
    // One more line above the purged ones.
    f.ws.taskLog.InsertRow(1);
    // This line is not recorded, and it pushes the purged entries one row down. The undo cannot
    // rely on rows being where Record saw them, and the stray line has to go as well.
    f.ws.taskLog.SetCell(LogField::TaskName, 1, QStringLiteral("Stray"));
    QVERIFY(history.Undo().done);
    QCOMPARE(f.Tasks() + f.Log(), before);
}

void TestUndoHistory::resetLeavesNothingToUndo()
{
    Fixture f;
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    f.ws.tasks.DeleteRow(1);
    history.Record(msg::UndoDelete);
    // Another dataset's tables.
    SetRows(f.ws.tasks, {{"0", "Elsewhere"}});
    // Without this, an undo would put a row of the old dataset into the new one. Reset drops the
    // steps and leaves the tables alone.
    history.Reset();
    QVERIFY(!history.CanUndo());
    QVERIFY(!history.Undo().done);
    QCOMPARE(f.ws.tasks.Cell(TaskField::TaskName, 0), QStringLiteral("Elsewhere"));
}

void TestUndoHistory::moveBackMakesTasksOfLogEntries()
{
    Fixture f;
    // The move below is given no write function of its own, so it really saves; the dataset's lock
    // is opened first.
    QVERIFY(OpenDatasetLock(f.ws));
    const int tasks = f.ws.tasks.RowCount();
    // The placeholder, an entry twice and one out of range are passed over.
    const MoveBackResult result = MoveLogRowsBack(f.ws, f.prompts, {1, 0, 1, 9});
    QCOMPARE(result.moved, 1);
    QVERIFY(result.saved);
    QCOMPARE(f.ws.tasks.RowCount(), tasks + 1);
    // The entry becomes the top task, open again with completion 0. The log's fifth cell, 36510,
    // has no place in a task and is left behind.
    QCOMPARE(Cells(f.ws.tasks, 0, TaskTableColumns),
             QStringList({"0", "Old report", "36500", "Office", "High", "kept notes", "", "Ann", "",
                          "", ""}));
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName, 1), QStringList{"Sold car"});
    // Both files hold the change.
    Workspace read{f.store, f.clock};
    read.DataPath = f.ws.DataPath;
    QVERIFY(LoadTasks(read, f.prompts));
    QVERIFY(LoadTaskLog(read, f.prompts));
    PrepareLogRows(read.taskLog);
    QCOMPARE(read.tasks.Cell(TaskField::TaskName, 0), QStringLiteral("Old report"));
    QCOMPARE(Column(read.taskLog, LogField::TaskName, 1), QStringList{"Sold car"});

    // A write that fails leaves both tables as they were.
    const QByteArray before = f.Tasks() + f.Log();
    const MoveBackResult failed =
        MoveLogRowsBack(f.ws, f.prompts, {1}, [](const SaveFunctions&, QString* error) {
            *error = QStringLiteral("disk full");
            return false;
        });
    QCOMPARE(failed.moved, 0);
    QVERIFY(!failed.saved);
    QCOMPARE(f.Tasks() + f.Log(), before);
    // value(0) gives an empty string if there was no message, so the check fails cleanly instead
    // of reading past the end.
    QVERIFY(f.prompts.messages.value(0).contains(QStringLiteral("disk full")));
}

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "test_undo_history.moc"
