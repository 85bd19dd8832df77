/*
 * Runs the whole main window on a dataset of its own with a clock the test sets, and checks that
 * the alarm dialog, the armed time and the tasks file agree. Fixture writes the rows, puts fakes
 * in place of sound, dialogs and notifications, stops the real ticking and starts the window. A
 * test queues its answers in the dialog script first and moves the clock afterwards, because a
 * dialog opens and closes inside the tick, the menu trigger or the first showing. Task rows are
 * read back from disk, since saving is part of what is tested.
 */
#include "alarms/alarm_clock.h"
#include "alarms/ui/alarm_controller.h"
#include "app/main_window.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/shell_controller.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/alarms/fake_sound.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

// The Step column of the data table passes through QMetaType, which needs this declaration. The
// macro specialises a template and so stands outside the anonymous namespace.
Q_DECLARE_METATYPE(std::function<void(QDialog&)>)

namespace {
const QDate Today(2026, 12, 22);

// The main window on a dataset whose tasks file holds these rows, at 14:29 on the fixture's day.
struct Fixture : HomeDatasetFixture {
    DialogScript script;
    // Owned by the alarm controller; this pointer only looks on and is good for as long as the
    // controller keeps the sound.
    FakeSound* sound = nullptr;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(const QList<QStringList>& rows, bool showNow = true)
    {
        // Set before the window exists, so that an alarm at 14:30 still lies ahead when it starts.
        clock.Set(QDateTime(Today, QTime(14, 29)));
        QByteArray tasks = "300\t\t\t\t\t\t\t\t\t\t\r\n";
        for (const QStringList& row : rows)
            tasks += row.join(u'\t').toUtf8() + "\r\n";
        Write(DataFile::Tasks, tasks);
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        // In place before the first showing, because the scan that follows it can raise a passed
        // alarm at once and would otherwise open a real modal dialog.
        window->SetModalRunner(script.Runner());
        AlarmController& alarms = window->Alarms();
        alarms.Clock().Stop();  // the test ticks it
        auto fake = std::make_unique<FakeSound>();
        sound = fake.get();
        alarms.SetSound(std::move(fake));
        // A name under which no connection was opened gives an unconnected bus, so nothing appears
        // on the real desktop.
        alarms.SetNotificationBus(QDBusConnection(QStringLiteral("no bus")));
        if (!window->Start())
            qWarning("the dataset did not open");
        if (showNow)
            Show();
    }
    void Show()
    {
        window->show();
        QCoreApplication::processEvents();  // the scan that follows the first showing
    }
    ~Fixture() { window.reset(); }
    // The clock moves first, as the tick acts on the time it finds there. The date stays Today, so
    // a test that crosses midnight sets the clock itself.
    void TickAt(const QTime& time)
    {
        clock.Set(QDateTime(Today, time));
        window->Alarms().Clock().Tick();
    }
    // The task rows of the tasks file as written.
    QList<QStringList> FileRows() const
    {
        return TaskFileRows(JoinPath(folder, QString::fromLatin1(DataFile::Tasks)));
    }
};

// Due at 14:31 with a one-minute alarm, every day.
QStringList Call()
{
    // The alarm cell holds the lead before the equals sign: 14:31 less 1 minute rings at 14:30. In
    // the same way " 10=0" on a task due at 0:30 rings at 0:20.
    return AlarmTaskRow(QStringLiteral("Call the garage"), QDateTime(Today, QTime(14, 31)),
                        QStringLiteral("  1=0"), 1);
}

using Step = std::function<void(QDialog&)>;
}  // namespace

// The alarms as the program runs them: the dialog at its second, each action in the tasks file.
class TestAlarmWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionsReachTheTasksFile_data();
    void actionsReachTheTasksFile();
    void enableAlarmsMenuItem();
    void passedAlarmAtStartComesOverTheShownWindow();
    void alarmWhileHiddenInTheTray();
    void restoringFromTheTrayWhileTheAlarmShows();
    void midnightArmsTheNewDay();
};

// Each row gives an answer to the dialog that opens at 14:30 and what must follow from it. An
// invalid QTime in the last column means that no alarm may be armed afterwards. The other task has
// no alarm and stands first, so an action on the wrong row would show in the file.
void TestAlarmWindow::actionsReachTheTasksFile_data()
{
    QTest::addColumn<Step>("answer");
    QTest::addColumn<QList<QStringList>>("file");  // the task rows written
    QTest::addColumn<QTime>("armed");              // what the clock waits for afterwards

    const QStringList other = AlarmTaskRow(QStringLiteral("Pay the bill"),
                                           QDateTime(Today.addDays(2), QTime(9, 0)), QString());
    const QStringList call = Call();
    // The value is set before the click that uses it: 14:30 plus 10 minutes gives 14:40. The
    // expected rows are unchanged, so a snooze leaves the task itself alone.
    QTest::newRow("snooze 10 minutes") << Step([](QDialog& d) {
        FindWidget<QSpinBox>(&d, "spinAlarm")->setValue(10);
        Click(d, "btnSnooze");
    }) << QList<QStringList>{other, call}
                                       << QTime(14, 40);
    QTest::newRow("roll over") << Step([](QDialog& d) { Click(d, "btnRollover"); })
                               << QList<QStringList>{other, With(call, Col(TaskField::Due),
                                                                 DueCell(QDateTime(Today.addDays(1),
                                                                                   QTime(14, 31))))}
                               << QTime();
    QTest::newRow("check") << Step([](QDialog& d) {
        Click(d, "btnComplete");
    }) << QList<QStringList>{other, With(call, Col(TaskField::Completion), QStringLiteral("100"))}
                           << QTime();
    QTest::newRow("disable") << Step([](QDialog& d) {
        Click(d, "btnDisable");
    }) << QList<QStringList>{other, With(call, Col(TaskField::Alarm), QString())}
                             << QTime();
    QTest::newRow("delete") << Step([](QDialog& d) { Click(d, "btnDelete"); })
                            << QList<QStringList>{other} << QTime();
    // Escape snoozes by the dialog's snooze time, the lead of the alarm.
    QTest::newRow("escape snoozes") << Step([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); })
                                    << QList<QStringList>{other, call} << QTime(14, 31);
    // The task dialog opens without its Setup button; the edit moves the task to the top.
    QTest::newRow("edit") << Step([](QDialog& d) { Click(d, "btnEdit"); })
                          << QList<QStringList>{With(With(call, Col(TaskField::TaskName),
                                                          QStringLiteral("Call Bob")),
                                                     Col(TaskField::Alarm), QString()),
                                                other}
                          << QTime();
}

void TestAlarmWindow::actionsReachTheTasksFile()
{
    QFETCH(Step, answer);
    QFETCH(QList<QStringList>, file);
    QFETCH(QTime, armed);
    const QStringList other = AlarmTaskRow(QStringLiteral("Pay the bill"),
                                           QDateTime(Today.addDays(2), QTime(9, 0)), QString());
    Fixture f({other, Call()});
    f.prompts.QueueConfirm(true);  // the deletion's question
    AlarmController& alarms = f.window->Alarms();
    QVERIFY(alarms.Clock().AlarmEnabled());
    QCOMPARE(alarms.Clock().AlarmTime(), QTime(14, 30));

    QString caption;
    f.script.Then([&](QDialog& d) {
        caption = d.windowTitle();
        QVERIFY(f.sound->playing);
        answer(d);
    });
    // Queued for every row, as the test body is shared; without a second dialog the step stays
    // unused. Clearing the check box empties the alarm cell, so nothing is armed after the edit.
    f.script.Then([](QDialog& d) {  // only the edit opens the task dialog
        QVERIFY(!FindWidget<QPushButton>(&d, "btnSetup")->isVisible());
        FindWidget<QLineEdit>(&d, "edittask")->setText(QStringLiteral("Call Bob"));
        FindWidget<QCheckBox>(&d, "chkAlarm")->setChecked(false);
        Click(d, "btnOK");
    });
    // A tenth of a second early must not ring, and the first tick past 14:30:00 must, though no
    // tick falls exactly on the second.
    f.TickAt(QTime(14, 29, 59, 900));
    QCOMPARE(f.script.Shown(), 0);
    f.TickAt(QTime(14, 30, 0, 200));
    // At least one, since the edit shows a second dialog. The tick returns after the dialogs have
    // closed, so file and clock can be checked straight away.
    QVERIFY(f.script.Shown() >= 1);
    QVERIFY(caption.startsWith(QStringLiteral("Tasklane Alarm ")));
    QVERIFY(!f.sound->playing);
    QCOMPARE(f.FileRows(), file);
    QCOMPARE(alarms.Clock().AlarmEnabled(), armed.isValid());
    if (armed.isValid())
        QCOMPARE(alarms.Clock().AlarmTime(), armed);
}

void TestAlarmWindow::enableAlarmsMenuItem()
{
    Fixture f({Call()});
    QAction* item = f.window->Commands().Find(cmd::EnableAlarms);
    QVERIFY(item->isEnabled());
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!f.store.Read(keys::AlarmsEnabled));
    QVERIFY(!f.window->Alarms().Clock().AlarmEnabled());
    f.TickAt(QTime(14, 30, 1));
    QCOMPARE(f.script.Shown(), 0);

    // Back on: the alarm that passed meanwhile comes at once.
    f.script.Then([](QDialog& d) { Click(d, "btnDisable"); });
    // The dialog runs inside this trigger, so its answer had to be queued before.
    item->trigger();
    QVERIFY(item->isChecked());
    QCOMPARE(f.script.Shown(), 1);
    QCOMPARE(f.FileRows().first()[Col(TaskField::Alarm)], QString());
}

// Due at 14:20 with a lead of one minute, the alarm belongs to 14:19, ten minutes before the
// fixture's time. It has to come once the window is on screen.
void TestAlarmWindow::passedAlarmAtStartComesOverTheShownWindow()
{
    Fixture f({AlarmTaskRow(QStringLiteral("Feed the cat"), QDateTime(Today, QTime(14, 20)),
                            QStringLiteral("  1=0"))},
              false);
    bool windowOnScreen = false;
    f.script.Then([&](QDialog& d) {
        // The handle is null until the native window has been created, hence the test in front.
        // The state is taken while the dialog is open, which is the moment in question.
        windowOnScreen = f.window->windowHandle() && f.window->windowHandle()->isVisible();
        Click(d, "btnDisable");
    });
    f.Show();
    QCOMPARE(f.script.Shown(), 1);
    QVERIFY(windowOnScreen);
}

void TestAlarmWindow::alarmWhileHiddenInTheTray()
{
    Fixture f({Call()});
    // Claims that a tray exists, so the window can hide there on a machine without one.
    f.window->Shell().SetTrayAvailability([] { return true; });
    f.window->Shell().MinimizeToTray();
    QTRY_VERIFY(!f.window->isVisible());
    QVERIFY(f.window->Shell().HiddenInTray());
    bool dialogShown = false;
    bool windowHidden = false;
    f.script.Then([&](QDialog& d) {
        dialogShown = d.isVisible();
        windowHidden = !f.window->isVisible();
        Click(d, "btnDisable");
    });
    f.TickAt(QTime(14, 30, 0, 200));
    QCOMPARE(f.script.Shown(), 1);
    QVERIFY(dialogShown);
    QVERIFY(windowHidden);
    QVERIFY(f.window->Shell().HiddenInTray());
    QCOMPARE(f.FileRows().first()[Col(TaskField::Alarm)], QString());
}

void TestAlarmWindow::restoringFromTheTrayWhileTheAlarmShows()
{
    Fixture f({Call()});
    f.window->Shell().SetTrayAvailability([] { return true; });
    f.window->Shell().MinimizeToTray();
    QTRY_VERIFY(!f.window->isVisible());
    bool windowBack = false;
    bool alarmStays = false;
    // The flags are checked after the dialog has closed: a failing QVERIFY in here would leave the
    // step before the button is clicked.
    f.script.Then([&](QDialog& d) {
        f.window->Commands().Find(cmd::TrayRestore)->trigger();
        windowBack = f.window->isVisible() && !f.window->Shell().HiddenInTray();
        alarmStays = d.isVisible();
        Click(d, "btnDisable");
    });
    f.TickAt(QTime(14, 30, 0, 200));
    QCOMPARE(f.script.Shown(), 1);
    QVERIFY(windowBack);
    QVERIFY(alarmStays);
}

// The armed time is a time of day without a date, so tomorrow's 0:20 may be armed only once
// tomorrow has begun. The first tick on the new date has to look for alarms again.
void TestAlarmWindow::midnightArmsTheNewDay()
{
    const QDate tomorrow = Today.addDays(1);
    const QStringList other = AlarmTaskRow(QStringLiteral("Pay the bill"),
                                           QDateTime(Today.addDays(2), QTime(9, 0)), QString());
    Fixture f({other, AlarmTaskRow(QStringLiteral("Night train"), QDateTime(tomorrow, QTime(0, 30)),
                                   QStringLiteral(" 10=0"))});
    AlarmController& alarms = f.window->Alarms();
    // Tomorrow's alarm waits for its own day.
    QVERIFY(!alarms.Clock().AlarmEnabled());
    f.TickAt(QTime(23, 59, 59, 600));
    QVERIFY(!alarms.Clock().AlarmEnabled());

    // Set directly, since TickAt would put the time on Today.
    f.clock.Set(QDateTime(tomorrow, QTime(0, 0, 0, 100)));
    alarms.Clock().Tick();
    QVERIFY(alarms.Clock().AlarmEnabled());
    QCOMPARE(alarms.Clock().AlarmTime(), QTime(0, 20));
    QCOMPARE(alarms.AlarmRow(), 1);

    f.script.Then([](QDialog& d) { Click(d, "btnComplete"); });
    f.clock.Set(QDateTime(tomorrow, QTime(0, 20, 0, 200)));
    alarms.Clock().Tick();
    QCOMPARE(f.script.Shown(), 1);
    QCOMPARE(f.FileRows()[1][Col(TaskField::Completion)], QStringLiteral("100"));
}

QTEST_MAIN(TestAlarmWindow)
#include "test_alarm_window.moc"
