// Loading and saving the tasks file, beside the plainest Qt code over the same bytes.
#include "base/prompts.h"
#include "bench/bench_fixture.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {
class NoPrompts final : public Prompts {
public:
    bool Confirm(const ConfirmKey&, const QString&) override { return true; }
    Answer Ask(BoxKind, Buttons, const QString&) override { return Answer::Ok; }
};

// The literals are UTF-8: an umlaut takes two bytes and the long dash three, so decoding meets
// more than ASCII. RealisticTasks repeats the array lengths as plain moduli; an entry added here
// stays unused until its modulus grows, and one removed lets the index run past the end.
const char* const Names[] = {"Rückruf bei Frau Müller wegen Angebot",
                             "Réunion d'équipe préparer",
                             "Steuererklärung abgeben",
                             "Call the plumber about the kitchen sink",
                             "Übersetzung für Señora Núñez prüfen",
                             "Buy stamps",
                             "Quarterly report – figures from finance",
                             "Zahnarzttermin vereinbaren"};
const char* const Projects[] = {"", "Büro", "Garten", "Website relaunch", "Privat"};
const char* const Assignees[] = {"", "Ann", "Jürgen", "Zoë"};
const char* const Priorities[] = {"", "3 - Low", "2 - Medium", "1 - High"};
const char* const NoteLines[] = {"Unterlagen liegen im Ordner „Verträge“ – bitte prüfen.",
                                 "Ask about the delivery date and the invoice number.",
                                 "Café am Marktplatz, 14:30",
                                 "Second line with a few more words in it, and a few more"};

// Tasks as the task dialog writes them: about 150 bytes a row, notes on half of them.
StringTable RealisticTasks(int count)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList r(TaskTableColumns);
        // Every seventh row is 100, the others cycle through 0, 20 and 40: row 8 gives 8 % 3 * 20
        // = 40.
        r[Col(TaskField::Completion)] =
            i % 7 == 0 ? QStringLiteral("100") : QString::number(i % 3 * 20);
        r[Col(TaskField::TaskName)] =
            QString::fromUtf8(Names[i % 8]) + QStringLiteral(" – Nr. ") + QString::number(i);
        // Whole days plus the minute of the day as a fraction: row 36 gives 45000 + 36 + 36 / 1440
        // = 45036.025. The divisor has to be a double, as integer division would always give 0.
        r[Col(TaskField::Due)] = i % 5 == 0
                                     ? QStringLiteral("100000")
                                     : FormatDayNumber(45000 + i % 900 + (i % 1440) / 1440.0);
        r[Col(TaskField::Project)] = QString::fromUtf8(Projects[i % 5]);
        r[Col(TaskField::Priority)] = QString::fromUtf8(Priorities[i % 4]);
        if (i % 2 == 0) {
            QStringList lines;
            for (int l = 0; l <= i % 4; ++l)
                lines.append(QString::fromUtf8(NoteLines[(i + l) % 4]));
            r[Col(TaskField::Notes)] = EncodeNotes(lines);
        }
        if (i % 6 == 0)
            r[Col(TaskField::Attachment)] =
                QStringLiteral("/home/ann/Dokumente/Angebot %1.pdf").arg(i);
        r[Col(TaskField::Assignee)] = QString::fromUtf8(Assignees[i % 4]);
        // Priority, assignee and alarm share a cycle of four, so a row with an alarm has an empty
        // priority and assignee.
        r[Col(TaskField::Alarm)] = i % 4 == 0 ? QStringLiteral(" 15=0") : QString();
        r[Col(TaskField::Recurrence)] = QString::number(i % 11);
        rows.append(r);
    }
    StringTable table(TaskTableColumns);
    table.Assign(rows);
    return table;
}

// One dataset folder per size, with its tasks file written once.
struct Bench {
    // Members are built in this order and destroyed in reverse: the settings file lies in the
    // folder, and the workspace takes the store and the clock.
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("settings.conf"))};
    SystemTimeSource clock;
    Workspace ws{store, clock};
    NoPrompts prompts;
    qint64 fileBytes = 0;

    explicit Bench(int count)
    {
        ws.DataPath = dir.path();
        ws.tasks = RealisticTasks(count);
        SaveTasks(ws);
        fileBytes = QFileInfo(DataFilePath(ws, DataFile::Tasks)).size();
    }
    QString TasksPath() const { return DataFilePath(ws, DataFile::Tasks); }
};

Bench& For(int count)
{
    // A Bench cannot be copied, so the map holds pointers, which also keeps returned references
    // valid as other sizes are added. Benchmarks of one size share its tables and its file.
    static QMap<int, std::shared_ptr<Bench>> benches;
    if (!benches.contains(count))
        benches.insert(count, std::make_shared<Bench>(count));
    return *benches[count];
}

void Report(benchmark::State& state, const Bench& b)
{
    state.counters["MB"] = double(b.fileBytes) / 1e6;
    // Called after the loop, when iterations() is the number of rounds run. The baselines report
    // with the same file size, so their bytes per second compare directly.
    state.SetBytesProcessed(state.iterations() * b.fileBytes);
}

void BM_LoadTasks(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    for (auto _ : state) {
        LoadTasks(b.ws, b.prompts);
        benchmark::DoNotOptimize(b.ws.tasks.RowCount());
    }
    Report(state, b);
}

// The load of a command of tasklane-cli, which maps the file instead of reading it.
void BM_LoadTasksMapped(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    for (auto _ : state) {
        const MappedLoads mapped;
        LoadTasks(b.ws, b.prompts);
        benchmark::DoNotOptimize(b.ws.tasks.RowCount());
    }
    Report(state, b);
}

// Read everything, decode UTF-8, split at line ends and TABs into rows.
void BM_LoadBaseline(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    for (auto _ : state) {
        QFile file(b.TasksPath());
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        QList<QStringList> rows;
        // A line end at the end of the file leaves one more, empty string, which becomes a row of
        // one empty cell.
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            rows.append(line.split(u'\t'));
        benchmark::DoNotOptimize(rows.size());
    }
    Report(state, b);
}

// The bytes of a tasks file split into the task table's rows, without the file: the line scan
// and the rows it makes.
void BM_SplitTasksBytes(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    QByteArray bytes;
    ReadFileBytes(b.TasksPath(), bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitTasksBytes(bytes).RowCount());
    Report(state, b);
}

void BM_SaveTasks(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveTasks(b.ws));
    Report(state, b);
}

// Join the same table, write it to a temporary file, sync and rename it over the old one.
void BM_SaveBaseline(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    const QByteArray target = QFile::encodeName(b.TasksPath());
    // Next to the target, so that the rename stays within one file system; across two it would
    // fail.
    const QByteArray temp = target + ".plain";
    const StringTable& table = b.ws.tasks;
    for (auto _ : state) {
        QByteArray bytes("300\t\t\t\t\t\t\t\t\t\t\r\n");  // the same file, so later loads read it
        for (int r = 0; r < table.RowCount(); ++r) {
            for (int c = 0; c < TaskTableColumns; ++c) {
                if (c > 0)
                    bytes += '\t';
                // The view is already UTF-8, so cells are joined without conversion; its size is
                // passed along because a view need not end in a null byte.
                const QUtf8StringView cell = table.CellView(c, r);
                bytes.append(cell.data(), cell.size());
            }
            bytes += "\r\n";
        }
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.constData(), size_t(bytes.size())));
        ::fsync(fd);
        ::close(fd);
        std::rename(temp.constData(), target.constData());
    }
    Report(state, b);
}

size_t HeapInUse()
{
    // Large requests are mapped outside the heap arenas and counted only in hblkhd; without it a
    // table's big buffers could be missing from the sum.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks and mapped ones
}

// The memory a loaded task table takes, per task, beside the bytes of its line in the file.
void BM_MemoryPerTask(benchmark::State& state)
{
    Bench& b = For(int(state.range(0)));
    double perTask = 0;
    for (auto _ : state) {
        // The table of the earlier load must be gone before the first reading. If it were freed
        // during the load, the difference would shrink towards 0 and, being unsigned, could wrap
        // to a huge number.
        b.ws.tasks = StringTable(TaskTableColumns);
        const size_t before = HeapInUse();
        LoadTasks(b.ws, b.prompts);
        // Each round overwrites the figure, so the last one is reported. Growth of 30,000,000
        // bytes over 100,000 rows would give 300.
        perTask = double(HeapInUse() - before) / b.ws.tasks.RowCount();
    }
    state.counters["bytes_per_task"] = perTask;
    state.counters["file_bytes_per_task"] = double(b.fileBytes) / b.ws.tasks.RowCount();
}
}  // namespace

BENCHMARK(BM_LoadTasks)->Apply(Sizes);
BENCHMARK(BM_LoadTasksMapped)->Apply(Sizes);
BENCHMARK(BM_LoadBaseline)->Apply(Sizes);
BENCHMARK(BM_SaveTasks)->Apply(Sizes);
BENCHMARK(BM_SplitTasksBytes)->Apply(Sizes);
BENCHMARK(BM_SaveBaseline)->Apply(Sizes);
BENCHMARK(BM_MemoryPerTask)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
