#pragma once

#include <QString>

// A file inside a folder; never doubles the separator, so a root folder works as it is.
QString JoinPath(const QString& folder, const QString& name);
// "path: " and the system's own words for the error number, the path as the platform writes it.
QString ErrnoText(const QString& path, int err);

// Writable per-user files (datasets list, toolbar order, the default dataset):
// $TASKLANE_HOME when set, else the per-user application data folder.
QString ProgramDataFolder();
// Makes that folder when it is missing, as every first use must (false when it cannot be made).
bool MakeProgramDataFolder();
// Read-only shipped files (language files, help): beside the program.
QString ShippedFilesFolder();
// The settings file of the current user.
QString SettingsFilePath();
// The full path of the running program file (the GUI program when called from the CLI).
QString ProgramFilePath();
// The per-user autostart folder of the desktop.
QString AutostartFolder();
// The user's private folder for sockets and locks of this login: $XDG_RUNTIME_DIR when it is
// a folder of this user's that no one else may enter, else a private folder under the user's
// cache folder. Empty when neither can be had.
QString PrivateRuntimeFolder();
// Creates the missing folders of `path` readable by the user alone (0700); folders that exist
// already are left as they are. False when the folder is not there afterwards.
bool MakePrivateFolder(const QString& path);

inline constexpr const char* ProductName = "Tasklane PRO";
inline constexpr const char* MakerName = "Kestrel Bay";
