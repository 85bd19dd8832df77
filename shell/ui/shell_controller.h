#pragma once

#include "shell/ui/toolbar.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>

class FormPlacement;
class QAction;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWindow;
class WindowContext;

// The parts of the main window the shell's window options act on.
struct ShellWidgets {
    QMainWindow* window = nullptr;
    FormPlacement* placement = nullptr;  // the window's placement record
};

// The toolbar, the tray icon with its menu, minimizing to the tray and coming back from it (with
// the password when it is asked at every activation), and stay on top. Without a system tray the
// window minimizes to the taskbar instead and nothing is ever hidden out of reach; a tray that
// appears later is used from the next minimizing on.
class ShellController : public QObject {
    Q_OBJECT
public:
    // Builds the toolbar (msg::ToolbarNotSetUp when its order file cannot be written), the tray
    // icon and menu, and puts the window on top when "StayOnTop" says so.
    ShellController(WindowContext& context, const ShellWidgets& widgets, QObject* parent = nullptr);
    ~ShellController() override;

    // The window's first showing: hidden in the tray ("Run program minimized" with a tray),
    // minimized to the taskbar (without one), else shown.
    void ShowAtStart();
    // The wake-up of a second start: back from the tray (asking for the password when due), or
    // to the front; an open dialog comes along, in front.
    void WakeUp();

    // Builds the toolbar from the order file and the settings, writing both back complete.
    // False (told with msg::ToolbarNotSetUp) when the order file could not be written; the toolbar
    // then shows what was read.
    bool BuildToolbar();
    void UpdateTrayIcon();
    void MinimizeToTray();
    void RestoreFromTray();

    // Commands.
    void minimizeWindow();
    void toggleStayOnTop();
    void showAbout();
    void showHelp();

    // After the options dialog was closed with OK: the toolbar (when its page changed) and the
    // tray icon follow the new settings ("Enable alarms" is ticked by the alarm scan after it).
    void AfterOptions(bool toolbarChanged);

    bool HiddenInTray() const { return hiddenInTray; }
    // The user's choice, also where the window system cannot honour it.
    bool StaysOnTop() const { return staysOnTop; }
    bool DateTracking() const { return dateTracking; }
    int TrayPictureNumber() const { return trayPicture; }
    MainToolbar* Toolbar() const { return toolbar; }
    QSystemTrayIcon* TrayIcon() const { return tray; }
    QMenu* TrayMenu() const { return trayMenu; }

    // Whether the desktop has a system tray now (the platform's answer unless set, for tests).
    void SetTrayAvailability(std::function<bool()> available)
    {
        trayAvailable = std::move(available);
    }
    // Whether a date is a special day (the tray's star).
    void SetSpecialDayCheck(std::function<bool(const QDate&)> check)
    {
        specialDay = std::move(check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTrayMenu();
    void RetranslateTray();
    void CreateToolbar();
    void ShowCompletedState();
    bool TrayAvailable() const;
    void SetStayOnTop(bool on);
    void ShowWindow();
    void SendBack();
    // The dialogs open over the window, the front one last.
    QList<QWidget*> OpenDialogs() const;
    void BringBackDialogs();
    void WatchTray();
    void WatchExposure();

    WindowContext& context;
    ShellWidgets widgets;
    QWidget* host = nullptr;  // the central widget: the toolbar above the window's client area
    QPointer<MainToolbar> toolbar;
    ToolbarList toolbarList;
    QSystemTrayIcon* tray = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* stayOnTop = nullptr;
    QAction* mainStayOnTop = nullptr;
    QTimer* watch = nullptr;
    std::function<bool()> trayAvailable;
    std::function<bool(const QDate&)> specialDay;
    QDate trayDate;
    int trayPicture = -1;
    bool dateTracking = false;
    bool hiddenInTray = false;
    bool inTray = false;     // hidden with the tray icon as the way back
    bool restoring = false;  // the window's state is being set by us
    bool staysOnTop = false;
    QPointer<QWindow> exposure;   // the window's surface, watched under Wayland
    bool offScreen = false;       // minimized to the taskbar and seen gone from the screen
    bool askingPassword = false;  // the restore's password prompt is up
};
