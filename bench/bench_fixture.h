#pragma once

// What the benchmarks over a task table start from: the rows go through the tasks file and
// back, so the table is laid out in memory as the program's own loader lays it out.

#include "base/prompts.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/workspace.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The task counts the size benchmarks run at.
inline void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

class SilentPrompts final : public Prompts {
public:
    bool Confirm(const ConfirmKey&, const QString&) override { return true; }
    Answer Ask(BoxKind, Buttons, const QString&) override { return Answer::Ok; }
};

struct LoadedTasks {
    LoadedTasks(QList<QStringList> rows, const QDateTime& now)
        : store(dir.filePath(QStringLiteral("bench.conf")))
        , clock(now)
        , ws(store, clock)
    {
        ws.tasks.Assign(std::move(rows));
        ws.DataPath = dir.path();
        SilentPrompts prompts;
        SaveTasks(ws);
        LoadTasks(ws, prompts);
    }
    QTemporaryDir dir;
    SettingsStore store;
    FixedTimeSource clock;
    Workspace ws;
};
