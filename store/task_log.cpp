/*
 * Moves rows between the task table and the task log, and prepares the log for showing, deleting
 * and clearing. Moves in either direction change both tables in memory first and then write both
 * files; if the write fails, copies taken beforehand are put back and the user is told. Deleting
 * or clearing log rows keeps no such copy, so a failed save leaves the change in memory. Row 0 of
 * the log is a placeholder that the row operations here must leave in place.
 */
#include "store/task_log.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/row_filter.h"
#include "store/stored_cells.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/task_rows.h"
#include "store/task_uid.h"
#include "store/workspace.h"

#include <QLocale>

#include <vector>

namespace {
// Decides whether one task row leaves for the log; a blank row never does. `before` counts only
// for DueBefore, and the comparison is strict, so a task due exactly at that value stays.
bool PurgeMoves(const StringTable& tasks, int row, PurgeMode mode, double before)
{
    if (IsBlankTaskRow(tasks, row))
        return false;
    switch (mode) {
    case PurgeMode::Completed:
        return TaskRecord(tasks, row).completed();
    case PurgeMode::All:
        // A row needs both a completion text and a name to move, so one that holds only notes,
        // say, stays in the task table even when all are purged.
        return !tasks.CellView(TaskField::Completion, row).isEmpty() &&
               !tasks.CellView(TaskField::TaskName, row).isEmpty();
    case PurgeMode::DueBefore:
        return ParseDue(tasks.CellView(TaskField::Due, row)) < before;
    }
    return false;
}

QByteArray LoggedToday(const Workspace& ws)
{
    return QByteArray::number(WholeDay(DateToDay(ws.Time().Today())));
}

// Completion, alarm, recurrence and the spare field are not kept.
void AppendLogRecord(const StringTable& tasks, int taskRow, StringTable& log,
                     const QByteArray& logged)
{
    // The order must follow LogField, not TaskField: the logged day sits at index 4, between
    // priority and notes. The entries are views, so `logged` has to outlive the append.
    const QUtf8StringView record[LogTableColumns] = {
        tasks.CellView(TaskField::TaskName, taskRow),
        tasks.CellView(TaskField::Due, taskRow),
        tasks.CellView(TaskField::Project, taskRow),
        tasks.CellView(TaskField::Priority, taskRow),
        QUtf8StringView(logged.constData(), logged.size()),
        tasks.CellView(TaskField::Notes, taskRow),
        tasks.CellView(TaskField::Attachment, taskRow),
        tasks.CellView(TaskField::Assignee, taskRow)};
    AppendStoredCells(log, record);
}

// The viewer asks with a plain Yes/No box, which has no "don't ask again".
bool AskDeletion(const Workspace& ws, Prompts& prompts, int first, int second)
{
    if (!ws.Store().Read(keys::ConfirmTaskDeletion))
        return true;
    const QString text = MessageText(first) + u'\n' + MessageText(second);
    return prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, text) == Answer::Yes;
}

}  // namespace

// Works in memory only and returns the number of rows moved. An invalid date stops a DueBefore
// purge before anything is touched; the other modes ignore the date.
int PurgeTasks(Workspace& ws, PurgeMode mode, const QDate& date)
{
    if (mode == PurgeMode::DueBefore && !date.isValid())
        return 0;
    StringTable& tasks = ws.tasks;
    const double before = DateToDay(date);
    std::vector<int> kept;
    kept.reserve(size_t(tasks.RowCount()));
    // Taken once before the loop, so that all rows of one purge carry the same logged day.
    const QByteArray logged = LoggedToday(ws);
    int moved = 0;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (PurgeMoves(tasks, r, mode, before)) {
            AppendLogRecord(tasks, r, ws.taskLog, logged);
            ++moved;
        } else {
            kept.push_back(r);
        }
    }
    // The task table keeps its other rows in one pass; row-by-row deletes would be quadratic.
    if (moved > 0)
        tasks.SelectRows(kept);
    return moved;
}

// The record is appended before the row is deleted, since it is built from that row's cells. A row
// out of range is ignored, and no file is written here.
void MoveTaskToLog(Workspace& ws, int row)
{
    if (row < 0 || row >= ws.tasks.RowCount())
        return;
    AppendLogRecord(ws.tasks, row, ws.taskLog, LoggedToday(ws));
    ws.tasks.DeleteRow(row);
}

PurgeResult PurgeToLog(Workspace& ws, Prompts& prompts, PurgeMode mode, const QDate& date,
                       const DatasetWrite& write)
{
    // Both copies must be taken before the purge: they are the only way back if the write fails,
    // and they also restore the blank rows dropped below.
    const StringTable tasksBefore = ws.tasks;
    const StringTable logBefore = ws.taskLog;
    PurgeResult result;
    result.moved = PurgeTasks(ws, mode, date);
    // Blank rows are no tasks; the program's view drops them before every save as well.
    RemoveBlankRows(ws.tasks);
    QString error;
    // The table that gains rows is listed first, here the log; MoveLogRowsBack lists the tasks
    // first for the same reason of direction. The write runs even when no task moved.
    if (WriteDataFiles(ws, write, {&SaveTaskLog, &SaveTasks}, &error))
        return result;
    ws.tasks = tasksBefore;
    ws.taskLog = logBefore;
    prompts.Tell(BoxKind::Error,
                 MessageText(msg::LogNotSavedNothingMoved) + QStringLiteral("\n\n") + error);
    return {0, false};
}

// False only when the purge could not be saved; with the setting off there is nothing to do and
// the answer is true. The date passed on has no effect in Completed mode.
bool LogCompletedAtClose(Workspace& ws, Prompts& prompts, const DatasetWrite& write)
{
    if (!ws.Store().Read(keys::AutoLogCompleted))
        return true;
    return PurgeToLog(ws, prompts, PurgeMode::Completed, ws.Time().Today(), write).saved;
}

QString PurgeCountText(int moved)
{
    return QString::number(moved) + MessageText(msg::MovedToLog);
}

// Only the columns from task name to logged day are tested, so a row with nothing but notes, an
// attachment or an assignee counts as empty.
bool IsEmptyLogRow(const StringTable& table, int row)
{
    for (int f = LogField::TaskName; f <= LogField::Logged; ++f) {
        if (!table.CellView(f, row).isEmpty())
            return false;
    }
    return true;
}

void RemoveEmptyLogRows(StringTable& table)
{
    // With the placeholder alone, a row is added instead of removed, so the table goes from one
    // row to two.
    if (table.RowCount() == 1) {
        table.InsertRow(0);
        return;
    }
    KeepRows(table, 1, [&](int r) { return !IsEmptyLogRow(table, r); });
}

// The first call may filter the log down to its placeholder, and only a second call then adds the
// blank row. A placeholder with three cleared rows shrinks to 1 row and ends with 2; a log that
// starts with 1 row already has 2 after the first call.
void PrepareLogRows(StringTable& log)
{
    RemoveEmptyLogRows(log);
    if (log.RowCount() == 1)
        RemoveEmptyLogRows(log);
}

// Gives an empty text for an unreadable cell or one without a due day. The time is added only when
// it is not midnight, so the whole-day stamps of LoggedToday show as a date alone.
QString LogDateText(QStringView cell)
{
    double value;
    if (!ParseDayNumber(cell, value) || WholeDay(value) == NoDueDay)
        return QString();
    const QLocale locale;
    QString text = ShortDateText(DayToDate(value), locale);
    const QTime time = DayToTime(value);
    if (time.isValid() && time.msecsSinceStartOfDay() != 0)
        text += u' ' + locale.toString(time, LongTimeFormat(locale));
    return text;
}

QString LogViewText(const StringTable& log, int column, int row)
{
    // Maps view columns to log fields; notes and attachment are not shown. View column 5, for
    // instance, is field 7, the assignee.
    static constexpr int Fields[LogViewColumns] = {LogField::TaskName, LogField::Due,
                                                   LogField::Project,  LogField::Priority,
                                                   LogField::Logged,   LogField::Assignee};
    if (column < 0 || column >= LogViewColumns)
        return QString();
    const int field = Fields[column];
    if (field == LogField::Due || field == LogField::Logged)
        return LogDateText(log.Cell(field, row));
    return log.Cell(field, row);
}

QString LogViewHeading(int column)
{
    // The heading messages must have consecutive ids in the order of the view columns.
    return MessageText(msg::LogTaskName + column);
}

MoveBackResult MoveLogRowsBack(Workspace& ws, Prompts& prompts, const QList<int>& rows,
                               const DatasetWrite& write)
{
    StringTable& log = ws.taskLog;
    // One flag per log row, which both skips a row listed twice and later picks the rows to keep.
    // With a filled row 3, the list {3, 3, 0} moves one record.
    std::vector<bool> leaving(size_t(log.RowCount()), false);
    StringTable back(TaskTableColumns);
    back.ClearRows();
    for (const int row : rows) {
        // Row 0 is the placeholder, never a record.
        if (row < 1 || row >= log.RowCount() || leaving[size_t(row)] || IsEmptyLogRow(log, row))
            continue;
        leaving[size_t(row)] = true;
        const QByteArray uid = NewTaskUidFor(ws).toUtf8();
        // In TaskField order. The task comes back as not completed, with alarm and recurrence
        // empty because the log does not hold them, and with a new uid in the spare column.
        const QUtf8StringView task[TaskTableColumns] = {
            QUtf8StringView("0"),
            log.CellView(LogField::TaskName, row),
            log.CellView(LogField::Due, row),
            log.CellView(LogField::Project, row),
            log.CellView(LogField::Priority, row),
            log.CellView(LogField::Notes, row),
            log.CellView(LogField::Attachment, row),
            log.CellView(LogField::Assignee, row),
            QUtf8StringView(),
            QUtf8StringView(),
            QUtf8StringView(uid.constData(), uid.size())};
        AppendStoredCells(back, task);
    }
    if (back.RowCount() == 0)
        return {};
    // Counted now, while `back` holds only the returning records; the existing tasks are appended
    // to it next.
    const int moved = back.RowCount();
    const StringTable tasksBefore = ws.tasks;
    const StringTable logBefore = log;
    // The new tasks go in front in one pass; row-by-row inserts would be quadratic.
    back.Reserve(moved + ws.tasks.RowCount());
    for (int r = 0; r < ws.tasks.RowCount(); ++r) {
        if (!IsBlankTaskRow(ws.tasks, r))
            back.AppendSharedRow(ws.tasks, r, -1);
    }
    back.SetCurrentRow(0);
    ws.tasks = std::move(back);
    std::vector<int> kept;
    kept.reserve(leaving.size());
    for (int r = 0; r < log.RowCount(); ++r) {
        if (!leaving[size_t(r)])
            kept.push_back(r);
    }
    log.SelectRows(kept);
    QString error;
    if (WriteDataFiles(ws, write, {&SaveTasks, &SaveTaskLog}, &error))
        return {moved, true};
    ws.tasks = tasksBefore;
    ws.taskLog = logBefore;
    prompts.Tell(BoxKind::Error,
                 MessageText(msg::LogNotSavedNothingMovedBack) + QStringLiteral("\n\n") + error);
    return {0, false};
}

bool SaveTaskLogTold(Workspace& ws, Prompts& prompts, const DatasetWrite& write)
{
    QString error;
    if (WriteDataFile(ws, write, &SaveTaskLog, &error))
        return true;
    prompts.Tell(BoxKind::Error,
                 MessageText(msg::TaskLogNotSaved) + QStringLiteral("\n\n") + error);
    return false;
}

// True means that the row has left the table, not that the file was written; a failed save is
// reported by SaveTaskLogTold. Deleting the last record leaves the placeholder alone, and
// RemoveEmptyLogRows then adds a blank row.
bool DeleteLogRow(Workspace& ws, Prompts& prompts, int row, const DatasetWrite& write)
{
    // Row 0 is the placeholder, never a record.
    if (row < 1 || row >= ws.taskLog.RowCount())
        return false;
    if (!AskDeletion(ws, prompts, msg::ConfirmDeleteLogRow, msg::LogRowGone))
        return false;
    ws.taskLog.DeleteRow(row);
    RemoveEmptyLogRows(ws.taskLog);
    SaveTaskLogTold(ws, prompts, write);
    return true;
}

bool ClearTaskLog(Workspace& ws, Prompts& prompts, const DatasetWrite& write)
{
    if (!AskDeletion(ws, prompts, msg::ConfirmClearLog, msg::LogClearedForGood))
        return false;
    // The row count stays: the file gets empty lines, dropped at the next showing.
    ws.taskLog.Clear();
    SaveTaskLogTold(ws, prompts, write);
    return true;
}
