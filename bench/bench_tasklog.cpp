// The task log, find and backup at 1,000, 10,000 and 100,000 tasks, with as many log entries and
// a tenth as many diary notes: a purge of half the tasks, a find over all three places, a merge
// of a backup into a table of the same size and a backup of the six files.
#include "base/prompts.h"
#include "bench/bench_fixture.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/backup_restore.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/workspace.h"
#include "tasklist/search.h"
#include "tasklist/view_builder.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
const QDate Today(2024, 6, 12);

const QStringList Words = {"Call",   "garage", "Invoice",  "review", "Plan",   "trip",
                           "Update", "report", "Buy",      "milk",   "Fix",    "bike",
                           "Write",  "letter", "Zahnarzt", "Étude",  "Straße", "kettle"};

QString Phrase(QRandomGenerator& rnd, int words)
{
    QString text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += u' ';
        text += Words[rnd.bounded(int(Words.size()))];
    }
    return text;
}

QString Line(const QStringList& cells)
{
    return cells.join(u'\t') + QStringLiteral("\r\n");
}

// The lines of `count` tasks, every other one completed; notes on a third of them. The same
// seed gives the same tasks.
QString TaskLines(int count, int seed)
{
    QRandomGenerator rnd(seed);
    QString text;
    for (int i = 0; i < count; ++i) {
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] = i % 2 ? QStringLiteral("100") : QStringLiteral("0");
        row[Col(TaskField::TaskName)] = Phrase(rnd, 3) + u' ' + QString::number(i);
        row[Col(TaskField::Due)] = FormatDayNumber(
            DateToDay(Today.addDays(rnd.bounded(730) - 365)) + rnd.bounded(96) / 96.0);
        row[Col(TaskField::Project)] = QStringLiteral("Project %1").arg(rnd.bounded(25));
        row[Col(TaskField::Priority)] = QStringLiteral("2 - Medium");
        if (i % 3 == 0)
            row[Col(TaskField::Notes)] = Phrase(rnd, 8) + QChar(27) + Phrase(rnd, 6) + QChar(27);
        row[Col(TaskField::Assignee)] = QStringLiteral("Person %1").arg(rnd.bounded(12));
        row[Col(TaskField::Recurrence)] = QStringLiteral("0");
        text += Line(row);
    }
    return text;
}

QByteArray TasksFile(const QString& lines)
{
    return (QStringLiteral("300") + QString(TaskTableColumns - 1, u'\t') + QStringLiteral("\r\n") +
            lines)
        .toUtf8();
}

QByteArray TaskLogFile(int count)
{
    QRandomGenerator rnd(7);
    QString text = QStringLiteral("250\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\r\n");
    for (int i = 0; i < count; ++i) {
        text += Line({Phrase(rnd, 3), FormatDayNumber(DateToDay(Today.addDays(-rnd.bounded(2000)))),
                      QStringLiteral("Project %1").arg(rnd.bounded(25)), QString(),
                      QString::number(int(DateToDay(Today.addDays(-rnd.bounded(1000))))),
                      i % 2 ? Phrase(rnd, 10) + QChar(27) : QString(), QString(),
                      QStringLiteral("Person %1").arg(rnd.bounded(12))});
    }
    return text.toUtf8();
}

QByteArray DiaryFile(int count)
{
    QRandomGenerator rnd(9);
    QString text;
    for (int i = 0; i < count; ++i) {
        const QDate day = Today.addDays(-i);
        text += Line({QString::number(day.year()), QString::number(day.month()),
                      QString::number(day.day()), Phrase(rnd, 20) + QChar(27) + Phrase(rnd, 12)});
    }
    return text.toUtf8();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A dataset on disk, loaded by the program's own loaders.
struct Fixture {
    explicit Fixture(int count)
        : store(dir.filePath(QStringLiteral("bench.conf")))
        , clock(QDateTime(Today, QTime(9, 0)))
        , ws(store, clock)
    {
        ws.DataPath = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(ws.DataPath);
        Write(DataFilePath(ws, DataFile::Tasks), TasksFile(TaskLines(count, 42)));
        Write(DataFilePath(ws, DataFile::TaskLog), TaskLogFile(count));
        Write(DataFilePath(ws, DataFile::Diary), DiaryFile(count / 10));
        Reload();
        RebuildView(ws, false);
    }
    void Reload()
    {
        LoadTasks(ws, prompts);
        LoadTaskLog(ws, prompts);
        LoadDiary(ws);
    }
    QTemporaryDir dir;
    SettingsStore store;
    FixedTimeSource clock;
    Workspace ws;
    SilentPrompts prompts;
};

// Moving the completed half of the tasks to the end of the log, from tables as the program holds
// them (not shared with a copy).
template <typename Purge> void PurgeHalf(benchmark::State& state, Purge purge)
{
    Fixture f(int(state.range(0)));
    const StringTable tasks = f.ws.tasks;
    const StringTable log = f.ws.taskLog;
    for (auto _ : state) {
        state.PauseTiming();
        f.ws.tasks = tasks;
        f.ws.taskLog = log;
        for (StringTable* table : {&f.ws.tasks, &f.ws.taskLog}) {
            table->SwapRows(0, 1);
            table->SwapRows(0, 1);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(purge(f));
    }
    state.SetComplexityN(state.range(0));
}

// The tables only.
void BM_PurgeHalfOfTheTasks(benchmark::State& state)
{
    PurgeHalf(state, [](Fixture& f) { return PurgeTasks(f.ws, PurgeMode::Completed, Today); });
}
BENCHMARK(BM_PurgeHalfOfTheTasks)->Apply(Sizes)->Complexity(benchmark::oN);

// The command: the tables, then the task log file and the tasks file written.
void BM_PurgeHalfOfTheTasksAndWrite(benchmark::State& state)
{
    PurgeHalf(state, [](Fixture& f) {
        return PurgeToLog(f.ws, f.prompts, PurgeMode::Completed, Today).moved;
    });
}
BENCHMARK(BM_PurgeHalfOfTheTasksAndWrite)->Apply(Sizes)->Complexity(benchmark::oN);

// A word found in about one row in nine, searched in the tasks, the log and the diary.
void FindAll(benchmark::State& state, bool caseSensitive)
{
    Fixture f(int(state.range(0)));
    SearchCriteria c;
    c.text = QStringLiteral("milk");
    c.caseSensitive = caseSensitive;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunSearch(f.ws, c, Today).size());
    state.SetComplexityN(state.range(0));
}
void BM_FindInAllPlaces(benchmark::State& state)
{
    FindAll(state, false);
}
void BM_FindInAllPlacesCaseSensitive(benchmark::State& state)
{
    FindAll(state, true);
}
BENCHMARK(BM_FindInAllPlaces)->Apply(Sizes)->Complexity(benchmark::oN);
BENCHMARK(BM_FindInAllPlacesCaseSensitive)->Apply(Sizes)->Complexity(benchmark::oN);

// A backup of as many tasks, half of them the table's own, merged into the task table.
void BM_MergeBackupTasks(benchmark::State& state)
{
    const int count = int(state.range(0));
    Fixture f(count);
    StringTable backup(TaskTableColumns);
    ReadTasksBytes(TasksFile(TaskLines(count / 2, 42) + TaskLines(count - count / 2, 43)), backup,
                   f.prompts);
    const StringTable tasks = f.ws.tasks;
    for (auto _ : state) {
        state.PauseTiming();
        f.ws.tasks = tasks;
        state.ResumeTiming();
        benchmark::DoNotOptimize(MergeTable(f.ws.tasks, backup, Col(TaskField::Recurrence) + 1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeBackupTasks)->Apply(Sizes)->Complexity(benchmark::oN);

// The six files written into a backup folder.
void BM_BackupSixFiles(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    const QString folder = f.dir.filePath(QStringLiteral("backup"));
    QDir().mkpath(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteBackupFiles(f.ws, folder));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BackupSixFiles)->Apply(Sizes)->Complexity(benchmark::oN);
}  // namespace
