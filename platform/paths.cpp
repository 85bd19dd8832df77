/*
 * Works out where the program's files belong from environment variables, QStandardPaths and the
 * place of the program file. Naming a folder does not make it: MakeProgramDataFolder does that for
 * the data folder, while PrivateRuntimeFolder makes its own fallback and checks owner and mode
 * before it hands a folder out.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString ErrnoText(const QString& path, int err)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(err));
}

QString JoinPath(const QString& folder, const QString& name)
{
    const QString f = QDir::fromNativeSeparators(folder);
    // A separator put before the bare name would turn it into a path from the root.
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
    // The generic location carries no application name, so the maker and product folders are added
    // here; the override above is used without them.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return JoinPath(JoinPath(base, QString::fromLatin1(MakerName)),
                    QString::fromLatin1(ProductName));
}

bool MakeProgramDataFolder()
{
    return QDir().mkpath(ProgramDataFolder());
}

QString ShippedFilesFolder()
{
    const QString forced = qEnvironmentVariable("TASKLANE_RESOURCES");
    if (!forced.isEmpty())
        return QDir::fromNativeSeparators(forced);
    const QString appDir = QCoreApplication::applicationDirPath();
    QString beside = JoinPath(appDir, QStringLiteral("resources"));
    if (QFileInfo(beside).isDir())
        return beside;
    QString installed = QDir::cleanPath(appDir + QStringLiteral("/../share/tasklane-pro"));
    if (QFileInfo(installed).isDir())
        return installed;
    // Neither folder exists; the answer is still a path, not an empty string.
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
    QString self = QCoreApplication::applicationFilePath();
    const QFileInfo info(self);
    if (info.fileName() == QStringLiteral("tasklane-cli")) {
        QString gui = JoinPath(info.absolutePath(), QStringLiteral("tasklane"));
        // Without the GUI program in the same folder, the CLI's own path is the answer.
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

bool MakePrivateFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString current;
    // mkdir makes one level at a time, so the path grows from the root. Its result is not looked
    // at, since it fails for existing folders too; the isDir check at the end decides.
    for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + part;
        ::mkdir(QFile::encodeName(current).constData(), 0700);  // an existing one stays as it is
    }
    return QFileInfo(clean).isDir();
}

namespace {
// A folder of this user's that group and others cannot enter.
bool IsPrivateFolder(const QString& path)
{
    // lstat, so that a link to a private folder does not pass as one. Mode 0750 fails, as 0750 &
    // 077 leaves 050.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
}  // namespace

QString PrivateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder =
        JoinPath(JoinPath(cache, QString::fromLatin1(MakerName)), QString::fromLatin1(ProductName));
    if (!MakePrivateFolder(folder))
        return QString();
    // Made earlier with a looser mode: it is ours, so it is closed now.
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        ::chmod(native.constData(), 0700);
    // The chmod may have failed or been skipped, so the folder is checked again. With an empty
    // result InstanceGuard lets each start run on its own.
    return IsPrivateFolder(folder) ? folder : QString();
}
