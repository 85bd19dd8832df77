#pragma once

#include "base/language.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QString>

// What every session or window test starts from: a private home with its settings, a fixed
// clock (22 December 2026, 09:30), the shipped language files and scripted answers.
struct AppFixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2026, 12, 22), QTime(9, 30))};
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
    ScriptedPrompts prompts{&store};

    AppFixture() { SetActiveLanguageCatalog(&language); }
    ~AppFixture() { SetActiveLanguageCatalog(nullptr); }
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // A dataset folder with every file as the program writes it: one task "<name> task", the
    // project "Garden", the assignee "Ann", one special day and an empty diary and task log.
    QString MakeDataset(const QString& name) const;
};

// An AppFixture whose start-up dataset "Home" is an empty folder "home", the exit question
// off; a test writes the files it needs and reads back what the program wrote.
struct HomeDatasetFixture : AppFixture {
    QString folder;

    HomeDatasetFixture();
    void Write(const char* file, const QByteArray& bytes) const;
    QByteArray Read(const char* file) const;
};
