// The task list's rebuild (filter and sort) at 1,000, 10,000 and 100,000 tasks, beside a
// std::stable_sort of the same rows by keys computed before the timing starts.
#include "bench/bench_fixture.h"
#include "editing/task_commands.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tasklist/list_output.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_sort.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Both the due dates and the fixture's clock hang on this fixed day, so the number of overdue and
// coming tasks does not shift with the day of the run.
const QDate Today(2024, 6, 12);

// The fixed seed gives equal rows for equal counts, so the baselines below, which call this
// themselves, sort the same tasks as the rebuilds. The number of draws varies from row to row, so
// one more or one fewer changes every row after it.
QList<QStringList> MakeTasks(int count)
{
    QRandomGenerator rnd(42);
    const QStringList words = {"Call",   "garage", "Invoice", "review", "Plan",     "trip",
                               "Update", "report", "Buy",     "milk",   "Prepare",  "Meeting",
                               "Fix",    "bike",   "Write",   "letter", "Zahnarzt", "Étude"};
    const QStringList priorities = {"", "1 - High", "2 - Medium", "3 - Low"};
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] =
            rnd.bounded(10) == 0 ? QStringLiteral("100") : QStringLiteral("0");
        row[Col(TaskField::TaskName)] = words[rnd.bounded(int(words.size()))] + u' ' +
                                        words[rnd.bounded(int(words.size()))] + u' ' +
                                        QString::number(i);
        // Of the ten kinds, 0 to 2 get a time of day in quarter hours (a draw of 36 adds 36 / 96 =
        // 0.375, which is 09:00), 9 gets 100000, the day number for no due date, and the rest fall
        // on whole days.
        const int kind = rnd.bounded(10);
        // Due dates run from 200 days before Today to 529 days after it.
        double due = DateToDay(Today.addDays(rnd.bounded(730) - 200));
        if (kind < 3)
            due += rnd.bounded(96) / 96.0;
        row[Col(TaskField::Due)] = kind == 9 ? QStringLiteral("100000") : FormatDayNumber(due);
        // About one task in eight has no project; the second draw is made only for the others.
        row[Col(TaskField::Project)] =
            rnd.bounded(8) == 0 ? QString() : QStringLiteral("Project %1").arg(rnd.bounded(25));
        row[Col(TaskField::Priority)] = priorities[rnd.bounded(int(priorities.size()))];
        row[Col(TaskField::Assignee)] = QStringLiteral("Person %1").arg(rnd.bounded(12));
        row[Col(TaskField::Recurrence)] = QString::number(rnd.bounded(5) == 0 ? 4 : 0);
        rows.append(row);
    }
    return rows;
}

struct Fixture : LoadedTasks {
    explicit Fixture(int count)
        : LoadedTasks(MakeTasks(count), QDateTime(Today, QTime(9, 0)))
    {
    }
};

// The dataset is built before the loop, so only the rebuild is timed, each time over an unchanged
// table.
void BM_RebuildThreeLevel(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    f.ws.Sort.AdvancedSort = true;  // the default keys: project, priority, due date
    for (auto _ : state) {
        const ViewRebuild r = RebuildView(f.ws, false);
        benchmark::DoNotOptimize(r.taskCount);
    }
    // Gives the fit requested by Complexity its N.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RebuildThreeLevel)->Apply(Sizes)->Complexity(benchmark::oNLogN);

void BM_RebuildHeaderClickByName(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    f.ws.Sort.AdvancedSort = false;
    f.ws.Sort.SortColumn = ColumnKind::TaskName;
    for (auto _ : state) {
        const ViewRebuild r = RebuildView(f.ws, false);
        benchmark::DoNotOptimize(r.taskCount);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RebuildHeaderClickByName)->Apply(Sizes)->Complexity(benchmark::oNLogN);

// The baselines sort row numbers by keys made before the timing starts.
struct ThreeKeys {
    QString project;
    QString priority;
    // The day without its time, so tasks due at 09:00 and 17:00 on one day tie here.
    int day;
};

void BM_BaselineStableSortThreeKeys(benchmark::State& state)
{
    const QList<QStringList> rows = MakeTasks(int(state.range(0)));
    std::vector<ThreeKeys> keys;
    for (const QStringList& r : rows)
        keys.push_back({TextSortKey(r[Col(TaskField::Project)]),
                        TextSortKey(r[Col(TaskField::Priority)]),
                        WholeDay(ParseDue(r[Col(TaskField::Due)]))});
    std::vector<int> order(keys.size());
    for (auto _ : state) {
        // The order is reset on every pass, or all but the first would sort rows already in order.
        // This linear step is timed too.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const ThreeKeys& x = keys[a];
            const ThreeKeys& y = keys[b];
            // Compares by code unit, without a locale. A later key is looked at only when the
            // earlier ones are equal: with the same project, a lower priority text wins even if
            // its day is later.
            if (const int c = QStringView(x.project).compare(QStringView(y.project)); c != 0)
                return c < 0;
            if (const int c = QStringView(x.priority).compare(QStringView(y.priority)); c != 0)
                return c < 0;
            // Rows equal in all three keys are not less either way, so the stable sort leaves them
            // in table order.
            return x.day < y.day;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BaselineStableSortThreeKeys)->Apply(Sizes)->Complexity(benchmark::oNLogN);

// Task names end in the row number, so no two are the same text and the comparison often ends
// within the first words.
void BM_BaselineStableSortByName(benchmark::State& state)
{
    const QList<QStringList> rows = MakeTasks(int(state.range(0)));
    std::vector<QString> keys;
    for (const QStringList& r : rows)
        keys.push_back(TextSortKey(r[Col(TaskField::TaskName)]));
    std::vector<int> order(keys.size());
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return QStringView(keys[a]).compare(QStringView(keys[b])) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BaselineStableSortByName)->Apply(Sizes)->Complexity(benchmark::oNLogN);
}  // namespace

namespace {
// A task command of the window on a large dataset: check one task, rebuild the list, write the
// tasks file with its sync, keep the saved state (what the window does after a check).
void BM_CheckOneTask(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    // Seven units for each UTF-16 code unit, so "milk" measures 28; no font work enters the
    // timing.
    const TextMeasure measure = [](const QString& text) { return int(text.size()) * 7; };
    // The loop takes its first row from the view, so the view has to be built before it.
    RebuildView(f.ws, false, measure);
    StringTable saved;
    for (auto _ : state) {
        // The middle row is taken from the view that the previous rebuild left, so it need not be
        // the same task on each pass.
        ToggleTaskCompletion(f.ws, f.ws.view.RowCount() / 2);
        const ViewRebuild r = RebuildView(f.ws, false, measure);
        benchmark::DoNotOptimize(r.taskCount);
        SaveTasks(f.ws);
        // The copy lives on into the next pass, so whatever the next toggle pays for changing a
        // table that has been copied is part of the time.
        saved = f.ws.tasks;
    }
}
// A single size, hence no complexity fit.
BENCHMARK(BM_CheckOneTask)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

// What `tasklane-cli list` prints of the sorted view: every row escaped, in view order (the rows
// all over memory).
void BM_ListTsv(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    // Sorting by three keys takes the view's order away from the table's, which is what scatters
    // the reads.
    f.ws.Sort.AdvancedSort = true;
    RebuildView(f.ws, false);
    const ListOptions options;
    // The text is built and released within each pass, so its allocation is timed as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatTaskList(f.ws, options).size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListTsv)->Apply(Sizes)->Complexity(benchmark::oN);

// Autosize over the rebuilt view with every column shown; the text measure is a stand-in
// (length-based), so what is timed is the pass over the rows.
void BM_AutosizeColumns(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    f.ws.Sort.AdvancedSort = true;
    RebuildView(f.ws, false);
    ViewColumnMap map;
    map.count = ColumnKindCount;
    // Column k shows kind k. The result is dereferenced unchecked, so every number below
    // ColumnKindCount must name a kind.
    for (int k = 0; k < ColumnKindCount; ++k)
        map.kinds[k] = *ColumnKindFromNumber(k);
    const TextMeasure measure = [](const QString& text) { return int(text.size()) * 7; };
    for (auto _ : state) {
        const QList<int> widths = AutosizeColumnWidths(f.ws.view, map, 80, 60, measure, 900);
        benchmark::DoNotOptimize(widths.constData());
    }
    state.SetComplexityN(state.range(0));
}
// The number of columns is fixed, so the work should grow with the rows alone.
BENCHMARK(BM_AutosizeColumns)->Apply(Sizes)->Complexity(benchmark::oN);
