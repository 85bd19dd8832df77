#include "editing/task_commands.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "editing/recurrence.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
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
    if (!ValidRow(ws.tasks, row))
        return false;
    const QString question =
        MessageText(msg::ConfirmDeleteTask) + u'\n' + MessageText(msg::DeletedTaskGone);
    if (!ConfirmAction(ws.Store(), prompts, keys::ConfirmTaskDeletion, question))
        return false;
    return ws.taskStore.Delete(row);
}

QString ToggledCompletion(const QString& current)
{
    return current == QLatin1String(CompletedText) ? QStringLiteral("0")
                                                   : QString::fromLatin1(CompletedText);
}

CheckResult CheckTask(Workspace& ws, int row)
{
    if (!ValidRow(ws.tasks, row))
        return CheckResult::Completed;
    // A task already done stays as it is: checking it again is no new occurrence done.
    if (ws.Store().Read(keys::RollOverOnCheck) && !TaskRecord(ws.tasks, row).completed() &&
        RollOverTask(ws, row)) {
        SetTaskCompletion(ws.tasks, row, false);
        return CheckResult::RolledOver;
    }
    SetTaskCompletion(ws.tasks, row, true);
    return CheckResult::Completed;
}

int ToggleTaskCompletion(Workspace& ws, int viewRow, CheckResult* result)
{
    const int row = LocateTaskRow(ws.tasks, ws.view, viewRow);
    if (row < 0)
        return -1;
    CheckResult done = CheckResult::Unchecked;
    // A check that rolls the task over is one change: the roll and the completion together.
    ws.taskStore.Change([&](StringTable& tasks) {
        if (ToggledCompletion(ws.view.Cell(TaskField::Completion, viewRow)) ==
            QLatin1String(CompletedText))
            done = CheckTask(ws, row);
        else
            SetTaskCompletion(tasks, row, false);
        return TaskChange{done == CheckResult::RolledOver ? TaskChangeKind::RolledOver
                                                          : TaskChangeKind::Completion,
                          row, false};
    });
    if (result)
        *result = done;
    return row;
}

void SetTaskCompletion(StringTable& mainGrid, int row, bool completed)
{
    mainGrid.SetCell(TaskField::Completion, row,
                     completed ? QString::fromLatin1(CompletedText) : QStringLiteral("0"));
}

QString RollOverStopText(RollOverStop stop)
{
    switch (stop) {
    case RollOverStop::NotRecurring:
        return MessageText(msg::NotRecurring);
    case RollOverStop::NoDueDate:
        return MessageText(msg::RollNoDueDate);
    case RollOverStop::UnreadableDue:
        return MessageText(msg::RollDueUnreadable);
    case RollOverStop::UnknownRecurrence:
        return MessageText(msg::RollUnknownRecurrence);
    case RollOverStop::PastLastDay:
        return MessageText(msg::RollPastLastDay);
    }
    return QString();
}

bool RollOverTask(Workspace& ws, int row, RollOverStop* why)
{
    const auto stop = [why](RollOverStop reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!ValidRow(ws.tasks, row))
        return stop(RollOverStop::NoDueDate);
    // A task that does not recur is told so first, due date or not, as the command does.
    const TaskRecord task(ws.tasks, row);
    if (!task.recurs())
        return stop(RollOverStop::NotRecurring);
    if (!IsKnownRecurrence(task.recurrenceCode()))
        return stop(RollOverStop::UnknownRecurrence);
    const std::optional<double> due = task.dueDay();
    if (!due) {
        const QString dueCell = ws.tasks.Cell(TaskField::Due, row);
        // A number that is no day of the due-date range (year 1, say) reads as no due date
        // too, but the user sees a date in the file and needs to know why it stays.
        double stored = 0;
        const bool none = dueCell.isEmpty() ||
                          (ParseDayNumber(QStringView(dueCell), stored) && stored == NoDueDate);
        return stop(none ? RollOverStop::NoDueDate : RollOverStop::UnreadableDue);
    }
    const std::optional<double> next =
        RollOverDue(*due, task.recurrence(), task.alarmLead(), DateTimeToDay(ws.Time().Now()));
    if (!next)
        return stop(RollOverStop::PastLastDay);
    ws.tasks.SetCell(TaskField::Due, row, FormatDayNumber(*next));
    return true;
}

RollOver RollOverCommand(Workspace& ws, Prompts& prompts, int row)
{
    if (!ValidRow(ws.tasks, row))
        return RollOver::Unchanged;
    if (!TaskRecord(ws.tasks, row).recurs()) {
        prompts.Ask(BoxKind::Error, Buttons::Ok, MessageText(msg::NotRecurring));
        return RollOver::NotRecurring;
    }
    const TaskChange change = ws.taskStore.Change([&ws, row](StringTable&) {
        return RollOverTask(ws, row) ? TaskChange{TaskChangeKind::RolledOver, row, false}
                                     : TaskChange{};
    });
    return change.kind == TaskChangeKind::RolledOver ? RollOver::Rolled : RollOver::Unchanged;
}

int DeleteViewTask(Workspace& ws, Prompts& prompts, int viewRow)
{
    const int row = LocateTaskRow(ws.tasks, ws.view, viewRow);
    return row >= 0 && DeleteTask(ws, prompts, row) ? row : -1;
}

RollOver RollOverViewTask(Workspace& ws, Prompts& prompts, int viewRow)
{
    const int row = LocateTaskRow(ws.tasks, ws.view, viewRow);
    return row >= 0 ? RollOverCommand(ws, prompts, row) : RollOver::Unchanged;
}

bool CommitNotes(Workspace& ws, int viewRow, const QString& plainText)
{
    if (!ValidRow(ws.view, viewRow) || IsBlankTaskRow(ws.view, viewRow))
        return false;
    // Located before the write: the notes are no part of a task's identity, so either order
    // finds the same row.
    const int row = LocateTaskRow(ws.tasks, ws.view, viewRow);
    const QString encoded = EncodeNotesText(plainText);
    ws.view.SetCell(TaskField::Notes, viewRow, encoded);
    if (row >= 0)
        ws.tasks.SetCell(TaskField::Notes, row, encoded);
    return true;
}
