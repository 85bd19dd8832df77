#pragma once

// The kinds of values the settings store keeps: each key names its section, its value name
// and its default. The catalogue of every key is settings/keys.h; code that only passes keys
// on (the store itself) needs these types alone, and is not rebuilt when a setting is added.

#include <QString>

// Defaults that are folders or files of this machine, resolved when read.
enum class DynamicDefault { None, ProgramDataFolder, ProgramFile };

struct BoolKey {
    const char* section;
    const char* name;
    bool def;
};
struct IntKey {
    const char* section;
    const char* name;
    int def;
};
struct StringKey {
    const char* section;
    const char* name;
    const char* def;
    DynamicDefault dynamic = DynamicDefault::None;
};
// Colours stored as "$00BBGGRR" text. Loose ones read as integers (bad text gives the
// default); strict ones read as text and are then converted strictly.
struct ColorKey {
    const char* section;
    const char* name;
    int def;
};
struct StrictColorKey {
    const char* section;
    const char* name;
    const char* def;
};
// A section whose value names are the list entries.
struct NameListKey {
    const char* section;
};
// A section with one value per index ("0", "1", ...).
struct IndexedIntKey {
    const char* section;
    int def;
};
struct IndexedBoolKey {
    const char* section;
    bool def;
};

// The default of a key that names a folder or file of this machine.
QString ResolveDynamicDefault(DynamicDefault which);
