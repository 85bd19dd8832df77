#include "platform/atomic_file.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
qint64 injectedFailureAfter = -1;

// Temporary files are named "<file>.tmp-" and six letters or digits.
constexpr const char* TempInfix = ".tmp-";
constexpr int TempSuffixLength = 6;
constexpr char TempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The file a write to `path` replaces: the final target of a chain of symbolic links (which
// may not exist yet). False with `err` set for a loop or an unreadable link.
bool ResolveLinks(QByteArray& path, int& err)
{
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0) {
            if (errno == EINVAL || errno == ENOENT)
                return true;  // not a link, or nothing there yet
            err = errno;
            return false;
        }
        if (size_t(n) >= sizeof target) {
            err = ENAMETOOLONG;
            return false;
        }
        QByteArray next(target, n);
        path = next.startsWith('/') ? next : FolderOf(path) + '/' + next;
    }
    err = ELOOP;
    return false;
}

// A new temporary file beside `target`, created as a new file is (0666 less the umask).
int CreateTemporary(const QByteArray& target, QByteArray& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + TempInfix;
        for (int i = 0; i < TempSuffixLength; ++i)
            temp += TempAlphabet[QRandomGenerator::global()->bounded(int(sizeof TempAlphabet - 1))];
        const int fd =
            ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsTemporaryOf(const QString& candidate, const QString& base)
{
    const QString prefix = base + QLatin1String(TempInfix);
    if (candidate.size() != prefix.size() + TempSuffixLength || !candidate.startsWith(prefix))
        return false;
    return std::all_of(candidate.cbegin() + prefix.size(), candidate.cend(), [](QChar c) {
        return c.unicode() < 128 && std::strchr(TempAlphabet, char(c.unicode())) != nullptr;
    });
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

void SyncFolder(const QByteArray& folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

bool Fail(QString* error, const QByteArray& path, int err)
{
    if (error)
        *error = ErrnoText(QFile::decodeName(path), err);
    return false;
}
}  // namespace

void InjectWriteFailureAfter(qint64 bytes)
{
    injectedFailureAfter = bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         int forcedMode, FileIdentity* written)
{
    QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    int err = 0;
    if (!ResolveLinks(target, err))
        return Fail(error, target, err);
    // The rename would go round the file's own protection: a file the user may not write, or
    // has made read-only for everyone (which binds the administrator too), stays as it is.
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing && (old.st_mode & 0222) == 0)
        return Fail(error, target, EACCES);
    if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return Fail(error, target, errno);

    QByteArray temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0)
        return Fail(error, FolderOf(target), errno);
    if (forcedMode >= 0)
        ::fchmod(fd, mode_t(forcedMode));
    else if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, data.constData(), data.size(), err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && written)
        *written = IdentityOfHandle(fd);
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
        return Fail(error, target, err);
    }
    SyncFolder(FolderOf(target));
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
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

int RemoveLeftoverTemporaries(const QString& folder, const QStringList& fileNames)
{
    // The files' link targets, by the folder they are in: each folder is listed once.
    QHash<QString, QStringList> targets;
    for (const QString& name : fileNames) {
        QByteArray target = QFile::encodeName(QFileInfo(QDir(folder), name).absoluteFilePath());
        int err = 0;
        if (!ResolveLinks(target, err))
            continue;
        const QFileInfo resolved(QFile::decodeName(target));
        targets[resolved.absolutePath()].append(resolved.fileName());
    }
    int removed = 0;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        const QDir dir(it.key());
        const QStringList entries =
            dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString& entry : entries) {
            const bool leftover = std::any_of(it->cbegin(), it->cend(), [&](const QString& file) {
                return IsTemporaryOf(entry, file);
            });
            if (leftover && QFile::remove(dir.filePath(entry)))
                ++removed;
        }
    }
    return removed;
}
