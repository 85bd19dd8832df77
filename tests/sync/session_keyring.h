#pragma once

// A desktop secret store of the test's own: a session bus and gnome-keyring-daemon with a login
// keyring made and unlocked for the test, never the user's. DBUS_SESSION_BUS_ADDRESS points to
// it while the object lives; start it before anything in the process talks to a session bus.

#include "sync/credentials.h"
#include "tests/support/scoped_env.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <optional>

class SessionKeyring {
public:
    SessionKeyring() = default;
    ~SessionKeyring()
    {
        Stop(keyring);
        bus.reset();
        Stop(busDaemon);
    }
    SessionKeyring(const SessionKeyring&) = delete;
    SessionKeyring& operator=(const SessionKeyring&) = delete;

    bool Start(QString* error)
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                *error = QStringLiteral("dbus-daemon and gnome-keyring are needed "
                                        "(install-deps.sh)");
                return false;
            }
        }
        busDaemon.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
        if (!busDaemon.waitForStarted(5000)) {
            *error = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        QByteArray address;
        for (int i = 0; i < 100 && !address.contains('\n'); ++i) {
            busDaemon.waitForReadyRead(100);
            address += busDaemon.readAllStandardOutput();
        }
        if (!address.startsWith("unix:")) {
            *error = QStringLiteral("no bus address: ") + QString::fromUtf8(address);
            return false;
        }
        bus.emplace("DBUS_SESSION_BUS_ADDRESS", address.trimmed());

        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                       QStringLiteral("--components=secrets")});
        if (!keyring.waitForStarted(5000)) {
            *error = QStringLiteral("gnome-keyring-daemon did not start");
            return false;
        }
        keyring.write("keyring-password");
        keyring.closeWriteChannel();
        // Ready once it answers: an entry nobody wrote is not found.
        KeychainStore store(2000);
        SecretBytes none;
        SecretStore::Result probe = SecretStore::Result::Unavailable;
        for (int i = 0; i < 50 && probe == SecretStore::Result::Unavailable; ++i) {
            probe = store.Read(QStringLiteral("probe"), none, *error);
            if (probe == SecretStore::Result::Unavailable)
                QTest::qWait(100);
        }
        return probe == SecretStore::Result::NotFound;
    }

private:
    static void Stop(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }

    QProcess busDaemon, keyring;
    std::optional<ScopedEnv> bus;
};
