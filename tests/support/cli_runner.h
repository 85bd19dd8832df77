#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the real command-line companion, in the test's environment.
struct CliRun {
    int status;
    QString out;
    QString err;
};

inline CliRun RunCli(const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"), args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A run on the dataset in `folder`.
inline CliRun RunCliOn(const QString& folder, const QStringList& args)
{
    return RunCli(QStringList{QStringLiteral("--dataset"), folder} + args);
}
