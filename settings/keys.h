/*
 * Holds one row per setting in X-macro lists and expands them here into typed constants in
 * namespace keys; keys.cpp expands the same lists again into CatalogueEntry rows. A new setting of
 * an existing kind therefore takes a single new row, and its constant and catalogue entry cannot
 * drift apart. Program code passes a constant, whose C++ type carries the kind of value, while
 * tools that have just a section and name as text go through FindCatalogueEntry and then
 * StoredSettingText. The path defaults are the exception to compile-time values: they are resolved
 * when the catalogue is built.
 */
#pragma once

// The catalogue of every value the program keeps in its settings store: section, name, type,
// default. Code reads `store.Read(keys::RunMinimized)`, never a bare section or name.

#include "settings/key_types.h"

#include <QList>
#include <QString>
#include <optional>

// The value kinds of CatalogueEntry, chosen from a key's struct by TypeOf, or set directly for
// name lists. StoredSettingText switches over them, and a new kind without a case there would be
// accepted as typed, unchecked.
enum class SettingType {
    // Also covers the PathString rows, whose key struct derives from StringKey; typed text is
    // taken as it is, with no check that a path exists.
    String,
    Integer,
    Boolean,
    // The default is an int, so its catalogue text is decimal: ColorLow shows as "16711680", hex
    // FF0000, which is pure blue in the $00BBGGRR order.
    Color,
    // The default is text and appears in the catalogue unchanged, "$0000000FF" for ColorNo. Typed
    // input passes the same ParseInteger check as for Color.
    StrictColor,
    // The value names are the data, so a row has neither a name nor a default.
    NameList,
    // One default serves each index of the section: ColumnWidths gives "15" for "0" and for "7"
    // alike.
    IndexedInteger,
    IndexedBoolean
};

// X(kind, identifier, section, name, default)
#define TASKLANE_SETTINGS(X)                                                                       \
    X(Bool, RunMinimized, "StartUp", "RunMinimized", false)                                        \
    X(Bool, RunWithWindows, "StartUp", "RunWithWindows", false)                                    \
    X(Bool, AutoLogCompleted, "StartUp", "AutoLogCompleted", false)                                \
    X(Bool, ShowChecked, "StartUp", "ShowChecked", true)                                           \
    X(String, StartupDataset, "StartUp", "Dataset", "")                                            \
    X(Bool, StartupDatasetUsedLast, "StartUp", "DatasetUsedLast", true)                            \
    X(PathString, SourcePath, "StartUp", "SourcePath", DynamicDefault::ProgramDataFolder)          \
    X(String, Language, "StartUp", "Language", "Native")                                           \
    X(PathString, BackupPath, "StartUp", "BackupPath", DynamicDefault::ProgramFile)                \
    X(PathString, ExportPath, "StartUp", "ExportPath", DynamicDefault::ProgramDataFolder)          \
    X(Int, SizeWidth, "Size", "Width", 625)                                                        \
    X(Int, SizeHeight, "Size", "Height", 400)                                                      \
    X(Int, MemoHeight, "Size", "MemoHeight", 139)                                                  \
    X(Int, VSplit, "Size", "vSplit", 257)                                                          \
    X(Bool, MemoVisible, "Size", "MemoVisible", true)                                              \
    X(Bool, CalendarVisible, "Size", "CalendarVisible", true)                                      \
    X(Bool, StayOnTop, "Position", "StayOnTop", false)                                             \
    X(Int, SortingColumn, "Sorting", "Column", 1)                                                  \
    X(Bool, SortingDirection, "Sorting", "Direction", true)                                        \
    X(Int, PrimKey, "AdvSort", "PrimKey", 3)                                                       \
    X(Int, SecKey, "AdvSort", "SecKey", 4)                                                         \
    X(Int, TerKey, "AdvSort", "TerKey", 2)                                                         \
    X(Bool, PrimDir, "AdvSort", "PrimDir", true)                                                   \
    X(Bool, SecDir, "AdvSort", "SecDir", true)                                                     \
    X(Bool, TerDir, "AdvSort", "TerDir", true)                                                     \
    X(Bool, AdvancedSort, "AdvSort", "AdvancedSort", true)                                         \
    X(Int, FilterDate, "Filter", "Date", 0)                                                        \
    X(Color, ColorLow, "Colors", "Low", 16711680)                                                  \
    X(Color, ColorMedium, "Colors", "Medium", 32768)                                               \
    X(StrictColor, ColorHigh, "Colors", "High", "$000000080")                                      \
    X(StrictColor, ColorNo, "Colors", "No", "$0000000FF")                                          \
    X(StrictColor, ColorAdvanced, "Colors", "Advanced", "$000000000")                              \
    X(StrictColor, ColorCursor, "Colors", "Cursor", "$00000FFFF")                                  \
    X(Bool, DefaultCursor, "Colors", "DefaultCursor", true)                                        \
    X(Bool, VerticalLines, "Display", "VerticalLines", true)                                       \
    X(Bool, HorizLines, "Display", "HorizLines", true)                                             \
    X(String, FontName, "Font", "Name", "Ms Sans Serif")                                           \
    X(Int, FontSize, "Font", "Size", 8)                                                            \
    X(Int, FontHeight, "Font", "Height", -11)                                                      \
    X(Bool, FontBold, "Font", "Bold", false)                                                       \
    X(Bool, FontItalic, "Font", "Italic", false)                                                   \
    X(Bool, Overdue, "Other", "Overdue", true)                                                     \
    X(Bool, NotesMarks, "Other", "NotesMarks", true)                                               \
    X(Bool, DisplaySortMarks, "Other", "DisplaySortMarks", true)                                   \
    X(Bool, Autosize, "Other", "Autosize", true)                                                   \
    X(Int, DefaultPriority, "Other", "DefaultPriority", 1)                                         \
    X(Int, CalendarPage, "Other", "Calendar", 0)                                                   \
    X(Bool, MoreInfo, "Other", "MoreInfo", false)                                                  \
    X(Int, EveryInfo, "Other", "EveryInfo", 0)                                                     \
    X(String, Item0, "Other", "Item0", "")                                                         \
    X(Int, DefaultProject, "Defaults", "Project", -1)                                              \
    X(Int, DefaultAssignee, "Defaults", "Assignee", -1)                                            \
    X(Bool, NoDefProject, "Defaults", "NoDefProject", true)                                        \
    X(Bool, NoDefAssignee, "Defaults", "NoDefAssignee", true)                                      \
    X(Int, DefaultDueDate, "Defaults", "Due date", 2)                                              \
    X(Int, DefaultDueDatePlus, "Defaults", "Due date plus", 1)                                     \
    X(Bool, MoveToTop, "Editing", "MoveToTop", true)                                               \
    X(Bool, RollOverOnCheck, "Editing", "RollOverOnCheck", false)                                  \
    X(Bool, ConfirmExit, "Confirmations", "Exit", true)                                            \
    X(Bool, ConfirmTaskDeletion, "Confirmations", "TaskDeletion", true)                            \
    X(Bool, ConfirmDataCleanup, "Confirmations", "DataCleanup", true)                              \
    X(Bool, ConfirmSpecialDeletion, "Confirmations", "SpecialDeletion", true)                      \
    X(Bool, ConfirmSpecialChange, "Confirmations", "SpecialChange", true)                          \
    X(Bool, AlarmsEnabled, "Alarms", "Enabled", true)                                              \
    X(Bool, AlarmsRepeat, "Alarms", "Repeat", false)                                               \
    X(String, AlarmsSoundFile, "Alarms", "SoundFile", "")                                          \
    X(Int, WeekStart, "Calendar", "WeekStart", 0)                                                  \
    X(Int, CalendarClick, "Calendar", "Click", 0)                                                  \
    X(Int, IconStyle, "Icon", "IconStyle", 1)                                                      \
    X(Bool, StarIcon, "Icon", "StarIcon", true)                                                    \
    X(Bool, ToolbarFlat, "Toolbar", "Flat", true)                                                  \
    X(Bool, ToolbarWrap, "Toolbar", "Wrap", false)                                                 \
    X(Bool, ToolbarCaptions, "Toolbar", "Captions", true)                                          \
    X(Bool, ToolbarSmallFont, "Toolbar", "SmallFont", true)                                        \
    X(String, PrintFontName, "PrintFont", "Name", "Arial")                                         \
    X(Int, PrintFontSize, "PrintFont", "Size", 9)                                                  \
    X(Int, PrintFontHeight, "PrintFont", "Height", -12)                                            \
    X(Bool, PrintFontBold, "PrintFont", "Bold", false)                                             \
    X(Bool, PrintFontItalic, "PrintFont", "Italic", false)                                         \
    X(Int, PrintMeasureUnit, "PrintMargins", "MeasureUnit", 0)                                     \
    X(String, PrintMarginLeft, "PrintMargins", "Left", "1")                                        \
    X(String, PrintMarginRight, "PrintMargins", "Right", "1")                                      \
    X(String, PrintMarginTop, "PrintMargins", "Top", "1")                                          \
    X(String, PrintMarginBottom, "PrintMargins", "Bottom", "2")                                    \
    X(Bool, PrintWordWrap, "PrintProperties", "WordWrap", true)                                    \
    X(Bool, PrintGridLines, "PrintProperties", "GridLines", true)                                  \
    X(Int, MainShowCmd, "Forms\\Position", "ShowCmd", 1)                                           \
    X(Bool, FilterFormProjectDontCare, "Forms\\Filter", "cbProject.Checked", true)                 \
    X(Bool, FilterFormAssigneeDontCare, "Forms\\Filter", "cbAssignee.Checked", true)               \
    X(Int, FilterFormDate, "Forms\\Filter", "rgDate.ItemIndex", 0)                                 \
    X(String, FilterFormCheckedProjects, "Forms\\Filter", "clProjects.Checked", "")                \
    X(String, FilterFormCheckedAssignees, "Forms\\Filter", "clAssignees.Checked", "")

// X(identifier, section, default)
#define TASKLANE_INDEXED_SETTINGS(X)                                                               \
    X(IndexedInt, ColumnWidths, "Columns", 15)                                                     \
    X(IndexedInt, ColumnsOrder, "ColumnsOrder", -2)                                                \
    X(IndexedBool, VisibleColumns, "VisibleColumns", true)                                         \
    X(IndexedBool, ToolbarButtons, "ToolbarButtons", false)

// X(identifier, section). The doubled backslash is a single one in the stored section name. These
// sections are separate from "Filter", which holds Date: lookups compare the whole section text,
// so neither finds the other.
#define TASKLANE_NAME_LIST_SETTINGS(X)                                                             \
    X(FilterProject, "Filter\\Project")                                                            \
    X(FilterAssignee, "Filter\\Assignee")

namespace keys {
// Pastes the kind onto Key_t to pick the struct: the SizeWidth row becomes inline constexpr
// IntKey_t SizeWidth{"Size", "Width", 625}. A kind with no matching _t name does not compile. The
// inline lets several source files include the header and share one constant; constexpr means
// there is no start-up order to mind.
#define TASKLANE_DECLARE_KEY(kind, id, section, name, def)                                         \
    inline constexpr kind##Key_t id{section, name, def};
// Each kind of the list above names the struct it is declared with.
using BoolKey_t = BoolKey;
using IntKey_t = IntKey;
using StringKey_t = StringKey;
using ColorKey_t = ColorKey;
using StrictColorKey_t = StrictColorKey;
// A path row carries a DynamicDefault as its last argument, where StringKey expects text, so the
// row cannot initialise a StringKey directly. This struct adds no members, so code that takes a
// StringKey by reference or by value loses nothing.
struct PathStringKey_t : StringKey {
    // SourcePath ends up with section "StartUp", name "SourcePath" and dynamic ProgramDataFolder;
    // ResolveDynamicDefault supplies the real folder at run time. This must stay constexpr,
    // because the keys built with it are.
    constexpr PathStringKey_t(const char* s, const char* n, DynamicDefault d)
        : StringKey{s, n, "", d}
    {
    }
};
// Must come after the _t aliases and PathStringKey_t, which the expansion uses, and inside keys,
// since BuildCatalogue names the constants as keys::id. An identifier used twice is a compile
// error; a section and name pair used twice is not, and FindCatalogueEntry would return the first.
TASKLANE_SETTINGS(TASKLANE_DECLARE_KEY)
#undef TASKLANE_DECLARE_KEY

#define TASKLANE_DECLARE_INDEXED(kind, id, section, def)                                           \
    inline constexpr kind##Key id{section, def};
TASKLANE_INDEXED_SETTINGS(TASKLANE_DECLARE_INDEXED)
#undef TASKLANE_DECLARE_INDEXED

#define TASKLANE_DECLARE_LIST(id, section) inline constexpr NameListKey id{section};
TASKLANE_NAME_LIST_SETTINGS(TASKLANE_DECLARE_LIST)
#undef TASKLANE_DECLARE_LIST

// Placement records live in "Forms\<subkey>".
namespace forms {
// This subkey shares its section with the catalogue: "Forms\Position" also holds the ShowCmd value
// of MainShowCmd. The text here and in that row must stay equal for both to land in one section.
inline constexpr const char* Position = "Position";
// The subkeys from here on, Filter apart, have no catalogue row, so FindCatalogueEntry returns
// nothing for a section such as "Forms\AlarmForm".
inline constexpr const char* AlarmForm = "AlarmForm";
inline constexpr const char* CleanUpForm = "CleanUpForm";
inline constexpr const char* DatasetPropertiesForm = "DatasetPropertiesForm";
inline constexpr const char* ErrorForm = "ErrorForm";
inline constexpr const char* ExportForm = "ExportForm";
// "Forms\Filter" also has rows in the settings list, such as rgDate.ItemIndex and
// clProjects.Checked, so a placement record must not use those value names.
inline constexpr const char* Filter = "Filter";
inline constexpr const char* FindForm = "FindForm";
inline constexpr const char* ImportForm = "ImportForm";
inline constexpr const char* LogForm = "LogForm";
inline constexpr const char* ManagerForm = "ManagerForm";
inline constexpr const char* PasswordForm = "PasswordForm";
inline constexpr const char* PreferencesForm = "PreferencesForm";
inline constexpr const char* PreviewForm = "PreviewForm";
inline constexpr const char* PrintForm = "PrintForm";
inline constexpr const char* SortForm = "SortForm";
inline constexpr const char* SpecialForm = "SpecialForm";
inline constexpr const char* StartupForm = "StartupForm";
inline constexpr const char* SyncForm = "SyncForm";
// A further form needs a subkey text of its own, or its placement record would share a section
// with another form's.
inline constexpr const char* TaskForm = "TaskForm";
}  // namespace forms
}  // namespace keys

// One row of the catalogue, for tools that look values up by section and name.
struct CatalogueEntry {
    QString section;
    // A row found for an indexed or list section keeps this empty, so the caller must hold on to
    // the name it asked for.
    QString name;  // empty for indexed and name-list sections
    SettingType type;
    // Booleans are "1" or "0" and integers decimal, such as "-11" for FontHeight. A path row holds
    // the folder or file resolved at the call that built it; a name list has a null string.
    QString defaultText;  // the default as stored text
};
// Rows come back by value in the order named settings, indexed sections, name lists. A list the
// caller keeps does not follow later changes of the path defaults.
QList<CatalogueEntry> SettingsCatalogue();
// The entry for a section and value name (compared without regard to case).
std::optional<CatalogueEntry> FindCatalogueEntry(const QString& section, const QString& name);

// The text a value of `type` is stored as, from a text a person typed: a boolean from true or
// false, yes or no, on or off, 1 or 0 (in any case) as "1" or "0"; a number (integer or colour)
// as typed when the program reads it as one; any other type as typed. Nothing when the text does
// not fit the type.
std::optional<QString> StoredSettingText(SettingType type, const QString& typed);

class SettingsStore;
// Whether a list colour's value or the list font is still the one the program starts with (an
// absent value reads as it; the options dialog writes every value back, chosen or not). Such
// values follow the desktop instead: its palette, its general font.
bool IsDefaultColor(const ColorKey& key, int value);
// Parses the key's text default first: ColorHigh's "$000000080" is hex 80, so the value 128 counts
// as the default. The ColorKey form compares its int directly.
bool IsDefaultColor(const StrictColorKey& key, int value);
// Looks at the name alone, ignoring case and outer spaces; a list font of another size or in bold
// still counts as the default one. An empty name does not.
bool IsDefaultFontName(const QString& name);
