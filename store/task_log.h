#pragma once

#include "store/dataset_write.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class Prompts;
class StringTable;
class Workspace;

// Which tasks a purge moves to the task log.
enum class PurgeMode { Completed = 0, All = 1, DueBefore = 2 };

// Moves the tasks `mode` picks from the task table to the end of the task log, in table
// order, and returns how many moved. Completed: completion exactly "100"; All: completion and
// name both set; DueBefore: due earlier than the start of `date`, so a task due that day and a
// task without a due date stay. A blank row is no task and never moves. Only the tables change.
int PurgeTasks(Workspace& ws, PurgeMode mode, const QDate& date);
// Appends the log record of task-table row `row` (logged today) and deletes the row.
void MoveTaskToLog(Workspace& ws, int row);

struct PurgeResult {
    int moved = 0;
    bool saved = true;
};
// The purge command after its question: PurgeTasks, then the task log and the tasks file written
// as one change through `write`, so that no task is ever in both files or in neither, a crash
// included. When they cannot be written the moved tasks go back where they were, both tables
// as before, and the user is told (msg::LogNotSavedNothingMoved).
PurgeResult PurgeToLog(Workspace& ws, Prompts& prompts, PurgeMode mode, const QDate& date,
                       const DatasetWrite& write = {});
// The close sequence's automatic logging ("AutoLogCompleted"): completed tasks to the log the
// same way, no question. False only when nothing could be moved (told).
bool LogCompletedAtClose(Workspace& ws, Prompts& prompts, const DatasetWrite& write = {});
// The line the purge shows: the count followed by msg::MovedToLog.
QString PurgeCountText(int moved);

// A log row whose fields 0 to 4 are all empty holds no record.
bool IsEmptyLogRow(const StringTable& table, int row);
// Deletes every row from row 1 on whose fields 0 to 4 are all empty; a table of exactly one row
// gets an empty row in front instead, so that row 0 stays a placeholder above one line.
void RemoveEmptyLogRows(StringTable& table);
// The task log as the viewer shows it: blank rows gone, at least the placeholder and one line.
void PrepareLogRows(StringTable& log);

// The viewer's columns: name, due, project, priority, logged, assignee.
inline constexpr int LogViewColumns = 6;
// The display text of a Due or Logged cell: the short date, then the long time when the time of
// day is not midnight; empty for no due date and for text that is not a number.
QString LogDateText(QStringView cell);
QString LogViewText(const StringTable& log, int column, int row);
// The heading of a viewer column (msg::LogTaskName to msg::LogAssignee).
QString LogViewHeading(int column);

// The viewer's commands on the task log; each saves the task log, a failure told with
// msg::TaskLogNotSaved.
// "&Delete row": asks Yes/No (msg::ConfirmDeleteLogRow, msg::LogRowGone) while "TaskDeletion" is
// on; true when deleted.
bool DeleteLogRow(Workspace& ws, Prompts& prompts, int row, const DatasetWrite& write = {});
// "Clear &Task Log": asks the same way (msg::ConfirmClearLog, msg::LogClearedForGood); empties
// every cell, row count unchanged.
bool ClearTaskLog(Workspace& ws, Prompts& prompts, const DatasetWrite& write = {});
// "Move back to the task list": each task log row of `rows` (1 on; others, blank rows and
// repeats are passed over) becomes a task again at the top of the task table, in the order
// given, with what the log keeps; its completion is unchecked and it has no alarm and no
// recurrence (the log keeps none of them), and a UID where the dataset gives tasks one. The
// rows leave the log. Both files are written as one change through `write`, so that no entry is
// ever in both files or in neither, a crash included; when they cannot be written both tables
// stay as before and the user is told (msg::LogNotSavedNothingMovedBack).
struct MoveBackResult {
    int moved = 0;
    bool saved = true;
};
MoveBackResult MoveLogRowsBack(Workspace& ws, Prompts& prompts, const QList<int>& rows,
                               const DatasetWrite& write = {});

// Writes the task log file; false, told with msg::TaskLogNotSaved, on failure.
bool SaveTaskLogTold(Workspace& ws, Prompts& prompts, const DatasetWrite& write = {});
