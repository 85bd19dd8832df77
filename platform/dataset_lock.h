#pragma once

#include <QString>

// The lock of an active dataset: "tlanepro.dta" in its folder, held open with an exclusive
// write lock for as long as the dataset is in use. A second program on this or another
// machine (over a network folder) cannot take it; reading the dataset stays possible.
class DatasetLock {
public:
    DatasetLock() = default;
    ~DatasetLock();
    DatasetLock(const DatasetLock&) = delete;
    DatasetLock& operator=(const DatasetLock&) = delete;

    // Creates the lock file when missing and takes the lock; false when another program
    // holds it or the folder is not writable.
    bool Open(const QString& folder);
    void Close();
    bool IsHeld() const { return fd >= 0; }
    const QString& Folder() const { return folder; }
    // True when the lock is held on the lock file that `folder` holds now (not on one that was
    // deleted or lives in a folder that was replaced meanwhile).
    bool Covers(const QString& folder) const;
    void Swap(DatasetLock& other) noexcept;

    static constexpr const char* FileName = "tlanepro.dta";

private:
    int fd = -1;
    QString folder;
};
