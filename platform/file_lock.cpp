#include "platform/file_lock.h"

#include "platform/paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString& lockPath, int timeoutMs)
{
    const int handle = ::open(QFile::encodeName(lockPath).constData(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0) {
        error = ErrnoText(lockPath, errno);
        return;
    }
    // Holders keep it for one read-change-write of a small file: a short poll is enough, and
    // a holder that hangs cannot hang this program.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
            fd = handle;
            return;
        }
        const int err = errno;
        if ((err != EWOULDBLOCK && err != EINTR) || deadline.hasExpired()) {
            ::close(handle);
            error = ErrnoText(lockPath, err);
            return;
        }
        QThread::msleep(2);
    }
}

FileLock::~FileLock()
{
    if (fd >= 0)
        ::close(fd);  // releases the lock
}
