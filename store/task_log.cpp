#include "store/task_log.h"

#include "editing/date_texts.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/row_filter.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QLocale>

namespace {
bool PurgeMoves(const StringTable& tasks, int row, PurgeMode mode, double before)
{
    if (IsBlankTaskRow(tasks, row))
        return false;
    switch (mode) {
    case PurgeMode::Completed:
        return tasks.Cell(TaskField::Completion, row) == QLatin1String(CompletedText);
    case PurgeMode::All:
        return !tasks.Cell(TaskField::Completion, row).isEmpty() &&
               !tasks.Cell(TaskField::TaskName, row).isEmpty();
    case PurgeMode::DueBefore:
        return ParseDue(tasks.Cell(TaskField::Due, row)) < before;
    }
    return false;
}

QString LoggedToday(const Workspace& ws)
{
    return QString::number(WholeDay(DateToDay(ws.Time().Today())));
}

void WriteLogRecord(const StringTable& tasks, int taskRow, StringTable& log, int logRow,
                    const QString& logged)
{
    // Completion, alarm, recurrence and the spare field are not kept. The last field first, so
    // that a row's cells are allocated once.
    log.SetCell(LogField::Assignee, logRow, tasks.Cell(TaskField::Assignee, taskRow));
    log.SetCell(LogField::Attachment, logRow, tasks.Cell(TaskField::Attachment, taskRow));
    log.SetCell(LogField::Notes, logRow, tasks.Cell(TaskField::Notes, taskRow));
    log.SetCell(LogField::Logged, logRow, logged);
    log.SetCell(LogField::Priority, logRow, tasks.Cell(TaskField::Priority, taskRow));
    log.SetCell(LogField::Project, logRow, tasks.Cell(TaskField::Project, taskRow));
    log.SetCell(LogField::Due, logRow, tasks.Cell(TaskField::Due, taskRow));
    log.SetCell(LogField::TaskName, logRow, tasks.Cell(TaskField::TaskName, taskRow));
}

// The viewer asks with a plain Yes/No box, which has no "don't ask again".
bool AskDeletion(const Workspace& ws, Prompts& prompts, int first, int second)
{
    if (!ws.Store().Read(keys::ConfirmTaskDeletion))
        return true;
    const QString text = MessageText(first) + u'\n' + MessageText(second);
    return prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, text) == Answer::Yes;
}

// Moves the tasks and writes the log; on a failed write both tables go back as they were.
PurgeResult MoveAndWriteLog(Workspace& ws, Prompts& prompts, PurgeMode mode, const QDate& date,
                            const PurgeWrites& writes)
{
    const StringTable tasksBefore = ws.MainGrid;
    const StringTable logBefore = ws.BackGrid;
    PurgeResult result;
    result.moved = PurgeTasks(ws, mode, date);
    QString error;
    if (WriteDataFile(ws, writes.write, &SaveTaskLog, &error))
        return result;
    ws.MainGrid = tasksBefore;
    ws.BackGrid = logBefore;
    prompts.Tell(BoxKind::Error,
                 MessageText(msg::LogNotSavedNothingMoved) + QStringLiteral("\n\n") + error);
    return {0, false};
}
}  // namespace

int PurgeTasks(Workspace& ws, PurgeMode mode, const QDate& date)
{
    if (mode == PurgeMode::DueBefore && !date.isValid())
        return 0;
    StringTable& tasks = ws.MainGrid;
    StringTable& log = ws.BackGrid;
    const double before = DateToDay(date);
    QList<int> moving;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (PurgeMoves(tasks, r, mode, before))
            moving.append(r);
    }
    if (moving.isEmpty())
        return 0;
    // Appended in one go, the task table compacted in one pass.
    const QString logged = LoggedToday(ws);
    const int first = log.RowCount();
    log.SetRowCount(first + int(moving.size()));
    for (int i = 0; i < moving.size(); ++i)
        WriteLogRecord(tasks, moving[i], log, first + i, logged);
    qsizetype next = 0;
    KeepRows(tasks, 0, [&](int r) {
        if (next < moving.size() && moving[next] == r) {
            ++next;
            return false;
        }
        return true;
    });
    return int(moving.size());
}

void MoveTaskToLog(Workspace& ws, int row)
{
    if (row < 0 || row >= ws.MainGrid.RowCount())
        return;
    const int logRow = ws.BackGrid.RowCount();
    ws.BackGrid.SetRowCount(logRow + 1);
    WriteLogRecord(ws.MainGrid, row, ws.BackGrid, logRow, LoggedToday(ws));
    ws.MainGrid.DeleteRow(row);
}

PurgeResult PurgeToLog(Workspace& ws, Prompts& prompts, PurgeMode mode, const QDate& date,
                       const PurgeWrites& writes)
{
    const PurgeResult result = MoveAndWriteLog(ws, prompts, mode, date, writes);
    if (!result.logSaved)
        return result;
    SaveTasksAfterCommand(ws, prompts, writes.tasks);
    return result;
}

bool LogCompletedAtClose(Workspace& ws, Prompts& prompts, const PurgeWrites& writes)
{
    if (!ws.Store().Read(keys::AutoLogCompleted))
        return true;
    return MoveAndWriteLog(ws, prompts, PurgeMode::Completed, ws.Time().Today(), writes).logSaved;
}

QString PurgeCountText(int moved)
{
    return QString::number(moved) + MessageText(msg::MovedToLog);
}

bool IsEmptyLogRow(const StringTable& table, int row)
{
    for (int f = LogField::TaskName; f <= LogField::Logged; ++f) {
        if (!table.Cell(f, row).isEmpty())
            return false;
    }
    return true;
}

void RemoveEmptyLogRows(StringTable& table)
{
    if (table.RowCount() == 1) {
        table.InsertRow(0);
        return;
    }
    KeepRows(table, 1, [&](int r) { return !IsEmptyLogRow(table, r); });
}

void PrepareLogRows(StringTable& log)
{
    RemoveEmptyLogRows(log);
    if (log.RowCount() == 1)
        RemoveEmptyLogRows(log);
}

QString LogDateText(QStringView cell)
{
    double value;
    if (!ParseDayNumber(cell, value) || WholeDay(value) == NoDueDay)
        return QString();
    const QLocale locale;
    QString text = locale.toString(DayToDate(value), QLocale::ShortFormat);
    const QTime time = DayToTime(value);
    if (time.isValid() && time.msecsSinceStartOfDay() != 0)
        text += u' ' + locale.toString(time, LongTimeFormat(locale));
    return text;
}

QString LogViewText(const StringTable& log, int column, int row)
{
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
    return MessageText(msg::LogTaskName + column);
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

bool DeleteLogRow(Workspace& ws, Prompts& prompts, int row, const DatasetWrite& write)
{
    // Row 0 is the placeholder, never a record.
    if (row < 1 || row >= ws.BackGrid.RowCount())
        return false;
    if (!AskDeletion(ws, prompts, msg::ConfirmDeleteLogRow, msg::LogRowGone))
        return false;
    ws.BackGrid.DeleteRow(row);
    RemoveEmptyLogRows(ws.BackGrid);
    SaveTaskLogTold(ws, prompts, write);
    return true;
}

bool ClearTaskLog(Workspace& ws, Prompts& prompts, const DatasetWrite& write)
{
    if (!AskDeletion(ws, prompts, msg::ConfirmClearLog, msg::LogClearedForGood))
        return false;
    // The row count stays: the file gets empty lines, dropped at the next showing.
    ws.BackGrid.Clear();
    SaveTaskLogTold(ws, prompts, write);
    return true;
}
