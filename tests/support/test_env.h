#pragma once

#include "tests/support/scoped_env.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A private home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR and TASKLANE_HOME point into a fresh temporary folder, so no test touches the
// user's files or meets a program the user runs.
class TestEnv {
public:
    TestEnv();
    QString Path(const QString& relative = QString()) const;
    QString ConfigFile() const;  // the settings file of this home
    QString DataHome() const;    // TASKLANE_HOME
    // A dataset folder inside the home (created).
    QString MakeFolder(const QString& relative) const;
    static void WriteFile(const QString& path, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& path);
    // The permission bits of a file (links followed); -1 when there is none.
    static int ModeOf(const QString& path);

private:
    std::unique_ptr<QTemporaryDir> dir;
    // Declared after `dir`: the variables are put back before the folder goes.
    std::optional<ScopedEnv> home, config, data, tasklane, cache, runtime;
};
