/*
 * Expands the setting lists of the header into catalogue rows and answers questions from them.
 * BuildCatalogue picks the TypeOf and DefaultText overloads for a row by the C++ types of its key
 * and default, and FindCatalogueEntry scans the rows it returns. A row's type then tells
 * StoredSettingText how to check typed text. Nothing is cached, so the calls need no set-up or
 * order.
 */
#include "settings/keys.h"

#include "platform/paths.h"
#include "settings/settings_store.h"

namespace {
QString DefaultText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}
QString DefaultText(int v)
{
    return QString::number(v);
}
// String literals need this overload: without it they would convert to bool and text defaults
// would come out as "1".
QString DefaultText(const char* v)
{
    return QString::fromUtf8(v);
}
QString DefaultText(DynamicDefault d)
{
    return ResolveDynamicDefault(d);
}

SettingType TypeOf(const BoolKey&)
{
    return SettingType::Boolean;
}
SettingType TypeOf(const IntKey&)
{
    return SettingType::Integer;
}
// Path keys derive from StringKey and so land here as plain strings.
SettingType TypeOf(const StringKey&)
{
    return SettingType::String;
}
SettingType TypeOf(const ColorKey&)
{
    return SettingType::Color;
}
SettingType TypeOf(const StrictColorKey&)
{
    return SettingType::StrictColor;
}
SettingType TypeOf(const IndexedIntKey&)
{
    return SettingType::IndexedInteger;
}
SettingType TypeOf(const IndexedBoolKey&)
{
    return SettingType::IndexedBoolean;
}

QList<CatalogueEntry> BuildCatalogue()
{
    QList<CatalogueEntry> all;
#define TASKLANE_CATALOGUE_ROW(kind, id, section, name, def)                                       \
    all.append({QString::fromUtf8(section), QString::fromUtf8(name), TypeOf(keys::id),             \
                DefaultText(def)});
    // Named rows go first, then indexed sections, then name lists; FindCatalogueEntry returns the
    // first match, so a named row would win over a whole-section row.
    TASKLANE_SETTINGS(TASKLANE_CATALOGUE_ROW)
#undef TASKLANE_CATALOGUE_ROW
#define TASKLANE_CATALOGUE_INDEXED(kind, id, section, def)                                         \
    all.append({QString::fromUtf8(section), QString(), TypeOf(keys::id), DefaultText(def)});
    TASKLANE_INDEXED_SETTINGS(TASKLANE_CATALOGUE_INDEXED)
#undef TASKLANE_CATALOGUE_INDEXED
#define TASKLANE_CATALOGUE_LIST(id, section)                                                       \
    all.append({QString::fromUtf8(section), QString(), SettingType::NameList, QString()});
    TASKLANE_NAME_LIST_SETTINGS(TASKLANE_CATALOGUE_LIST)
#undef TASKLANE_CATALOGUE_LIST
    return all;
}
}  // namespace

QString ResolveDynamicDefault(DynamicDefault which)
{
    switch (which) {
    case DynamicDefault::ProgramDataFolder:
        return ProgramDataFolder();
    case DynamicDefault::ProgramFile:
        return ProgramFilePath();
    case DynamicDefault::None:
        break;
    }
    return QString();
}

// Built on each call: the dynamic defaults follow the environment of the moment.
QList<CatalogueEntry> SettingsCatalogue()
{
    return BuildCatalogue();
}

std::optional<CatalogueEntry> FindCatalogueEntry(const QString& section, const QString& name)
{
    for (const CatalogueEntry& e : BuildCatalogue()) {
        if (e.section.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // An empty name stands for the whole section: "columns" with "7" gives the ColumnWidths
        // row, default "15", its name still empty.
        if (e.name.isEmpty() || e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return std::nullopt;
}

std::optional<QString> StoredSettingText(SettingType type, const QString& typed)
{
    switch (type) {
    case SettingType::Boolean:
    case SettingType::IndexedBoolean: {
        // The reader takes any integer; a word it cannot read would silently be the default.
        const QString word = typed.toLower();
        // The word must match whole, without trimming: "Yes" gives "1", while "2", " yes" or empty
        // text gives nothing.
        for (const char* yes : {"1", "true", "yes", "on"}) {
            if (word == QLatin1String(yes))
                return QStringLiteral("1");
        }
        for (const char* no : {"0", "false", "no", "off"}) {
            if (word == QLatin1String(no))
                return QStringLiteral("0");
        }
        return std::nullopt;
    }
    case SettingType::Integer:
    case SettingType::IndexedInteger:
    case SettingType::Color:
    case SettingType::StrictColor: {
        int value = 0;
        // The parsed number serves only as a check; the text keeps the spelling it was typed in.
        if (!SettingsStore::ParseInteger(typed, value))
            return std::nullopt;
        return typed;
    }
    case SettingType::String:
    case SettingType::NameList:
        break;
    }
    return typed;
}

bool IsDefaultColor(const ColorKey& key, int value)
{
    return value == key.def;
}

bool IsDefaultColor(const StrictColorKey& key, int value)
{
    int def = 0;
    // A default text that cannot be read as a number matches no value.
    return SettingsStore::ParseInteger(QString::fromLatin1(key.def), def) && value == def;
}

bool IsDefaultFontName(const QString& name)
{
    // The options dialog's defaults button writes it as "MS Sans Serif".
    return name.trimmed().compare(QLatin1String(keys::FontName.def), Qt::CaseInsensitive) == 0;
}
