// Day numbers, notes and table rows at the sizes of a large dataset (100,000 tasks).
#include "store/day_number.h"
#include "store/notes.h"
#include "store/string_table.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {
// Items handled in one iteration; the benchmarks multiply it into SetItemsProcessed to report a
// rate per item.
constexpr int Rows = 100000;

QStringList DayTexts()
{
    QStringList texts;
    texts.reserve(Rows);
    // Days run from 40000 to 44999 and the minute fraction cycles every 1440 rows, so row 1441
    // gives 41441 + 1 / 1440.0. The pair first repeats after 180,000 rows, so no input number
    // occurs twice.
    for (int i = 0; i < Rows; ++i)
        texts.append(FormatDayNumber(40000 + i % 5000 + (i % 1440) / 1440.0));
    return texts;
}

void BM_ParseDue(benchmark::State& state)
{
    // Made before the loop, so only the parsing is timed. The sum gives the results a use, which
    // stops the compiler from dropping the calls.
    const QStringList texts = DayTexts();
    for (auto _ : state) {
        double sum = 0;
        for (const QString& t : texts)
            sum += ParseDue(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ParseDue)->Unit(benchmark::kMillisecond);

void BM_FormatDayNumber(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < Rows; ++i)
            total += FormatDayNumber(40000 + i % 5000 + (i % 1440) / 1440.0).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_FormatDayNumber)->Unit(benchmark::kMillisecond);

QStringList NotesTexts()
{
    QStringList notes;
    notes.reserve(Rows);
    // The text holds an empty line, a TAB and line breaks, and the number makes each note
    // different.
    for (int i = 0; i < Rows; ++i)
        notes.append(
            QStringLiteral(
                "Call the garage about the brakes\n\nAsk for the invoice\tand the receipt\nNr. %1")
                .arg(i));
    return notes;
}

void BM_EncodeNotes(benchmark::State& state)
{
    const QStringList notes = NotesTexts();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& n : notes)
            total += EncodeNotesText(n).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_EncodeNotes)->Unit(benchmark::kMillisecond);

void BM_DecodeNotes(benchmark::State& state)
{
    // Encoding happens before the loop, so only the way back is timed.
    QStringList cells;
    for (const QString& n : NotesTexts())
        cells.append(EncodeNotesText(n));
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& c : cells)
            total += DecodeNotesText(c).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_DecodeNotes)->Unit(benchmark::kMillisecond);

// A new task goes to row 0: 100,000 insertions at the top of a growing table.
void BM_InsertRowAtZero(benchmark::State& state)
{
    const QStringList task{QStringLiteral("0"), QStringLiteral("Task"), QStringLiteral("100000")};
    for (auto _ : state) {
        // A new table per iteration, so the insertions start from empty; building and freeing it
        // are part of the time. The task has three cells for the eleven columns.
        StringTable table(11);
        for (int i = 0; i < Rows; ++i) {
            table.InsertRow(0);
            table.SetRow(0, task);
        }
        benchmark::DoNotOptimize(table.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_InsertRowAtZero)->Unit(benchmark::kMillisecond);
}  // namespace
