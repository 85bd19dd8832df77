#include "platform/dataset_lock.h"

#include "platform/paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

DatasetLock::~DatasetLock()
{
    Close();
}

bool DatasetLock::Open(const QString& dataFolder)
{
    Close();
    const QByteArray path = QFile::encodeName(JoinPath(dataFolder, QString::fromLatin1(FileName)));
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (handle < 0)
        return false;
    // An open-file-description lock belongs to this handle alone: another handle of the same
    // process conflicts with it too, and closing some other handle of the file keeps it.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    int rc = ::fcntl(handle, F_OFD_SETLK, &lock);
    if (rc != 0 && errno == EINVAL)
        rc = ::fcntl(handle, F_SETLK, &lock);  // file systems without them
    if (rc != 0) {
        ::close(handle);
        return false;
    }
    fd = handle;
    folder = dataFolder;
    return true;
}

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
    if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void DatasetLock::Swap(DatasetLock& other) noexcept
{
    std::swap(fd, other.fd);
    std::swap(folder, other.folder);
}
