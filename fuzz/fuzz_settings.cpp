// The settings file's reader and writer: any bytes load, what is written reads back the same,
// and a second writing changes nothing.
#include "fuzz/fuzz_support.h"
#include "settings/settings_data.h"
#include "settings/settings_store.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
void RequireSameValues(const SettingsData& a, const SettingsData& b)
{
    Require(a.SectionNames() == b.SectionNames(), "the same sections read back");
    for (const QString& section : a.SectionNames()) {
        const QStringList names = a.ValueNames(section);
        Require(names == b.ValueNames(section), "the same value names read back");
        for (const QString& name : names) {
            const std::optional<QStringView> x = a.Find(section, name);
            const std::optional<QStringView> y = b.Find(section, name);
            Require(x && y && *x == *y, "the same value read back");
            // Every stored text goes through the reading rules without fault.
            int value = 0;
            SettingsStore::ParseInteger(*x, value);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    SettingsData loaded = SettingsData::Parse(bytes);
    const QByteArray written = loaded.Serialize();
    const SettingsData again = SettingsData::Parse(written);
    RequireSameValues(loaded, again);
    Require(again.Serialize() == written, "writing what was read changes nothing");

    // Names and values of any text survive a change: the input's own text as a value, under
    // a name made of it, in its first section and in a new one below it.
    const QString text = QString::fromUtf8(bytes.left(64));
    const QStringList sections = loaded.SectionNames();
    const QString section = sections.isEmpty() ? text : sections.first();
    loaded.Set(section, text, text);
    loaded.Set(section + QStringLiteral("\\Sub"), QStringLiteral("k"), text);
    const SettingsData changed = SettingsData::Parse(loaded.Serialize());
    RequireSameValues(loaded, changed);
    const std::optional<QStringView> stored = changed.Find(section, text);
    Require(stored && *stored == text, "a value written is found under its name");
    loaded.Erase(section);
    Require(!loaded.Find(QString(section + QStringLiteral("\\Sub")), QStringLiteral("k")),
            "erasing a section erases its subsections");
    return 0;
}
