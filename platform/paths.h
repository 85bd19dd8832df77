#pragma once

#include <QString>

// A file inside a folder; never doubles the separator, so a root folder works as it is.
QString JoinPath(const QString& folder, const QString& name);

// Writable per-user files (datasets list, toolbar order, the default dataset):
// $TASKLANE_HOME when set, else the per-user application data folder.
QString ProgramDataFolder();
// Read-only shipped files (language files, help): beside the program.
QString ShippedFilesFolder();
// The settings file of the current user.
QString SettingsFilePath();
// The full path of the running program file (the GUI program when called from the CLI).
QString ProgramFilePath();
// The per-user autostart folder of the desktop.
QString AutostartFolder();

inline constexpr const char* ProductName = "Tasklane PRO";
inline constexpr const char* MakerName = "Kestrel Bay";
