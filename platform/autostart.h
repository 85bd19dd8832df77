#pragma once

#include <QString>

// The desktop's run-at-logon entry (an XDG autostart file named after the program). With a
// program path it is (re)written, with an empty path deleted. Errors are swallowed.
void UpdateRunEntry(const QString& valueName, const QString& programPath);
// The file the entry lives in.
QString RunEntryPath();
