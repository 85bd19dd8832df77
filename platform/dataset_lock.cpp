/*
 * Holds an fcntl lock on one file in the dataset folder, with the open descriptor standing for the
 * lock. Open and OpenShared first drop any earlier lock, then work on a local handle and store it
 * in `fd`, with `folder`, only after each check has passed; a failed call thus leaves the object
 * unlocked with `error` set. ShareWithReaders downgrades the lock on that same descriptor, and
 * Covers compares the descriptor with the file now at the path.
 */
#include "platform/dataset_lock.h"

#include "platform/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

DatasetLock::~DatasetLock()
{
    Close();
}

// Returns false so that a caller can record the failure and leave in one statement; InUse leaves
// `reason` empty.
bool DatasetLock::Refuse(Error kind, const QByteArray& path, int err)
{
    error = kind;
    reason = kind == Error::NotWritable ? ErrnoText(QFile::decodeName(path), err) : QString();
    return false;
}

bool DatasetLock::Open(const QString& dataFolder)
{
    Close();
    error = Error::None;
    reason.clear();
    const QByteArray path = QFile::encodeName(JoinPath(dataFolder, QString::fromLatin1(FileName)));
    // Never follow a link planted in the lock's place: the create would make a file anywhere.
    const int handle =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0)
        return Refuse(Error::NotWritable, path, errno);
    // errno is passed as an argument, so it is read before the close can overwrite it.
    auto refuse = [&](Error kind, const QByteArray& about, int err) {
        ::close(handle);
        return Refuse(kind, about, err);
    };
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(Error::NotWritable, path, EINVAL);
    if (SetLock(handle, F_WRLCK) != 0)
        return refuse(errno == EAGAIN || errno == EACCES ? Error::InUse : Error::NotWritable, path,
                      errno);
    // Emptied only once the lock is held, so a file in use elsewhere is not altered.
    if (::ftruncate(handle, 0) != 0)
        return refuse(Error::NotWritable, path, errno);
    // The lock file alone may be writable in a folder that is not: nothing could be saved.
    const QByteArray folderPath = QFile::encodeName(QDir::fromNativeSeparators(dataFolder));
    if (::faccessat(AT_FDCWD, folderPath.constData(), W_OK, AT_EACCESS) != 0)
        return refuse(Error::NotWritable, folderPath, errno);
    fd = handle;
    folder = dataFolder;
    return true;
}

// Does not wait: a conflicting lock gives nonzero at once, with errno EAGAIN or EACCES for the
// callers to test.
int DatasetLock::SetLock(int handle, short type)
{
    // An open-file-description lock belongs to this handle alone: another handle of the same
    // process conflicts with it too, and closing some other handle of the file keeps it.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 reaches to the end of the file however it grows, so the emptied file is covered
    // too.
    lock.l_len = 0;
    int rc = ::fcntl(handle, F_OFD_SETLK, &lock);
    if (rc != 0 && errno == EINVAL)
        rc = ::fcntl(handle, F_SETLK, &lock);  // file systems without them
    return rc;
}

bool DatasetLock::OpenShared(const QString& dataFolder, int waitMs)
{
    Close();
    error = Error::None;
    reason.clear();
    const QByteArray path = QFile::encodeName(JoinPath(dataFolder, QString::fromLatin1(FileName)));
    // Without O_NONBLOCK a pipe in this place would block the open until a writer came.
    const int handle = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return Refuse(Error::NotWritable, path, errno);
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(handle);
        return Refuse(Error::NotWritable, path, EINVAL);
    }
    // Writers hold it for one command; a short poll is enough.
    const QDeadlineTimer deadline(waitMs);
    // The deadline is checked after a failed try: with `waitMs` 12 the tries fall near 0, 5, 10
    // and 15 ms, and the last one decides.
    while (SetLock(handle, F_RDLCK) != 0) {
        const int err = errno;
        if ((err != EAGAIN && err != EACCES && err != EINTR) || deadline.hasExpired()) {
            ::close(handle);
            return Refuse(err == EAGAIN || err == EACCES ? Error::InUse : Error::NotWritable, path,
                          err);
        }
        QThread::msleep(5);
    }
    fd = handle;
    folder = dataFolder;
    return true;
}

bool DatasetLock::ShareWithReaders()
{
    return fd >= 0 && SetLock(fd, F_RDLCK) == 0;
}

// Closing the descriptor releases the lock; `error` and `reason` stay readable.
void DatasetLock::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    folder.clear();
}

bool DatasetLock::Covers(const QString& dataFolder) const
{
    if (fd < 0 || dataFolder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(JoinPath(dataFolder, QString::fromLatin1(FileName)));
    struct stat held {};
    struct stat named {};
    // lstat makes a link put in the file's place count as a different file.
    if (::fstat(fd, &held) != 0 || ::lstat(path.constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The descriptors change owners without being closed, so neither lock is released.
void DatasetLock::Swap(DatasetLock& other) noexcept
{
    std::swap(fd, other.fd);
    std::swap(folder, other.folder);
    std::swap(error, other.error);
    std::swap(reason, other.reason);
}
