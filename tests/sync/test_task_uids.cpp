// A task's UID (its spare field) is made once and kept by every command; a sync is the moment
// a dataset with an account gives every task one.
#include "alarms/alarm_actions.h"
#include "alarms/snoozed_alarms.h"
#include "editing/task_commands.h"
#include "editing/task_entry.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/backup_restore.h"
#include "store/data_files.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_store.h"
#include "store/task_uid.h"
#include "store/workspace.h"
#include "sync/sync_engine.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
const QDateTime Now(QDate(2027, 3, 10), QTime(12, 0));
const QString Uid = QStringLiteral("0f1e2d3c-aaaa-bbbb-cccc-000000000001@tasklane");

struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{Now};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};

    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("data"));
        QVERIFY(OpenDatasetLock(ws));
        QStringList task = TaskRow(QStringLiteral("Pay rent"))
                               .Due(QDate(2027, 3, 1), QTime(9, 0))
                               .Recurs(Recurrence::Monthly)
                               .Project(QStringLiteral("Home"))
                               .Spare(Uid);
        task[Col(TaskField::Alarm)] = FormatAlarmCode(1, int(AlarmUnit::Hours));
        SetRows(ws.tasks, {task, TaskRow(QStringLiteral("Call Bob"))});
        ws.view.ReplaceRows({{ws.tasks.Row(0), 0}, {ws.tasks.Row(1), 1}});
        ws.Projects.Assign({QStringLiteral("Home")});
    }
    // The row of the task named "Pay rent", wherever the command put it.
    int Row() const
    {
        for (int r = 0; r < ws.tasks.RowCount(); ++r) {
            if (ws.tasks.Cell(TaskField::TaskName, r).startsWith(QLatin1String("Pay rent")))
                return r;
        }
        return -1;
    }
};

enum class Command {
    Edit,
    Check,
    Uncheck,
    RollOver,
    AlarmRollOver,
    AlarmOff,
    Notes,
    Rename,
    Merge
};
}  // namespace

class TestTaskUids : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCommandKeepsTheUid_data();
    void everyCommandKeepsTheUid();
    void addGivesAUidWithASyncAccountOnly();
    void everyTaskGetsOneUid();
    void snoozeFollowsItsTask();
};

void TestTaskUids::everyCommandKeepsTheUid_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("edited in the task dialog") << Command::Edit;
    QTest::newRow("checked") << Command::Check;
    QTest::newRow("unchecked") << Command::Uncheck;
    QTest::newRow("rolled over") << Command::RollOver;
    QTest::newRow("rolled over by its alarm") << Command::AlarmRollOver;
    QTest::newRow("alarm switched off") << Command::AlarmOff;
    QTest::newRow("notes typed") << Command::Notes;
    QTest::newRow("project renamed") << Command::Rename;
    QTest::newRow("restored from a backup") << Command::Merge;
}

void TestTaskUids::everyCommandKeepsTheUid()
{
    QFETCH(Command, command);
    Fixture f;
    StringTable& tasks = f.ws.tasks;
    switch (command) {
    case Command::Edit: {
        TaskEntry entry = ReadTaskEntry(tasks, 0, Now.date());
        entry.name += QStringLiteral(" now");
        WriteTaskEntry(tasks, entry, 0);
        break;
    }
    case Command::Check:
        SetTaskCompletion(tasks, 0, true);
        break;
    case Command::Uncheck:
        tasks.SetCell(TaskField::Completion, 0, QStringLiteral("100"));
        SetTaskCompletion(tasks, 0, false);
        break;
    case Command::RollOver:
        QVERIFY(RollOverTask(f.ws, 0));
        break;
    case Command::AlarmRollOver:
        QVERIFY(RollOverAlarmTask(tasks, 0, Now));
        break;
    case Command::AlarmOff:
        DisableTaskAlarm(tasks, 0);
        break;
    case Command::Notes:
        QVERIFY(CommitNotes(f.ws, 0, QStringLiteral("by transfer")));
        break;
    case Command::Rename:
        QCOMPARE(f.ws.taskStore.RenameNames(TaskField::Project, QStringLiteral("Home"),
                                            QStringLiteral("House")),
                 1);
        break;
    case Command::Merge: {
        // A backup taken before the task was edited and then deleted comes back with its UID.
        const QString backup = f.env.MakeFolder(QStringLiteral("backup"));
        QVERIFY(WriteBackupFiles(f.ws, backup));
        tasks.DeleteRow(0);
        RestoreData(f.ws, f.prompts, backup, RestoreMode::Merge);
        break;
    }
    }
    const int row = f.Row();
    QVERIFY(row >= 0);
    QCOMPARE(tasks.Cell(TaskField::Spare, row), Uid);
}

void TestTaskUids::addGivesAUidWithASyncAccountOnly()
{
    Fixture f;
    TaskEntry entry;
    entry.name = QStringLiteral("New");
    entry.hasDue = false;
    // Without an account the field stays empty, as files have always had it.
    WriteTaskEntry(f.ws.tasks, entry, -1, NewTaskUidFor(f.ws));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Spare, 0), QString());
    f.ws.GiveTaskUids = true;
    WriteTaskEntry(f.ws.tasks, entry, -1, NewTaskUidFor(f.ws));
    const QString uid = f.ws.tasks.Cell(TaskField::Spare, 0);
    QVERIFY2(uid.endsWith(QLatin1String("@tasklane")) && uid.size() == 36 + 9, qPrintable(uid));
    QVERIFY(NewTaskUidFor(f.ws) != uid);
}

void TestTaskUids::everyTaskGetsOneUid()
{
    // Blank rows are no tasks; a repeated UID (a task restored from a backup next to its edited
    // self) is a second task and gets one of its own; the first keeps it.
    StringTable tasks =
        TaskTable({TaskRow(QStringLiteral("a")).Spare(Uid), TaskRow(QStringLiteral("b")),
                   QStringList(TaskTableColumns), TaskRow(QStringLiteral("a, older")).Spare(Uid)});
    QCOMPARE(GiveTasksUids(tasks), (QList<int>{1, 3}));
    QCOMPARE(tasks.Cell(TaskField::Spare, 0), Uid);
    QCOMPARE(tasks.Cell(TaskField::Spare, 2), QString());
    const QStringList uids = Column(tasks, Col(TaskField::Spare));
    QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), 4);
    QCOMPARE(GiveTasksUids(tasks), QList<int>());  // once
}

void TestTaskUids::snoozeFollowsItsTask()
{
    // A snooze of a task without a UID is known by its cells; given a UID at its first sync,
    // the task stays snoozed.
    Fixture f;
    StringTable& tasks = f.ws.tasks;
    SnoozedAlarms snoozes;
    snoozes.Load(f.ws.DataPath);
    const QDateTime until = Now.addSecs(600);
    tasks.SetCell(TaskField::Alarm, 1, FormatAlarmCode(0, 0));
    snoozes.Snooze(tasks, 1, until);
    QCOMPARE(snoozes.Find(tasks, 1), until);
    QCOMPARE(PrepareSyncUids(tasks, &snoozes), QList<int>{1});
    QVERIFY(!tasks.Cell(TaskField::Spare, 1).isEmpty());
    QCOMPARE(snoozes.Find(tasks, 1), until);
}

QTEST_GUILESS_MAIN(TestTaskUids)
#include "test_task_uids.moc"
