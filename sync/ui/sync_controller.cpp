#include "sync/ui/sync_controller.h"

#include "alarms/snoozed_alarms.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/paths.h"
#include "shell/command_ids.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/data_files.h"
#include "store/task_fields.h"
#include "store/task_store.h"
#include "sync/caldav_client.h"
#include "sync/credentials.h"
#include "sync/ui/sync_dialog.h"
#include "tasklist/ui/task_list_view.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QStatusBar>
#include <QTextBlock>

#include <algorithm>

namespace {
constexpr int DefaultChangeDelayMs = 3000;
constexpr int DialogPollMs = 500;
// Of the wait at exit, the part after which the sync is told to stop: it then ends within
// moments and what it did is kept.
constexpr int StopMarginMs = 600;

QString ShownTime(const QDateTime& utc)
{
    const QDateTime local = utc.toLocalTime();
    const QString format = local.date() == QDate::currentDate()
                               ? QStringLiteral("HH:mm")
                               : QStringLiteral("yyyy-MM-dd HH:mm");
    return local.toString(format);
}

// What the notes box showed, so that a list rebuilt under the user's hands leaves the cursor
// where it was when the text stayed the same.
struct NotesPlace {
    QString text;
    int position = 0;
    int anchor = 0;
    bool modified = false;
};
}  // namespace

SyncController::SyncController(WindowContext& context, QStatusBar* statusBar, TaskListView* list,
                               QPlainTextEdit* notes, QObject* parent)
    : QObject(parent)
    , context(context)
    , list(list)
    , notes(notes)
{
    status = new QLabel(statusBar);
    status->setObjectName(QStringLiteral("StatusSync"));
    status->setFrameShape(QFrame::StyledPanel);
    status->setFrameShadow(QFrame::Sunken);
    status->hide();
    statusBar->addPermanentWidget(status);

    changeDelay.setSingleShot(true);
    changeDelay.setInterval(DefaultChangeDelayMs);
    connect(&changeDelay, &QTimer::timeout, this, &SyncController::SyncNow);
    connect(&interval, &QTimer::timeout, this, &SyncController::SyncNow);
    waitForDialog.setInterval(DialogPollMs);
    connect(&waitForDialog, &QTimer::timeout, this, [this] {
        if (this->context.ModalDialogOpen())
            return;
        waitForDialog.stop();
        if (held) {
            const Run run = std::move(*held);
            held.reset();
            ApplyOutcome(run);
        } else {
            SyncNow();
        }
    });
    this->context.Commands().On(cmd::Synchronize, this, &SyncController::openDialog);
    connect(&this->context.Session(), &DatasetSession::Loaded, this,
            &SyncController::DatasetLoaded);
}

SyncController::~SyncController()
{
    // A sync still running breaks off its request; what it did is found again by the next one.
    jobs.StopAll();
}

void SyncController::ReadAccount()
{
    state = SyncState();
    const QString folder = context.Work().DataPath;
    QString why;
    if (!folder.isEmpty() && LoadSyncState(folder, state, &why) == SyncStateLoad::Damaged)
        state.lastError = MessageText(msg::SyncStateDamaged)
                              .arg(why, QDir::toNativeSeparators(SyncStatePath(folder)));
}

void SyncController::DatasetLoaded()
{
    ++generation;
    jobs.StopAll();
    held.reset();
    again = false;
    ReadAccount();
    FollowAccount();
    if (state.HasAccount() && state.account.syncAtStartAndExit)
        QMetaObject::invokeMethod(this, &SyncController::SyncNow, Qt::QueuedConnection);
}

void SyncController::FollowAccount()
{
    context.Work().GiveTaskUids = state.HasAccount();
    const int minutes = state.HasAccount() ? state.account.intervalMinutes : 0;
    if (minutes > 0)
        interval.start(minutes * 60 * 1000);
    else
        interval.stop();
    ShowStatus();
}

void SyncController::ShowStatus()
{
    status->setVisible(state.HasAccount() || !state.lastError.isEmpty());
    QString text;
    if (syncing && !exiting)
        text = MessageText(msg::SyncRunning);
    else if (!state.lastError.isEmpty() &&
             (!state.lastSync.isValid() || state.lastErrorTime >= state.lastSync))
        text = MessageText(msg::SyncFailedAt)
                   .arg(ShownTime(state.lastErrorTime), PrintableText(state.lastError, 160));
    else if (state.lastSync.isValid())
        text = MessageText(msg::SyncDoneAt).arg(ShownTime(state.lastSync));
    else
        text = MessageText(msg::SyncNeverDone);
    status->setText(text);
    status->setToolTip(state.lastSync.isValid()
                           ? MessageText(msg::SyncLastSync).arg(ShownTime(state.lastSync))
                           : QString());
}

void SyncController::AfterTaskChange()
{
    if (applying || !state.HasAccount())
        return;
    changeDelay.start();
}

void SyncController::SyncNow()
{
    if (!state.HasAccount())
        return;
    if (syncing || starting) {
        again = true;
        return;
    }
    StartSync();
}

bool SyncController::StartSync()
{
    // A dialog may hold rows of the table: the sync waits until it is closed.
    if (!exiting && context.ModalDialogOpen()) {
        waitForDialog.start();
        return false;
    }
    changeDelay.stop();
    again = false;
    const quint64 startedFor = generation;
    Workspace& ws = context.Work();
    const QString folder = ws.DataPath;
    // Every task has its UID on disk before anything is sent, or a task whose UID was not saved
    // would come back from the server as a second one.
    SnoozedAlarms snoozes;
    snoozes.Load(folder);
    const QList<int> given = PrepareSyncUids(ws.tasks, &snoozes);
    if (!given.isEmpty()) {
        FollowUids(given);
        if (!context.Session().SaveTasks())
            return false;
        snoozes.Save();
        Q_EMIT UidsGiven();
    }
    // The stored password is read here; the command runs on the sync's thread (it may wait for
    // a passphrase).
    SecretBytes stored;
    QString unread;
    if (state.account.passwordCommand.isEmpty()) {
        // At exit the store gets what is left of the wait, no more.
        const qint64 left = exitDeadline.remainingTime();
        KeychainStore bounded(int(std::clamp<qint64>(left, 1, SecretStoreWaitMs)));
        SecretStore& store = exiting ? static_cast<SecretStore&>(bounded) : secrets;
        starting = true;
        FetchAccountPassword(state.account, folder, store, stored, unread);
        starting = false;
        if (startedFor != generation)
            return false;  // the account or the dataset changed meanwhile
    }
    const StringTable copy = ws.tasks;
    const SyncState start = state;
    const QDateTime changed =
        QFileInfo(JoinPath(folder, QLatin1String(DataFile::Tasks))).lastModified().toUTC();
    syncing = jobs.Run<Run>(
        [copy, start, changed, stored, unread](const std::atomic<bool>& stop) {
            Run run;
            run.now = QDateTime::currentDateTimeUtc();
            run.outcome.state = start;
            run.problem = unread;
            SecretBytes password = stored;
            if (run.problem.isEmpty() && !start.account.passwordCommand.isEmpty())
                RunPasswordCommand(start.account.passwordCommand, password, run.problem);
            if (!run.problem.isEmpty())
                return run;
            DavOptions options;
            options.trustedFingerprint = start.account.trustedFingerprint;
            options.stop = &stop;
            CalDavClient client(options);
            client.SetCredentials(start.account.user, password);
            password.Clear();
            SyncEngine engine(client);
            engine.SetStopFlag(&stop);
            run.outcome = engine.Run(copy, start, run.now, changed);
            return run;
        },
        [this, startedFor](const Run& run) { SyncDone(run, startedFor); });
    ShowStatus();
    return true;
}

void SyncController::SyncDone(const Run& run, quint64 startedFor)
{
    syncing.reset();
    if (startedFor != generation) {
        // For an account or dataset that is gone; the one now may want its own sync.
        if (again)
            SyncNow();
        ShowStatus();
        return;
    }
    if (!exiting && context.ModalDialogOpen()) {
        held = run;
        waitForDialog.start();
        return;
    }
    ApplyOutcome(run);
}

void SyncController::ApplyOutcome(const Run& run)
{
    QString failure;
    if (!run.problem.isEmpty()) {
        state.lastError = run.problem;
        state.lastErrorTime = run.now;
        failure = run.problem;
        QString why;
        SaveSyncState(context.Work().DataPath, state, &why);
    } else {
        // The list stays on the task it showed (by its UID: received tasks may sort before it),
        // and what was typed into the notes box meanwhile is a change of that task like any
        // other.
        const QString shownUid = ShownTaskUid();
        const NotesPlace place{notes->toPlainText(), notes->textCursor().position(),
                               notes->textCursor().anchor(), notes->document()->isModified()};
        SyncApplied applied;
        QString why;
        bool committed = false;
        // Received tasks change the table through the store, which the list, the calendar
        // marks, the alarms, the tray and the history follow (the store's aboutToChange commits
        // the notes box first).
        applying = true;
        context.Work().taskStore.Change([&](StringTable&) {
            committed = CommitSyncOutcome(context.Session(), run.outcome, run.now, &applied, &why);
            return applied.Any() || applied.kept > 0
                       ? TaskChange{TaskChangeKind::TasksReplaced, -1, false, msg::UndoSync}
                       : TaskChange{};
        });
        applying = false;
        if (!committed) {
            failure = why;
            state.lastError = why;
            state.lastErrorTime = run.now;
        } else {
            state = run.outcome.state;
            if (run.outcome.error.IsError() && !run.outcome.stopped)
                failure = state.lastError;
        }
        if (applied.Any() || applied.kept > 0) {
            ShowTask(shownUid);
            if (notes->toPlainText() == place.text) {
                QTextCursor cursor = notes->textCursor();
                cursor.setPosition(std::min(place.anchor, int(place.text.size())));
                cursor.setPosition(std::min(place.position, int(place.text.size())),
                                   QTextCursor::KeepAnchor);
                notes->setTextCursor(cursor);
                notes->document()->setModified(place.modified);
            }
        }
    }
    ShowStatus();
    if (!failure.isEmpty())
        TellFailure(failure);
    if (again && !exiting)
        changeDelay.start();
    Q_EMIT Synchronized();
}

// The list's rows are copies of the tasks: they take the new UIDs too, so that the list, its
// notes box and the commands find their tasks as before. Nothing else changed, nothing is redrawn.
void SyncController::FollowUids(const QList<int>& given)
{
    Workspace& ws = context.Work();
    const QSet<int> rows(given.cbegin(), given.cend());
    for (int r = 0; r < ws.view.RowCount(); ++r) {
        const int origin = ws.view.Origin(r);
        if (rows.contains(origin))
            ws.view.SetCell(TaskField::Spare, r, ws.tasks.Cell(TaskField::Spare, origin));
    }
}

QString SyncController::ShownTaskUid() const
{
    const StringTable& view = context.Work().view;
    const int row = context.CurrentViewRow();
    return row >= 0 && row < view.RowCount() ? view.Cell(TaskField::Spare, row) : QString();
}

void SyncController::ShowTask(const QString& uid)
{
    if (uid.isEmpty() || ShownTaskUid() == uid)
        return;
    const StringTable& view = context.Work().view;
    for (int r = 0; r < view.RowCount(); ++r) {
        if (view.Cell(TaskField::Spare, r) == uid) {
            list->SelectRow(r);
            return;
        }
    }
}

void SyncController::TellFailure(const QString& text)
{
    if (failureTold || exiting)
        return;
    failureTold = true;
    FlagScope modal = context.ModalScope();
    context.Questions().Tell(BoxKind::Warning, MessageText(msg::SyncFailedBox).arg(text));
}

void SyncController::FinishAtExit(int limitMs)
{
    if (!state.HasAccount())
        return;
    exiting = true;
    const QDeadlineTimer deadline(limitMs);
    const QDeadlineTimer stopAt(std::max(0, limitMs - StopMarginMs));
    exitDeadline = stopAt;
    const bool pending = changeDelay.isActive() || again || held.has_value();
    changeDelay.stop();
    interval.stop();
    waitForDialog.stop();
    if (held) {
        const Run run = std::move(*held);
        held.reset();
        ApplyOutcome(run);
    }
    if (syncing)
        jobs.WaitFor(stopAt);
    const bool wanted = state.account.syncAtStartAndExit || pending ||
                        CountLocalChanges(context.Work().tasks, state) > 0;
    if (!syncing && wanted && !stopAt.hasExpired())
        StartSync();
    if (syncing && !jobs.WaitFor(stopAt)) {
        // Out of time: the sync stops at its next step and keeps what it did; the rest waits
        // for the next start.
        jobs.StopAll();
        jobs.WaitFor(deadline);
    }
}

void SyncController::RemoveStoredPassword(const QString& folder)
{
    QString why;
    if (secrets.Remove(SyncSecretKey(folder), why) != SecretStore::Result::Ok)
        context.Questions().Tell(BoxKind::Warning, why);
}

void SyncController::openDialog()
{
    Workspace& ws = context.Work();
    if (ws.DataPath.isEmpty())
        return;
    ReadAccount();
    const bool had = state.HasAccount();
    SyncDialog dialog(had ? &state.account : nullptr, ws.DataPath, jobs, secrets, context.Store(),
                      context.Questions(), context.Window());
    int result = 0;
    {
        FlagScope modal = context.ModalScope();
        result = ExecModal(context.Runner(), dialog);
    }
    const QString folder = ws.DataPath;
    QString why;
    if (result == SyncDialog::Forgotten) {
        ++generation;
        jobs.StopAll();
        if (state.account.passwordCommand.isEmpty())
            RemoveStoredPassword(folder);
        if (!RemoveSyncState(folder, &why))
            context.Questions().Tell(BoxKind::Error, why);
        state = SyncState();
        FollowAccount();
        return;
    }
    if (result != QDialog::Accepted)
        return;
    const SyncAccount& account = dialog.Account();
    ++generation;
    // What was agreed with another calendar (or as another user) says nothing about this one.
    if (state.account.collection != account.collection || state.account.user != account.user)
        state.ForgetServerState();
    // The command replaces the stored password.
    if (had && state.account.passwordCommand.isEmpty() && !account.passwordCommand.isEmpty())
        RemoveStoredPassword(folder);
    state.account = account;
    if (!SaveSyncState(folder, state, &why)) {
        context.Questions().Tell(BoxKind::Error, MessageText(msg::SyncStateNotWritten).arg(why));
        return;
    }
    FollowAccount();
    SyncNow();
}
