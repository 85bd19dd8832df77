/*
 * Checks on a real X display that a raised alarm leaves keyboard focus in the window the user is
 * typing in. One task whose alarm has just passed is scanned while a line edit has the focus. A
 * repeating timer then finds the dialog, notes the focus and presses its Disable button. The notes
 * go into locals that are checked after the scan returns.
 */
#include "alarms/ui/alarm_controller.h"
#include "alarms/ui/alarm_dialog.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/alarms/fake_sound.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

// The alarm dialog as it comes up on a desktop while the user is typing in another window.
class TestAlarmFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appearsWithoutTakingTheFocus();
};

void TestAlarmFocus::appearsWithoutTakingTheFocus()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display: every offscreen window takes the focus as it shows");
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    const QDateTime now(QDate(2024, 3, 6), QTime(14, 0));
    FixedTimeSource clock(now);
    Workspace ws(store, clock);
    ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
    // Due at 13:59 with lead 0, a minute before the clock's 14:00, so the scan raises it at once.
    ws.tasks.Assign({AlarmTaskRow(QStringLiteral("Call the garage"), now.addSecs(-60),
                                  QStringLiteral("  0=0"))});
    ScriptedPrompts prompts(&store);

    QWidget typing;
    typing.setObjectName(QStringLiteral("typing"));
    auto* edit = new QLineEdit(&typing);
    edit->setObjectName(QStringLiteral("edit"));
    typing.resize(300, 80);
    typing.show();
    typing.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&typing));
    edit->setFocus();

    AlarmHost host;
    host.window = &typing;
    AlarmController alarms(ws, prompts, std::move(host));
    alarms.SetSound(std::make_unique<FakeSound>());
    // No connection was opened under this name, so the object is not connected to any bus.
    alarms.SetNotificationBus(QDBusConnection(QStringLiteral("no bus")));

    // Looked at a while after the dialog is on the screen, then answered.
    bool shown = false;
    bool focusWindowKept = false;
    QString focusWidget;
    QElapsedTimer since;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, [&] {
        AlarmDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<AlarmDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        // A visible widget may not be on the screen yet, so the wait counts from the first exposed
        // state.
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        if (!since.isValid())
            since.start();
        // Focus can move some time after the window appears. Half a second lets a late change show
        // up.
        if (since.elapsed() < 500)
            return;
        shown = true;
        focusWindowKept = QGuiApplication::focusWindow() == typing.windowHandle();
        if (const QWidget* w = QApplication::focusWidget())
            focusWidget = w->window()->objectName() + u'/' + w->objectName();
        look.stop();
        QTest::mouseClick(FindWidget<QPushButton>(dialog, "btnDisable"), Qt::LeftButton);
    });
    look.start();
    // The dialog is answered from inside this call, so the timer has to be running before it.
    alarms.ScheduleNextAlarm();

    QVERIFY(shown);
    QCOMPARE(focusWidget, QStringLiteral("typing/edit"));
    QVERIFY(focusWindowKept);
    // Disable empties the task's alarm cell, which shows that the click reached the dialog.
    QCOMPARE(ws.tasks.Cell(TaskField::Alarm, 0), QString());
}

QTEST_MAIN(TestAlarmFocus)
#include "test_alarm_focus.moc"
