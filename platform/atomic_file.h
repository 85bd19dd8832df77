#pragma once

#include "platform/file_identity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a whole file atomically: a temporary file beside it is written, synced and renamed
// over the old one, so a crash or a full disk leaves either the old or the new file. A path
// that is a symbolic link is written through: the link's final target is replaced and the link
// stays. A file the user may not write is refused like any failed write. On failure the old
// file is untouched and `error` (when given) says why. A rewritten file keeps the mode of the
// old one, a new file gets 0666 less the umask; `forcedMode` overrides both. `written` (when
// given) receives the identity of the new file.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         int forcedMode = -1, FileIdentity* written = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr);

// Removes the temporary files that interrupted writes of these files of `folder` left behind
// (beside each file's link target, where the writes go). Only safe while no other program
// writes them, i.e. under the lock that guards them. Returns how many were removed.
int RemoveLeftoverTemporaries(const QString& folder, const QStringList& fileNames);

// Test hook of the file layer: the next writes fail after `bytes` bytes (-1 switches it off).
void InjectWriteFailureAfter(qint64 bytes);
