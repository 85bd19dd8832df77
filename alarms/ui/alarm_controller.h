#pragma once

#include "alarms/snoozed_alarms.h"
#include "alarms/ui/alarm_dialog.h"
#include "base/ui/modal_runner.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AlarmClock;
class AlarmSound;
class DesktopNotification;
class Prompts;
class QAction;
class QWidget;
class TaskCommandsController;
class WindowContext;
class Workspace;

// What the alarms need of the window that owns them.
struct AlarmHost {
    QWidget* window = nullptr;                // the alarm dialog's parent
    std::function<bool()> firstShowPending;   // no scan before the window was first shown
    std::function<bool()> taskDialogShowing;  // unset: whether a task dialog exists
    ModalRunner runDialog;             // how the alarm dialog is shown; unset: RunAlarmDialog
    AlarmDialog::RowCommand editTask;  // the window's task commands on a task-table row
    AlarmDialog::DeleteCommand deleteTask;
    // The alarm dialog changed its task itself (the window follows that through the task
    // store; a host without one can follow it here).
    std::function<void(const AlarmOutcome&)> tasksChanged;
};

// The alarm scheduler: scans the task table after every change, arms the clock for the
// earliest alarm of the day, raises the alarm dialog, and reports the clock's ticks and the
// day changes it sees.
class AlarmController : public QObject {
    Q_OBJECT
public:
    // The main window's alarms: its task commands edit and delete, its follow-up path runs
    // after the dialog's own actions, and the "Enable alarms" items are connected. No scan
    // while `firstShowPending` holds. The clock starts ticking.
    AlarmController(WindowContext& context, TaskCommandsController& tasks,
                    const bool& firstShowPending, QObject* parent = nullptr);
    AlarmController(Workspace& ws, Prompts& prompts, AlarmHost host, QObject* parent = nullptr);
    ~AlarmController() override;

    AlarmClock& Clock() const { return *clock; }
    // The clock ticks from here on.
    void Start();
    AlarmSound& Sound() const { return *sound; }
    void SetSound(std::unique_ptr<AlarmSound> player);
    // Notifications go to this bus (the session bus unless set).
    void SetNotificationBus(const QDBusConnection& bus);
    DesktopNotification& Notification();

    int AlarmRow() const;
    // The snoozes of the open dataset, as the last scan read them.
    const SnoozedAlarms& Snoozes() const { return snoozes; }
    // Another writer changed the snooze file (a sync giving the tasks their UIDs): read it again
    // before a scan drops the entries it now keys by UID as stale.
    void ReloadSnoozes();
    bool AlarmDialogShowing() const { return alarmDialogShowing; }
    bool AlarmsEnabled() const;

    void ScheduleNextAlarm();
    void raiseDueAlarm();
    void ClockGetTime(const QDateTime& now);
    // Both "Enable alarms" menu items.
    void toggleAlarms();

Q_SIGNALS:
    void TimeTicked(const QDateTime& now);  // every tick, for the clock strip
    void DayChanged();                      // a new date: the window's day-change steps
    void AlarmsEnabledChanged(bool enabled);

private:
    // Shows the alarm dialog for AlarmRow unless it must wait; true when the user acted.
    bool RaiseAlarm();
    bool TaskDialogShowing() const;
    // Those of another dataset are read when it is opened; stale ones are dropped.
    void FollowSnoozes();
    // The check marks of the "Enable alarms" items follow the setting, whoever changed it.
    void ShowEnabled();

    Workspace& ws;
    Prompts& prompts;
    AlarmHost host;
    AlarmClock* clock;
    std::unique_ptr<AlarmSound> sound;
    SnoozedAlarms snoozes;
    DesktopNotification* notification = nullptr;
    bool alarmDialogShowing = false;
    QList<QAction*> enableItems;
};
