// Roll-over of tasks far overdue: the steps are counted out at once, so the time does not grow
// with how long overdue a task is.
#include "editing/recurrence.h"
#include "store/day_number.h"
#include "store/task_codes.h"

#include <benchmark/benchmark.h>

namespace {
const QDateTime Now(QDate(2024, 3, 10), QTime(10, 0));

void RollOver(benchmark::State& state, Recurrence recurrence)
{
    const double due = DateTimeToDay(Now.addYears(-int(state.range(0))));
    const double now = DateTimeToDay(Now);
    for (auto _ : state)
        benchmark::DoNotOptimize(RollOverDue(due, recurrence, 15.0 / 1440, now));
    state.SetComplexityN(state.range(0));
}

void BM_RollOverDaily(benchmark::State& state)
{
    RollOver(state, Recurrence::Daily);
}
void BM_RollOverWeekDays(benchmark::State& state)
{
    RollOver(state, Recurrence::WeekDays);
}
void BM_RollOverMonthly(benchmark::State& state)
{
    RollOver(state, Recurrence::Monthly);
}
// Years overdue: one, a century, the first year a due date can have.
BENCHMARK(BM_RollOverDaily)->Arg(1)->Arg(100)->Arg(1923)->Complexity(benchmark::o1);
BENCHMARK(BM_RollOverWeekDays)->Arg(1)->Arg(100)->Arg(1923)->Complexity(benchmark::o1);
BENCHMARK(BM_RollOverMonthly)->Arg(1)->Arg(100)->Arg(1923)->Complexity(benchmark::o1);
}  // namespace
