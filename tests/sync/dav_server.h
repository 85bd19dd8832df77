/*
 * Runs a CalDAV server as a child process and hands out the URLs to reach it. Start makes a
 * temporary folder, a certificate if TLS is wanted, picks a port, launches the program and probes
 * the port until a connection succeeds. Stop ends the process but leaves the folder, which lasts
 * until the next Start or the end of the object. The port and the file paths mean something only
 * after Start, because the folder does not exist before it.
 */
#pragma once

// Real CalDAV servers for the tests: radicale (with a user and a password) and xandikos (which
// has no authentication of its own), each started on a free loopback port with a storage
// folder of its own, and stopped when the fixture goes, also when a test fails.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include <signal.h>

enum class DavServerKind { Radicale, Xandikos };

class DavServer {
public:
    explicit DavServer(DavServerKind kind, bool tls = false)
        : kind(kind)
        , tls(tls)
    {
    }
    ~DavServer() { Stop(); }
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    static constexpr const char* User = "ann";
    // Written to the users file as the line "ann:pass word&1", so the password can hold no line
    // break and the user name no colon.
    static constexpr const char* Password = "pass word&1";

    DavServerKind Kind() const { return kind; }
    QString Name() const
    {
        return kind == DavServerKind::Radicale ? QStringLiteral("radicale")
                                               : QStringLiteral("xandikos");
    }
    bool HasAuthentication() const { return kind == DavServerKind::Radicale; }
    static bool Installed(DavServerKind kind)
    {
        return !QStandardPaths::findExecutable(kind == DavServerKind::Radicale
                                                   ? QStringLiteral("radicale")
                                                   : QStringLiteral("xandikos"))
                    .isEmpty();
    }

    quint16 Port() const { return port; }
    QUrl Root() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(port));
    }
    QUrl At(const QString& path) const { return Root().resolved(QUrl(path)); }
    // The user's principal.
    QUrl Principal() const
    {
        // The radicale path repeats the value of User; change both together.
        return At(kind == DavServerKind::Radicale ? QStringLiteral("/ann/")
                                                  : QStringLiteral("/user/"));
    }
    QString CertificateFile() const { return dir->filePath(QStringLiteral("cert.pem")); }
    QString StorageFolder() const { return dir->filePath(QStringLiteral("storage")); }

    // A port nobody listens on (for "cannot be reached").
    static quint16 FreePort()
    {
        // Port 0 lets the system choose. The probe closes on return, which frees the port for the
        // server to bind.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Returns true once the port accepts connections. `error` must not be null; it keeps the text
    // of a failed attempt even when a later one succeeds, so go by the return value.
    bool Start(QString* error)
    {
        // A new folder for each Start: what an earlier run stored is gone, while the attempts
        // below share one folder.
        dir = std::make_unique<QTemporaryDir>();
        if (tls && !MakeCertificate(error))
            return false;
        // A port found free may be taken before the server binds it: a few tries.
        for (int attempt = 0; attempt < 4; ++attempt) {
            port = FreePort();
            process = std::make_unique<QProcess>();
            // Servers report trouble on standard error; merged, it ends up in the message built
            // from readAll below.
            process->setProcessChannelMode(QProcess::MergedChannels);
            if (kind == DavServerKind::Radicale)
                StartRadicale();
            else
                StartXandikos();
            if (WaitUntilListening())
                return true;
            *error = Name() + QStringLiteral(" did not start: ") +
                     QString::fromUtf8(process->readAll()).right(2000);
            // Clears away a process that runs but never listened before the next attempt replaces
            // it.
            Stop();
        }
        return false;
    }

    // Asks the process to end, waits up to three seconds and then kills it. Without a process it
    // does nothing, so the destructor may follow an explicit call.
    void Stop()
    {
        if (!process)
            return;
        // A process halted by SIGSTOP does not act on SIGTERM until it continues; without this, a
        // paused server would use up the whole wait and be killed.
        Resume();
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
        process.reset();
    }

    // A server that takes connections but answers nothing (stopped by a signal).
    void Pause()
    {
        if (process)
            ::kill(pid_t(process->processId()), SIGSTOP);
        paused = true;
    }
    void Resume()
    {
        if (process && paused)
            ::kill(pid_t(process->processId()), SIGCONT);
        paused = false;
    }

private:
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir->filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    // Makes a self-signed certificate and its key in the server's folder. The key has no
    // passphrase (-nodes), as nobody is there to type one when the server starts.
    bool MakeCertificate(QString* error)
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), dir->filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), CertificateFile(), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // waitForFinished also returns false when openssl could not be started, so a missing
        // program ends here too.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAll());
            return false;
        }
        return true;
    }

    void StartRadicale()
    {
        // The password stands in clear text, which has to agree with "htpasswd_encryption = plain"
        // below.
        Write(QStringLiteral("users"), QByteArray(User) + ':' + Password + '\n');
        // With owner_only a user reaches just the collections under the own name, here /ann/. The
        // zero delay keeps radicale from holding back its answer to a failed login, which the test
        // of a wrong password would have to sit through.
        QByteArray config = "[auth]\ntype = htpasswd\nhtpasswd_filename = " +
                            QFile::encodeName(dir->filePath(QStringLiteral("users"))) +
                            "\nhtpasswd_encryption = plain\ndelay = 0\n"
                            "[rights]\ntype = owner_only\n"
                            "[storage]\nfilesystem_folder = " +
                            QFile::encodeName(StorageFolder()) +
                            "\n[web]\ntype = none\n[logging]\nlevel = warning\n";
        if (tls)
            config +=
                "[server]\nssl = True\ncertificate = " + QFile::encodeName(CertificateFile()) +
                "\nkey = " + QFile::encodeName(dir->filePath(QStringLiteral("key.pem"))) + "\n";
        Write(QStringLiteral("config"), config);
        process->start(QStringLiteral("radicale"),
                       {QStringLiteral("--config"), dir->filePath(QStringLiteral("config")),
                        QStringLiteral("--server-hosts"),
                        QStringLiteral("127.0.0.1:%1").arg(port)});
    }

    void StartXandikos()
    {
        // --defaults makes xandikos create its principal and a first calendar, so a test finds
        // /user/calendars/calendar/ without making it.
        process->start(QStringLiteral("xandikos"),
                       {QStringLiteral("--defaults"), QStringLiteral("-d"), StorageFolder(),
                        QStringLiteral("-l"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(port)});
    }

    // Being started is not enough: the server needs time to load and bind, so a real connection
    // decides. Gives up after 20 seconds, or at once when the process has ended, for instance
    // because the port was taken.
    bool WaitUntilListening()
    {
        if (!process->waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            if (process->state() == QProcess::NotRunning)
                return false;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200))
                return true;
            // qWait runs the event loop, which lets QProcess collect output and notice an exit; a
            // plain sleep would not.
            QTest::qWait(50);
        }
        return false;
    }

    DavServerKind kind;
    bool tls;
    bool paused = false;
    quint16 port = 0;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> process;
};
