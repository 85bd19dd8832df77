#pragma once

#include "sync/dav_error.h"
#include "sync/sync_merge.h"
#include "sync/sync_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CalDavClient;
class DatasetSession;
class SnoozedAlarms;
class StringTable;

// What one sync did on either side.
struct SyncCounts {
    int sent = 0;          // to-dos written to the server (new or changed)
    int received = 0;      // tasks added or changed here from the server
    int deletedHere = 0;   // tasks deleted here because the server no longer has them
    int deletedThere = 0;  // to-dos deleted on the server because they were deleted here
    int conflicts = 0;     // tasks changed on both sides in the same field
};

// The result of a sync: the changes for the task table, the sync state that goes with them, and
// why the sync stopped when it did. A sync that stops part way hands back what it did before:
// apply it all the same (CommitSyncOutcome); the next sync goes on from there.
struct SyncOutcome {
    SyncChanges changes;
    SyncState state;
    SyncCounts counts;
    DavError error;        // the failure that stopped the sync (the network, the server)
    QStringList problems;  // tasks the server refused, or left for the next sync: it went on
    bool stopped = false;  // asked to stop before the end

    bool Complete() const { return !error.IsError() && problems.isEmpty() && !stopped; }
};

// Where a sync is, for a progress display (and for tests that break a sync off on purpose).
struct SyncProgress {
    enum class Step { Listing, Fetching, Writing };
    Step step = Step::Listing;
    int done = 0;
    int total = 0;
};

// The two-way sync of a task table with the calendar collection of its sync account. It works
// on a copy of the task table and on the sync state as they were when it started, and returns a
// change set: the caller applies it to the table as it is by then (CommitSyncOutcome), so the
// sync can run on a thread of its own while the user goes on editing. Every task it looks at
// must have its UID already (PrepareSyncUids).
//
// Tasks are paired by UID. The server's side is read incrementally: the changes since the last
// sync token (RFC 6578) when there is one, else the collection's ctag, and only when it moved the
// list of entity tags; only to-dos whose tag differs from the agreed one are fetched. A task is
// sent when its cells differ from the agreed ones: a new one with If-None-Match, a changed one
// with If-Match, as a property-by-property update of the server's copy unless that copy is the
// program's own. A task changed on both sides is merged field by field; a 412 is a change from
// elsewhere met on the way, merged and sent again.
class SyncEngine {
public:
    explicit SyncEngine(CalDavClient& client);

    void SetProgress(std::function<void(const SyncProgress&)> report)
    {
        progress = std::move(report);
    }
    // Checked between requests: set, the sync ends there with what it did.
    void SetStopFlag(const std::atomic<bool>* flag) { stop = flag; }
    // How many times a to-do that changes again on the server is merged and sent again.
    void SetWriteAttempts(int attempts) { writeAttempts = attempts; }

    // `now` stamps the to-dos sent and the state; `localChangeTime` is when an unsent local
    // change first seen now was made at the latest (the tasks file's time, say): it decides a
    // conflict against the server's LAST-MODIFIED. Invalid: `now`.
    SyncOutcome Run(const StringTable& tasks, const SyncState& state, const QDateTime& now,
                    const QDateTime& localChangeTime = QDateTime());

private:
    CalDavClient& client;
    std::function<void(const SyncProgress&)> progress;
    const std::atomic<bool>* stop = nullptr;
    int writeAttempts = 3;
};

// Before a sync, on the table itself: every task without a UID (and every repeat of one) gets
// one, which the tasks file must hold before anything is sent (the first Writing step of the
// sync's progress is the latest moment; a sync stopped before it has sent nothing). A snooze of
// such a task follows it to its new UID. The rows given a UID.
QList<int> PrepareSyncUids(StringTable& tasks, SnoozedAlarms* snoozes = nullptr);

// The changes a sync would send: tasks not agreed yet or changed since, and tasks deleted here.
int CountLocalChanges(const StringTable& tasks, const SyncState& state);

// Applies a sync's outcome to the open dataset: the changes into its task table as it is now,
// the tasks file written when they changed it, and only then the sync state (a state ahead of
// the tasks file would take changes from the server for local ones). False with the reason in
// `error` when a file could not be written; `applied` tells what changed in the table.
bool CommitSyncOutcome(DatasetSession& session, const SyncOutcome& outcome, const QDateTime& now,
                       SyncApplied* applied, QString* error);

// The one line that tells the user what a sync did.
QString SyncSummaryText(const SyncCounts& counts);
