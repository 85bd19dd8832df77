#include "shell/ui/shell_controller.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "platform/ui/window_system.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/startup_password_dialog.h"
#include "shell/ui/toolbar.h"
#include "shell/ui/tray_pictures.h"
#include "shell/ui/window_context.h"
#include "shell/window_options.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <optional>

namespace {
// The tray menu: command, caption, picture (-1 none); an item without a command is a separator.
struct TrayItem {
    std::optional<CommandId> id;
    const char* caption;
    int picture;
};
const TrayItem TrayItems[] = {
    {cmd::TrayRestore, "&Restore", RestorePicture},
    {cmd::TrayStayOnTop, "Stay on &top", -1},
    {cmd::TrayEnableAlarms, "&Enable alarms", -1},
    {std::nullopt, nullptr, -1},
    {cmd::TrayHelp, "&Help", 20},
    {cmd::TrayAbout, "&About...", 22},
    {std::nullopt, nullptr, -1},
    {cmd::TrayMinimize, "&Minimize", 6},
    {cmd::TrayExit, "E&xit", 7},
};

// How often a hidden window checks that its tray is still there, and the tray icon its date.
constexpr int WatchMilliseconds = 2000;
}  // namespace

ShellController::ShellController(WindowContext& context, const ShellWidgets& widgets,
                                 QObject* parent)
    : QObject(parent)
    , context(context)
    , widgets(widgets)
{
    QMainWindow* window = widgets.window;
    // The toolbar sits above the window's own client area, across its whole width: at the top of
    // the client's column when it has one, else above it in a column of our own.
    host = window->centralWidget();
    if (!host || !qobject_cast<QBoxLayout*>(host->layout())) {
        QWidget* client = window->takeCentralWidget();
        host = new QWidget(window);
        auto* box = new QVBoxLayout(host);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        if (client)
            box->addWidget(client);
        window->setCentralWidget(host);
    }

    CommandRegistry& commands = context.Commands();
    CreateTrayMenu();
    commands.On(cmd::Minimize, this, &ShellController::minimizeWindow);
    mainStayOnTop = commands.On(cmd::StayOnTop, this, &ShellController::toggleStayOnTop);
    if (QAction* showChecked = commands.Find(cmd::ShowCompleted))
        connect(showChecked, &QAction::changed, this, &ShellController::ShowCompletedState);

    tray = new QSystemTrayIcon(this);
    tray->setToolTip(QString::fromLatin1(ProductName));
    tray->setContextMenu(trayMenu);
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });

    if (context.Store().Read(keys::StayOnTop))
        SetStayOnTop(true);
    BuildToolbar();  // a failure is told and start-up goes on
    UpdateTrayIcon();
    // The tray is there whether the window is shown or hidden; a tray host that starts later
    // takes it then. Under Wayland only a tray of the desktop's own can show it.
    if (!WindowSystemIsWayland() || TrayAvailable())
        tray->show();

    watch = new QTimer(this);
    watch->setInterval(WatchMilliseconds);
    connect(watch, &QTimer::timeout, this, &ShellController::WatchTray);
    watch->start();
    window->installEventFilter(this);
}

ShellController::~ShellController() = default;

void ShellController::CreateTrayMenu()
{
    trayMenu = new QMenu(widgets.window);
    trayMenu->setObjectName(QStringLiteral("PopupMenu1"));
    CommandRegistry& commands = context.Commands();
    for (const TrayItem& item : TrayItems) {
        if (!item.id) {
            trayMenu->addSeparator();
            continue;
        }
        auto* action = new QAction(trayMenu);
        action->setObjectName(item.id->Text());
        if (item.picture >= 0)
            action->setIcon(ToolbarPicture(item.picture));
        trayMenu->addAction(action);
        commands.Add(action);
    }
    trayMenu->setDefaultAction(commands.Find(cmd::TrayRestore));
    commands.On(cmd::TrayRestore, this, &ShellController::RestoreFromTray);
    stayOnTop = commands.On(cmd::TrayStayOnTop, this, &ShellController::toggleStayOnTop);
    stayOnTop->setCheckable(true);
    commands.Find(cmd::TrayEnableAlarms)->setCheckable(true);
    commands.On(cmd::TrayHelp, this, &ShellController::showHelp);
    commands.On(cmd::TrayAbout, this, &ShellController::showAbout);
    commands.On(cmd::TrayMinimize, this, &ShellController::minimizeWindow);
    if (QAction* exit = commands.Find(cmd::Exit))
        commands.On(cmd::TrayExit, exit, &QAction::trigger);
    RetranslateTray();
}

void ShellController::RetranslateTray()
{
    for (const TrayItem& item : TrayItems) {
        if (item.id)
            context.Commands().Find(*item.id)->setText(QString::fromLatin1(item.caption));
    }
    ApplyFormTextsTo(widgets.window, trayMenu, ActiveLanguageCatalog());
}

bool ShellController::BuildToolbar()
{
    SettingsStore& store = context.Store();
    ToolbarList list;
    LoadToolbarList(store, list);
    // A missing or short order file is written back complete, and the settings follow it.
    QString error;
    const bool saved = SaveToolbarList(store, list, &error);
    toolbarList = list;
    CreateToolbar();
    if (!saved)
        context.Questions().Tell(BoxKind::Error, MessageText(msg::ToolbarNotSetUp) +
                                                     (error.isEmpty() ? QString() : u'\n' + error));
    return saved;
}

void ShellController::CreateToolbar()
{
    toolbar = ReplaceToolbar(toolbar, *host, context.Commands(), toolbarList,
                             LoadToolbarLook(context.Store()));
    ApplyFormTextsTo(widgets.window, toolbar, ActiveLanguageCatalog());
    ShowCompletedState();
}

void ShellController::ShowCompletedState()
{
    if (toolbar)
        toolbar->ShowCompletedState(context.Work().Filter.ShowChecked);
}

void ShellController::UpdateTrayIcon()
{
    const QDate today = context.Time().Today();
    const bool special = specialDay && specialDay(today);
    const TrayIconChoice choice = ChooseTrayIcon(context.Store(), today.day(), special);
    if (choice.picture && *choice.picture != trayPicture) {
        trayPicture = *choice.picture;
        tray->setIcon(TrayPicture(trayPicture));
    }
    if (choice.dateTracking)
        dateTracking = *choice.dateTracking;
    trayDate = today;
}

bool ShellController::TrayAvailable() const
{
    return trayAvailable ? trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void ShellController::ShowAtStart()
{
    QMainWindow* window = widgets.window;
    if (!context.Store().Read(keys::RunMinimized)) {
        window->show();
        WatchExposure();
        return;
    }
    hiddenInTray = true;
    if (TrayAvailable()) {
        inTray = true;
        // Shown without reaching the screen, so the window's first showing (the alarm scan, the
        // task log) happens now, as it would for a window on screen.
        window->setAttribute(Qt::WA_DontShowOnScreen, true);
        window->show();
        window->hide();
        window->setAttribute(Qt::WA_DontShowOnScreen, false);
        return;
    }
    inTray = false;
    restoring = true;
    window->showMinimized();
    restoring = false;
    WatchExposure();
}

void ShellController::WakeUp()
{
    if (hiddenInTray || widgets.window->isMinimized()) {
        RestoreFromTray();
        return;
    }
    widgets.window->raise();
    widgets.window->activateWindow();
    BringBackDialogs();
}

void ShellController::minimizeWindow()
{
    if (!hiddenInTray)
        widgets.window->showMinimized();
}

void ShellController::MinimizeToTray()
{
    if (hiddenInTray)
        return;
    hiddenInTray = true;
    offScreen = false;
    inTray = TrayAvailable();
    // An open dialog goes along and comes back with the window: hidden, it would end.
    for (QWidget* dialog : OpenDialogs())
        dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
    if (inTray) {
        // Hidden once the minimizing is over; only the tray icon remains.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (inTray && hiddenInTray)
                    widgets.window->hide();
            },
            Qt::QueuedConnection);
    }
    DatasetSession& session = context.Session();
    if (session.IsOpen()) {
        Q_EMIT session.StorePendingDiary();
        session.SaveDiary();
    }
}

void ShellController::RestoreFromTray()
{
    // Asked again while the password is asked: the prompt comes to the front.
    if (askingPassword) {
        BringBackDialogs();
        return;
    }
    SettingsStore& store = context.Store();
    if (RestoreAsksPassword(store, hiddenInTray)) {
        // Back from the taskbar the window is on screen already: nothing shows until the
        // password is given.
        if (widgets.window->isVisible() && !widgets.window->isMinimized()) {
            restoring = true;
            widgets.window->hide();
            restoring = false;
        }
        bool confirmed = false;
        {
            const QScopedValueRollback<bool> asking(askingPassword, true);
            FlagScope modal = context.ModalScope();
            confirmed = ConfirmStartupPassword(store, context.Questions(), context.Runner(),
                                               widgets.window);
        }
        if (!confirmed) {
            SendBack();
            return;
        }
    }
    // Started hidden: the stored place is taken now.
    if (widgets.placement && !widgets.placement->IsActive()) {
        widgets.placement->SetActive(true);
        widgets.placement->Restore();
    }
    ShowWindow();
    hiddenInTray = false;
    inTray = false;
    // A dialog that was open when the window went stays in front of it: the program is never
    // out of reach behind a dialog nobody can see.
    BringBackDialogs();
}

QList<QWidget*> ShellController::OpenDialogs() const
{
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(w) && w->isVisible() && w != QApplication::activeModalWidget())
            open.append(w);
    }
    if (QWidget* front = QApplication::activeModalWidget(); front && front->isVisible())
        open.append(front);
    return open;
}

void ShellController::BringBackDialogs()
{
    const QList<QWidget*> open = OpenDialogs();
    for (QWidget* dialog : open) {
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->raise();
    }
    if (!open.isEmpty())
        open.last()->activateWindow();
}

void ShellController::ShowWindow()
{
    QMainWindow* window = widgets.window;
    restoring = true;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // A Wayland window the compositor minimized comes back only as a new window: no request
    // brings it back, and activation may be refused.
    if (WindowSystemIsWayland() && window->isVisible() && window->windowHandle() &&
        !window->windowHandle()->isExposed())
        window->hide();
    window->show();
    window->raise();
    window->activateWindow();
    restoring = false;
    WatchExposure();
}

void ShellController::WatchExposure()
{
    QWindow* handle = widgets.window->windowHandle();
    if (!WindowSystemIsWayland() || !handle || handle == exposure)
        return;
    exposure = handle;
    handle->installEventFilter(this);
}

void ShellController::SendBack()
{
    // A refused password leaves the window where it was: in the tray, or in the taskbar.
    restoring = true;
    if (inTray)
        widgets.window->hide();
    else
        widgets.window->showMinimized();
    restoring = false;
}

void ShellController::WatchTray()
{
    // A tray that went away while the window was hidden in it: the taskbar takes over.
    if (hiddenInTray && inTray && !TrayAvailable()) {
        inTray = false;
        restoring = true;
        widgets.window->showMinimized();
        restoring = false;
    }
    if (WindowSystemIsWayland() && !tray->isVisible() && TrayAvailable())
        tray->show();
    if (dateTracking && context.Time().Today() != trayDate)
        UpdateTrayIcon();
}

void ShellController::SetStayOnTop(bool on)
{
    staysOnTop = on;
    // Kept as the choice under Wayland, where a program cannot put its window on top: changing
    // the window's flags would only unmap it and map it anew.
    QMainWindow* window = widgets.window;
    if (!WindowSystemIsWayland()) {
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            window->show();
    }
    stayOnTop->setChecked(on);
    if (mainStayOnTop)
        mainStayOnTop->setChecked(on);
}

void ShellController::toggleStayOnTop()
{
    RestoreFromTray();
    SetStayOnTop(!staysOnTop);
}

void ShellController::showAbout()
{
    if (context.ModalDialogOpen())
        return;
    if (QAction* about = context.Commands().Find(cmd::About))
        about->trigger();
}

void ShellController::showHelp()
{
    if (QAction* help = context.Commands().Find(cmd::HelpTopics))
        help->trigger();
}

void ShellController::AfterOptions(bool toolbarChanged)
{
    // The toolbar page has written the order file complete: it is only read back.
    if (toolbarChanged) {
        LoadToolbarList(context.Store(), toolbarList);
        CreateToolbar();
    }
    UpdateTrayIcon();
}

bool ShellController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widgets.window) {
        if (event->type() == QEvent::WindowStateChange && !restoring) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool was = change->oldState() & Qt::WindowMinimized;
            const bool is = widgets.window->windowState() & Qt::WindowMinimized;
            if (is && !was)
                MinimizeToTray();
            else if (was && !is && hiddenInTray && !WindowSystemIsWayland())
                // Brought back from the taskbar: the same way back as from the tray. (Under
                // Wayland Qt gives the minimized state up at once, whatever the compositor did.)
                QMetaObject::invokeMethod(
                    this, [this] { RestoreFromTray(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::LanguageChange) {
            RetranslateTray();
            if (toolbar)
                CreateToolbar();
        }
    }
    if (watched == exposure && event->type() == QEvent::Expose && hiddenInTray && !inTray &&
        !restoring) {
        // Under Wayland a window minimized to the taskbar is seen coming back from it by its
        // leaving the screen and reappearing.
        if (!exposure->isExposed())
            offScreen = true;
        else if (offScreen) {
            offScreen = false;
            QMetaObject::invokeMethod(
                this, [this] { RestoreFromTray(); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
