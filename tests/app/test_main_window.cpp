#include "app/main.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/language.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuBarHoldsEveryCommand();
    void exitConfirmation_data();
    void exitConfirmation();
    void languageSwitchRetranslatesOpenWindow();
    void minimizedShowStateComesBackNormal_data();
    void minimizedShowStateComesBackNormal();
};

namespace {
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2026, 12, 22), QTime(9, 30))};
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
    ScriptedPrompts prompts{&store};
    Fixture() { SetActiveLanguageCatalog(&language); }
    ~Fixture() { SetActiveLanguageCatalog(nullptr); }
};
}  // namespace

void TestMainWindow::menuBarHoldsEveryCommand()
{
    Fixture f;
    TfmMain window(f.store, f.clock, f.language, &f.prompts);
    const char* names[] = {"Datasetmanager1",
                           "Savedata1",
                           "Loaddata1",
                           "Cleanup1",
                           "Viewlogfile1",
                           "Saveas1",
                           "Importtasks1",
                           "Print1",
                           "Preferences1",
                           "miMainMenuStayOnTop",
                           "miMainMenuEnableAlarms",
                           "Minimize1",
                           "Exit1",
                           "Addtask1",
                           "Edittask1",
                           "Removetask1",
                           "miComplete1",
                           "Rollover1",
                           "Runattachments1",
                           "miFilter",
                           "Showalltasks1",
                           "miShowChecked",
                           "miPerformSort",
                           "miSort",
                           "Autosizecolumns1",
                           "Find1",
                           "miExtra",
                           "miShowcalendar",
                           "AllTasks",
                           "Noprojects1",
                           "AllAssignee",
                           "NoAssignee",
                           "Alltasks1",
                           "Unassigned1",
                           "Today1",
                           "Tomorrrow1",
                           "Thisweek1",
                           "Nextweek1",
                           "Thismonth1",
                           "Recurring1",
                           "Gototoday1",
                           "miDayInfo",
                           "miDiary",
                           "miMonthly",
                           "Specialdays1",
                           "Contents1",
                           "Gettingstarted1",
                           "Goonline1",
                           "Send1",
                           "About1"};
    for (const char* name : names)
        QVERIFY2(FindWidget<QAction>(&window, name), name);
    for (const char* menu : {"File1", "Task1", "miViewMenu", "View", "miAssignee", "Filter2",
                             "Calendar1", "Help1", "miLanguages", "Configuration1"})
        QVERIFY2(FindWidget<QMenu>(&window, menu), menu);
    QCOMPARE(FindWidget<QAction>(&window, "Exit1")->shortcut(),
             QKeySequence(QStringLiteral("Alt+F4")));
    QCOMPARE(FindWidget<QAction>(&window, "Addtask1")->shortcut(), QKeySequence(Qt::Key_Insert));
    QCOMPARE(FindWidget<QAction>(&window, "Today1")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+1")));
    QVERIFY(FindWidget<QAction>(&window, "Contents1")->isEnabled());
    // The language menu lists the shipped languages with English for native.
    QStringList languages;
    for (QAction* a : FindWidget<QMenu>(&window, "miLanguages")->actions())
        languages.append(a->text());
    QVERIFY(languages.contains(QStringLiteral("English")));
    QVERIFY(languages.contains(QStringLiteral("Deutsch")));
}

void TestMainWindow::exitConfirmation_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::newRow("declined keeps running") << true << false;
    QTest::newRow("accepted ends") << true << true;
    QTest::newRow("switched off") << false << false;
}

void TestMainWindow::exitConfirmation()
{
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    Fixture f;
    if (!asked)
        f.store.Write(keys::ConfirmExit, false);
    TfmMain window(f.store, f.clock, f.language, &f.prompts);
    window.resize(700, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    f.prompts.QueueConfirm(answer);
    const bool closed = window.close();
    QCOMPARE(f.prompts.questions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts.questions.first(), MessageText(243));
    QCOMPARE(closed, !asked || answer);
    // The close query writes the settings whatever the answer.
    QCOMPARE(SettingsStore(f.env.ConfigFile()).Read(keys::SizeWidth), window.width());
}

void TestMainWindow::languageSwitchRetranslatesOpenWindow()
{
    Fixture f;
    TfmMain window(f.store, f.clock, f.language, &f.prompts);
    QMenu* file = FindWidget<QMenu>(&window, "File1");
    const QString english = file->title();
    QAction* german = nullptr;
    for (QAction* a : FindWidget<QMenu>(&window, "miLanguages")->actions()) {
        if (a->text() == QLatin1String("Deutsch"))
            german = a;
    }
    QVERIFY(german);
    german->trigger();
    QCOMPARE(f.language.Current(), QStringLiteral("Deutsch"));
    QVERIFY(file->title() != english);
    QCOMPARE(window.StatusPanel(2)->text(), MessageText(199));
    for (QAction* a : FindWidget<QMenu>(&window, "miLanguages")->actions()) {
        if (a->text() == QLatin1String("English"))
            a->trigger();
    }
    QCOMPARE(file->title(), english);
    f.prompts.QueueConfirm(true);
    window.close();
    QCOMPARE(SettingsStore(f.env.ConfigFile()).Read(keys::Language), QStringLiteral("Native"));
}

void TestMainWindow::minimizedShowStateComesBackNormal_data()
{
    QTest::addColumn<bool>("runMinimized");
    QTest::addColumn<int>("after");
    QTest::newRow("normal start") << false << 1;
    QTest::newRow("starts hidden") << true << 2;
}

void TestMainWindow::minimizedShowStateComesBackNormal()
{
    QFETCH(bool, runMinimized);
    QFETCH(int, after);
    Fixture f;
    {
        TfmMain window(f.store, f.clock, f.language, &f.prompts);
        f.store.Write(keys::RunMinimized, runMinimized);
        f.store.Write(keys::MainShowCmd, 2);
    }
    QCOMPARE(f.store.Read(keys::MainShowCmd), after);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
