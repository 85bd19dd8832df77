/*
 * Builds a FileIdentity from a path or an open descriptor; a failed stat gives the default value
 * with `exists` false, so two missing files compare equal.
 */
#include "platform/file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace {
FileIdentity FromStat(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return id;
}
}  // namespace

FileIdentity IdentityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return FromStat(st);
}

FileIdentity IdentityOfHandle(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return FromStat(st);
}
