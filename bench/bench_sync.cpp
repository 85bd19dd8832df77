// Sync with a CalDAV server. Against Radicale on a loopback port: the first sync of 1,000 and
// 10,000 tasks, a sync with nothing changed and one with one task changed at 10,000, with the
// requests counted. And the local work of a sync with nothing to send at 100,000 tasks, against
// a small server that answers "nothing changed" at once.
#include "bench/bench_fixture.h"
#include "store/task_fields.h"
#include "sync/caldav_client.h"
#include "sync/sync_engine.h"
#include "sync/sync_mapping.h"
#include "tests/sync/dav_server.h"
#include "tests/sync/fake_dav_server.h"

#include <QUuid>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {
const QDateTime Now(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);

QList<QStringList> SyncTasks(int count)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] = QString::number(i % 5 * 25);
        row[Col(TaskField::TaskName)] =
            QStringLiteral("Prepare the quarterly report, part %1").arg(i);
        row[Col(TaskField::Due)] = i % 10 == 9
                                       ? QStringLiteral("100000")
                                       : QString::number(46300 + i % 400) + QStringLiteral(".4375");
        row[Col(TaskField::Project)] = QStringLiteral("Project %1").arg(i % 25);
        row[Col(TaskField::Priority)] = i % 2 ? QStringLiteral("1 - High") : QString();
        row[Col(TaskField::Notes)] =
            i % 4 == 0 ? QStringLiteral("Ask Ann; bring the figures\x1b") : QString();
        row[Col(TaskField::Recurrence)] = QString::number(i % 11);
        row[Col(TaskField::Spare)] =
            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@tasklane");
        rows.append(row);
    }
    return rows;
}

class Radicale {
public:
    static Radicale* Get(benchmark::State& state)
    {
        static std::unique_ptr<Radicale> one;
        if (!one) {
            if (!DavServer::Installed(DavServerKind::Radicale)) {
                state.SkipWithError("radicale is not installed");
                return nullptr;
            }
            one = std::make_unique<Radicale>();
            QString error;
            if (!one->server.Start(&error)) {
                state.SkipWithError(qPrintable(error));
                one.reset();
                return nullptr;
            }
        }
        return one.get();
    }

    std::unique_ptr<CalDavClient> Client() const
    {
        auto client = std::make_unique<CalDavClient>();
        client->SetCredentials(QString::fromLatin1(DavServer::User),
                               SecretBytes(DavServer::Password));
        return client;
    }
    QUrl NewCalendar()
    {
        const QUrl url = server.At(QStringLiteral("/ann/bench-%1/").arg(++calendars));
        Client()->MakeCalendar(url, QStringLiteral("Bench"));
        return url;
    }

    DavServer server{DavServerKind::Radicale};
    int calendars = 0;
};

// A dataset and its sync state, as a sync leaves them.
struct Synced {
    StringTable tasks{TaskTableColumns};
    SyncState state;
};

// One sync with a fresh client (as each run of tasklane-cli has): its requests counted.
SyncOutcome RunSync(Radicale& r, Synced& d, benchmark::State& state)
{
    std::unique_ptr<CalDavClient> client = r.Client();
    SyncEngine engine(*client);
    SyncOutcome out = engine.Run(d.tasks, d.state, Now);
    ApplySyncChanges(d.tasks, out.changes, Now);
    d.state = out.state;
    state.counters["requests"] = client->RequestCount();
    if (!out.Complete())
        state.SkipWithError(qPrintable(out.error.message + out.problems.join(u' ')));
    return out;
}

Synced FirstSync(Radicale& r, int count, benchmark::State& state)
{
    Synced d;
    d.tasks.Assign(SyncTasks(count));
    d.state.account.collection = r.NewCalendar().toString(QUrl::FullyEncoded);
    RunSync(r, d, state);
    return d;
}

// The calendars the first syncs leave, by their number of to-dos, for the later runs.
std::map<int, std::unique_ptr<Synced>> synced;

Synced* SyncedCalendar(Radicale& r, int count, benchmark::State& state)
{
    std::unique_ptr<Synced>& d = synced[count];
    if (!d)
        d = std::make_unique<Synced>(FirstSync(r, count, state));
    return d.get();
}

void BM_SyncFirst(benchmark::State& state)
{
    Radicale* r = Radicale::Get(state);
    if (!r)
        return;
    const int count = int(state.range(0));
    for (auto _ : state) {
        Synced d = FirstSync(*r, count, state);
        if (!synced[count])
            synced[count] = std::make_unique<Synced>(std::move(d));
    }
    state.counters["per task"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Wall time: the server's work is most of it.
BENCHMARK(BM_SyncFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_SyncNothingChanged(benchmark::State& state)
{
    Radicale* r = Radicale::Get(state);
    Synced* d = r ? SyncedCalendar(*r, int(state.range(0)), state) : nullptr;
    if (!d)
        return;
    for (auto _ : state) {
        const SyncOutcome out = RunSync(*r, *d, state);
        if ((!out.changes.IsEmpty() || out.counts.sent > 0) && !state.error_occurred())
            state.SkipWithError("something was sent or received");
    }
}
BENCHMARK(BM_SyncNothingChanged)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SyncOneChanged(benchmark::State& state)
{
    Radicale* r = Radicale::Get(state);
    Synced* d = r ? SyncedCalendar(*r, int(state.range(0)), state) : nullptr;
    if (!d)
        return;
    static int n = 0;  // across the framework's runs: each name is new
    const int row = d->tasks.RowCount() / 2;
    for (auto _ : state) {
        d->tasks.SetCell(TaskField::TaskName, row, QStringLiteral("Changed %1").arg(++n));
        const SyncOutcome out = RunSync(*r, *d, state);
        if (out.counts.sent != 1 && !state.error_occurred())
            state.SkipWithError("the change was not sent");
    }
}
BENCHMARK(BM_SyncOneChanged)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The engine's own work when nothing is to be sent or received, the server's answer a loopback
// round trip: the table's digest against the agreed one (a state a sync wrote), or without
// it (a state of an older file) every task compared with what was agreed.
void BM_SyncLocalNothingToSend(benchmark::State& state)
{
    LoadedTasks loaded(SyncTasks(int(state.range(0))), Now);
    const StringTable& tasks = loaded.ws.tasks;
    FakeServer fake;
    SyncState agreed;
    agreed.account.collection = fake.Url(QStringLiteral("/c/")).toString();
    agreed.syncToken = QStringLiteral("t1");
    for (int r = 0; r < tasks.RowCount(); ++r)
        agreed.items.insert(tasks.Cell(TaskField::Spare, r), {QStringLiteral("/c/%1.ics").arg(r),
                                                              QStringLiteral("\"1\""),
                                                              JoinCells(RowCells(tasks, r)),
                                                              {},
                                                              true});
    if (state.range(1))
        agreed.agreedDigest = AgreedDigest(agreed.items);
    const QByteArray nothing = Multistatus("<d:sync-token>t1</d:sync-token>");
    CalDavClient client;
    SyncEngine engine(client);
    for (auto _ : state) {
        state.PauseTiming();
        fake.Answer("207 Multi-Status", Xml, nothing);
        state.ResumeTiming();
        SyncOutcome out = engine.Run(tasks, agreed, Now);
        if (!out.Complete() || !out.changes.IsEmpty())
            state.SkipWithError(qPrintable(out.error.message));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SyncLocalNothingToSend)
    ->ArgsProduct({{100000}, {1, 0}})
    ->ArgNames({"", "digest"})
    ->Unit(benchmark::kMillisecond);

// The sync state of 100,000 tasks as its file's text and back.
void BM_SyncStateText(benchmark::State& state)
{
    const QList<QStringList> rows = SyncTasks(int(state.range(0)));
    SyncState s;
    for (const QStringList& row : rows)
        s.items.insert(row[Col(TaskField::Spare)], {QStringLiteral("/ann/tasks/x.ics"),
                                                    QStringLiteral("\"1\""),
                                                    JoinCells(row),
                                                    {},
                                                    true});
    for (auto _ : state) {
        const QByteArray text = FormatSyncState(QStringLiteral("/data/Tasks"), s);
        SyncState back;
        QString folder, error;
        ParseSyncState(text, back, folder, error);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_SyncStateText)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace
