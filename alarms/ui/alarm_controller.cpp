#include "alarms/ui/alarm_controller.h"

#include "alarms/alarm_clock.h"
#include "alarms/alarm_scan.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "editing/task_commands.h"
#include "editing/ui/task_commands_controller.h"
#include "editing/ui/task_dialog.h"
#include "platform/time_source.h"
#include "platform/ui/alarm_sound.h"
#include "platform/ui/desktop_notification.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/workspace.h"

#include <QAction>
#include <QApplication>
#include <QScopedValueRollback>

namespace {
constexpr CommandId EnableItems[] = {cmd::EnableAlarms, cmd::TrayEnableAlarms};

AlarmHost WindowHost(WindowContext& context, TaskCommandsController& tasks,
                     const bool& firstShowPending)
{
    AlarmHost host;
    host.window = context.Window();
    host.firstShowPending = [&firstShowPending] { return firstShowPending; };
    // The runner is read when the dialog opens: tests set it after the window was made.
    host.runDialog = [&context](QDialog& dialog) {
        FlagScope modal = context.ModalScope();
        return context.Runner() ? context.Runner()(dialog) : RunAlarmDialog(dialog);
    };
    host.editTask = [&context, &tasks](int row) {
        context.CommitNotes();
        tasks.EditTask(row, false);
    };
    host.deleteTask = [&context](int row, Prompts& prompts) {
        context.CommitNotes();
        DeleteTask(context.Work(), prompts, row);
    };
    return host;
}
}  // namespace

AlarmController::AlarmController(WindowContext& context, TaskCommandsController& tasks,
                                 const bool& firstShowPending, QObject* parent)
    : AlarmController(context.Work(), context.Questions(),
                      WindowHost(context, tasks, firstShowPending), parent)
{
    // The tray menu's item exists only with the tray.
    CommandRegistry& commands = context.Commands();
    for (const QAction* item : commands.All()) {
        for (const CommandId id : EnableItems) {
            if (item->objectName() == id.Text())
                enableItems.append(commands.On(id, this, &AlarmController::toggleAlarms));
        }
    }
    for (QAction* item : enableItems)
        item->setCheckable(true);
    ShowEnabled();
    Start();
}

AlarmController::AlarmController(Workspace& ws, Prompts& prompts, AlarmHost host, QObject* parent)
    : QObject(parent)
    , ws(ws)
    , prompts(prompts)
    , host(std::move(host))
    , clock(new AlarmClock(ws.Time(), this))
    , sound(std::make_unique<MediaAlarmSound>())
{
    connect(clock, &AlarmClock::Ticked, this, &AlarmController::ClockGetTime);
    connect(clock, &AlarmClock::AlarmFired, this, &AlarmController::raiseDueAlarm);
}

AlarmController::~AlarmController() = default;

void AlarmController::Start()
{
    clock->Start();
}

void AlarmController::SetSound(std::unique_ptr<AlarmSound> player)
{
    sound = std::move(player);
}

void AlarmController::SetNotificationBus(const QDBusConnection& bus)
{
    delete notification;
    notification = new DesktopNotification(bus, this);
}

DesktopNotification& AlarmController::Notification()
{
    // Made at the first alarm: a program that never raises one never talks to the bus.
    if (!notification)
        SetNotificationBus(QDBusConnection::sessionBus());
    return *notification;
}

int AlarmController::AlarmRow() const
{
    return clock->Tag();
}

bool AlarmController::AlarmsEnabled() const
{
    return ws.Store().Read(keys::AlarmsEnabled);
}

void AlarmController::ScheduleNextAlarm()
{
    // Alarms that have passed are raised by this loop, one dialog after another, rather than
    // by the dialog's end calling back into the scan: hundreds of them cannot grow the stack.
    ShowEnabled();
    for (;;) {
        if (host.firstShowPending && host.firstShowPending())
            return;
        FollowSnoozes();
        const AlarmPlan plan = PlanNextAlarm(ws.tasks, AlarmsEnabled(), ws.Time().Now(), &snoozes);
        clock->SetTag(plan.row);
        switch (plan.step) {
        case AlarmStep::Disarm:
            clock->SetAlarmEnabled(false);
            return;
        case AlarmStep::Arm:
            clock->SetAlarmMoment(plan.moment);
            clock->SetAlarmEnabled(true);
            return;
        case AlarmStep::RaiseNow:
            if (!RaiseAlarm())
                return;
            break;
        }
    }
}

void AlarmController::ReloadSnoozes()
{
    snoozes.Load(ws.DataPath);
}

void AlarmController::FollowSnoozes()
{
    if (snoozes.DatasetFolder() != ws.DataPath)
        snoozes.Load(ws.DataPath);
    // Quietly: a stale snooze left in the file is dropped again at the next scan.
    if (snoozes.DropStale(ws.tasks))
        snoozes.Save();
}

void AlarmController::raiseDueAlarm()
{
    if (RaiseAlarm())
        ScheduleNextAlarm();
}

bool AlarmController::TaskDialogShowing() const
{
    if (host.taskDialogShowing)
        return host.taskDialogShowing();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget* w) { return qobject_cast<const TaskDialog*>(w); });
}

bool AlarmController::RaiseAlarm()
{
    // Held back, not lost: the scan that follows the other dialog raises it again.
    if (alarmDialogShowing || TaskDialogShowing())
        return false;
    const int row = clock->Tag();
    if (row < 0 || row >= ws.tasks.RowCount())
        return false;
    const QScopedValueRollback<bool> showing(alarmDialogShowing, true);
    AlarmDialog dialog(ws, prompts, *sound, snoozes, host.window);
    dialog.Fill(row);
    dialog.SetTaskCommands(host.editTask, host.deleteTask);
    // Seen also while the window is hidden, minimized or on another workspace.
    DesktopNotification& notice = Notification();
    notice.Show(dialog.TaskName(), dialog.DueText(), MessageText(msg::ShowAlarm));
    connect(&notice, &DesktopNotification::Activated, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    if (host.runDialog)
        host.runDialog(dialog);
    else
        RunAlarmDialog(dialog);
    notice.Withdraw();
    const AlarmOutcome outcome = dialog.Outcome();
    if (outcome.tasksChanged && host.tasksChanged)
        host.tasksChanged(outcome);
    // A dialog ended without an action (the program is quitting) stops the round of alarms.
    return outcome.action != AlarmAction::None;
}

void AlarmController::ClockGetTime(const QDateTime& now)
{
    Q_EMIT TimeTicked(now);
    if (TakeDayChange(ws.LastSeenDate, now.date()))
        Q_EMIT DayChanged();
}

void AlarmController::toggleAlarms()
{
    const bool enabled = !AlarmsEnabled();
    ws.Store().Write(keys::AlarmsEnabled, enabled);
    Q_EMIT AlarmsEnabledChanged(enabled);
    ScheduleNextAlarm();  // which ticks the menu items first
}

void AlarmController::ShowEnabled()
{
    const bool enabled = AlarmsEnabled();
    for (QAction* item : enableItems)
        item->setChecked(enabled);
}
