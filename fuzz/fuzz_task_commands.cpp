// The task commands on fuzzed task tables: roll-over, check and delete.
#include "editing/recurrence.h"
#include "editing/task_commands.h"
#include "fuzz/fuzz_support.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
// The clock stands at one of these moments, chosen by the input: near both ends of the range
// of due dates too.
QDateTime NowFor(size_t size)
{
    static const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 10), QTime(10, 0)), QDateTime(QDate(1850, 1, 1), QTime(6, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 0)), QDateTime(QDate(100, 1, 2), QTime(12, 0))};
    // The remainder picks the moment, so an input meets the same clock on every run: 5 bytes give
    // 5 % 4 = 1, the morning of 1 January 1850.
    return moments[size % (sizeof moments / sizeof moments[0])];
}

// Rolls every task over and checks what the roll-over promises.
void RollOverEveryTask(Workspace& ws)
{
    const double now = DateTimeToDay(ws.Time().Now());
    for (int row = 0; row < ws.tasks.RowCount(); ++row) {
        const QString before = ws.tasks.Cell(TaskField::Due, row);
        const double due = ParseDue(before);
        const int code = ReadRecurrence(ws.tasks.Cell(TaskField::Recurrence, row));
        const double lead = AlarmLead(ws.tasks.Cell(TaskField::Alarm, row));
        int steps = 0;
        // Worked out from the row's cells before RollOverTask changes them: this result says what
        // the command must then do with the same row.
        const std::optional<double> next = RollOverDue(due, code, lead, now, &steps);
        Require(steps <= RollOverStepLimit, "roll-over ends within a bounded number of steps");
        if (next) {
            Require(ChronologicalDay(*next) > ChronologicalDay(due), "at least one step on");
            // Strictly ahead: with a lead of 0.25 and a new due day of 100.5, now must be below
            // 100.25.
            Require(ChronologicalDay(*next) - lead > now, "the alarm moment is ahead");
            Require(DayToDate(*next).isValid(), "the new due date is in the range");
        }
        const bool rolled = RollOverTask(ws, row);
        // RollOverDue is called even without a due date, so its answer counts only when there is
        // one; a task without one must not roll.
        Require(rolled == (due != NoDueDate && next.has_value()), "rolled exactly when it can");
        const QString after = ws.tasks.Cell(TaskField::Due, row);
        if (rolled)
            Require(ParseDue(after) != NoDueDate, "a rolled task keeps a due date");
        else
            Require(after == before, "a task that cannot roll stays as it is");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    // Never written: the confirmations are answered without "don't ask again".
    static SettingsStore store(QDir::tempPath() + QStringLiteral("/tasklane-fuzz-unused.conf"));
    FixedTimeSource clock(NowFor(size));
    Workspace ws(store, clock);
    SilentPrompts prompts;
    ReadTasksBytes(bytes, ws.tasks, prompts);
    RemoveBlankRows(ws.tasks);

    RollOverEveryTask(ws);

    // Check and uncheck through the view, as the window does; then delete every other task.
    ws.view.ReplaceRows({});
    // Each view row carries the index of its task row. The view is filled after the roll-over, so
    // it holds the new due dates, and used before the deletions, which would shift these indexes.
    QList<StringTableRow> view;
    for (int r = 0; r < ws.tasks.RowCount(); ++r)
        view.append(StringTableRow{ws.tasks.Row(r), r});
    ws.view.ReplaceRows(std::move(view));
    for (int r = 0; r < ws.view.RowCount(); ++r) {
        // Called for blank rows too, which must give a negative result; otherwise the result is a
        // row of the tasks table, not of the view.
        const int row = ToggleTaskCompletion(ws, r);
        if (IsBlankTaskRow(ws.view, r)) {
            Require(row < 0, "the blank row is no task");
            continue;
        }
        Require(row >= 0, "a view row finds its task");
        const QString done = ws.tasks.Cell(TaskField::Completion, row);
        Require(done == QLatin1String("0") || done == QLatin1String("100"), "check gives 0 or 100");
    }
    const int rows = ws.tasks.RowCount();
    int deleted = 0;
    // Going down from the end keeps the lower indexes valid after a deletion. With 5 rows it tries
    // 4, 2 and 0; if all three go, 2 rows remain.
    for (int r = rows - 1; r >= 0; r -= 2)
        deleted += DeleteTask(ws, prompts, r) ? 1 : 0;
    // The table keeps one row even when its only task goes: max(1, 1 - 1) = 1.
    Require(ws.tasks.RowCount() == std::max(1, rows - deleted), "each deletion takes one row");
    Require(!DeleteTask(ws, prompts, ws.tasks.RowCount()), "no row past the end");
    return 0;
}
