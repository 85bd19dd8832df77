#pragma once

#include <QString>

// An exclusive lock between processes on a lock file (flock), held from construction until
// destruction. Waits up to `timeoutMs` for another holder; a lock that could not be taken says
// why in Error().
class FileLock {
public:
    explicit FileLock(const QString& lockPath, int timeoutMs = 10000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsHeld() const { return fd >= 0; }
    const QString& Error() const { return error; }

private:
    int fd = -1;
    QString error;
};
