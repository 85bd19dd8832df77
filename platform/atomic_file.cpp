/*
 * Replaces files so that a reader finds either the old contents or the new, and reads files whole.
 * New data goes to a temporary file beside the target, is flushed to disk and then renamed over
 * it; a failure on the way removes the temporary file and leaves the target as it was. The write
 * failure limit is shared by the whole process.
 */
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Negative means no limit. The limit applies to each WriteAll call separately and stays set until
// it is changed.
qint64 injectedFailureAfter = -1;

QString ErrnoText(const QString& what, const QString& path, int err)
{
    return what + QStringLiteral(" \"") + path + QStringLiteral("\": ") +
           QString::fromLocal8Bit(std::strerror(err));
}

bool WriteAll(int fd, const char* data, qint64 size, int& err)
{
    qint64 written = 0;
    while (written < size) {
        qint64 chunk = size - written;
        if (injectedFailureAfter >= 0) {
            if (written >= injectedFailureAfter) {
                err = ENOSPC;
                return false;
            }
            // With a limit of 10 and 25 bytes to write, at most 10 are written before the next
            // pass reports a full disk. Data of exactly 10 bytes still succeeds.
            chunk = std::min(chunk, injectedFailureAfter - written);
        }
        const ssize_t n = ::write(fd, data + written, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        written += n;
    }
    return true;
}

// Flushing the folder makes the rename itself durable. Its failure is not reported, because the
// new file is already in place.
void SyncFolder(const QByteArray& folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}
}  // namespace

void InjectWriteFailureAfter(qint64 bytes)
{
    injectedFailureAfter = bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         int forcedMode)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkstemp fills in the X characters in this buffer.
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error)
            *error =
                ErrnoText(QStringLiteral("Cannot create a file in"), info.absolutePath(), errno);
        return false;
    }
    // Keep the mode of the file being replaced; a new file gets the requested one.
    struct stat old {};
    // mkstemp creates the file readable and writable by its owner alone, so the mode has to be set
    // explicitly.
    mode_t wanted = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0644);
    if (forcedMode >= 0)
        wanted = mode_t(forcedMode);
    ::fchmod(fd, wanted);
    int err = 0;
    bool ok = WriteAll(fd, data.constData(), data.size(), err);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (error)
            *error = ErrnoText(QStringLiteral("Cannot write"), path, err);
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray& data, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    data = f.readAll();
    // readAll has no failure result of its own, so the error state is checked afterwards; data may
    // then hold a partial read.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
