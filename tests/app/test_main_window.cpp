/*
 * Builds a real MainWindow on a fixture's settings store, clock, language and prompts, and checks
 * its menus, start-up, dataset switching, saving and closing. A test prepares settings and dataset
 * folders, then queues what the user will do: script steps for modal dialogs, prompt answers for
 * questions. These have to be queued before the call that leads to the dialog, because they are
 * consumed while that call is still running. Results are read from the window's Work() state, from
 * the recorded messages and questions, and from the dataset folders, which are compared before and
 * after by content and inode and probed for their lock.
 */
#include "app/main_window.h"
#include "base/language.h"
#include "platform/atomic_file.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/command_ids.h"
#include "store/data_files.h"
#include "tasklist/ui/task_list_model.h"
#include "tasklist/ui/task_list_view.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

// QTest runs the private slots as tests in the order declared here. A slot whose name ends in
// _data is not a test of its own: it fills the table for the slot of the same name, which then
// runs once per row.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuBarHoldsEveryCommand();
    void everyListedCommandIsAnAction();
    void exitConfirmation_data();
    void exitConfirmation();
    void languageSwitchRetranslatesOpenWindow();
    void minimizedShowStateComesBackNormal_data();
    void minimizedShowStateComesBackNormal();
    void firstStartOpensTheDefaultDataset();
    void startupChoice_data();
    void startupChoice();
    void laterStartsOpenTheDatasetUsedLast();
    void refusedLockAtStartUp_data();
    void refusedLockAtStartUp();
    void filesAreWrittenOnlyAtSavePoints();
    void refusedSwitchKeepsTheOpenDataset();
    void failedSavesAreToldAndAsked();
    void folderRemovedWhileRunning();
    void switchFromTheFolderDialogAbandonsTheSave();
    void firstShowRestoresPanels();
};

namespace {
// Declared before the MainWindow in each test, so it is destroyed after it: the window works with
// the fixture's store, clock, language and prompts, and its modal runner comes from the script.
struct Fixture : AppFixture {
    DialogScript script;

    // Datasets named `names` in the list; the program starts with the first.
    QStringList MakeDatasets(const QStringList& names)
    {
        // WriteList stores env.Path(n) for each name, and the tests compare the opened DataPath
        // with the folders returned here, so both have to mean the same folder.
        QStringList folders;
        for (const QString& n : names)
            folders.append(MakeDataset(n));
        WriteList(names);
        // Naming a start-up dataset is what lets Start() open it without showing the manager. The
        // first name is taken unchecked, so the list must not be empty.
        store.Write(keys::StartupDataset, names.first());
        return folders;
    }
    // Writes just the list. It makes no folders and sets no start-up dataset, so a test that uses
    // it alone gets the manager at the first start.
    void WriteList(const QStringList& names) const
    {
        DatasetList list;
        for (const QString& n : names)
            list.append({n, env.Path(n)});
        SaveDatasetList(list);
    }
};

// Rows count from 0 in the order the list was written: after WriteList({"Home", "Work"}) row 1 is
// Work. The row is selected first, since the button itself is not told which dataset is meant.
void OpenRow(QDialog& manager, int row)
{
    FindWidget<QTableWidget>(&manager, "gridDatasets")->selectRow(row);
    Click(manager, "btnOpen");
}

// Which files of a folder were written: their bytes or their inode (a whole-file rewrite
// always makes a new one) differ.
using FolderState = QMap<QString, QPair<QByteArray, quint64>>;
// Covers the plain files directly in the folder; subfolders are not entered. The map is keyed by
// file name, which gives Written its sorted order.
FolderState Snapshot(const QString& folder)
{
    FolderState state;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        // Zeroed for each file, so a stat that fails records inode 0 instead of leftover memory.
        struct stat st {};
        ::stat(QFile::encodeName(JoinPath(folder, name)).constData(), &st);
        state.insert(name, {TestEnv::ReadFile(JoinPath(folder, name)), quint64(st.st_ino)});
    }
    return state;
}
// Names come out sorted, changed and new files first and vanished ones after them. Tests compare
// with exact lists, so an expected list has to be in that order too.
QStringList Written(const FolderState& before, const QString& folder)
{
    const FolderState after = Snapshot(folder);
    QStringList names;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A file missing from the old state yields a default pair of no bytes and inode 0. A newly
        // made file therefore counts as written even when it is empty, because its inode is not 0.
        if (before.value(it.key()) != it.value())
            names.append(it.key());
    }
    // A removed file has no entry in the new state, so the loop above cannot meet it; the suffix
    // tells it apart from a rewritten one.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            names.append(it.key() + QStringLiteral(" (gone)"));
    }
    return names;
}

// Finds out by trying to take the lock with a second DatasetLock, which is refused even when the
// holder is a window in this same process. If the probe does get the lock, it gives it up on
// return, so the window can still open that folder afterwards.
bool LockedElsewhere(const QString& folder)
{
    DatasetLock probe;
    return !probe.Open(folder);
}
}  // namespace

// The command list and the forms name the same actions: an id of the list that no action has
// would leave its command unconnected. The tray menu's exist once the tray menu is made.
void TestMainWindow::everyListedCommandIsAnAction()
{
    Fixture f;
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    // Whether the tray menu was made is read from the presence of PopupMenu1; without it, commands
    // whose name begins with Tray are excused.
    const bool tray = window.findChild<QMenu*>(QStringLiteral("PopupMenu1")) != nullptr;
    QStringList missing;
// TASKLANE_COMMANDS expands this once per entry of the command list. The id is looked up as an
// object name, while the stringized name serves just for the Tray prefix. Misses are collected, so
// one failure reports all of them.
#define TASKLANE_CHECK_COMMAND(name, id)                                                           \
    if (!window.findChild<QAction*>(QStringLiteral(id)) &&                                         \
        (tray || !QByteArrayView(#name).startsWith("Tray")))                                       \
        missing.append(QStringLiteral(id));
    TASKLANE_COMMANDS(TASKLANE_CHECK_COMMAND)
#undef TASKLANE_CHECK_COMMAND
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void TestMainWindow::menuBarHoldsEveryCommand()
{
    Fixture f;
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    // Object names, matched exactly as spelled, so Tomorrrow1 has to keep its three r's while the
    // window uses that name. These are looked up as QAction and the shorter list below as QMenu:
    // an item that becomes a submenu has to change lists. The name doubles as the failure message.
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
                           "Undo1",
                           "Redo1",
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
    // The column asked says whether a question is expected, and answer is the reply queued for it.
    // With no question the reply has no effect, so the pair false and true is free to select the
    // fourth case, in which the window is ended through EndOnRequest().
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::newRow("declined keeps running") << true << false;
    QTest::newRow("accepted ends") << true << true;
    QTest::newRow("switched off") << false << false;
    QTest::newRow("asked to end by the system: no question") << false << true;
}

void TestMainWindow::exitConfirmation()
{
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    Fixture f;
    if (!asked)
        f.store.Write(keys::ConfirmExit, false);
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.resize(700, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const bool systemEnd = !asked && answer;
    // The branch above has just switched the confirmation off. It has to be on again here, or the
    // missing question would come from the setting and prove nothing about EndOnRequest().
    if (systemEnd)
        f.store.Write(keys::ConfirmExit, true);
    // Queued in every row, even where no question is expected; the count of recorded questions
    // below shows whether it was used.
    f.prompts.QueueConfirm(answer);
    bool closed = false;
    if (systemEnd) {
        window.EndOnRequest();
        // No result is taken from EndOnRequest(), so a window that is no longer visible stands for
        // closed.
        closed = !window.isVisible();
    } else {
        closed = window.close();
    }
    QCOMPARE(f.prompts.questions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts.questions.first(), MessageText(243));
    // Only the declined row stays open: asked is true and answer false, which gives false. In the
    // other three rows either asked is false or answer is true.
    QCOMPARE(closed, !asked || answer);
    // The close query writes the settings whatever the answer.
    QCOMPARE(SettingsStore(f.env.ConfigFile()).Read(keys::SizeWidth), window.width());
}

void TestMainWindow::languageSwitchRetranslatesOpenWindow()
{
    Fixture f;
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    QMenu* file = FindWidget<QMenu>(&window, "File1");
    const QString english = file->title();
    QAction* german = nullptr;
    for (QAction* a : FindWidget<QMenu>(&window, "miLanguages")->actions()) {
        if (a->text() == QLatin1String("Deutsch"))
            german = a;
    }
    QVERIFY(german);
    // The View menu's completed-tasks item shows its state in the new language too.
    QAction* showChecked = window.Commands().Find(cmd::ShowCompleted);
    // Looks up both the filter state and the message text at each call, so the same lambda gives
    // the right expectation after a toggle and after a change of language.
    auto stateCaption = [&window] {
        return MessageText(window.Work().Filter.ShowChecked ? 195 : 197);
    };
    // Toggled before the switch, so the language changes while the item is away from its start-up
    // state and retranslation has to keep that state.
    showChecked->trigger();
    QCOMPARE(showChecked->text(), stateCaption());
    german->trigger();
    QCOMPARE(f.language.Current(), QStringLiteral("Deutsch"));
    QVERIFY(file->title() != english);
    QCOMPARE(window.StatusPanel(2)->text(), MessageText(199));
    QCOMPARE(showChecked->text(), stateCaption());
    // The expected caption comes from the same message table as the window's, so the two would
    // agree even if the table had stayed English. The literal German word rules that out.
    QVERIFY(showChecked->text().contains(QStringLiteral("Erledigte")));
    // The list's column captions are the language's.
    const QAbstractItemModel* list = FindWidget<TaskListView>(&window, "ViewGrid")->ListModel();
    QStringList captions;
    // Starts at 1 because column 0 is not compared; the six captions expected are those of columns
    // 1 to 6.
    for (int c = 1; c < list->columnCount(); ++c)
        captions.append(list->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(captions,
             QStringList({"Aufgabe", "Fällig am", "Projekt", "Priorität", "Zuständig", "Zeit"}));
    showChecked->trigger();
    QCOMPARE(showChecked->text(), stateCaption());
    // The menu's actions are fetched again, so nothing relies on those found before the language
    // changed.
    for (QAction* a : FindWidget<QMenu>(&window, "miLanguages")->actions()) {
        if (a->text() == QLatin1String("English"))
            a->trigger();
    }
    QCOMPARE(file->title(), english);
    QCOMPARE(showChecked->text(), stateCaption());
    // Closing asks for confirmation by default and has to be accepted for the window to end.
    f.prompts.QueueConfirm(true);
    window.close();
    // English is stored as "Native", not under the caption shown in the menu.
    QCOMPARE(SettingsStore(f.env.ConfigFile()).Read(keys::Language), QStringLiteral("Native"));
}

void TestMainWindow::minimizedShowStateComesBackNormal_data()
{
    QTest::addColumn<bool>("runMinimized");
    QTest::addColumn<int>("after");
    // The test stores 2 in both rows. Without RunMinimized it must come back as 1; with
    // RunMinimized it stays 2.
    QTest::newRow("normal start") << false << 1;
    QTest::newRow("starts hidden") << true << 2;
}

void TestMainWindow::minimizedShowStateComesBackNormal()
{
    QFETCH(bool, runMinimized);
    QFETCH(int, after);
    Fixture f;
    {
        // The window has its own block because its destruction is what adjusts the stored value.
        // Both settings are written after construction, so a 1 found afterwards cannot come from
        // the constructor.
        MainWindow window(f.store, f.clock, f.language, &f.prompts);
        f.store.Write(keys::RunMinimized, runMinimized);
        f.store.Write(keys::MainShowCmd, 2);
    }
    QCOMPARE(f.store.Read(keys::MainShowCmd), after);
}

void TestMainWindow::firstStartOpensTheDefaultDataset()
{
    Fixture f;
    // No list and no start-up dataset have been written, so the manager has to appear with a
    // single row for the program's own data folder. A check that fails in here leaves just this
    // callback, not the test; QTest still records the failure.
    f.script.Then([](QDialog& manager) {
        auto* grid = FindWidget<QTableWidget>(&manager, "gridDatasets");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), MessageText(821));
        QCOMPARE(grid->item(0, 1)->text(), QDir::toNativeSeparators(ProgramDataFolder()));
        OpenRow(manager, 0);
    });
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());
    QVERIFY(window.Start());
    QVERIFY(f.script.Done());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList expected = DatasetFiles();
    expected << QString::fromLatin1(DatasetLock::FileName) << QString::fromLatin1(DatasetsFileName)
             << QStringLiteral("toolbar.ini");
    // The folder listing comes back sorted by name, so the expectation is sorted as well.
    // Comparing whole lists also catches any extra file left behind.
    expected.sort();
    QCOMPARE(QDir(ProgramDataFolder()).entryList(QDir::Files), expected);
    QVERIFY(LockedElsewhere(ProgramDataFolder()));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tasklane PRO - ") + MessageText(821));
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(FindWidget<QAction>(&window, "Datasetmanager1")->isEnabled());
    QCOMPARE(FindWidget<QAction>(&window, "Datasetmanager1")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+M")));
}

void TestMainWindow::startupChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("managerShown");
    QTest::addColumn<QString>("opened");  // empty: the manager is left with Exit
    // The test's list is Work in work1, Home in home, Work in work2. "Work" matches two rows and
    // the last one wins, giving work2. "WORK" matches none, so the manager appears and its row 1
    // opens home.
    QTest::newRow("found: the last row of that name, nothing shown") << "Work" << false << "work2";
    QTest::newRow("differs in case: the manager asks") << "WORK" << true << "home";
    QTest::newRow("not in the list: Exit ends the program") << "Gone" << true << "";
}

void TestMainWindow::startupChoice()
{
    QFETCH(QString, stored);
    QFETCH(bool, managerShown);
    QFETCH(QString, opened);
    Fixture f;
    const DatasetList list{{QStringLiteral("Work"), f.MakeDataset(QStringLiteral("work1"))},
                           {QStringLiteral("Home"), f.MakeDataset(QStringLiteral("home"))},
                           {QStringLiteral("Work"), f.MakeDataset(QStringLiteral("work2"))}};
    SaveDatasetList(list);
    f.store.Write(keys::StartupDataset, stored);
    // All three folders are recorded, including those that are not opened, to show that neither
    // choosing a dataset nor leaving the manager writes to any of them.
    QMap<QString, FolderState> before;
    for (const DatasetEntry& e : list)
        before.insert(e.Folder, Snapshot(e.Folder));
    // A step is queued just for the rows that expect the manager; the Shown() count below confirms
    // that it appeared exactly then.
    if (managerShown) {
        f.script.Then([&opened](QDialog& manager) {
            if (opened.isEmpty())
                Click(manager, "btnExit");
            else
                OpenRow(manager, 1);
        });
    }
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());
    QCOMPARE(window.Start(), !opened.isEmpty());
    QCOMPARE(f.script.Shown(), managerShown ? 1 : 0);
    QCOMPARE(window.TerminateFlag(), opened.isEmpty());
    for (const DatasetEntry& e : list)
        QCOMPARE(Written(before[e.Folder], e.Folder), QStringList());
    // Leaving with Exit must open nothing: no data path is set and no lock is held. The content
    // checks further down need an open dataset, so the row ends here.
    if (opened.isEmpty()) {
        QVERIFY(window.Work().DataPath.isEmpty());
        QVERIFY(!window.Work().Lock.IsHeld());
        return;
    }
    QCOMPARE(window.Work().DataPath, f.env.Path(opened));
    // The task text carries the folder's name, which tells work2 from work1 although both are
    // listed as "Work".
    QCOMPARE(window.Work().tasks.Cell(1, 0), opened + QStringLiteral(" task"));
    QCOMPARE(window.Work().Projects.Names(), QStringList{QStringLiteral("Garden")});
    QCOMPARE(window.Work().view.DeclaredWidth(), 8);
    QVERIFY(LockedElsewhere(f.env.Path(opened)));
}

void TestMainWindow::laterStartsOpenTheDatasetUsedLast()
{
    Fixture f;
    const QString home = f.MakeDataset(QStringLiteral("Home"));
    const QString work = f.MakeDataset(QStringLiteral("Work"));
    // No start-up dataset is set here, which is why the first run asks.
    f.WriteList({QStringLiteral("Home"), QStringLiteral("Work")});
    // One run of the program: the managers it shows, the dataset it opened.
    auto run = [&f](const std::function<void(MainWindow&)>& meanwhile = {}) {
        // The script counts dialogs over the whole test, so each run subtracts what earlier runs
        // have shown.
        const int shownBefore = f.script.Shown();
        MainWindow window(f.store, f.clock, f.language, &f.prompts);
        window.SetModalRunner(f.script.Runner());
        const bool started = window.Start();
        // Taken before meanwhile() runs, so a manager opened by the user during the run is not
        // counted. That is why the switching run below expects "0 shown" although it opens one.
        const int shown = f.script.Shown() - shownBefore;
        if (started && meanwhile)
            meanwhile(window);
        return QStringLiteral("%1 shown, %2").arg(shown).arg(window.Work().DataPath);
    };
    // The first start asks, once.
    f.script.Then([](QDialog& manager) { OpenRow(manager, 0); });
    QCOMPARE(run(), QStringLiteral("1 shown, ") + home);
    QCOMPARE(run(), QStringLiteral("0 shown, ") + home);
    // Switched while running: the next start follows.
    f.script.Then([](QDialog& manager) { OpenRow(manager, 1); });
    // Starts on Home without asking, then switches to Work inside meanwhile(). The text returned
    // is built after that, so it already names Work's folder.
    QCOMPARE(run([](MainWindow& w) { w.openDatasetManager(); }),
             QStringLiteral("0 shown, ") + work);
    QCOMPARE(run(), QStringLiteral("0 shown, ") + work);
    // "Ask at every start" chosen: asked at every start from then on.
    f.script.Then([](QDialog& manager) {
        FindWidget<QComboBox>(&manager, "cbStartup")->setCurrentIndex(1);
        Click(manager, "btnExit");
    });
    // Exit in a manager opened while running just closes the manager: Work is still the open
    // dataset when the run ends.
    QCOMPARE(run([](MainWindow& w) { w.openDatasetManager(); }),
             QStringLiteral("0 shown, ") + work);
    // Run twice because the first of these starts opens Home. The second must ask again, which
    // shows that opening a dataset does not bring back following the last one used.
    for (int start = 0; start < 2; ++start) {
        f.script.Then([](QDialog& manager) { OpenRow(manager, 0); });
        QCOMPARE(run(), QStringLiteral("1 shown, ") + home);
    }
    QVERIFY(f.script.Done());
}

void TestMainWindow::refusedLockAtStartUp_data()
{
    QTest::addColumn<bool>("chooseAnother");
    QTest::newRow("another dataset is opened") << true;
    QTest::newRow("Exit ends without writing") << false;
}

void TestMainWindow::refusedLockAtStartUp()
{
    QFETCH(bool, chooseAnother);
    Fixture f;
    const QString busy = f.MakeDataset(QStringLiteral("busy"));
    const QString free = f.MakeDataset(QStringLiteral("free"));
    f.WriteList({QStringLiteral("busy"), QStringLiteral("free")});
    f.store.Write(keys::StartupDataset, QStringLiteral("busy"));
    DatasetLock other;  // another program has it open
    // Locked before the snapshots are taken, so whatever taking the lock does to the folder is not
    // counted as a write by the window.
    QVERIFY(other.Open(busy));
    const FolderState busyBefore = Snapshot(busy);
    const FolderState freeBefore = Snapshot(free);
    // This manager comes up after the refusal message, not instead of it. Row 1 is the free
    // dataset.
    f.script.Then([chooseAnother](QDialog& manager) {
        if (chooseAnother)
            OpenRow(manager, 1);
        else
            Click(manager, "btnExit");
    });
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());
    QCOMPARE(window.Start(), chooseAnother);
    // The whole list is compared, so the refusal has to be told once and nothing else may be
    // reported.
    QCOMPARE(f.prompts.messages,
             QStringList{MessageText(190) + u'\n' + MessageText(191) + QStringLiteral("\n\n") +
                         MessageText(192) + QStringLiteral("\n\n") + MessageText(193)});
    QCOMPARE(Written(busyBefore, busy), QStringList());
    QCOMPARE(Written(freeBefore, free), QStringList());
    QCOMPARE(window.Work().DataPath, chooseAnother ? free : QString());
    QCOMPARE(window.Work().DatasetName, chooseAnother ? QStringLiteral("free") : QString());
    QCOMPARE(window.Work().Lock.IsHeld(), chooseAnother);
}

void TestMainWindow::filesAreWrittenOnlyAtSavePoints()
{
    Fixture f;
    const QStringList folders = f.MakeDatasets({QStringLiteral("a"), QStringLiteral("b")});
    const QString a = folders[0];
    const QString b = folders[1];
    FolderState aBefore = Snapshot(a);
    FolderState bBefore = Snapshot(b);
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());

    // Start-up reads, writes nothing.
    QVERIFY(window.Start());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(Written(aBefore, a), QStringList());

    // A switch writes nothing either, when nothing was left unsaved.
    f.script.Then([](QDialog& manager) { OpenRow(manager, 1); });
    window.openDatasetManager();
    QCOMPARE(window.Work().DataPath, b);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tasklane PRO - b"));
    QCOMPARE(Written(aBefore, a), QStringList());
    QCOMPARE(Written(bBefore, b), QStringList());
    // The switch has to give up the old folder's lock as well as take the new one.
    QVERIFY(!LockedElsewhere(a));
    QVERIFY(LockedElsewhere(b));

    // A diary note typed and not yet filed goes into its own dataset before the switch.
    FindWidget<QPlainTextEdit>(&window, "memoDiary")->setPlainText(QStringLiteral("note"));
    f.script.Then([](QDialog& manager) { OpenRow(manager, 0); });
    window.openDatasetManager();
    QCOMPARE(window.Work().DataPath, a);
    // Only b's diary may change: the note belongs to the dataset that was open while it was typed,
    // and b's tasks file is left alone.
    QCOMPARE(Written(bBefore, b), QStringList{QString::fromLatin1(DataFile::Diary)});
    QVERIFY(TestEnv::ReadFile(JoinPath(b, QStringLiteral("diary.tln"))).startsWith("2026\t12\t22"));
    QCOMPARE(Written(aBefore, a), QStringList());
    QCOMPARE(window.Work().diary.RowCount(), 1);  // a's own diary

    // Closing writes the tasks file and the diary, and nothing else.
    aBefore = Snapshot(a);
    // Recorded again because b's diary was written during the switch; the old snapshot would
    // report that write a second time.
    bBefore = Snapshot(b);
    f.prompts.QueueConfirm(true);
    QVERIFY(window.close());
    // Nothing was edited in a, yet both files are listed, since a rewrite with equal bytes still
    // makes a new inode. The order is Written's sorted one. The outer parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    QCOMPARE(Written(aBefore, a), (QStringList{QString::fromLatin1(DataFile::Diary),
                                               QString::fromLatin1(DataFile::Tasks)}));
    QCOMPARE(Written(bBefore, b), QStringList());
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainWindow::refusedSwitchKeepsTheOpenDataset()
{
    Fixture f;
    const QStringList folders = f.MakeDatasets({QStringLiteral("a"), QStringLiteral("b")});
    const QString a = folders[0];
    const QString b = folders[1];
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());
    QVERIFY(window.Start());
    DatasetLock other;
    QVERIFY(other.Open(b));
    // Refused: the manager asks again; the open dataset is renamed there, then left.
    f.script.Then([](QDialog& manager) { OpenRow(manager, 1); });
    // Steps are used in the order in which dialogs appear, not the order in which they finish. The
    // properties step queued third runs inside this one, during the click on btnProperties, and
    // btnExit is clicked once that dialog has closed.
    f.script.Then([](QDialog& manager) {
        FindWidget<QTableWidget>(&manager, "gridDatasets")->selectRow(0);
        Click(manager, "btnProperties");
        Click(manager, "btnExit");
    });
    f.script.Then([](QDialog& properties) {
        FindWidget<QLineEdit>(&properties, "editName")->setText(QStringLiteral("a renamed"));
        Click(properties, "btnOK");
    });
    window.openDatasetManager();
    QVERIFY(f.script.Done());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(190)));
    // Renaming changes the name and the title but not the folder, so DataPath stays the same while
    // DatasetName follows the list.
    QCOMPARE(window.Work().DataPath, a);
    QCOMPARE(window.Work().DatasetName, QStringLiteral("a renamed"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tasklane PRO - a renamed"));
    QVERIFY(LockedElsewhere(a));
    QCOMPARE(window.Work().tasks.Cell(1, 0), QStringLiteral("a task"));
}

void TestMainWindow::failedSavesAreToldAndAsked()
{
    Fixture f;
    const QString a = f.MakeDatasets({QStringLiteral("a")}).first();
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    QVERIFY(window.Start());
    // Changes the table in memory only; the file keeps its old bytes until a save succeeds.
    window.Work().tasks.SetCell(1, 0, QStringLiteral("changed"));
    const QByteArray old = TestEnv::ReadFile(JoinPath(a, QStringLiteral("tasks.tln")));

    // Told once until a save succeeds again.
    InjectWriteFailureAfter(10);
    // The injected failure stays in force from call to call until it is set to -1, so both saves
    // fail, and the second one does so without a message.
    QVERIFY(!window.SaveTasksFile());
    QVERIFY(!window.SaveTasksFile());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(900)));
    InjectWriteFailureAfter(-1);
    // The successful save makes failures worth telling again, so the next one raises the message
    // count from 1 to 2.
    QVERIFY(window.SaveTasksFile());
    InjectWriteFailureAfter(10);
    QVERIFY(!window.SaveTasksFile());
    QCOMPARE(f.prompts.messages.size(), 2);
    // Read after another failed save, so finding the changed task here also shows that a failed
    // write leaves the previous file whole.
    const QByteArray saved = TestEnv::ReadFile(JoinPath(a, QStringLiteral("tasks.tln")));
    QVERIFY(saved != old && saved.contains("\tchanged\t"));

    // At close: keep running, then exit without saving (asked once for both files).
    window.Work().tasks.SetCell(1, 0, QStringLiteral("unsaved"));
    // The failure injected above is still in force, so every save tried by the closes below fails.
    // The earlier messages are dropped to count just those.
    f.prompts.messages.clear();
    f.prompts.QueueConfirm(true);
    f.prompts.QueueAnswer(Answer::Cancel);
    QVERIFY(!window.close());
    // Three messages in all: Cancel answered the first and kept the window open. In this close the
    // first failure is answered with Retry, the retry fails as well, and Discard ends it.
    f.prompts.QueueConfirm(true);
    f.prompts.QueueAnswer(Answer::Retry);
    f.prompts.QueueAnswer(Answer::Discard);
    QVERIFY(window.close());
    // Set through a free function and not tied to the fixture, so it would otherwise carry over
    // into the tests that run after this one.
    InjectWriteFailureAfter(-1);
    QCOMPARE(f.prompts.messages.size(), 3);
    for (const QString& m : f.prompts.messages)
        QVERIFY(m.startsWith(MessageText(901)));
    // Discarding has to leave the last good save untouched, so "unsaved" must not appear in the
    // file.
    QCOMPARE(TestEnv::ReadFile(JoinPath(a, QStringLiteral("tasks.tln"))), saved);
}

void TestMainWindow::folderRemovedWhileRunning()
{
    Fixture f;
    const QString a = f.MakeDatasets({QStringLiteral("a")}).first();
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());
    QVERIFY(window.Start());
    // Takes the lock file away together with the data while the window still has the dataset open.
    QVERIFY(QDir(a).removeRecursively());
    window.Work().tasks.SetCell(1, 0, QStringLiteral("kept"));
    // Runs inside SaveTasksFile(). The folder has to be back before btnResult is clicked, because
    // the same call then goes on to save and returns true. Only an empty folder is restored, so
    // the "kept" task can come from memory alone.
    f.script.Then([&a](QDialog& error) {
        QCOMPARE(error.windowTitle(), QStringLiteral("Data folder read error"));
        QCOMPARE(FindWidget<QLineEdit>(&error, "DirEdit")->text(), QDir::toNativeSeparators(a));
        QDir().mkpath(a);  // the share is back
        Click(error, "btnResult");
    });
    QVERIFY(window.SaveTasksFile());
    QVERIFY(f.script.Done());
    QVERIFY(TestEnv::ReadFile(JoinPath(a, QStringLiteral("tasks.tln"))).contains("\tkept\t"));
    QVERIFY(LockedElsewhere(a));  // the lock is taken again in the restored folder
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainWindow::switchFromTheFolderDialogAbandonsTheSave()
{
    Fixture f;
    const QStringList folders = f.MakeDatasets({QStringLiteral("a"), QStringLiteral("b")});
    const QString a = folders[0];
    const QString b = folders[1];
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(f.script.Runner());
    QVERIFY(window.Start());
    const FolderState bBefore = Snapshot(b);
    QVERIFY(QDir(a).removeRecursively());
    // Two dialogs in a row within one save: the folder error leads to the manager, and row 1 there
    // chooses b. The save then returns false, because the tasks in memory belong to a.
    f.script.Then([](QDialog& error) { Click(error, "btnDataset"); });
    f.script.Then([](QDialog& manager) { OpenRow(manager, 1); });
    QVERIFY(!window.SaveTasksFile());
    QVERIFY(f.script.Done());
    QCOMPARE(Written(bBefore, b), QStringList());  // a's tasks never reach b's files
    // The switch completes once the abandoned save is gone.
    QTRY_COMPARE(window.Work().DataPath, b);
    // Checked only after the wait above has let the event loop run, since the switch is not
    // finished when SaveTasksFile() returns.
    QCOMPARE(window.Work().DatasetName, QStringLiteral("b"));
    QCOMPARE(window.Work().tasks.Cell(1, 0), QStringLiteral("b task"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tasklane PRO - b"));
    QVERIFY(LockedElsewhere(b));
    // Compared a second time because b has been opened since the first check, and opening must not
    // write either.
    QCOMPARE(Written(bBefore, b), QStringList());
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainWindow::firstShowRestoresPanels()
{
    Fixture f;
    f.MakeDataset(QStringLiteral("a"));
    f.WriteList({QStringLiteral("a")});
    // These settings are stored before the window is built, so they are in place whenever it reads
    // them, at construction, start or first show.
    f.store.Write(keys::StartupDataset, QStringLiteral("a"));
    f.store.Write(keys::MemoHeight, 170);
    f.store.Write(keys::VSplit, 230);
    f.store.Write(keys::CalendarVisible, false);
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    QVERIFY(window.Start());
    window.resize(800, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(FindWidget<QWidget>(&window, "pExtra")->height(), 170);
    // isHidden() looks at the panel's own state, while isVisible() also needs every parent to be
    // shown, so the check on pExtra means something only once the window is exposed.
    QVERIFY(FindWidget<QWidget>(&window, "pnlCalendar")->isHidden());
    QVERIFY(FindWidget<QWidget>(&window, "pExtra")->isVisible());
    QCOMPARE(window.Work().taskLog.RowCount(), 2);  // the task log with its placeholder
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
