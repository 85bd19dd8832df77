// The settings file at sizes far beyond what the program writes itself: a section with 40,000
// values and a file of 300,000 sections (hand-edited or written by scripts).
#include "settings/settings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString MakeSettingsFile(const QTemporaryDir& dir, int sections, int valuesPerSection)
{
    QByteArray text;
    for (int s = 0; s < sections; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\n";
        for (int v = 0; v < valuesPerSection; ++v)
            text += "Value" + QByteArray::number(v) + '=' + QByteArray::number(v * 7) + '\n';
    }
    const QString path = dir.filePath(QStringLiteral("Tasklane PRO.conf"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

void Shape(benchmark::State& state, int& sections, int& values)
{
    const bool oneSection = state.range(0) == 0;
    sections = oneSection ? 1 : 300000;
    values = oneSection ? 40000 : 1;
    state.SetLabel(oneSection ? "40,000 values in one section" : "300,000 sections");
}

void BM_SettingsLoad(benchmark::State& state)
{
    int sections = 0;
    int values = 0;
    Shape(state, sections, values);
    QTemporaryDir dir;
    const QString path = MakeSettingsFile(dir, sections, values);
    for (auto _ : state) {
        SettingsStore store(path);
        benchmark::DoNotOptimize(
            store.ReadInteger(QStringLiteral("Section0"), QStringLiteral("Value1"), 0));
    }
}
BENCHMARK(BM_SettingsLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One write: lock, reload, change, atomic rewrite of the whole file.
void BM_SettingsWriteOne(benchmark::State& state)
{
    int sections = 0;
    int values = 0;
    Shape(state, sections, values);
    QTemporaryDir dir;
    SettingsStore store(MakeSettingsFile(dir, sections, values));
    int i = 0;
    for (auto _ : state)
        store.WriteInteger(QStringLiteral("Size"), QStringLiteral("Width"), ++i);
}
BENCHMARK(BM_SettingsWriteOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
