#pragma once

#include "alarms/alarm_actions.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfmAlarm;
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
    bool tasksChanged = false;  // the dialog changed the row itself (not through a command)
};

// The alarm dialog: shows the task of one task-table row and closes only through one of its
// six actions. It plays the alarm sound while it waits; every button and the unit list stop it.
// Snooze delays the reminder in `snoozes` and leaves the task alone; every other action ends the
// task's snooze. Roll over, check and disable change the row here; edit and delete run the
// window's task commands, which do their own follow-up.
class TfmAlarm : public QDialog {
    Q_OBJECT
public:
    TfmAlarm(Workspace& ws, Prompts& prompts, AlarmSound& sound, SnoozedAlarms& snoozes,
             QWidget* parent = nullptr);
    ~TfmAlarm() override;

    // The current time after the caption, then the task's fields.
    void Fill(int row);
    using RowCommand = std::function<void(int row)>;
    void SetTaskCommands(RowCommand edit, RowCommand remove);
    const AlarmOutcome& Outcome() const { return outcome; }
    QString TaskName() const;
    QString DueText() const;

    void btnSnoozeClick();
    void btnRolloverClick();
    void btnCompleteClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnDisableClick();
    void btnHelpClick();
    void RunAttachmentClick();
    void cbAlarmOptionsChange();

    // Only the actions close the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every action: the sound stops, the task is found again and, unless it is gone, `change`
    // acts on its row (true when it changed the row itself); then the dialog closes.
    void Act(AlarmAction action, const std::function<bool(int row)>& change);
    void LeaveTopLayer();

    std::unique_ptr<Ui::TfmAlarm> ui;
    Workspace& ws;
    Prompts& prompts;
    AlarmSound& sound;
    SnoozedAlarms& snoozes;
    AlarmTask task;
    RowCommand editTask;
    RowCommand deleteTask;
    AlarmOutcome outcome;
    bool finishing = false;
};
