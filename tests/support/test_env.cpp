/*
 * Builds the private home in the constructor by pointing one environment variable after another
 * into a temporary folder, then offers paths and plain file access inside it. Code that looks up
 * its folders must run after the constructor, or it sees the caller's environment.
 */
#include "tests/support/test_env.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

TestEnv::TestEnv()
    : dir(std::make_unique<QTemporaryDir>())
{
    home.emplace("HOME", QFile::encodeName(dir->path()));
    config.emplace("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(QStringLiteral("config"))));
    data.emplace("XDG_DATA_HOME", QFile::encodeName(dir->filePath(QStringLiteral("data"))));
    tasklane.emplace("TASKLANE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("tasklane"))));
    cache.emplace("XDG_CACHE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("cache"))));
    // The runtime folder of a login is private; a looser one would not be used.
    const QString runtimeFolder = dir->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtimeFolder);
    // mkpath leaves the mode to the umask; setting the bits apart gives 0700 under any umask.
    QFile::setPermissions(runtimeFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    runtime.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
    QDir().mkpath(dir->filePath(QStringLiteral("config")));
    QDir().mkpath(dir->filePath(QStringLiteral("tasklane")));
}

QString TestEnv::Path(const QString& relative) const
{
    return relative.isEmpty() ? dir->path() : dir->filePath(relative);
}

QString TestEnv::ConfigFile() const
{
    return SettingsFilePath();
}

QString TestEnv::DataHome() const
{
    return dir->filePath(QStringLiteral("tasklane"));
}

QString TestEnv::MakeFolder(const QString& relative) const
{
    const QString p = dir->filePath(relative);
    QDir().mkpath(p);
    return p;
}

// Replaces the whole content. The parent folder must exist, since QFile creates none.
void TestEnv::WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A file that cannot be opened reads like an empty one; ModeOf tells them apart.
QByteArray TestEnv::ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TestEnv::ModeOf(const QString& path)
{
    struct stat st {};
    // The mask drops the file type: a regular file's 0100600 becomes 0600.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
