#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file atomically: a temporary file in the same folder is written, synced and
// renamed over the old one, so a crash or a full disk leaves either the old or the new file.
// On failure the old file is untouched and `error` (when given) says why. The new file keeps
// the mode of the old one (0644 when new) unless `forcedMode` is given.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         int forcedMode = -1);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr);

// Test hook of the file layer: the next writes fail after `bytes` bytes (-1 switches it off).
void InjectWriteFailureAfter(qint64 bytes);
