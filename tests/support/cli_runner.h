#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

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

// A run with standard output on a terminal: a pseudo-terminal of `script`, which leaves line
// ends as written; standard error goes to a file.
inline CliRun RunCliOnTerminal(const QStringList& args)
{
    auto quoted = [](QString word) -> QString {
        return u'\'' + word.replace(QLatin1String("'"), QLatin1String("'\\''")) + u'\'';
    };
    QTemporaryFile err;
    if (!err.open())
        return {-1, QString(), QStringLiteral("no file for standard error")};
    QString command =
        QStringLiteral("stty -onlcr; exec ") + quoted(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"));
    for (const QString& a : args)
        command += u' ' + quoted(a);
    command += QStringLiteral(" 2>") + quoted(err.fileName());
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(QStringLiteral("script"),
            {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(err.readAll())};
}
