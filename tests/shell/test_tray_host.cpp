// The tray icon on a real X display with a real tray host; skipped where there is none (the
// offscreen tests cover the program without a tray).
#include "app/main_window.h"
#include "shell/ui/shell_controller.h"
#include "store/data_files.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

class TestTrayHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trayIconAppearsAndItsMenuRestores();
};

void TestTrayHost::trayIconAppearsAndItsMenuRestores()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display (run through with_tray_host.sh)");
    // The host may still be starting.
    for (QDeadlineTimer wait(15000);
         !QSystemTrayIcon::isSystemTrayAvailable() && !wait.hasExpired();)
        QTest::qWait(100);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no system tray host on this display");

    HomeDatasetFixture f;
    DialogScript script;
    f.Write(DataFile::Tasks, "300\t\t\t\t\t\t\t\t\t\t\r\n");
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(script.Runner());
    QVERIFY(window.Start());
    window.Shell().ShowAtStart();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The host embeds the icon: it gets a place on the screen.
    QSystemTrayIcon* tray = window.Shell().TrayIcon();
    QVERIFY(tray->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!tray->geometry().isEmpty(), 15000);

    window.Commands().Find(cmd::Minimize)->trigger();
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(window.Shell().HiddenInTray());

    // "&Restore" chosen in the tray's menu brings the window back.
    QMenu* menu = window.Shell().TrayMenu();
    menu->popup(tray->geometry().bottomLeft());
    QTRY_VERIFY(menu->isVisible());
    QAction* restore = menu->defaultAction();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(restore).center());
    QTRY_VERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QVERIFY(!window.Shell().HiddenInTray());
}

QTEST_MAIN(TestTrayHost)
#include "test_tray_host.moc"
