// Export and import at 1,000, 10,000 and 100,000 tasks: a TAB export of every column, a TAB or
// semicolon file read into the top of a task table, and calendar files both ways.
#include "bench/bench_fixture.h"
#include "exchange/delimited.h"
#include "exchange/exchange_commands.h"
#include "exchange/export_grid.h"
#include "exchange/icalendar.h"
#include "exchange/import_rows.h"
#include "platform/atomic_file.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {
const QDate Today(2024, 6, 12);

// Tasks that use every field a calendar carries.
StringTable MakeTasks(int count)
{
    const QStringList priorities = {"", "1 - High", "2 - Medium", "3 - Low"};
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] = QString::number(i % 5 * 25);
        row[Col(TaskField::TaskName)] =
            QStringLiteral("Prepare the quarterly report, part %1").arg(i);
        const double due = DateToDay(Today.addDays(i % 400 - 100)) + (i % 3 == 0 ? 0.4375 : 0);
        row[Col(TaskField::Due)] = i % 10 == 9 ? QStringLiteral("100000") : FormatDayNumber(due);
        row[Col(TaskField::Project)] = QStringLiteral("Project %1").arg(i % 25);
        row[Col(TaskField::Priority)] = priorities[i % 4];
        row[Col(TaskField::Notes)] =
            i % 4 == 0 ? EncodeNotes({QStringLiteral("Ask Ann; bring the figures"),
                                      QStringLiteral("Second line")})
                       : QString();
        row[Col(TaskField::Attachment)] =
            i % 7 == 0 ? QStringLiteral("/home/ann/Reports/report %1.ods").arg(i) : QString();
        row[Col(TaskField::Assignee)] = QStringLiteral("Person %1").arg(i % 12);
        row[Col(TaskField::Alarm)] = i % 5 == 0 ? FormatAlarmCode(15, 0) : QString();
        row[Col(TaskField::Recurrence)] = QString::number(i % 11);
        rows.append(row);
    }
    StringTable table(TaskTableColumns);
    table.Assign(rows);
    return table;
}

QList<ExportColumn> AllColumns()
{
    return AllExportColumns();
}

// The whole export after the file is chosen: the file's bytes from the view, then written
// (synced and renamed) as the dialog and the command line write it.
void BM_ExchangeExportTab(benchmark::State& state)
{
    const StringTable view = MakeTasks(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    for (auto _ : state) {
        const QByteArray bytes = FormatExport(view, AllColumns(), TabSeparator);
        if (!WriteExportFile(path, bytes, nullptr))
            state.SkipWithError("the export file was not written");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExchangeExportTab)->Apply(Sizes)->Complexity(benchmark::oN);

// The file's bytes alone, without the disk.
void BM_ExchangeFormatTab(benchmark::State& state)
{
    const StringTable view = MakeTasks(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray bytes = FormatExport(view, AllColumns(), TabSeparator);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExchangeFormatTab)->Apply(Sizes)->Complexity(benchmark::oN);

// From reading the file to the rows at the top of a task table of 10,000 tasks, for either
// separator.
void ImportDelimitedFile(benchmark::State& state, QChar separator)
{
    const StringTable tasks = MakeTasks(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    WriteFileAtomically(path, FormatExport(tasks, AllColumns(), separator));
    ImportOptions options;
    options.separator = separator;
    options.firstRow = 2;
    options.map = QStringLiteral("Done?=Done?,Task name=Task name,Due date=Due date,"
                                 "Project=Project,Priority=Priority,Notes=Notes,"
                                 "Attachments=Attached file,Assignee=Assignee");
    const StringTable existing = MakeTasks(10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto main = std::make_unique<StringTable>(existing);
        main->SetCell(0, 0, QStringLiteral("0"));  // its own copy before the timing
        state.ResumeTiming();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const std::optional<ImportCount> count =
            ImportDelimited(*main, file, options, Today, nullptr);
        if (!count || count->tasks != state.range(0))
            state.SkipWithError("the file was not imported");
        // Freeing the table is not part of the import.
        state.PauseTiming();
        main.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_ExchangeImportTab(benchmark::State& state)
{
    ImportDelimitedFile(state, TabSeparator);
}
BENCHMARK(BM_ExchangeImportTab)->Apply(Sizes)->Complexity(benchmark::oN);

void BM_ExchangeImportSemicolon(benchmark::State& state)
{
    ImportDelimitedFile(state, SemicolonSeparator);
}
BENCHMARK(BM_ExchangeImportSemicolon)->Apply(Sizes)->Complexity(benchmark::oN);

void BM_ExchangeExportCalendar(benchmark::State& state)
{
    const StringTable view = MakeTasks(int(state.range(0)));
    const QDateTime now(Today, QTime(9, 0), Qt::UTC);
    for (auto _ : state) {
        const QByteArray bytes = TasksToICalendar(view, now);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExchangeExportCalendar)->Apply(Sizes)->Complexity(benchmark::oN);

// Into an empty table: every to-do is added.
void BM_ExchangeImportCalendar(benchmark::State& state)
{
    const QByteArray bytes =
        TasksToICalendar(MakeTasks(int(state.range(0))), QDateTime(Today, QTime(9, 0), Qt::UTC));
    for (auto _ : state) {
        StringTable main(TaskTableColumns);
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        const CalendarImport import = ImportICalendarFile(main, file);
        benchmark::DoNotOptimize(import.added.tasks);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExchangeImportCalendar)->Apply(Sizes)->Complexity(benchmark::oN);

// Back into the table it came from: every to-do updates its task.
void BM_ExchangeReimportCalendar(benchmark::State& state)
{
    const StringTable tasks = MakeTasks(int(state.range(0)));
    const QByteArray bytes = TasksToICalendar(tasks, QDateTime(Today, QTime(9, 0), Qt::UTC));
    for (auto _ : state) {
        StringTable main = tasks;
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        const CalendarImport import = ImportICalendarFile(main, file);
        benchmark::DoNotOptimize(import.updated);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExchangeReimportCalendar)->Apply(Sizes)->Complexity(benchmark::oN);

// One to-do whose notes are a single folded line of the given size: the reading cost grows
// with its length, not its square.
void BM_ExchangeReadFoldedLine(benchmark::State& state)
{
    const qsizetype size = state.range(0);
    QByteArray bytes = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:long\r\nDESCRIPTION:";
    bytes.reserve(size + size / 70 * 3 + 256);
    for (qsizetype written = 0; written < size; written += 74)
        bytes += QByteArray(74, 'x') + "\r\n ";
    bytes += "x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    for (auto _ : state) {
        const ICalendarTasks calendar = ReadICalendar(bytes);
        benchmark::DoNotOptimize(calendar.tasks.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExchangeReadFoldedLine)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
}  // namespace
