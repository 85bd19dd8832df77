#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

bool LooksLikeAddress(const QString& text)
{
    // A scheme of two or more letters followed by a colon; "C:\x" stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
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
    if (path.startsWith(QLatin1String("~/")))
        path = QDir::home().filePath(path.mid(2));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenFileManager(const QString& folder)
{
    const QString path = folder.isEmpty() ? QDir::homePath() : folder;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
