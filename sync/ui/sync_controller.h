#pragma once

#include "sync/credentials.h"
#include "sync/sync_engine.h"
#include "sync/sync_state.h"
#include "sync/ui/dav_jobs.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class TaskListView;
class WindowContext;

// The window's side of sync: the account dialog, and the syncs of the open dataset, each on a
// thread of its own so that the window never waits on the network. A sync works on a copy of
// the task table taken when it starts; its outcome is applied to the table as it is when it
// ends, so what the user changed meanwhile is kept (and sent by the next sync). Syncs run at
// the dataset's start, every N minutes, a few seconds after a change and at exit, where the
// wait is bounded. The status bar tells the last sync or the last failure; a failure opens a
// message box once per session, later ones are told in the status bar only.
class SyncController : public QObject {
    Q_OBJECT
public:
    SyncController(WindowContext& context, QStatusBar* statusBar, TaskListView* list,
                   QPlainTextEdit* notes, QObject* parent = nullptr);
    ~SyncController() override;

    void SetChangeDelay(int ms) { changeDelay.setInterval(ms); }

    // File › Synchronization...
    void openDialog();
    // A sync now, or once the running one is over.
    void SyncNow();
    // After any change of tasks: a sync after a few seconds without another change.
    void AfterTaskChange();
    // At exit: the running sync, and one more for the changes not sent yet, waited for at most
    // `limitMs`; what is not sent by then is sent at the next start.
    void FinishAtExit(int limitMs = 5000);

    bool Running() const { return syncing != nullptr; }
    bool HasAccount() const { return state.HasAccount(); }
    QLabel* StatusLabel() const { return status; }

Q_SIGNALS:
    // A sync ended and its outcome, if any, was applied.
    void Synchronized();
    // Tasks were given their UIDs (the first sync of an account) and the snooze file was
    // keyed by them: the alarms read it again, and the undo history starts again (a step made
    // before would take a UID back, and the task would reach the server a second time).
    void UidsGiven();

private:
    struct Run {
        SyncOutcome outcome;
        QString problem;  // no password to be had: nothing was sent
        QDateTime now;
    };

    void DatasetLoaded();
    void ReadAccount();
    void FollowAccount();
    bool StartSync();
    void SyncDone(const Run& run, quint64 generation);
    void ApplyOutcome(const Run& run);
    void ShowStatus();
    void FollowUids(const QList<int>& given);
    QString ShownTaskUid() const;
    void ShowTask(const QString& uid);
    void TellFailure(const QString& text);
    void RemoveStoredPassword(const QString& folder);

    static constexpr int SecretStoreWaitMs = 10000;

    WindowContext& context;
    TaskListView* list;
    QPlainTextEdit* notes;
    QLabel* status = nullptr;
    // Asked on this thread only: its library keeps state that belongs to the thread that
    // uses it. The wait for a store that does not answer is short.
    KeychainStore secrets{SecretStoreWaitMs};
    DavJobs jobs;
    DavJobs::StopFlag syncing;  // the sync running, if any
    SyncState state;            // the account and the state as last read or written
    quint64 generation = 0;     // a sync started for an earlier account or dataset is dropped
    bool again = false;         // a change came while the sync ran
    bool applying = false;      // the change is the sync's own
    bool exiting = false;
    QDeadlineTimer exitDeadline;  // when the wait at exit ends
    bool starting = false;        // the secret store is being asked: the sync is on its way
    bool failureTold = false;
    std::optional<Run> held;  // an outcome waiting for a modal dialog to close
    QTimer changeDelay;
    QTimer interval;
    QTimer waitForDialog;
};
