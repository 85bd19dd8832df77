/*
 * Drives AlarmController through scans and clock ticks without waiting for real time. A test sets
 * the fixture's clock, queues answers for the dialogs it expects and then calls ScheduleNextAlarm
 * or Tick. Passed alarms open dialogs within that call, and what is left is armed on the
 * controller's clock. Answers must be queued before the call that shows their dialogs. The tests
 * then read the names shown, the reported changes, the armed row and time, and the stored task
 * cells.
 */
#include "alarms/alarm_clock.h"
#include "alarms/ui/alarm_controller.h"
#include "base/language.h"
#include "editing/ui/task_dialog.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/alarms/fake_sound.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {
const QDate Today(2024, 3, 6);

// The base comes first because ws is built from its store and clock. The controller is declared
// last so that it is destroyed first, while the workspace, script and lists its callbacks use
// still exist.
struct Fixture : AppFixture {
    Workspace ws{store, clock};
    DialogScript script;
    bool firstShow = false;
    QList<AlarmOutcome> changes;
    QStringList shown;  // the task names of the alarm dialogs, in order
    std::unique_ptr<AlarmController> alarms;

    explicit Fixture(const QList<QStringList>& rows)
    {
        clock.Set(QDateTime(Today, QTime(14, 0)));
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        ws.tasks.Assign(rows);
        // Without this the first tick could count as a day change, as the last seen date would not
        // be the clock's date.
        ws.LastSeenDate = Today;
        // Built without a scan, so a test can queue its answers before the first dialog may come
        // up.
        Restart(false);
    }
    // A new scheduler on the same dataset, as at the next start of the program.
    void Restart(bool scan = true)
    {
        AlarmHost host;
        // Read at each call, so a test can flip firstShow after the controller has been built.
        host.firstShowPending = [this] { return firstShow; };
        host.runDialog = script.Runner();
        host.tasksChanged = [this](const AlarmOutcome& o) { changes.append(o); };
        // The new controller is built before the assignment destroys the old one. A test that
        // needs the old one gone first resets the pointer itself.
        alarms = std::make_unique<AlarmController>(ws, prompts, std::move(host));
        alarms->SetSound(std::make_unique<FakeSound>());
        alarms->SetNotificationBus(QDBusConnection(QStringLiteral("no bus")));
        if (scan)
            alarms->ScheduleNextAlarm();
    }
    // The next alarm dialog is answered with `button`.
    void Answer(const char* button, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // Each queued step answers one dialog. The button name is captured as a pointer, so it
            // must outlive the step, as a string literal does.
            script.Then([this, button](QDialog& d) {
                shown.append(FindWidget<QLineEdit>(&d, "lblTaskName")->text());
                Click(d, button);
            });
        }
    }
    // Moves the clock without any other effect: the controller notices at the next Tick or scan.
    void At(const QTime& time, const QDate& date = Today) { clock.Set(QDateTime(date, time)); }
};

QStringList Row(const char* name, const QDateTime& due, const char* alarm)
{
    return AlarmTaskRow(QString::fromLatin1(name), due, QString::fromLatin1(alarm));
}
}  // namespace

// The scheduler: what a scan arms or raises, the clock's alarm, the day change.
class TestAlarmScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passedAlarmsComeOneAfterAnother();
    void hundredsOfPassedAlarmsDoNotGrowTheStack();
    void anAlarmLeftPastShowsAgain();
    void heldBackWhileTheTaskDialogIsOpen();
    void enableAlarmsOffAndOn();
    void midnightArmsTheNewDay();
    void noScanBeforeTheFirstShow();
    void snoozeDelaysTheReminderOnly();
    void snoozeThatCannotBeSavedIsSaid();
};

void TestAlarmScheduler::passedAlarmsComeOneAfterAnother()
{
    // A start on the morning after a day with three alarms.
    const QDate yesterday = Today.addDays(-1);
    // The moments are evening 19:00, noon 12:00 (12:30 less 30 minutes) and morning 09:00. The
    // rows stand out of time order, so the dialogs must follow the moments.
    Fixture f({Row("evening", QDateTime(yesterday, QTime(19, 0)), "  0=0"),
               Row("future", QDateTime(Today, QTime(16, 0)), "  0=0"),
               Row("noon", QDateTime(yesterday, QTime(12, 30)), " 30=0"),
               Row("morning", QDateTime(yesterday, QTime(9, 0)), "  0=0")});
    f.Answer("btnComplete", 3);
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.shown, (QStringList{"morning", "noon", "evening"}));
    QCOMPARE(f.changes.size(), 3);
    // The outcome names the table row, and the earliest alarm, morning, is row 3.
    QCOMPARE(f.changes[0].row, 3);
    // What is left is armed for later today.
    QCOMPARE(f.alarms->AlarmRow(), 1);
    QVERIFY(f.alarms->Clock().AlarmEnabled());
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(16, 0));
    QVERIFY(!f.alarms->AlarmDialogShowing());
}

void TestAlarmScheduler::hundredsOfPassedAlarmsDoNotGrowTheStack()
{
    QList<QStringList> rows;
    // One alarm a minute from 00:00 to 08:19 yesterday, so that all 500 have passed at the first
    // scan.
    for (int i = 0; i < 500; ++i)
        rows.append(AlarmTaskRow(QStringLiteral("task %1").arg(i),
                                 QDateTime(Today.addDays(-1), QTime(0, 0).addSecs(60 * i)),
                                 QStringLiteral("  0=0")));
    Fixture f(rows);
    std::vector<quintptr> frames;
    for (int i = 0; i < 500; ++i) {
        f.script.Then([&frames](QDialog& d) {
            // The stack address of the answering step tells how deep the call is. Raising the next
            // alarm from within the previous one would move it further with each dialog.
            frames.push_back(quintptr(__builtin_frame_address(0)));
            Click(d, "btnDisable");
        });
    }
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.script.Shown(), 500);
    QVERIFY(f.script.Done());
    for (int r = 0; r < 500; ++r)
        QVERIFY(f.ws.tasks.Cell(TaskField::Alarm, r).isEmpty());
    const auto [low, high] = std::minmax_element(frames.begin(), frames.end());
    // 4096 bytes over 499 further dialogs is about 8 bytes each, less than a nested call takes.
    // The spread stays this small if the dialogs are raised in a loop.
    QVERIFY2(*high - *low < 4096, qPrintable(QString::number(*high - *low)));
}

void TestAlarmScheduler::anAlarmLeftPastShowsAgain()
{
    Fixture f({Row("call", QDateTime(Today, QTime(13, 0)), "  0=0")});
    f.Answer("btnEdit");    // the task dialog cancelled: nothing changed
    f.Answer("btnDelete");  // "No" at the question
    f.Answer("btnSnooze");
    // One scan goes through all three dialogs: after the first two answers 13:00 is still past, so
    // the same task comes up again. The snooze moves the reminder ahead of the clock and ends the
    // loop.
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.shown, (QStringList{"call", "call", "call"}));
    // Lead 0 offers the smallest snooze, one minute.
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(14, 1));
}

void TestAlarmScheduler::heldBackWhileTheTaskDialogIsOpen()
{
    Fixture f({Row("call", QDateTime(Today, QTime(14, 45)), "  0=0")});
    f.alarms->ScheduleNextAlarm();
    QVERIFY(f.alarms->Clock().AlarmEnabled());
    {
        // The task dialog is not shown here. That it exists is enough to hold alarms back, and the
        // end of the block lifts this.
        TaskDialog editing(f.ws, f.prompts);
        f.At(QTime(14, 45, 0, 200));
        f.alarms->Clock().Tick();
        QCOMPARE(f.script.Shown(), 0);
        // A scan while it is open (the dialog added a task) holds it back too.
        f.alarms->ScheduleNextAlarm();
        QCOMPARE(f.script.Shown(), 0);
    }
    f.Answer("btnComplete");
    // The held alarm is not lost: its moment, 14:45:00, is now 200 ms past, so this scan raises
    // it.
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.shown, QStringList{"call"});
}

void TestAlarmScheduler::enableAlarmsOffAndOn()
{
    Fixture f({Row("later", QDateTime(Today, QTime(18, 0)), "  0=0"),
               Row("passed", QDateTime(Today, QTime(11, 0)), "  0=0")});
    QSignalSpy enabled(f.alarms.get(), &AlarmController::AlarmsEnabledChanged);
    // Alarms start out switched on, so the first toggle turns them off and the signal carries
    // false.
    f.alarms->toggleAlarms();
    QCOMPARE(enabled.takeFirst().first().toBool(), false);
    QVERIFY(!f.store.Read(keys::AlarmsEnabled));
    QCOMPARE(f.script.Shown(), 0);
    QVERIFY(!f.alarms->Clock().AlarmEnabled());
    QCOMPARE(f.alarms->AlarmRow(), -1);

    // Nothing rings while they are off, the clock's time included.
    f.At(QTime(18, 0, 1));
    f.alarms->Clock().Tick();
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.script.Shown(), 0);

    // Back to 14:00, so that row 0 at 18:00 lies ahead again and "passed" is the one alarm raised
    // on switching on.
    f.At(QTime(14, 0));
    f.Answer("btnDisable");
    f.alarms->toggleAlarms();
    QCOMPARE(enabled.takeFirst().first().toBool(), true);
    QVERIFY(f.store.Read(keys::AlarmsEnabled));
    QCOMPARE(f.shown, QStringList{"passed"});
    QCOMPARE(f.alarms->AlarmRow(), 0);
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(18, 0));
}

void TestAlarmScheduler::midnightArmsTheNewDay()
{
    // Due tomorrow at 00:10 with a 5-minute lead: its moment is tomorrow at 00:05.
    const QDate tomorrow = Today.addDays(1);
    Fixture f({Row("late call", QDateTime(tomorrow, QTime(0, 10)), "  5=0")});
    QSignalSpy days(f.alarms.get(), &AlarmController::DayChanged);
    QSignalSpy ticks(f.alarms.get(), &AlarmController::TimeTicked);
    // Joins the day change to a new scan, so that the tick past midnight also plans the new day.
    connect(f.alarms.get(), &AlarmController::DayChanged, f.alarms.get(),
            &AlarmController::ScheduleNextAlarm);
    f.At(QTime(23, 59, 59, 800));
    f.alarms->ScheduleNextAlarm();
    f.alarms->Clock().Tick();
    // At 23:59:59 the moment 00:05 still belongs to tomorrow, so neither the scan nor the tick
    // arms it.
    QVERIFY(!f.alarms->Clock().AlarmEnabled());
    QCOMPARE(days.count(), 0);

    f.At(QTime(0, 0, 0, 250), tomorrow);
    f.alarms->Clock().Tick();
    QCOMPARE(days.count(), 1);
    QCOMPARE(f.ws.LastSeenDate, tomorrow);
    QCOMPARE(ticks.count(), 2);
    QCOMPARE(ticks.last().first().toDateTime(), f.clock.Now());
    QVERIFY(f.alarms->Clock().AlarmEnabled());
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(0, 5));

    f.Answer("btnComplete");
    f.At(QTime(0, 5, 0, 100), tomorrow);
    f.alarms->Clock().Tick();
    // A second tick at the same time must not raise the completed task again.
    f.alarms->Clock().Tick();
    QCOMPARE(f.shown, QStringList{"late call"});
    QCOMPARE(days.count(), 1);
}

void TestAlarmScheduler::noScanBeforeTheFirstShow()
{
    Fixture f({Row("passed", QDateTime(Today, QTime(9, 0)), "  0=0")});
    // While the first show is pending a scan does nothing at all: no dialog, and no armed row
    // although an alarm has passed.
    f.firstShow = true;
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.script.Shown(), 0);
    QCOMPARE(f.alarms->AlarmRow(), -1);
    f.firstShow = false;
    f.Answer("btnComplete");
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.shown, QStringList{"passed"});
}

void TestAlarmScheduler::snoozeDelaysTheReminderOnly()
{
    const QStringList meeting = Row("Team meeting", QDateTime(Today, QTime(23, 10)), "  5=0");
    Fixture f({meeting});
    // The moment is 23:10 less 5 minutes, 23:05, so the alarm is 40 seconds late and raised at
    // once.
    f.At(QTime(23, 5, 40));
    f.script.Then([&f](QDialog& d) {
        f.shown.append(FindWidget<QLineEdit>(&d, "lblTaskName")->text());
        FindWidget<QSpinBox>(&d, "spinAlarm")->setValue(10);
        Click(d, "btnSnooze");
    });
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.shown, QStringList{"Team meeting"});
    // The task keeps its due time and its alarm; nothing of it was changed.
    QCOMPARE(f.ws.tasks.Row(0), meeting);
    QVERIFY(f.changes.isEmpty());
    QVERIFY(f.alarms->Clock().AlarmEnabled());
    // The snooze counts from the time of the answer, seconds included: 23:05:40 plus 10 minutes,
    // not 23:05 or the due time plus 10.
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(23, 15, 40));
    QVERIFY(f.prompts.messages.isEmpty());

    // The next start of the program remembers the snooze.
    f.alarms.reset();
    f.Restart();
    // Still one dialog in total. Without the stored snooze the scan would find 23:05 passed and
    // show the task again.
    QCOMPARE(f.script.Shown(), 1);
    QCOMPARE(f.alarms->AlarmRow(), 0);
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(23, 15, 40));

    // One second before the snoozed time nothing may ring; just after it the next tick shows the
    // dialog.
    f.At(QTime(23, 15, 39));
    f.alarms->Clock().Tick();
    QCOMPARE(f.script.Shown(), 1);
    f.Answer("btnDisable");
    f.At(QTime(23, 15, 40, 100));
    f.alarms->Clock().Tick();
    QCOMPARE(f.shown, (QStringList{"Team meeting", "Team meeting"}));
}

void TestAlarmScheduler::snoozeThatCannotBeSavedIsSaid()
{
    Fixture f({Row("Team meeting", QDateTime(Today, QTime(23, 10)), "  5=0")});
    // The state's folder cannot be made: a file stands in its place.
    TestEnv::WriteFile(JoinPath(f.env.DataHome(), QStringLiteral("alarm-state")), "in the way");
    f.At(QTime(23, 5, 40));
    f.script.Then([](QDialog& d) {
        FindWidget<QSpinBox>(&d, "spinAlarm")->setValue(10);
        Click(d, "btnSnooze");
    });
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.prompts.messages.size(), 1);
    // The start of the message is compared, which leaves room for details after the fixed text.
    QVERIFY2(f.prompts.messages[0].startsWith(MessageText(1700)),
             qPrintable(f.prompts.messages[0]));
    // This run still keeps the snooze.
    QCOMPARE(f.alarms->Clock().AlarmTime(), QTime(23, 15, 40));
}

QTEST_MAIN(TestAlarmScheduler)
#include "test_alarm_scheduler.moc"
