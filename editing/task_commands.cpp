#include "editing/task_commands.h"

#include "editing/recurrence.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

namespace {
bool ValidRow(const StringTable& table, int row)
{
    return row >= 0 && row < table.RowCount();
}
}  // namespace

bool DeleteTask(Workspace& ws, Prompts& prompts, int row)
{
    if (!ValidRow(ws.MainGrid, row))
        return false;
    const QString question =
        MessageText(msg::ConfirmDeleteTask) + u'\n' + MessageText(msg::DeletedTaskGone);
    if (!ConfirmAction(ws.Store(), prompts, keys::ConfirmTaskDeletion, question))
        return false;
    ws.MainGrid.DeleteRow(row);
    return true;
}

QString ToggledCompletion(const QString& current)
{
    return current == QLatin1String(CompletedText) ? QStringLiteral("0")
                                                   : QString::fromLatin1(CompletedText);
}

int ToggleTaskCompletion(Workspace& ws, int viewRow)
{
    const int row = LocateTaskRow(ws.MainGrid, ws.MirrorGrid, viewRow);
    if (row < 0)
        return -1;
    ws.MainGrid.SetCell(TaskField::Completion, row,
                        ToggledCompletion(ws.MirrorGrid.Cell(TaskField::Completion, viewRow)));
    return row;
}

void SetTaskCompletion(StringTable& mainGrid, int row, bool completed)
{
    mainGrid.SetCell(TaskField::Completion, row,
                     completed ? QString::fromLatin1(CompletedText) : QStringLiteral("0"));
}

bool RollOverTask(Workspace& ws, int row)
{
    if (!ValidRow(ws.MainGrid, row))
        return false;
    const double due = ParseDue(ws.MainGrid.Cell(TaskField::Due, row));
    if (due == NoDueDate)
        return false;
    const std::optional<double> next = RollOverDue(
        due, ReadRecurrence(ws.MainGrid.Cell(TaskField::Recurrence, row)),
        AlarmLead(ws.MainGrid.Cell(TaskField::Alarm, row)), DateTimeToDay(ws.Time().Now()));
    if (!next)
        return false;
    ws.MainGrid.SetCell(TaskField::Due, row, FormatDayNumber(*next));
    return true;
}

RollOver RollOverCommand(Workspace& ws, Prompts& prompts, int row)
{
    if (!ValidRow(ws.MainGrid, row))
        return RollOver::Unchanged;
    if (ReadRecurrence(ws.MainGrid.Cell(TaskField::Recurrence, row)) == Recurrence::Once) {
        prompts.Ask(BoxKind::Error, Buttons::Ok, MessageText(msg::NotRecurring));
        return RollOver::NotRecurring;
    }
    return RollOverTask(ws, row) ? RollOver::Rolled : RollOver::Unchanged;
}

int DeleteViewTask(Workspace& ws, Prompts& prompts, int viewRow)
{
    const int row = LocateTaskRow(ws.MainGrid, ws.MirrorGrid, viewRow);
    return row >= 0 && DeleteTask(ws, prompts, row) ? row : -1;
}

RollOver RollOverViewTask(Workspace& ws, Prompts& prompts, int viewRow)
{
    const int row = LocateTaskRow(ws.MainGrid, ws.MirrorGrid, viewRow);
    return row >= 0 ? RollOverCommand(ws, prompts, row) : RollOver::Unchanged;
}

bool CommitNotes(Workspace& ws, int viewRow, const QString& plainText)
{
    if (!ValidRow(ws.MirrorGrid, viewRow) || IsBlankTaskRow(ws.MirrorGrid, viewRow))
        return false;
    // Located before the write: the notes are no part of a task's identity, so either order
    // finds the same row.
    const int row = LocateTaskRow(ws.MainGrid, ws.MirrorGrid, viewRow);
    const QString encoded = EncodeNotesText(plainText);
    ws.MirrorGrid.SetCell(TaskField::Notes, viewRow, encoded);
    if (row >= 0)
        ws.MainGrid.SetCell(TaskField::Notes, row, encoded);
    return true;
}

int RenameTaskNames(StringTable& mainGrid, int field, const QString& oldName,
                    const QString& newName)
{
    if (oldName.isEmpty())
        return 0;
    int changed = 0;
    for (int r = 0; r < mainGrid.RowCount(); ++r) {
        if (mainGrid.Cell(field, r) == oldName) {
            mainGrid.SetCell(field, r, newName);
            ++changed;
        }
    }
    return changed;
}

int DeleteTasksNamed(StringTable& mainGrid, int field, const QString& name, int* trackedRow)
{
    if (name.isEmpty())
        return 0;
    // One pass over the table: deleting row by row would be quadratic.
    const QByteArray utf8 = name.toUtf8();
    const QUtf8StringView named(utf8.constData(), utf8.size());
    std::vector<int> keep;
    keep.reserve(size_t(mainGrid.RowCount()));
    int newTracked = -1;
    for (int r = 0; r < mainGrid.RowCount(); ++r) {
        if (mainGrid.CellView(field, r) == named)
            continue;
        if (trackedRow && r == *trackedRow)
            newTracked = int(keep.size());
        keep.push_back(r);
    }
    if (trackedRow)
        *trackedRow = newTracked;
    const int deleted = mainGrid.RowCount() - int(keep.size());
    if (deleted > 0)
        mainGrid.SelectRows(keep);
    return deleted;
}
