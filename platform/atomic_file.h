#pragma once

#include "platform/file_identity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A file's contents made while they are written: `content` hands them to the writer it is given
// a piece at a time and stops when that returns false (the write failed); it returns false when
// it could not make them.
using FilePieceWriter = std::function<bool(QByteArrayView piece)>;
using FileContent = std::function<bool(const FilePieceWriter& write)>;

// Writes a whole file atomically: a temporary file beside it is written, synced and renamed
// over the old one, so a crash or a full disk leaves either the old or the new file. A path
// that is a symbolic link is written through: the link's final target is replaced and the link
// stays. A file the user may not write is refused like any failed write, and so is anything but
// a regular file in the file's place. On failure the old file is untouched and `error` (when
// given) says why. A rewritten file keeps the mode of the old one, a new file gets 0666 less the
// umask; `forcedMode` overrides both. `written` (when given) receives the identity of the new
// file. Leftover temporaries of earlier writes of the same file are removed first.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         int forcedMode = -1, FileIdentity* written = nullptr);
// The same with the contents made while they are written, so that a large file never stands
// whole in memory.
bool WriteFileAtomically(const QString& path, const FileContent& content, QString* error = nullptr,
                         int forcedMode = -1, FileIdentity* written = nullptr);

// Reads a whole file; false when it cannot be opened or read. Links are followed, but only a
// regular file is read: a pipe or a device in its place could keep the reader waiting or never
// end. `notRegular` (when given) tells that refusal apart.
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr,
                   bool* notRegular = nullptr);
// Maps a whole regular file of at least `minSize` bytes read-only: `data` then holds the mapped
// bytes without owning them, `owner` keeps the mapping. False when the file is smaller or is
// no regular file, or cannot be mapped (read it instead). A mapping shows what another program
// writes into the same file in place (this program only ever replaces files whole), so it
// serves reads that end soon after.
bool MapWholeFile(const QString& path, qint64 minSize, QByteArray& data,
                  std::shared_ptr<const void>& owner);

// Removes the temporary files that interrupted writes of these files of `folder` left behind
// (beside each file's link target, where the writes go). A temporary that a running write
// still holds is left alone, so this is safe at any time. Returns how many were removed.
int RemoveLeftoverTemporaries(const QString& folder, const QStringList& fileNames);

// Writes several files as one change: either all of them are replaced or none, after a crash
// too (one file is just written as WriteFileAtomically writes it). Each is written beside its
// target first; `journal` then records them, and only then does each replace its target. A failure
// before the journal is on disk changes nothing (NotWritten); a failure while the files are put in
// place leaves the journal (Unfinished), and FinishInterruptedWrite completes the change. The
// caller holds the lock that guards the files.
struct FileWrite {
    QString path;
    QByteArray data;
    // The caller has followed the links itself: a link in the file's place is not followed.
    bool resolved = false;
    // The mode the file would get is narrowed to this.
    int modeLimit = 07777;
    // When set, the contents are made while they are written instead of taken from `data`.
    FileContent content = nullptr;
};
enum class GroupWrite { Written, NotWritten, Unfinished };
GroupWrite WriteFilesTogether(const QString& journal, const QList<FileWrite>& files,
                              QString* error = nullptr);
// Completes what an interrupted WriteFilesTogether recorded in `journal`: each file not yet in
// place replaces its target, unless the target was changed since; then the journal goes. Run
// under the same lock before anything else writes the files. False when a file could not be
// put in place (the journal then stays for the next try).
bool FinishInterruptedWrite(const QString& journal);
// What a reader that cannot take that lock reads for `path` while `journal` records a change: the
// new version FinishInterruptedWrite would put in its place. False (nothing read) when the
// journal has no version of it waiting, so the file itself is what the finishing would leave.
bool ReadPendingVersion(const QString& journal, const QString& path, QByteArray& data);

// Test hooks of the file layer. The next writes fail after `bytes` bytes (-1 switches it off).
void InjectWriteFailureAfter(qint64 bytes);
// The process is killed just before its n-th rename from now (0: the next one), where a crash
// would stop it; -1 switches it off.
void InjectKillBeforeRename(int n);
