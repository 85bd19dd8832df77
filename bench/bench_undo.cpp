// The undo history at 1,000, 10,000 and 100,000 tasks (and as many log entries): the step of a
// change of one task, recorded and undone, and the step of a purge of a tenth of the tasks.
#include "bench/bench_fixture.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/undo_history.h"

#include <benchmark/benchmark.h>

namespace {
QList<QStringList> MakeRows(int count, bool log)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row(log ? LogTableColumns : TaskTableColumns);
        row[0] = log ? QStringLiteral("Old task %1").arg(i)
                     : QString::fromLatin1(i % 10 == 0 ? "100" : "0");
        row[1] = log ? QStringLiteral("45000") : QStringLiteral("Task number %1").arg(i);
        row[2] = log ? QStringLiteral("Project") : QStringLiteral("45100.5");
        row[3] = QStringLiteral("Project %1").arg(i % 25);
        row[log ? 4 : 7] = log ? QStringLiteral("45001") : QStringLiteral("Ann");
        rows.append(row);
    }
    return rows;
}

struct Fixture : LoadedTasks {
    explicit Fixture(int count)
        : LoadedTasks(MakeRows(count, false), QDateTime(QDate(2024, 6, 12), QTime(9, 0)))
    {
        ws.taskLog.Assign(MakeRows(count, true));
    }
};

// Checking one task in the middle of the table, recorded, then undone: what the window adds to
// its one-task command.
void BM_UndoOneTaskChange(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    const int row = f.ws.tasks.RowCount() / 2 + 1;  // an open task
    for (auto _ : state) {
        f.ws.tasks.SetCell(TaskField::Completion, row, QStringLiteral("100"));
        history.Record(0);
        if (!history.Undo().done)
            state.SkipWithError("nothing undone");
    }
}
BENCHMARK(BM_UndoOneTaskChange)->Apply(Sizes);

// A purge of every tenth task to the log, undone and redone.
void BM_UndoPurge(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    UndoHistory history(f.ws.tasks, f.ws.taskLog);
    PurgeTasks(f.ws, PurgeMode::Completed, f.clock.Today());
    history.Record(0);
    for (auto _ : state) {
        if (!history.Undo().done || !history.Redo().done)
            state.SkipWithError("nothing undone");
    }
}
BENCHMARK(BM_UndoPurge)->Apply(Sizes);
}  // namespace
