/*
 * Gets the password of a sync account from a shell command or the desktop's secret store, and
 * stores or removes entries there. FetchAccountPassword chooses the source. The KeychainStore
 * methods each build a job, which RunJob waits for and Outcome turns into a Result with a message.
 * Both the command and the jobs are awaited in a local event loop with a time limit; it leaves out
 * user input, but other events still run meanwhile, so callers have to expect that.
 */
#include "sync/credentials.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "sync/dav_error.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <cerrno>

#include <unistd.h>

bool RunPasswordCommand(const QString& command, SecretBytes& password, QString& error,
                        const PasswordCommandLimits& limits)
{
    // A caller's old password does not survive a failed run.
    password.Clear();
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), command});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The command shares our standard input, so one that asks for a passphrase can read the answer
    // there.
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    // The wait for the start and the run after it each get the full time limit.
    if (!process.waitForStarted(limits.timeoutMs)) {
        error = MessageText(msg::SyncPasswordCommandFailed).arg(process.errorString());
        return false;
    }
    QByteArray output;
    bool tooMuch = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Room for all of it up front, so that no outgrown copy of the password is left behind.
    output.reserve(limits.outputLimit + 1);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        QByteArray chunk = process.readAllStandardOutput();
        // A chunk that would pass the limit is dropped whole: with 4000 bytes held and a limit of
        // 4096, a chunk of 96 is kept and one of 97 ends the run.
        if (output.size() + chunk.size() > limits.outputLimit) {
            tooMuch = true;
            loop.quit();
        } else {
            output += chunk;
        }
        WipeBytes(chunk);
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    timer.start(limits.timeoutMs);
    // A short command may have ended before `finished` was connected; the loop would then sit idle
    // until the timeout.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Comes before the check of the exit status, since kill() makes the process look crashed and
    // would hide the real reason.
    if (timedOut || tooMuch) {
        process.kill();
        process.waitForFinished(5000);
        WipeBytes(output);
        error =
            timedOut
                ? MessageText(msg::SyncPasswordCommandTimeout).arg(limits.timeoutMs / 1000)
                : MessageText(msg::SyncPasswordCommandFailed)
                      .arg(QStringLiteral("it printed more than %1 bytes").arg(limits.outputLimit));
        return false;
    }
    // Takes what the handler did not, such as output that arrived before it was connected.
    QByteArray rest = process.readAllStandardOutput();
    output += rest.left(limits.outputLimit - output.size());
    WipeBytes(rest);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        WipeBytes(output);
        error = MessageText(msg::SyncPasswordCommandFailed)
                    .arg(process.exitStatus() == QProcess::NormalExit
                             ? QStringLiteral("exit status %1").arg(process.exitCode())
                             : QStringLiteral("it was ended by a signal"));
        return false;
    }
    // For "abc\r\nnote\n" the line end is at 4, and dropping the '\r' leaves the 3 bytes "abc".
    // Without a '\n' the whole output counts.
    qsizetype end = output.indexOf('\n');
    if (end < 0)
        end = output.size();
    if (end > 0 && output[end - 1] == '\r')
        --end;
    // The QByteArray constructor copies the bytes, so wiping `output` next does not touch the
    // password.
    password = SecretBytes(QByteArray(output.constData(), end));
    WipeBytes(output);
    // An empty first line fails even when further lines follow.
    if (password.IsEmpty()) {
        error = MessageText(msg::SyncPasswordCommandEmpty);
        return false;
    }
    return true;
}

bool ReadPasswordLine(int fd, SecretBytes& password)
{
    char buffer[4096];
    qsizetype size = 0;
    while (size < qsizetype(sizeof buffer)) {
        // One byte per call, so that input after the line end stays in the descriptor for a later
        // reader.
        const ssize_t n = ::read(fd, buffer + size, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // The count is tested first because `buffer[size]` has not been filled when nothing was
        // read.
        if (n <= 0 || buffer[size] == '\n')
            break;
        ++size;
    }
    if (size > 0 && buffer[size - 1] == '\r')
        --size;
    password = SecretBytes(QByteArray(buffer, size));
    WipeBytes(buffer, sizeof buffer);
    return !password.IsEmpty();
}

namespace {
// Runs a keychain job to its end, or until the store does not answer in time.
bool RunJob(QKeychain::Job& job, int timeoutMs)
{
    // The job lives on the caller's stack, so it must not delete itself.
    job.setAutoDelete(false);
    // Without a store the password would go into a plain settings file: never.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    // With `loop` as the context, the connection ends with this call, and a late answer cannot
    // write to `done`.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // The job may finish inside start(). A quit() before exec() has no effect, so the loop would
    // then run until the timeout.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done;
}

// Fills `error` for Unavailable and Failed and leaves it as it was for Ok and NotFound, so a
// caller that reports NotFound needs a text of its own.
SecretStore::Result Outcome(const QKeychain::Job& job, bool done, QString& error)
{
    if (!done) {
        error = MessageText(msg::SyncNoSecretStore).arg(QStringLiteral("no answer"));
        return SecretStore::Result::Unavailable;
    }
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Result::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: {
        // The store's own words, unless it has none worth showing.
        QString why = PrintableText(job.errorString());
        if (why.isEmpty() || why == QLatin1String("Unknown error"))
            why = QStringLiteral("no Secret Service answers");
        error = MessageText(msg::SyncNoSecretStore).arg(why);
        return SecretStore::Result::Unavailable;
    }
    default:
        error = PrintableText(job.errorString());
        return SecretStore::Result::Failed;
    }
}
}  // namespace

SecretStore::Result KeychainStore::Read(const QString& key, SecretBytes& secret, QString& error)
{
    QKeychain::ReadPasswordJob job(QString::fromLatin1(SecretStoreService));
    job.setKey(key);
    const bool done = RunJob(job, timeoutMs);
    const Result result = Outcome(job, done, error);
    // `secret` keeps its old value unless the read succeeds.
    if (result == Result::Ok) {
        QByteArray data = job.binaryData();
        secret = SecretBytes(data);
        WipeBytes(data);
    }
    return result;
}

SecretStore::Result KeychainStore::Write(const QString& key, const SecretBytes& secret,
                                         QString& error)
{
    QKeychain::WritePasswordJob job(QString::fromLatin1(SecretStoreService));
    job.setKey(key);
    job.setBinaryData(secret.Bytes());
    return Outcome(job, RunJob(job, timeoutMs), error);
}

SecretStore::Result KeychainStore::Remove(const QString& key, QString& error)
{
    QKeychain::DeletePasswordJob job(QString::fromLatin1(SecretStoreService));
    job.setKey(key);
    const Result result = Outcome(job, RunJob(job, timeoutMs), error);
    // An entry that is already gone is the wanted end state, so a removal can be repeated.
    return result == Result::NotFound ? Result::Ok : result;
}

// FetchAccountPassword looks under this key, so a password has to be stored under it to be found.
QString SyncSecretKey(const QString& datasetFolder)
{
    return QStringLiteral("sync-") + DatasetSyncId(datasetFolder);
}

bool FetchAccountPassword(const SyncAccount& account, const QString& datasetFolder,
                          SecretStore& store, SecretBytes& password, QString& error,
                          const PasswordCommandLimits& limits)
{
    // A configured command takes precedence, and its failure does not fall back to the store.
    if (!account.passwordCommand.isEmpty())
        return RunPasswordCommand(account.passwordCommand, password, error, limits);
    // With KeychainStore, the text for Unavailable is already a complete message and passes
    // unchanged, while for Failed it is just the store's own words and gets wrapped.
    switch (store.Read(SyncSecretKey(datasetFolder), password, error)) {
    case SecretStore::Result::Ok:
        return true;
    case SecretStore::Result::NotFound:
        error = MessageText(msg::SyncPasswordNotStored);
        return false;
    case SecretStore::Result::Unavailable:
        return false;
    case SecretStore::Result::Failed:
        error = MessageText(msg::SyncSecretStoreRead).arg(error);
        return false;
    }
    return false;
}
