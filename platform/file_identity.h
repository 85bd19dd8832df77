#pragma once

#include <QString>

// What tells one version of a file from another: a save replaces the file (a new inode) and
// changes its size or modification time. Symbolic links are followed.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = -1;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const QString& path);
// The identity of an open file.
FileIdentity IdentityOfHandle(int fd);
