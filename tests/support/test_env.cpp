#include "tests/support/test_env.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

TestEnv::TestEnv()
    : dir(std::make_unique<QTemporaryDir>())
{
    oldHome = qgetenv("HOME");
    oldConfig = qgetenv("XDG_CONFIG_HOME");
    oldData = qgetenv("XDG_DATA_HOME");
    oldTasklane = qgetenv("TASKLANE_HOME");
    oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", QFile::encodeName(dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir->filePath(QStringLiteral("data"))));
    qputenv("TASKLANE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("tasklane"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("cache"))));
    // The runtime folder of a login is private; a looser one would not be used.
    const QString runtime = dir->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QDir().mkpath(dir->filePath(QStringLiteral("config")));
    QDir().mkpath(dir->filePath(QStringLiteral("tasklane")));
}

TestEnv::~TestEnv()
{
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("TASKLANE_HOME", oldTasklane);
    Restore("XDG_RUNTIME_DIR", oldRuntime);
    Restore("XDG_CACHE_HOME", oldCache);
}

void TestEnv::Restore(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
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

void TestEnv::WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TestEnv::ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TestEnv::ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
