/*
 * Keeps the order and visibility of the toolbar's entries. The order is a text file with one menu
 * path per line, while the visible flags are settings numbered by line position, so the two belong
 * together and are loaded and saved together. A fixed table supplies the default order, the
 * default flags and the image indexes. ToolbarControls() turns a loaded list into table positions,
 * and ToolbarCommandId() turns an image index into a command.
 */
#include "shell/toolbar_list.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/output_files.h"
#include "store/text_codec.h"

#include <QFileInfo>
#include <QHash>

namespace {
// clang-format off
constexpr std::array<ToolbarEntry, ToolbarEntryCount> Entries = {{
    {"btnSave", "File-Save data", "Save data|Save program data files", "Save", false, 0},
    {"btnLoad", "File-Load data", "Load data|Load program data files", "Load", false, 1},
    {"btnCleanUp", "File-Purge tasks to log", "Purge tasks to log|Remove unnecessary tasks", "Purge", true, 2},
    {"btnTaskLog", "File-Task log", "View task log|View task log - removed tasks", "Task Log", true, 3},
    {"Space1", ToolbarSeparator, nullptr, "", false, -1},
    {"btnExport", "File-Export tasks", "Export data|Export data to common formats", "Export", false, 4},
    {"btnPrint", "File-Print", "Print|Print reports - reports gallery", "Print", true, 5},
    {"Space2", ToolbarSeparator, nullptr, "", false, -1},
    {"btnMinimize", "File-Minimize", "Minimize to the system tray", "Hide", false, 6},
    {"btnExit", "File-Exit", "Exit program", "Exit", false, 7},
    {"Space3", ToolbarSeparator, nullptr, "", true, -1},
    {"btnAdd", "Task-Add", "Add a new task", "Add", true, 8},
    {"btnRemove", "Task-Delete", "Delete task|Delete selected task", "Delete", true, 9},
    {"btnEdit", "Task-Edit", "Edit task|Edit selected task", "Edit", true, 10},
    {"btnCheck", "Task-Check/unCheck", "Check/unCheck task|Check/UnCheck selected task", "Check", false, 11},
    {"Space4", ToolbarSeparator, nullptr, "", true, -1},
    {"btnFilter", "View-Filter", "Filter|Filter tasks", "Filter", true, 26},
    {"btnAll", "View-Show all tasks", "All tasks|Show all tasks", "Show All", true, 12},
    {"btnShowChecked", "View-Show completed", "Hide completed|Hide completed tasks", "Checked", true, 17},
    {"btnSort", "View-3-level sort", "Perform 3-level sort", "Sort", false, 14},
    {"btnSortSetup", "View-Sort setup", "3-level sort setup", "SortSetup", true, 15},
    {"btnFind", "View-Find", "Find|Find information", "Find", false, 16},
    {"Space5", ToolbarSeparator, nullptr, "", true, -1},
    {"btnAutosize", "View-Autosize columns", "Autosize columns", "Autosize", false, 18},
    {"btnSpecial", "Calendar-Special days list", "Special days|Configure special days list", "Holidays", true, 13},
    {"btnPreferences", "File-Options", "Options|Program preferences", "Options", true, 19},
    {"Space6", ToolbarSeparator, nullptr, "", false, -1},
    {"btnHelp", "Help-Contents", "Help|Help topics", "Help", false, 20},
    {"btnHomePage", "Help-Home page", "Home Page|Visit Tasklane Home Page", "Home", false, 21},
    {"btnAbout", "Help-About", "About|Program information", "About", false, 22},
    {"Space7", ToolbarSeparator, nullptr, "", false, -1},
    {"Space8", ToolbarSeparator, nullptr, "", false, -1},
    {"Space9", ToolbarSeparator, nullptr, "", false, -1},
    {"Space10", ToolbarSeparator, nullptr, "", false, -1},
    {"Space11", ToolbarSeparator, nullptr, "", false, -1},
    {"Space12", ToolbarSeparator, nullptr, "", false, -1},
    {"Space13", ToolbarSeparator, nullptr, "", false, -1},
    {"Space14", ToolbarSeparator, nullptr, "", false, -1},
}};
// clang-format on

// The first entry of each order-file text; separators are told apart by their text alone.
const QHash<QString, int>& EntryByText()
{
    // Built once, at the first call, from the constant table, so the reference handed out stays
    // valid.
    static const QHash<QString, int> byText = [] {
        QHash<QString, int> h;
        for (int i = 0; i < ToolbarEntryCount; ++i) {
            const QString text = QString::fromLatin1(Entries[i].menuPath);
            // The separators share one text, so a later one must not replace the first. They map
            // to -1 rather than to a row, since the text can't tell which of them is meant.
            if (!h.contains(text))
                h.insert(text, Entries[i].imageIndex < 0 ? -1 : i);
        }
        return h;
    }();
    return byText;
}
}  // namespace

const std::array<ToolbarEntry, ToolbarEntryCount>& ToolbarEntries()
{
    return Entries;
}

// Gives the position in the table, not the image index: "File-Export tasks" gives 5, while its
// image index is 4. Both a separator and an unknown text give -1; ToolbarControls() looks in the
// map itself to tell them apart.
int ToolbarEntryOfLine(const QString& text)
{
    return EntryByText().value(text, -1);
}

// The array is indexed by image index, so its order must follow the numbers in the table. No table
// row uses 23 to 25; their empty places keep Filter at 26. Separators, with -1, and numbers past
// the end give no command.
std::optional<CommandId> ToolbarCommandId(int imageIndex)
{
    static const std::optional<CommandId> ids[] = {
        cmd::Backup,       cmd::Restore,       cmd::PurgeTasks,      cmd::ViewTaskLog,
        cmd::ExportTasks,  cmd::Print,         cmd::Minimize,        cmd::Exit,
        cmd::AddTask,      cmd::DeleteTask,    cmd::EditTask,        cmd::CheckTask,
        cmd::ShowAllTasks, cmd::SpecialDays,   cmd::ThreeLevelSort,  cmd::SortSetup,
        cmd::Find,         cmd::ShowCompleted, cmd::AutosizeColumns, cmd::Options,
        cmd::HelpTopics,   cmd::HomePage,      cmd::About,           std::nullopt,
        std::nullopt,      std::nullopt,       cmd::Filter};
    return imageIndex >= 0 && imageIndex < int(std::size(ids)) ? ids[imageIndex] : std::nullopt;
}

QString ToolbarOrderFilePath()
{
    return JoinPath(ProgramDataFolder(), QStringLiteral("toolbar.ini"));
}

// Puts one item per table row in table order, so that list positions and row numbers agree.
void ResetToolbarList(ToolbarList& list)
{
    list.clear();
    list.reserve(ToolbarEntryCount);
    for (const ToolbarEntry& e : Entries)
        list.append({QString::fromLatin1(e.menuPath), e.defaultVisible});
}

void LoadToolbarList(const SettingsStore& store, ToolbarList& list)
{
    QByteArray bytes;
    // When the file can't be read, the list takes the table's own flags and the stored ones are
    // not consulted.
    if (!ReadWholeFile(ToolbarOrderFilePath(), bytes)) {
        ResetToolbarList(list);
        return;
    }
    QStringList lines = ReadTextLines(bytes);
    // An empty line is a line that names no entry; only beyond the full list does it go.
    while (lines.size() > ToolbarEntryCount && lines.last().isEmpty())
        lines.removeLast();
    // Unknown lines are kept as they are, because dropping one would shift the later lines onto
    // their neighbours' flags.
    list.clear();
    for (const QString& line : lines)
        list.append({line, false});
    // A list that is too short is replaced as a whole, but unlike after a failed read the stored
    // flags are still applied below.
    if (list.size() < ToolbarEntryCount)
        ResetToolbarList(list);
    // Each position keeps the default of the table row with its number, whatever its text;
    // positions beyond the table are hidden unless stored otherwise.
    for (int i = 0; i < list.size(); ++i) {
        // If "File-Print" was moved to the first line and no flag is stored, it is hidden:
        // position 0 takes the default of "File-Save data", although the row for Print is visible
        // by default.
        const bool def = i < ToolbarEntryCount && Entries[i].defaultVisible;
        list[i].checked = store.Read(keys::ToolbarButtons, i, def);
    }
}

// Writes the order first and the flags after it. The flags go by position, so if the file can't be
// written the method returns false before touching them; otherwise new flags would apply to the
// old order.
bool SaveToolbarList(SettingsStore& store, const ToolbarList& list, QString* error)
{
    QByteArray bytes;
    // Each line, the last one included, ends in CR LF. The comparison below is byte for byte, so a
    // file with the same entries but other line ends is written again.
    for (const ToolbarItem& item : list)
        bytes += item.text.toUtf8() + "\r\n";
    // Written only when it changes: every start saves the list it has just read.
    const QString path = ToolbarOrderFilePath();
    QByteArray onDisk;
    if (ReadWholeFile(path, onDisk) && onDisk == bytes)
        RemoveLeftoverTemporaries(ProgramDataFolder(), {QFileInfo(path).fileName()});
    else if (!WriteUserFile(path, bytes, -1, error))
        return false;
    SettingsBatch batch(store);
    for (int i = 0; i < list.size(); ++i) {
        // The opposite value serves as the default, so a flag that isn't stored yet always differs
        // and gets written, while one already stored with the right value is left alone.
        if (store.Read(keys::ToolbarButtons, i, !list[i].checked) != list[i].checked)
            store.Write(keys::ToolbarButtons, i, list[i].checked);
    }
    return true;
}

// Lists the visible entries in display order as table positions, with -1 for a separator. Ticked
// lines for "File-Save data", a separator, an unknown text and "File-Exit" give 0, -1, 9.
QList<int> ToolbarControls(const ToolbarList& list)
{
    const QHash<QString, int>& byText = EntryByText();
    QList<int> controls;
    for (const ToolbarItem& item : list) {
        if (!item.checked)
            continue;
        // A lookup with -1 as its default would turn unknown lines into separators; the iterator
        // lets them be left out.
        const auto it = byText.constFind(item.text);
        if (it != byText.cend())
            controls.append(it.value());
    }
    return controls;
}
