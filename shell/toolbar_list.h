#pragma once

#include "shell/command_ids.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class SettingsStore;

// One of the fixed toolbar entries: the button's name, the text that stands for it in the order
// file and in the options dialog's list, its hint ("tooltip|status text", none for separators),
// its caption, whether a first run shows it, and its picture, which also selects its command.
struct ToolbarEntry {
    const char* name;
    const char* menuPath;
    const char* hint;
    const char* caption;
    bool defaultVisible;
    int imageIndex;  // -1: a separator
};
inline constexpr int ToolbarEntryCount = 38;
inline constexpr const char* ToolbarSeparator = "[Separator]";
const std::array<ToolbarEntry, ToolbarEntryCount>& ToolbarEntries();
// The first entry of an order-file line's text; -1 for a separator or a text of no entry.
int ToolbarEntryOfLine(const QString& text);

// Pictures without an entry of their own: the Checked button while completed tasks are hidden,
// and the tray menu's Restore.
inline constexpr int ShowCompletedPicture = 23;
inline constexpr int RestorePicture = 24;
inline constexpr int ShowCheckedEntry = 18;

// The command (the main window's action) of a picture; none for pictures without one.
std::optional<CommandId> ToolbarCommandId(int imageIndex);

// The toolbar's order and visibility: one item per line of "toolbar.ini", ticked when the
// position is shown ("ToolbarButtons" / line number).
struct ToolbarItem {
    QString text;
    bool checked = false;
    bool operator==(const ToolbarItem&) const = default;
};
using ToolbarList = QList<ToolbarItem>;

// "toolbar.ini" in the program data folder.
QString ToolbarOrderFilePath();
// From the order file and the visibility settings. A missing or unreadable file gives the
// defaults (the settings are then not consulted); a short one the table order, each position's
// visibility read from the settings.
void LoadToolbarList(const SettingsStore& store, ToolbarList& list);
// Writes the order file (atomically), then the visibility of every position. False, with the
// reason, when the file could not be written; the settings are then left as they were.
bool SaveToolbarList(SettingsStore& store, const ToolbarList& list, QString* error = nullptr);
// Every entry in table order with its default visibility.
void ResetToolbarList(ToolbarList& list);

// What a toolbar built from `list` shows, left to right: the entry of each ticked item (-1 for
// a separator); ticked lines that name no entry show nothing.
QList<int> ToolbarControls(const ToolbarList& list);
