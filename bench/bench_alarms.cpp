// The alarm scan that runs after every command, at 1,000, 10,000 and 100,000 tasks of which a
// third have an alarm, beside a plain loop that only parses the same due and alarm cells.
#include "alarms/alarm_scan.h"
#include "bench/bench_fixture.h"
#include "store/day_number.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {
const QDateTime Now(QDate(2024, 6, 12), QTime(9, 0));

QList<QStringList> MakeAlarmTasks(int count)
{
    QRandomGenerator rnd(7);
    const QStringList leads = {" 15=0", "  5=0", "  1=1", " 30=0", "  2=2", "  1=3", "  0=0"};
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] =
            rnd.bounded(10) == 0 ? QStringLiteral("100") : QString::number(rnd.bounded(5) * 20);
        row[Col(TaskField::TaskName)] = QStringLiteral("Task %1 of the week").arg(i);
        // Mostly ahead, so the scan finds its alarm late in the table, as a real one does.
        const double due =
            DateToDay(Now.date().addDays(rnd.bounded(400) - 30)) + rnd.bounded(96) / 96.0;
        row[Col(TaskField::Due)] =
            rnd.bounded(12) == 0 ? QStringLiteral("100000") : FormatDayNumber(due);
        row[Col(TaskField::Project)] = QStringLiteral("Project %1").arg(rnd.bounded(25));
        row[Col(TaskField::Assignee)] = QStringLiteral("Person %1").arg(rnd.bounded(12));
        if (i % 3 == 0)
            row[Col(TaskField::Alarm)] = leads[rnd.bounded(int(leads.size()))];
        row[Col(TaskField::Recurrence)] = QString::number(rnd.bounded(4) == 0 ? 1 : 0);
        rows.append(row);
    }
    return rows;
}

struct Fixture : LoadedTasks {
    explicit Fixture(int count)
        : LoadedTasks(MakeAlarmTasks(count), Now)
    {
    }
};

void BM_ScheduleNextAlarmScan(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        const AlarmPlan plan = PlanNextAlarm(f.ws.tasks, true, Now);
        benchmark::DoNotOptimize(plan.row);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScheduleNextAlarmScan)->Apply(Sizes)->Complexity(benchmark::oN);

void BM_BaselineParseDueAndAlarm(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    const StringTable& tasks = f.ws.tasks;
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < tasks.RowCount(); ++r) {
            const QString& alarm = tasks.Cell(TaskField::Alarm, r);
            if (alarm.isEmpty())
                continue;
            sum += ParseDue(tasks.Cell(TaskField::Due, r)) + ReadAlarmCode(alarm).amount;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BaselineParseDueAndAlarm)->Apply(Sizes)->Complexity(benchmark::oN);

// The lines of `tasklane-cli alarms --all`: every alarm in the order it rings, its moment as a
// local time.
void BM_AlarmListLines(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AlarmListLines(f.ws.tasks, Now, true).size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AlarmListLines)->Apply(Sizes)->Complexity(benchmark::oN);
}  // namespace
