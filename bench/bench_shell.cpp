// The options dialog's OK without its widgets, over 100,000 tasks: the settings of the pages in
// one batch, the toolbar's order file and visibility, then the window's follow-up (the list
// rebuilt, the alarm scan, the tray picture); and the toolbar rebuild's own part alone.
#include "alarms/alarm_scan.h"
#include "bench/bench_fixture.h"
#include "calendar/special_days.h"
#include "preferences/option_rules.h"
#include "settings/keys.h"
#include "shell/toolbar_list.h"
#include "shell/window_options.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "tasklist/view_builder.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {
// Times the work that follows OK in the options dialog, with no window. MakeTasks generates rows
// around Today; ShellFixture passes them to LoadedTasks, which saves and reloads them, and then
// points the program's home at the same temporary folder. Both benchmarks share SaveToolbar: one
// times it alone, the other runs it between a batch of settings writes and the rebuild of the
// list, the alarm plan and the tray picture. The passes of a run use one store and one workspace.
const QDate Today(2024, 6, 12);

QList<QStringList> MakeTasks(int count)
{
    // The fixed seed keeps the rows the same from run to run of one build.
    QRandomGenerator rnd(7);
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Creates the columns as empty strings, so the assignments by Col have a cell to write to
        // and the columns not set here, such as notes and priority, stay empty.
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] =
            rnd.bounded(10) == 0 ? QStringLiteral("100") : QStringLiteral("0");
        row[Col(TaskField::TaskName)] = QStringLiteral("Task %1").arg(i);
        // Due dates run from 200 days before Today to 529 after it, each with a time in quarter
        // hours: a draw of 36 gives 36 / 96 = 0.375, which is 09:00, the time the fixture's clock
        // is given.
        row[Col(TaskField::Due)] = FormatDayNumber(
            DateToDay(Today.addDays(rnd.bounded(730) - 200)) + rnd.bounded(96) / 96.0);
        row[Col(TaskField::Project)] = QStringLiteral("Project %1").arg(rnd.bounded(25));
        row[Col(TaskField::Assignee)] = QStringLiteral("Person %1").arg(rnd.bounded(12));
        row[Col(TaskField::Alarm)] = rnd.bounded(4) == 0 ? QStringLiteral("15") : QString();
        row[Col(TaskField::Recurrence)] = QStringLiteral("0");
        rows.append(row);
    }
    return rows;
}

// The program data folder of the toolbar's order file, inside the benchmark's own folder.
struct ShellFixture : LoadedTasks {
    explicit ShellFixture(int count)
        : LoadedTasks(MakeTasks(count), QDateTime(Today, QTime(9, 0)))
    {
        // The base has already created dir and loaded the tasks. The variable belongs to the
        // process and outlives the fixture; the next fixture replaces it with its own folder.
        qputenv("TASKLANE_HOME", dir.path().toUtf8());
    }
};

// Saves the list just as it was loaded, so each pass has the same work. The control count goes to
// DoNotOptimize to keep the compiler from dropping it as unused.
void SaveToolbar(SettingsStore& store)
{
    ToolbarList list;
    LoadToolbarList(store, list);
    SaveToolbarList(store, list);
    benchmark::DoNotOptimize(ToolbarControls(list).size());
}

void BM_ToolbarRebuildCore(benchmark::State& state)
{
    ShellFixture f(int(state.range(0)));
    for (auto _ : state)
        SaveToolbar(f.store);
}
BENCHMARK(BM_ToolbarRebuildCore)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OptionsOkCore(benchmark::State& state)
{
    ShellFixture f(int(state.range(0)));
    SettingsStore& store = f.store;
    for (auto _ : state) {
        {
            // batch lives until the closing brace, so its destruction is timed and is over before
            // SaveToolbar uses the same store.
            SettingsBatch batch(store);
            // Each value written is the one just read, so the settings do not drift from pass to
            // pass.
            for (const BoolKey& key : {keys::RunMinimized,
                                       keys::RunWithWindows,
                                       keys::AutoLogCompleted,
                                       keys::StarIcon,
                                       keys::MoreInfo,
                                       keys::DefaultCursor,
                                       keys::Overdue,
                                       keys::Autosize,
                                       keys::DisplaySortMarks,
                                       keys::NotesMarks,
                                       keys::VerticalLines,
                                       keys::HorizLines,
                                       keys::MoveToTop,
                                       keys::ToolbarWrap,
                                       keys::ToolbarFlat,
                                       keys::ToolbarCaptions,
                                       keys::ToolbarSmallFont,
                                       keys::ConfirmExit,
                                       keys::ConfirmTaskDeletion,
                                       keys::ConfirmDataCleanup,
                                       keys::ConfirmSpecialDeletion,
                                       keys::ConfirmSpecialChange,
                                       keys::AlarmsEnabled,
                                       keys::AlarmsRepeat})
                store.Write(key, store.Read(key));
            for (const IntKey& key :
                 {keys::IconStyle, keys::EveryInfo, keys::DefaultPriority, keys::DefaultDueDate,
                  keys::DefaultDueDatePlus, keys::CalendarClick, keys::WeekStart})
                store.Write(key, store.Read(key));
            // Fixed values: after the first pass these write what is already stored.
            store.Write(keys::ColorLow, 0xFF0000);
            store.Write(keys::ColorCursor, 0x00FFFF);
            SaveColumnList(store, LoadColumnList(store));
        }
        SaveToolbar(store);
        // view and plan live to the end of the pass, so freeing them is timed too.
        const ViewRebuild view = RebuildView(f.ws, false);
        const AlarmPlan plan = PlanNextAlarm(f.ws.tasks, true, f.clock.Now());
        // A new list for each pass, so nothing from an earlier one is in it. star then goes into
        // the choice of the tray picture.
        QStringList special;
        const bool star = GetSpecialDays(f.ws.specialDays, Today, special);
        benchmark::DoNotOptimize(ChooseTrayIcon(store, Today.day(), star).picture);
        benchmark::DoNotOptimize(view.taskCount);
        benchmark::DoNotOptimize(&plan);
    }
}
BENCHMARK(BM_OptionsOkCore)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace
