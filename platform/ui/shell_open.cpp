#include "platform/ui/shell_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {
// An opener that has not failed by then has started a program.
constexpr int FailureWindowMs = 15000;

QString LocalPath(const QString& target)
{
    QString path = QDir::fromNativeSeparators(target);
    if (path.startsWith(QLatin1String("~/")))
        path = QDir::home().filePath(path.mid(2));
    return QFileInfo(path).absoluteFilePath();
}

// `what` is an absolute path or an address with a scheme, so it can never read as an option.
void Launch(const QString& what, const QUrl& url, QObject* context,
            const std::function<void()>& failed)
{
    QPointer<QObject> guard(context ? context : QCoreApplication::instance());
    auto report = [guard, failed] {
        if (guard)
            failed();
    };
    QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    QStringList arguments{what};
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("gio"));
        arguments.prepend(QStringLiteral("open"));
    }
    if (program.isEmpty()) {
        // No opener of the desktop's own: whatever the platform offers, if anything.
        const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!gui || !QDesktopServices::openUrl(url))
            report();
        return;
    }
    // The opener lives on its own until it ends, also when the one who asked has gone.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    auto watching = std::make_shared<bool>(true);
    QTimer::singleShot(FailureWindowMs, opener, [watching] { *watching = false; });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, watching, report](int code, QProcess::ExitStatus status) {
                         if (*watching && (status != QProcess::NormalExit || code != 0))
                             report();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, watching, report](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         if (*watching)
                             report();
                         opener->deleteLater();
                     });
    opener->start(program, arguments);
}
}  // namespace

bool LooksLikeAddress(const QString& text)
{
    // Only the schemes of addresses people attach; anything else with a colon ("C:\x",
    // "notes: May.txt") is a file name.
    static const QRegularExpression scheme(
        QStringLiteral("^(https?|ftps?|sftp|mailto|file|news|irc|smb|tel|sip):"),
        QRegularExpression::CaseInsensitiveOption);
    if (QFileInfo::exists(text))
        return false;
    return scheme.match(text).hasMatch();
}

void OpenInDesktop(const QString& target, QObject* context, const std::function<void()>& failed)
{
    if (target.isEmpty()) {
        failed();
        return;
    }
    if (LooksLikeAddress(target)) {
        const QUrl url(target, QUrl::TolerantMode);
        Launch(url.toString(QUrl::FullyEncoded), url, context, failed);
        return;
    }
    const QString path = LocalPath(target);
    Launch(path, QUrl::fromLocalFile(path), context, failed);
}

void OpenFileManager(const QString& folder, QObject* context, const std::function<void()>& failed)
{
    const QString path = LocalPath(folder.isEmpty() ? QDir::homePath() : folder);
    Launch(path, QUrl::fromLocalFile(path), context, failed);
}
