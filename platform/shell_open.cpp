/*
 * Turns a text into a URL for QDesktopServices: texts that LooksLikeAddress accepts are parsed as
 * URLs, the others become absolute local file URLs. The result says whether the desktop took the
 * request, not whether the document opened.
 */
#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

bool LooksLikeAddress(const QString& text)
{
    // Only the schemes of addresses people attach; anything else with a colon ("C:\x",
    // "notes: May.txt") is a file name.
    static const QRegularExpression scheme(
        QStringLiteral("^(https?|ftps?|sftp|mailto|file|news|irc|smb|tel|sip):"),
        QRegularExpression::CaseInsensitiveOption);
    // Must come before the scheme test: an existing file named "news:today" is opened as a file.
    if (QFileInfo::exists(text))
        return false;
    return scheme.match(text).hasMatch();
}

bool OpenInDesktop(const QString& target)
{
    if (target.isEmpty())
        return false;
    if (LooksLikeAddress(target))
        return QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
    QString path = QDir::fromNativeSeparators(target);
    // Qt does not expand the tilde as a shell does; "~/a.txt" becomes a.txt in the home folder.
    if (path.startsWith(QLatin1String("~/")))
        path = QDir::home().filePath(path.mid(2));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenFileManager(const QString& folder)
{
    const QString path = folder.isEmpty() ? QDir::homePath() : folder;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
