/*
 * Works out where files live from environment variables, Qt's standard locations and the folder of
 * the executable, and puts the pieces together with JoinPath. An environment override is looked at
 * first and used as given, without a check that the folder exists. No function here creates a
 * folder, so code that writes to one of these paths has to make its folder first.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString JoinPath(const QString& folder, const QString& name)
{
    const QString f = QDir::fromNativeSeparators(folder);
    // An empty folder gives the bare name, a relative path; adding the slash would turn "a.txt"
    // into "/a.txt" in the root folder.
    if (f.isEmpty())
        return name;
    if (f.endsWith(u'/'))
        return f + name;
    return f + u'/' + name;
}

QString ProgramDataFolder()
{
    const QString home = qEnvironmentVariable("TASKLANE_HOME");
    if (!home.isEmpty())
        return QDir::fromNativeSeparators(home);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return JoinPath(JoinPath(base, QString::fromLatin1(MakerName)),
                    QString::fromLatin1(ProductName));
}

QString ShippedFilesFolder()
{
    const QString forced = qEnvironmentVariable("TASKLANE_RESOURCES");
    if (!forced.isEmpty())
        return QDir::fromNativeSeparators(forced);
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString beside = JoinPath(appDir, QStringLiteral("resources"));
    // The folder beside the program wins over the installed one; a program in /usr/bin then falls
    // back to /usr/share/tasklane-pro. When neither exists the first path is returned anyway, so
    // the result still names a place.
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(appDir + QStringLiteral("/../share/tasklane-pro"));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}

QString SettingsFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return JoinPath(JoinPath(base, QString::fromLatin1(MakerName)),
                    QString::fromLatin1(ProductName) + QStringLiteral(".conf"));
}

QString ProgramFilePath()
{
    const QString self = QCoreApplication::applicationFilePath();
    const QFileInfo info(self);
    if (info.fileName() == QStringLiteral("tasklane-cli")) {
        const QString gui = JoinPath(info.absolutePath(), QStringLiteral("tasklane"));
        // Without the GUI program beside it, the CLI returns its own path.
        if (QFileInfo::exists(gui))
            return gui;
    }
    return self;
}

QString AutostartFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return JoinPath(base, QStringLiteral("autostart"));
}
