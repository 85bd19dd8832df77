#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// The sync account of one dataset and what it last agreed with the server. It lives in the
// program data folder, one file per dataset named by a hash of the dataset's canonical folder,
// never in the dataset folder (which users copy and back up). Losing it is safe: the next sync
// starts over from a full listing. No password is ever in it.

struct SyncAccount {
    QString server;  // the address given at set-up
    QString user;
    QString collection;       // the calendar collection's URL
    QString calendarName;     // its display name when set up
    QString passwordCommand;  // empty: the password is in the secret store
    QString trustedFingerprint;
    int intervalMinutes = 0;  // 0: no periodic sync
    bool syncAtStartAndExit = false;
};

// One to-do as last agreed with the server.
struct SyncItem {
    QString href;           // percent-encoded path of the member
    QString etag;           // its entity tag then
    QByteArray agreedText;  // the task's cells both sides had, as UTF-8 joined by TAB
    QDateTime localChange;  // UTC: when the task was first seen changed here since; else invalid
    bool own = false;       // the server's copy is the program's own writing of agreedText
};

struct SyncState {
    SyncAccount account;
    QString syncToken;
    QString ctag;
    QDateTime lastSync;  // UTC; invalid: never
    QString lastError;   // the last sync's failure, empty after a success
    QDateTime lastErrorTime;
    QMap<QString, SyncItem> items;  // by UID
    // The digest of the agreed texts (AgreedDigest): a task table with the same digest holds
    // them all, unchanged. 0: not known.
    quint64 agreedDigest = 0;

    bool HasAccount() const { return !account.collection.isEmpty(); }
    // What the server side was: after a change of collection everything is new.
    void ForgetServerState();
};

// A digest of agreed texts that does not depend on their order: the sum of a hash of each.
quint64 TextDigest(QByteArrayView text);
quint64 AgreedDigest(const QMap<QString, SyncItem>& items);

// The dataset's key: a hash of its canonical folder (links resolved), the same for every
// spelling of the folder.
QString DatasetSyncId(const QString& datasetFolder);
QString SyncStateFolder();
QString SyncStatePath(const QString& datasetFolder);
// The canonical folder as kept in the file.
QString CanonicalDatasetFolder(const QString& datasetFolder);

// The file's text and back. Parse returns false with the reason for a text it cannot read
// whole; `folder` receives the dataset folder the file was written for.
QByteArray FormatSyncState(const QString& datasetFolder, const SyncState& state);
bool ParseSyncState(const QByteArray& text, SyncState& state, QString& folder, QString& error);

// Whether the dataset has a sync account (its state file is there), without reading it.
bool DatasetHasSyncAccount(const QString& datasetFolder);

enum class SyncStateLoad { Missing, Loaded, Damaged };
// A file written for another folder (a hash that collides) counts as missing.
SyncStateLoad LoadSyncState(const QString& datasetFolder, SyncState& state, QString* error);
// Atomic, readable by the user alone.
bool SaveSyncState(const QString& datasetFolder, const SyncState& state, QString* error);
bool RemoveSyncState(const QString& datasetFolder, QString* error);

// Backslash escapes for one field: \\ \t \n \r and \xHH for other control characters.
QString EscapeField(const QString& text);
bool UnescapeField(const QString& text, QString& out);
// The same on UTF-8 text.
void AppendEscapedBytes(QByteArray& out, QByteArrayView text);
bool UnescapeBytes(QByteArrayView text, QByteArray& out);
