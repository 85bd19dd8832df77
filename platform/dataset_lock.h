#pragma once

#include <QString>

// The lock of an active dataset: "tlanepro.dta" in its folder, held open with an exclusive
// write lock for as long as the dataset is in use. A second program on this or another
// machine (over a network folder) cannot take it; reading the dataset stays possible.
class DatasetLock {
public:
    // Why Open failed: another program holds the lock, or this program cannot open the
    // dataset for writing at all (a read-only folder, a lock file that is not a plain file).
    enum class Error { None, InUse, NotWritable };

    DatasetLock() = default;
    ~DatasetLock();
    DatasetLock(const DatasetLock&) = delete;
    DatasetLock& operator=(const DatasetLock&) = delete;

    // Creates the lock file when missing, takes the lock and empties the file; false when
    // another program holds it or the folder cannot be written (see LastError).
    bool Open(const QString& folder);
    // Takes the lock shared with other readers (who read the dataset as one state while no
    // writer changes it), waiting up to `waitMs` while a writer holds it (InUse after that).
    // The lock file is neither made nor emptied: without one there is nothing to take.
    bool OpenShared(const QString& folder, int waitMs);
    // The held lock becomes one shared with readers, with no moment unlocked in between.
    bool ShareWithReaders();
    void Close();
    bool IsHeld() const { return fd >= 0; }
    const QString& Folder() const { return folder; }
    // True when the lock is held on the lock file that `folder` holds now (not on one that was
    // deleted or replaced meanwhile, or that lives in a folder that was replaced).
    bool Covers(const QString& folder) const;
    // The same for the folder the lock was taken in.
    bool StillHeld() const { return Covers(folder); }
    void Swap(DatasetLock& other) noexcept;

    // The outcome of the last Open, and for NotWritable the system's reason with the path.
    Error LastError() const { return error; }
    const QString& ErrorReason() const { return reason; }

    static constexpr const char* FileName = "tlanepro.dta";

private:
    bool Refuse(Error kind, const QByteArray& path, int err);
    static int SetLock(int handle, short type);

    int fd = -1;
    QString folder;
    Error error = Error::None;
    QString reason;
};
