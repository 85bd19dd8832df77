// The calendar panel's refresh without its widgets, at the sizes a long-kept dataset reaches:
// 100,000 tasks, 1,000 special-day rules, 10,000 diary notes. It runs after every task command.
#include "base/prompts.h"
#include "bench/bench_fixture.h"
#include "calendar/day_info.h"
#include "calendar/diary.h"
#include "calendar/month_map.h"
#include "calendar/special_days.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
const QDate Today(2024, 6, 12);

void FillTasks(StringTable& table, int count, QRandomGenerator& rnd)
{
    table.SetRowCount(count);
    for (int i = 0; i < count; ++i) {
        table.SetCell(TaskField::Completion, i,
                      rnd.bounded(10) == 0 ? QStringLiteral("100") : QStringLiteral("0"));
        table.SetCell(TaskField::TaskName, i, QStringLiteral("Task number %1").arg(i));
        double due = DateToDay(Today.addDays(rnd.bounded(1460) - 730));
        if (rnd.bounded(3) == 0)
            due += rnd.bounded(96) / 96.0;
        table.SetCell(TaskField::Due, i,
                      rnd.bounded(10) == 0 ? QStringLiteral("100000") : FormatDayNumber(due));
        table.SetCell(TaskField::Recurrence, i, QStringLiteral("0"));
    }
}

void FillRules(StringTable& table, int count, QRandomGenerator& rnd)
{
    table.SetRowCount(count);
    for (int i = 0; i < count; ++i) {
        const bool byWeek = rnd.bounded(3) == 0;
        table.SetCell(0, i, QStringLiteral("Special day %1").arg(i));
        table.SetCell(1, i, byWeek ? QStringLiteral("W") : QStringLiteral("M"));
        table.SetCell(2, i, QString::number(rnd.bounded(12) + 1));
        table.SetCell(3, i, byWeek ? QString() : QString::number(rnd.bounded(31) + 1));
        table.SetCell(4, i, byWeek ? QString::number(rnd.bounded(5) + 1) : QString());
        table.SetCell(5, i, byWeek ? QString::number(rnd.bounded(7) + 1) : QString());
    }
}

void FillDiary(StringTable& table, int count)
{
    table.SetRowCount(count);
    // One note a day, going back from today: 10,000 days are about 27 years.
    for (int i = 0; i < count; ++i) {
        const QDate d = Today.addDays(-i);
        table.SetCell(0, i, QString::number(d.year()));
        table.SetCell(1, i, QString::number(d.month()));
        table.SetCell(2, i, QString::number(d.day()));
        table.SetCell(3, i,
                      EncodeNotesText(QStringLiteral("Note of the day %1\nsecond line").arg(i)));
    }
}

// The tables go through their files and back, laid out in memory as the program loads them.
struct Fixture {
    Fixture()
        : store(dir.filePath(QStringLiteral("bench.conf")))
        , clock(QDateTime(Today, QTime(9, 0)))
        , ws(store, clock)
    {
        QRandomGenerator rnd(7);
        FillTasks(ws.tasks, 100000, rnd);
        FillRules(ws.specialDays, 1000, rnd);
        FillDiary(ws.diary, 10000);
        ws.DataPath = dir.path();
        SilentPrompts prompts;
        SaveTasks(ws);
        SaveSpecialDays(ws);
        SaveDiary(ws);
        LoadTasks(ws, prompts);
        LoadSpecialDays(ws);
        LoadDiary(ws);
    }
    QTemporaryDir dir;
    SettingsStore store;
    FixedTimeSource clock;
    Workspace ws;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Everything the panel's refresh computes: the diary box's note, the month map, the day info
// list and the smart hint.
void BM_CalendarRefresh(benchmark::State& state)
{
    Fixture& f = Shared();
    MonthMap map;
    QDate date = Today;
    for (auto _ : state) {
        const QString note = LoadDiaryText(f.ws.diary, date);
        BuildMonthMap(f.ws.diary, f.ws.specialDays, f.ws.tasks, date, map);
        const QStringList lines = DayInfoLines(f.ws.specialDays, map, date);
        const SmartHint hint = DecideSmartHint(f.ws.specialDays, date, Today);
        benchmark::DoNotOptimize(note);
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(hint);
    }
}
BENCHMARK(BM_CalendarRefresh)->Unit(benchmark::kMillisecond);

// The task marks alone (after roll-over and purge).
void BM_MarkMonthTasks(benchmark::State& state)
{
    Fixture& f = Shared();
    MonthMap map;
    map.SetMonth(Today);
    for (auto _ : state) {
        MarkMonthTasks(f.ws.tasks, map);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_MarkMonthTasks)->Unit(benchmark::kMillisecond);

// Storing the diary box when the date changes: the lookup of the date among 10,000 notes, the
// oldest one being the slowest to find.
void BM_StoreDiaryText(benchmark::State& state)
{
    Fixture& f = Shared();
    StringTable diary = f.ws.diary;
    const QDate oldest = Today.addDays(-9999);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreDiaryText(diary, oldest, QStringLiteral("edit %1").arg(++i)));
}
BENCHMARK(BM_StoreDiaryText)->Unit(benchmark::kMicrosecond);
}  // namespace
