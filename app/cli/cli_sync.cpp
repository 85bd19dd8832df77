// The sync commands of tasklane-cli: one two-way sync of a dataset with its CalDAV calendar,
// setting the account up, its status, and forgetting it. The account and the sync state live
// in the program data folder; the password in the secret store, or as a command that prints it.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"
#include "app/cli/cli_sync_options.h"

#include "alarms/snoozed_alarms.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/paths.h"
#include "store/data_files.h"
#include "sync/caldav_discovery.h"
#include "sync/credentials.h"
#include "sync/sync_engine.h"
#include "sync/sync_state.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <optional>

#include <unistd.h>

namespace {
// Counts the local changes not yet sent; without it the count is not known and the status says
// so.
using LocalChangeCounter = std::function<std::optional<int>(const SyncState&)>;

// Carries out one sync action per run: set up an account, synchronize, show the status or forget
// the account. Run picks the action from the first positional word, and no word means synchronize.
// Each action opens the dataset and finds the sync state through its folder, from which the key of
// the stored password is made as well. Setup writes the account that Synchronize and Status later
// read, and Forget removes it. Failures at the server pass through ServerFailure, which gives an
// unreachable server its own exit status.
QString Shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

// The result is in the zone of the machine that runs the command and carries no zone mark.
QString LocalTime(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Starts with a blank because it is appended directly to the problem text of the secret store.
const char* const StoreHint =
    " Give a command that prints the password instead: --password-command CMD (for example "
    "--password-command 'pass show caldav' or --password-command 'secret-tool lookup service "
    "caldav')";

class SyncCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("sync")}; }

    CliHelp Help(const QString&) const override
    {
        return {QString::fromLatin1(SyncSynopsis), QString::fromLatin1(SyncDescription)};
    }

    QList<QCommandLineOption> Options(const QString&) const override { return SyncOptions(); }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        // value(0) gives an empty string when there is no word, where an index would be out of
        // range; a plain sync is recognized further down by the empty list.
        const QString action = args.value(0);
        if (args.size() > 1)
            return CliUsageFailure(c, name, QStringLiteral("sync takes setup, status or forget"));
        if (action == QLatin1String("setup"))
            return Setup(name, c, p);
        // Only setup takes these options. With another action, or none, they are refused instead
        // of ignored, so sync --url X does not quietly synchronize with the account already set
        // up.
        const bool setupOption =
            std::any_of(setupOptions.cbegin(), setupOptions.cend(),
                        [&](const char* o) { return p.isSet(QString::fromLatin1(o)); });
        if (setupOption)
            return CliUsageFailure(c, name, QStringLiteral("these options belong to sync setup"));
        if (args.isEmpty())
            return Synchronize(c);
        // The counter is called inside Status after the dataset is open, which is when c.Work()
        // has the tasks to count. It holds c by reference and is not kept beyond the call.
        if (action == QLatin1String("status"))
            return Status(c, [&c](const SyncState& state) {
                return std::optional<int>(CountLocalChanges(c.Work().tasks, state));
            });
        if (action == QLatin1String("forget"))
            return Forget(c);
        return CliUsageFailure(c, name, QStringLiteral("sync takes setup, status or forget"));
    }

private:
    // The names have to match those declared by SyncOptions, since isSet gives false for an
    // undeclared name and the check in Run would miss it. A further name also needs the array size
    // raised.
    static constexpr std::array<const char*, 6> setupOptions = {
        "url", "user", "password-command", "password-stdin", "calendar", "trust-fingerprint"};

    // Checks the options, opens the dataset, obtains the password, asks the server for the
    // calendar and writes the sync state last. A refusal by the server therefore leaves both the
    // stored password and the account as they were.
    static int Setup(const QString& name, CliContext& c, const QCommandLineParser& p)
    {
        auto value = [&](const char* o) { return p.value(QString::fromLatin1(o)); };
        // Strict mode makes an address with malformed parts invalid instead of repairing it, so
        // the check below can refuse it.
        QUrl url(value("url"), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!p.isSet(QStringLiteral("url")) || !url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return CliUsageFailure(c, name,
                                   QStringLiteral("sync setup needs --url with an http:// or "
                                                  "https:// address"));
        // A password in the address would end up in the account file.
        if (!url.password().isEmpty())
            return CliUsageFailure(c, name,
                                   QStringLiteral("give the password with --password-command or "
                                                  "--password-stdin, not in the address"));
        // A user name in the address is dropped too: the account takes its user from --user, and
        // the address is saved without either.
        url.setUserInfo(QString());
        const QString user = value("user");
        if (user.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("sync setup needs --user NAME"));
        const bool fromStdin = p.isSet(QStringLiteral("password-stdin"));
        const QString command = value("password-command");
        // Equal flags mean that both options or neither were given, and both cases are refused. A
        // command made of blanks counts as missing.
        if (fromStdin == p.isSet(QStringLiteral("password-command")) ||
            (!fromStdin && command.trimmed().isEmpty()))
            return CliUsageFailure(c, name,
                                   QStringLiteral("give one of --password-command CMD and "
                                                  "--password-stdin"));
        // Stays empty unless the option is given; the assignment in the condition runs only then,
        // and an empty result means the text was no fingerprint.
        QString fingerprint;
        if (p.isSet(QStringLiteral("trust-fingerprint")) &&
            (fingerprint = NormalizeFingerprint(value("trust-fingerprint"))).isEmpty())
            return CliUsageFailure(c, name,
                                   QStringLiteral("--trust-fingerprint needs the 64 hex digits "
                                                  "of a SHA-256 fingerprint"));
        const QString calendar = value("calendar");

        // The dataset's account changes: as for any change, the dataset must not be in use.
        if (const int status = c.OpenDataset(DatasetSession::Access::Write, 0))
            return status;
        const QString folder = c.Work().DataPath;
        const QString key = SyncSecretKey(folder);
        // Comes before the first password enters the process, whether from the store, standard
        // input or a command.
        ProtectProcessMemory();
        KeychainStore store;
        SecretBytes password;
        QString problem;
        if (fromStdin) {
            // Without a secret store there is nowhere to keep the password: refused before it is
            // read or sent anywhere.
            SecretBytes old;
            // The old password is read only to learn whether the store can be reached; its content
            // is not used, and any result but Unavailable lets setup go on.
            if (store.Read(key, old, problem) == SecretStore::Result::Unavailable)
                return c.Fail(problem + QLatin1String(StoreHint));
            if (!ReadPasswordLine(STDIN_FILENO, password))
                return c.Fail(QStringLiteral("no password on standard input"));
        } else if (!RunPasswordCommand(command, password, problem)) {
            return c.Fail(problem);
        }

        DavOptions options;
        options.trustedFingerprint = fingerprint;
        CalDavClient client(options);
        client.SetCredentials(user, password);
        const CalendarSetup setup = FindOrCreateCalendar(client, url, calendar);
        if (setup.error.IsError())
            return ServerFailure(c, setup.error);
        if (!setup.problem.isEmpty())
            return c.Fail(setup.problem);
        // Written only after the server has led to a calendar, so a password that the server
        // refuses does not replace the stored one.
        if (fromStdin && store.Write(key, password, problem) != SecretStore::Result::Ok)
            return c.Fail(problem + QLatin1String(StoreHint));
        password.Clear();

        SyncState state;
        QString why;
        // Missing passes silently, as at a first setup. Damaged brings a note and setup goes on to
        // write a new state, whereas Synchronize refuses to run on a damaged one.
        const SyncStateLoad loaded = LoadSyncState(folder, state, &why);
        if (loaded == SyncStateLoad::Damaged)
            c.Note(MessageText(msg::SyncStateDamaged)
                       .arg(why, QDir::toNativeSeparators(SyncStatePath(folder))));
        // The same fully encoded form is compared with the stored address and saved below; another
        // form could make an unchanged calendar look like a new one and discard its server state.
        const QString collection = setup.collection.url.toString(QUrl::FullyEncoded);
        // What was agreed with another calendar (or as another user) says nothing about this one.
        if (state.account.collection != collection || state.account.user != user)
            state.ForgetServerState();
        // Has to run before the account fields are overwritten: an existing account with an empty
        // command is one whose password is in the store.
        if (!fromStdin && state.HasAccount() && state.account.passwordCommand.isEmpty())
            store.Remove(key, why);  // the command replaces the stored password
        state.account.server = url.toString(QUrl::FullyEncoded);
        state.account.user = user;
        state.account.collection = collection;
        state.account.calendarName = setup.collection.displayName;
        // An empty command is the mark for a password in the secret store; Status, Forget and a
        // later setup all read it that way.
        state.account.passwordCommand = fromStdin ? QString() : command;
        state.account.trustedFingerprint = fingerprint;
        if (!SaveSyncState(folder, state, &why))
            return c.Fail(MessageText(msg::SyncStateNotWritten).arg(why));
        if (setup.created)
            c.Note(QStringLiteral("created the calendar \"%1\"").arg(setup.collection.displayName));
        c.out << Shown(setup.collection.url) << "\n";
        return CliOk;
    }

    // Shared by setup and sync. A TLS error that brings a fingerprint also prints the option that
    // would accept the certificate. An unreachable server ends with a status of its own, so a
    // script can tell it from the errors that end as data errors.
    static int ServerFailure(CliContext& c, const DavError& error)
    {
        c.Note(error.message);
        if (error.kind == DavErrorKind::Tls && !error.fingerprint.isEmpty())
            c.Note(QStringLiteral("to trust this certificate: --trust-fingerprint %1")
                       .arg(error.fingerprint));
        return error.kind == DavErrorKind::Unreachable ? CliServerUnreachable : CliDataError;
    }

    // Loads the account and its password, sees that the tasks have UIDs, lets the engine work
    // against the server and commits the outcome. The counts are printed after the commit, so they
    // are not shown for a run whose commit failed.
    static int Synchronize(CliContext& c)
    {
        if (const int status = c.OpenDataset(DatasetSession::Access::Write))
            return status;
        Workspace& ws = c.Work();
        const QString folder = ws.DataPath;
        SyncState state;
        QString why;
        switch (LoadSyncState(folder, state, &why)) {
        case SyncStateLoad::Damaged:
            return c.Fail(MessageText(msg::SyncStateDamaged)
                              .arg(why, QDir::toNativeSeparators(SyncStatePath(folder))));
        case SyncStateLoad::Missing:
            return c.Fail(MessageText(msg::SyncNotSetUp));
        case SyncStateLoad::Loaded:
            break;
        }
        // A state can load without naming an account; that is answered like a missing file.
        if (!state.HasAccount())
            return c.Fail(MessageText(msg::SyncNotSetUp));
        ProtectProcessMemory();
        KeychainStore store;
        SecretBytes password;
        if (!FetchAccountPassword(state.account, folder, store, password, why))
            return c.Fail(why);

        DavOptions options;
        options.trustedFingerprint = state.account.trustedFingerprint;
        CalDavClient client(options);
        client.SetCredentials(state.account.user, password);
        // Not needed past this point, so it is cleared before the long part, the sync itself.
        password.Clear();
        SyncEngine engine(client);

        // Every task has its UID on disk before anything is sent, or a task whose UID was not
        // saved would come back from the server as a second one; a server that cannot be
        // reached leaves the tasks file as it was.
        SnoozedAlarms snoozes;
        snoozes.Load(folder);
        // An empty result means there are no new UIDs to save, so the flag starts as true and the
        // progress callback has nothing to do.
        bool uidsSaved = PrepareSyncUids(ws.tasks, &snoozes).isEmpty();
        int saved = CliOk;
        // The callback and the engine reach stop, saved and uidsSaved through references or a
        // pointer, so these have to live until Run returns.
        std::atomic<bool> stop{false};
        engine.SetStopFlag(&stop);
        // Saves once, at the first Writing step. The flag is set before the attempt, so a failed
        // save is not tried again; it raises stop instead. The snoozes follow only a successful
        // save, so they are not rewritten while the tasks file still has its old content.
        engine.SetProgress([&](const SyncProgress& p) {
            if (p.step != SyncProgress::Step::Writing || uidsSaved)
                return;
            uidsSaved = true;
            saved = c.SaveTasks();
            if (saved == CliOk)
                snoozes.Save();
            else
                stop = true;
        });
        // Taken once and passed to both the engine and the commit, so the two work with the same
        // moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A change not seen before was made when the tasks file was last written, at the latest.
        const QDateTime changed =
            QFileInfo(JoinPath(folder, QLatin1String(DataFile::Tasks))).lastModified().toUTC();
        const SyncOutcome outcome = engine.Run(ws.tasks, state, now, changed);
        // A failed save outranks whatever the engine reports: nothing is committed and the status
        // of the save is returned.
        if (saved != CliOk)
            return saved;
        // Runs before the outcome's error is looked at, so what was done before a sync broke off
        // is committed as well.
        if (!CommitSyncOutcome(c.Session(), outcome, now, nullptr, &why))
            return c.Fail(why);
        const SyncCounts& n = outcome.counts;
        // Conflicts alone do not count as work done. With 2 received and then an error, the counts
        // are printed and the error is worded as a stop part way; with all four at 0 and an error,
        // only the error is told.
        const bool did = n.sent + n.received + n.deletedHere + n.deletedThere > 0;
        if (!outcome.error.IsError() || did)
            c.out << QStringLiteral("sync: sent %1, received %2, deleted here %3, deleted there "
                                    "%4, conflicts %5\n")
                         .arg(n.sent)
                         .arg(n.received)
                         .arg(n.deletedHere)
                         .arg(n.deletedThere)
                         .arg(n.conflicts);
        // Brings the counts out before the notes that follow.
        c.out.flush();
        for (const QString& problem : outcome.problems)
            c.Note(problem);
        if (outcome.error.IsError()) {
            // Only the message of the copy changes; kind and fingerprint stay, so ServerFailure
            // picks the same exit status and hint.
            DavError told = outcome.error;
            if (did)
                told.message = MessageText(msg::SyncStoppedPartWay).arg(told.message);
            return ServerFailure(c, told);
        }
        // Problems that did not end the sync still make the exit status a data error, so a script
        // notices them.
        return outcome.problems.isEmpty() ? CliOk : CliDataError;
    }

    // Reports from the stored state alone and does not contact the server. A dataset without a
    // sync state is a normal answer here, printed with success, while Synchronize fails on it.
    static int Status(CliContext& c, const LocalChangeCounter& countLocalChanges)
    {
        if (const int status = c.OpenDataset(DatasetSession::Access::Read))
            return status;
        const QString folder = c.Work().DataPath;
        SyncState state;
        QString why;
        switch (LoadSyncState(folder, state, &why)) {
        case SyncStateLoad::Damaged:
            return c.Fail(MessageText(msg::SyncStateDamaged)
                              .arg(why, QDir::toNativeSeparators(SyncStatePath(folder))));
        case SyncStateLoad::Missing:
            c.out << MessageText(msg::SyncNotSetUp) << "\n";
            return CliOk;
        case SyncStateLoad::Loaded:
            break;
        }
        const SyncAccount& a = state.account;
        auto line = [&](const char* label, const QString& value) {
            c.out << QLatin1String(label) << value << "\n";
        };
        line("Account: ", a.user + QStringLiteral(" on ") + a.server);
        line("Calendar: ", a.calendarName);
        line("Collection: ", a.collection);
        // Names only the source of the password: the store is not read and the command is not run.
        line("Password: ", a.passwordCommand.isEmpty()
                               ? QStringLiteral("in the secret store")
                               : QStringLiteral("printed by: ") + a.passwordCommand);
        if (!a.trustedFingerprint.isEmpty())
            line("Trusted certificate: ", a.trustedFingerprint);
        line("Last successful sync: ",
             state.lastSync.isValid() ? LocalTime(state.lastSync) : QStringLiteral("never"));
        if (!state.lastError.isEmpty())
            line("Last error: ",
                 LocalTime(state.lastErrorTime) + QStringLiteral(" ") + state.lastError);
        line("Tasks agreed with the server: ", QString::number(state.items.size()));
        // Calling an empty std::function would throw, so it is tested first. No counter and a
        // counter without an answer both show as not counted, which keeps a shown 0 meaning that
        // no changes were found.
        const std::optional<int> pending =
            countLocalChanges ? countLocalChanges(state) : std::nullopt;
        line("Local changes not yet sent: ",
             pending ? QString::number(*pending) : QStringLiteral("not counted yet"));
        return CliOk;
    }

    // Removes the password before the state. In the other order, a run that broke off in between
    // could not be repeated, since the next one would find the state missing and stop with the
    // password still stored. The calendar on the server is left alone.
    static int Forget(CliContext& c)
    {
        if (const int status = c.OpenDataset(DatasetSession::Access::Write, 0))
            return status;
        const QString folder = c.Work().DataPath;
        SyncState state;
        QString why;
        const SyncStateLoad loaded = LoadSyncState(folder, state, &why);
        if (loaded == SyncStateLoad::Missing) {
            c.Note(MessageText(msg::SyncNotSetUp));
            return CliOk;
        }
        // A damaged file may have named the store as well; removing a missing entry is harmless.
        if (loaded == SyncStateLoad::Damaged || state.account.passwordCommand.isEmpty()) {
            KeychainStore store;
            // A failure is told only when the state loaded and so did point to the store; after a
            // damaged file the entry is merely possible. In both cases the state is still removed.
            if (store.Remove(SyncSecretKey(folder), why) != SecretStore::Result::Ok &&
                loaded == SyncStateLoad::Loaded)
                c.Note(why);
        }
        if (!RemoveSyncState(folder, &why))
            return c.Fail(why);
        return CliOk;
    }
};
}  // namespace

// The command table calls this once and keeps the object until the process ends; SyncCommand has
// no data members that change, so each run starts from its arguments and the files.
std::unique_ptr<CliCommand> MakeSyncCommand()
{
    return std::make_unique<SyncCommand>();
}
