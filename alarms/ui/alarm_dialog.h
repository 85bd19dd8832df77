#pragma once

#include "alarms/alarm_actions.h"
#include "base/ui/widget_prompts.h"
#include "store/task_change.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class AlarmDialog;
}
class AlarmSound;
class Prompts;
class SnoozedAlarms;
class Workspace;

enum class AlarmAction { None, Snooze, RollOver, Check, Edit, Delete, Disable };

// What the action taken in the alarm dialog did.
struct AlarmOutcome {
    AlarmAction action = AlarmAction::None;
    int row = -1;               // the task's row when the action ran; -1 when it was gone
    bool tasksChanged = false;  // the dialog changed the row itself (through the task store)
};

// The alarm dialog: shows the task of one task-table row and closes only through one of its
// six actions; Esc and the close box snooze. It plays the alarm sound while it waits; every
// button and the unit list stop it. Snooze delays the reminder in `snoozes` and leaves the task
// alone; every other action ends the task's snooze. Roll over, check and disable change the row
// here; edit and delete run the window's task commands, which do their own follow-up. It shows
// without taking the keyboard focus and has no default button, so keys typed elsewhere while it
// appears do not act on it. Its boxes stand over it.
class AlarmDialog : public QDialog {
    Q_OBJECT
public:
    AlarmDialog(Workspace& ws, Prompts& prompts, AlarmSound& sound, SnoozedAlarms& snoozes,
                QWidget* parent = nullptr);
    ~AlarmDialog() override;

    // The current time after the caption, then the task's fields.
    void Fill(int row);
    using RowCommand = std::function<void(int row)>;
    // Delete asks its question through the dialog's prompts.
    using DeleteCommand = std::function<void(int row, Prompts& prompts)>;
    void SetTaskCommands(RowCommand edit, DeleteCommand remove);
    const AlarmOutcome& Outcome() const { return outcome; }
    QString TaskName() const;
    QString DueText() const;

    void snooze();
    void rollOver();
    void checkTask();
    void editAlarmTask();
    void deleteAlarmTask();
    void disableAlarm();
    void showHelp();
    void runAttachment();
    void stopSound();

    // Esc and the close box: the alarm is snoozed by the dialog's snooze time.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every action: the sound stops, the task is found again and, unless it is gone, `change`
    // acts on its row (true when it changed the row itself); then the dialog closes.
    void Act(AlarmAction action, const std::function<bool(int row)>& change);
    // The dialog's own change of the task's row, through the task store.
    bool ChangeTask(TaskChangeKind kind, int row, const std::function<bool()>& change);
    void LeaveTopLayer();

    std::unique_ptr<Ui::AlarmDialog> ui;
    Workspace& ws;
    PromptsOver prompts;
    AlarmSound& sound;
    SnoozedAlarms& snoozes;
    AlarmTask task;
    QString datasetFolder;  // the task's dataset: after a switch it is gone
    RowCommand editTask;
    DeleteCommand deleteTask;
    AlarmOutcome outcome;
    bool finishing = false;
};

// Shows the alarm dialog and waits for its action. Not modally: a modal window takes the
// keyboard focus as it appears. Over another modal dialog, which would block it, it is modal.
int RunAlarmDialog(QDialog& dialog);
