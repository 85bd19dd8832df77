#pragma once

#include "store/task_fields.h"

#include <QString>

class Prompts;
class StringTable;
class Workspace;

// The task commands on task-table rows. Each changes the task table only; the caller then rebuilds
// the view, saves the tasks file and rescans the alarms.

// Asks "TaskDeletion" (msg::ConfirmDeleteTask, msg::DeletedTaskGone) unless it is switched off;
// true when the row was deleted.
bool DeleteTask(Workspace& ws, Prompts& prompts, int row);

// The completion a check/uncheck gives a task whose completion reads `current`: a finished task
// ("100") becomes "0", any other, partial ones included, "100".
QString ToggledCompletion(const QString& current);
enum class CheckResult { Unchecked, Completed, RolledOver };
// Checks the task as complete. With "RollOverOnCheck" on, a recurring task moves to its next
// occurrence instead and starts it again at 0 percent; one that cannot move (no due date, the
// last due day passed) is completed, as the user asked it to be done.
CheckResult CheckTask(Workspace& ws, int row);
// Check/unCheck on the selected view row: unchecks the located task when the view row shows it
// done, else checks it. The task-table row, or -1 when the view row matches no task.
int ToggleTaskCompletion(Workspace& ws, int viewRow, CheckResult* result = nullptr);
void SetTaskCompletion(StringTable& mainGrid, int row, bool completed);

// Why a roll-over leaves a task as it is.
enum class RollOverStop { NotRecurring, NoDueDate, UnreadableDue, UnknownRecurrence, PastLastDay };
// The message that tells the user so.
QString RollOverStopText(RollOverStop stop);

// Moves the task's due date to the first occurrence whose alarm moment is later than now (at
// least one step). False when nothing changed, with the reason in `why` when given.
bool RollOverTask(Workspace& ws, int row, RollOverStop* why = nullptr);
enum class RollOver { Rolled, Unchanged, NotRecurring };
// The roll-over command: a task that does not recur gets msg::NotRecurring and stays as it is.
RollOver RollOverCommand(Workspace& ws, Prompts& prompts, int row);

// The window's commands on the selected view row: the task is located with LocateTaskRow
// (a view row that matches no task does nothing). The task-table row acted on, or -1.
int DeleteViewTask(Workspace& ws, Prompts& prompts, int viewRow);
RollOver RollOverViewTask(Workspace& ws, Prompts& prompts, int viewRow);

// Stores the notes box's text into the task of a view row: its view row and, located from it,
// its task-table row. False when the view row holds no task.
bool CommitNotes(Workspace& ws, int viewRow, const QString& plainText);
