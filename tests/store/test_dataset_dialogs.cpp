/*
 * Drives the dataset manager, the properties dialog and the missing-folder dialog as a user would,
 * through widgets found by object name, and checks the outcome in the saved list, the settings and
 * on disk. Each test builds its own Fixture, queues the answers to expected questions before the
 * click that asks them, and reads the messages shown from f.prompts.messages. Where one dialog
 * opens another, a DialogScript holds the steps for the inner dialogs in the order they appear,
 * and its Runner is handed to the dialog or folder check under test. Functions ending in _data
 * supply the rows for the test of the same name.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/ui/dataset_manager_dialog.h"
#include "store/ui/dataset_properties_dialog.h"
#include "store/ui/missing_folder_dialog.h"
#include "store/workspace.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

namespace {
// The order of the members matters: store needs the path from env, and prompts takes the address
// of store. They are built from top to bottom and destroyed from bottom to top, so each one
// outlives those that depend on it.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    ScriptedPrompts prompts{&store};
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
    Fixture() { SetActiveLanguageCatalog(&language); }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while language still exists.
    ~Fixture() { SetActiveLanguageCatalog(nullptr); }

    // A list file of datasets named after their folders under the test home.
    DatasetList MakeList(const QStringList& names) const
    {
        // Each name serves twice: "Work" becomes the entry "Work" whose folder is the one
        // MakeFolder returns for "Work".
        DatasetList list;
        for (const QString& n : names)
            list.append({n, env.MakeFolder(n)});
        // A manager is given no list when it is built, so the list has to be saved before the
        // manager is constructed.
        SaveDatasetList(list);
        return list;
    }
};

// Returns the texts in the order of the box, so one comparison covers content, order and count.
QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Rows count from 0 and follow the order of the dataset list. The manager's buttons act on the
// selected row, so this comes before the click.
void SelectRow(QDialog& manager, int row)
{
    FindWidget<QTableWidget>(&manager, "gridDatasets")->selectRow(row);
}

// A drag over the widget and the drop, as the file manager delivers them.
void DropOn(QWidget* target, const QString& path)
{
    // Both events only borrow this object. sendEvent returns after the widget has handled the
    // event, so a local lives long enough.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// Gives each dataset file its own name as content. That is enough for tests that only ask whether
// the files exist, and those tests walk through the same DatasetFiles() list.
void FillDataset(const QString& folder)
{
    for (const QString& name : DatasetFiles())
        TestEnv::WriteFile(JoinPath(folder, name), name.toUtf8());
}
}  // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here. The
// class has no fields, so nothing passes from one test to the next through it.
class TestDatasetDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void managerOnFirstStart();
    void managerOpensOverTheMainWindow();
    void startupChoice();
    void removeDataset_data();
    void removeDataset();
    void properties_data();
    void properties();
    void propertiesNeedAFullFolder_data();
    void propertiesNeedAFullFolder();
    void removeNeverTouchesTheWorkingFolder();
    void aDatasetWhoseFolderIsGoneCanBeMovedOrRemoved();
    void newDatasetThroughTheManager();
    void folderBoxByKeyboard();
    void typedFolder_data();
    void typedFolder();
    void fileManagerFailureNamesTheFolder_data();
    void fileManagerFailureNamesTheFolder();
    void errorDialogButtons();
    void folderCheckWaitsOrAbandons();
};

// With no list file the manager still offers one dataset, the program data folder under the name
// from message 821. Opening it is what writes the list file.
void TestDatasetDialogs::managerOnFirstStart()
{
    Fixture f;
    {
        // The inner block destroys this manager before the file is looked for, so the check covers
        // both its constructor and its destructor.
        DatasetManagerDialog unseen(f.store, f.prompts, QString());
        QCOMPARE(unseen.List().size(), 1);
    }
    QVERIFY(!QFile::exists(DatasetsFilePath()));  // a manager never shown writes nothing

    DatasetManagerDialog manager(f.store, f.prompts, QString());
    auto* grid = FindWidget<QTableWidget>(&manager, "gridDatasets");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), MessageText(821));
    QCOMPARE(grid->item(0, 1)->text(), QDir::toNativeSeparators(ProgramDataFolder()));
    // Two fixed entries come before the datasets, so a list of n datasets gives n + 2 items. Here
    // that is 1 + 2 = 3.
    QCOMPARE(Items(FindWidget<QComboBox>(&manager, "cbStartup")),
             (QStringList{MessageText(msg::DatasetUsedLast), MessageText(830), MessageText(821)}));
    // A new user's start-up dataset is the one used last.
    QCOMPARE(FindWidget<QComboBox>(&manager, "cbStartup")->currentIndex(), 0);
    QCOMPARE(manager.windowTitle(), QStringLiteral("Database manager"));
    manager.open();
    // No row is selected by the test, so the manager has to offer its single row as the selected
    // one by itself.
    Click(manager, "btnOpen");
    QCOMPARE(manager.result(), int(QDialog::Accepted));
    QCOMPARE(manager.Chosen(), (DatasetEntry{MessageText(821), ProgramDataFolder()}));
    // A line of the list file is the name, a tab, the folder and CR LF, in UTF-8. The folder is
    // stored as ProgramDataFolder() gives it, while the grid shows it with native separators.
    QCOMPARE(TestEnv::ReadFile(DatasetsFilePath()),
             (MessageText(821) + u'\t' + ProgramDataFolder() + QStringLiteral("\r\n")).toUtf8());
    // Opening a dataset here does not name it as the start-up dataset.
    QCOMPARE(f.store.Read(keys::StartupDataset), QString());
}

// The same parent is used twice, first hidden and then shown. Only a visible main window attracts
// the manager; with a hidden one it goes to the middle of the screen.
void TestDatasetDialogs::managerOpensOverTheMainWindow()
{
    Fixture f;
    // Where it was closed last time, in the corner, counts no more.
    f.store.WriteString(QStringLiteral("Forms\\") + QString::fromLatin1(keys::forms::ManagerForm),
                        QStringLiteral("NormPos"), QStringLiteral("0,0,470,390"));
    QWidget main;
    // This puts the centre of the window near (470, 350). The position stored above has its centre
    // near (235, 195), so a manager that followed it would be far outside the tolerance.
    main.setGeometry(220, 150, 500, 400);
    // Centres are rounded to whole pixels and frames differ in size, so a small distance is
    // allowed. An offset of (2, -1) gives 3 and passes, while (3, 2) gives 5 and fails.
    auto near = [](const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() <= 4; };
    {
        DatasetManagerDialog atStart(f.store, f.prompts, QString(), {}, &main);
        atStart.open();
        QVERIFY(
            near(atStart.frameGeometry().center(), atStart.screen()->availableGeometry().center()));
    }
    main.show();
    // The frame geometry compared below is meaningful only once the window is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    DatasetManagerDialog manager(f.store, f.prompts, QString(), {}, &main);
    manager.open();
    QVERIFY(near(manager.frameGeometry().center(), main.frameGeometry().center()));
}

// The box holds the used-last entry at 0, the ask entry at 1, Work at 2 and Home at 3. The keys
// move from 2 to 3, 0, 1 and back to 2, and the settings are read after the moves.
void TestDatasetDialogs::startupChoice()
{
    Fixture f;
    f.MakeList({QStringLiteral("Work"), QStringLiteral("Home")});
    f.store.Write(keys::StartupDataset, QStringLiteral("work"));
    DatasetManagerDialog manager(f.store, f.prompts, QStringLiteral("Home"));
    auto* box = FindWidget<QComboBox>(&manager, "cbStartup");
    // A name chosen before the used-last choice existed stays chosen, found without regard to
    // case, though start-up itself would not take it.
    QCOMPARE(box->currentText(), QStringLiteral("Work"));
    // Showing the match does not rewrite the setting: it keeps its lower-case spelling until the
    // user picks an entry.
    QCOMPARE(f.store.Read(keys::StartupDataset), QStringLiteral("work"));
    manager.open();
    box->setFocus();
    // Joins both settings into one text so that each check covers the pair. An empty name leaves a
    // leading space, as in " stays".
    auto stored = [&f] {
        return QStringLiteral("%1 %2").arg(f.store.Read(keys::StartupDataset),
                                           f.store.Read(keys::StartupDatasetUsedLast)
                                               ? QStringLiteral("follows")
                                               : QStringLiteral("stays"));
    };
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(stored(), QStringLiteral("Home stays"));
    // Key_Home is the keyboard key that jumps to the first item and has nothing to do with the
    // dataset called Home. That name is stored because the manager was built with Home as the open
    // dataset.
    QTest::keyClick(box, Qt::Key_Home);  // the one used last: now the open one
    QCOMPARE(stored(), QStringLiteral("Home follows"));
    QTest::keyClick(box, Qt::Key_Down);  // ask at every start
    QCOMPARE(stored(), QStringLiteral(" stays"));
    QTest::keyClick(box, Qt::Key_Down);
    // The choice is written as soon as the box changes, so leaving with a rejected result does not
    // take it back.
    Click(manager, "btnExit");
    QCOMPARE(manager.result(), int(QDialog::Rejected));
    QCOMPARE(stored(), QStringLiteral("Work stays"));
}

// Row 0 is the open dataset and row 1 the other one. Leaving the list and losing the files are
// separate columns because answering No does the first without the second.
void TestDatasetDialogs::removeDataset_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");  // Answer, or -1 when no question is asked
    QTest::addColumn<bool>("leavesList");
    QTest::addColumn<bool>("filesDeleted");
    QTest::newRow("the open dataset is refused") << 0 << -1 << false << false;
    QTest::newRow("Yes deletes its files") << 1 << int(Answer::Yes) << true << true;
    QTest::newRow("No keeps its files") << 1 << int(Answer::No) << true << false;
    QTest::newRow("Cancel keeps everything") << 1 << int(Answer::Cancel) << false << false;
}

void TestDatasetDialogs::removeDataset()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(bool, leavesList);
    QFETCH(bool, filesDeleted);
    Fixture f;
    const DatasetList list = f.MakeList({QStringLiteral("Open"), QStringLiteral("Other")});
    FillDataset(list[row].Folder);
    // The question is answered from the queue during the click on btnRemove, so the answer has to
    // be there beforehand. The refused case queues none.
    if (answer >= 0)
        f.prompts.QueueAnswer(Answer(answer));
    DatasetManagerDialog manager(f.store, f.prompts, QStringLiteral("Open"));
    manager.open();
    SelectRow(manager, row);
    Click(manager, "btnRemove");
    if (answer < 0) {
        // The refusal is a single message made of two texts on separate lines.
        QCOMPARE(f.prompts.messages, QStringList{MessageText(822) + u'\n' + MessageText(823)});
    } else {
        QCOMPARE(f.prompts.messages.size(), 1);
        // The question names the dataset it is about, so this also shows that the selected row was
        // the one used.
        QVERIFY(f.prompts.messages[0].startsWith(MessageText(824) + QStringLiteral("Other?\n")));
        QVERIFY(f.prompts.messages[0].endsWith(MessageText(827)));
    }
    QCOMPARE(manager.List().size(), leavesList ? 1 : 2);
    // The start-up box follows the list at once: the two fixed entries plus one or two datasets
    // give 3 or 4.
    QCOMPARE(Items(FindWidget<QComboBox>(&manager, "cbStartup")).size(), leavesList ? 3 : 4);
    // The files are checked in every case, so a refusal or a Cancel that still deleted something
    // would fail here.
    for (const QString& name : DatasetFiles())
        QCOMPARE(QFile::exists(JoinPath(list[row].Folder, name)), !filesDeleted);
    Click(manager, "btnExit");
    // Reads the list back from disk, which shows that the change was saved and not just made in
    // the manager's own copy.
    QCOMPARE(LoadDatasetList(f.store).size(), leavesList ? 1 : 2);
}

// A row of -1 asks for a new dataset, other values are an index into the list. The columns names
// and folders describe the whole list afterwards, joined by commas.
void TestDatasetDialogs::properties_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");   // relative to the test home
    QTest::addColumn<QString>("message");  // ident, or empty
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("folders");
    QTest::addColumn<QString>("active");
    QTest::newRow("new dataset") << -1 << "Third"
                                 << "c"
                                 << ""
                                 << "Open,Other,Third"
                                 << "a,b,c"
                                 << "Open";
    // A name already in use drops the new entry altogether: the list stays at two entries.
    QTest::newRow("name taken") << -1 << "Other"
                                << "c"
                                << "838"
                                << "Open,Other"
                                << "a,b"
                                << "Open";
    // The trailing separator is ignored in the comparison, so "a/" counts as the folder "a" of the
    // open dataset.
    QTest::newRow("folder taken, also with a trailing separator") << 1 << "Other"
                                                                  << "a/"
                                                                  << "841"
                                                                  << "Open,Other"
                                                                  << "a,b"
                                                                  << "Open";
    QTest::newRow("renaming the open dataset") << 0 << "Renamed"
                                               << "a"
                                               << ""
                                               << "Renamed,Other"
                                               << "a,b"
                                               << "Renamed";
    // The two changes are judged separately: the new name is taken even though the new folder is
    // refused with message 840.
    QTest::newRow("the open dataset keeps its folder") << 0 << "Renamed"
                                                       << "c"
                                                       << "840"
                                                       << "Renamed,Other"
                                                       << "a,b"
                                                       << "Renamed";
    QTest::newRow("another dataset moves its files") << 1 << "Other"
                                                     << "c"
                                                     << ""
                                                     << "Open,Other"
                                                     << "a,c"
                                                     << "Open";
}

void TestDatasetDialogs::properties()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QString, names);
    QFETCH(QString, folders);
    QFETCH(QString, active);
    Fixture f;
    const QString home = f.env.Path();
    // The dialog changes list and activeName in place when OK is clicked, so both are declared
    // before it and outlive it.
    DatasetList list{{QStringLiteral("Open"), f.env.MakeFolder(QStringLiteral("a"))},
                     {QStringLiteral("Other"), f.env.MakeFolder(QStringLiteral("b"))}};
    f.env.MakeFolder(QStringLiteral("c"));
    // Only the second dataset gets files, so the checks at the end can tell whether they went from
    // b to c.
    FillDataset(list[1].Folder);
    QString activeName = QStringLiteral("Open");
    DatasetPropertiesDialog dialog(f.store, f.prompts, list, row, activeName);
    dialog.open();
    auto* edit = FindWidget<QLineEdit>(&dialog, "editName");
    auto* location = FindWidget<QLineEdit>(&dialog, "deLocation");
    QCOMPARE(edit->text(), row < 0 ? QString() : list[row].Name);
    edit->setText(name);
    location->setText(JoinPath(home, folder));  // as the folder dialog would
    Click(dialog, "btnOK");
    // The dialog closes as accepted in every row, including those where a message reports that
    // something was refused.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.prompts.messages,
             message.isEmpty() ? QStringList() : QStringList{MessageText(message.toInt())});
    QStringList gotNames;
    QStringList gotFolders;
    for (const DatasetEntry& e : list) {
        gotNames.append(e.Name);
        // Paths relative to the test home make the expected text independent of where that home
        // lies.
        gotFolders.append(QDir(home).relativeFilePath(e.Folder));
    }
    QCOMPARE(gotNames.join(u','), names);
    QCOMPARE(gotFolders.join(u','), folders);
    QCOMPARE(activeName, active);
    // Only the row that moves a dataset ends in "a,c". The new dataset gives "a,b,c", which ends
    // in "b,c", so there the files must stay in b.
    const bool moved = folders.endsWith(QLatin1String("a,c"));
    QCOMPARE(QFile::exists(JoinPath(home, QStringLiteral("c/tasks.tln"))), moved);
    QCOMPARE(QFile::exists(JoinPath(home, QStringLiteral("b/tasks.tln"))), !moved);
}

// Message 1101 keeps the dialog open, unlike the refusals in properties(). Row 1 enters the same
// relative folder that is already stored, so leaving an old folder unchanged does not exempt it
// from the rule.
void TestDatasetDialogs::propertiesNeedAFullFolder_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("folder");
    QTest::newRow("new, no folder") << -1 << "";
    QTest::newRow("new, relative folder") << -1 << "tasks/home";
    QTest::newRow("an old entry keeps its relative folder") << 1 << "old";
    QTest::newRow("an old entry without a folder") << 2 << "";
}

void TestDatasetDialogs::propertiesNeedAFullFolder()
{
    QFETCH(int, row);
    QFETCH(QString, folder);
    Fixture f;
    DatasetList list{{QStringLiteral("Open"), f.env.MakeFolder(QStringLiteral("a"))},
                     {QStringLiteral("Old"), QStringLiteral("old")},
                     {QStringLiteral("Bare"), QString()}};
    // The name box is changed as well, so comparing with this copy shows that a refused OK does
    // not apply the new name either.
    const DatasetList before = list;
    QString activeName = QStringLiteral("Open");
    DatasetPropertiesDialog dialog(f.store, f.prompts, list, row, activeName);
    dialog.open();
    FindWidget<QLineEdit>(&dialog, "editName")->setText(QStringLiteral("Mine"));
    FindWidget<QLineEdit>(&dialog, "deLocation")->setText(folder);
    Click(dialog, "btnOK");
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompts.messages, QStringList{MessageText(1101)});
    QCOMPARE(list, before);
    // Given a full folder, OK takes it.
    const QString chosen = f.env.MakeFolder(QStringLiteral("chosen"));
    FindWidget<QLineEdit>(&dialog, "deLocation")->setText(chosen);
    Click(dialog, "btnOK");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // A new dataset is appended behind the three existing ones, at index 3. The name was not
    // entered again, so "Mine" must have survived the refusal. value() returns an empty entry for
    // an index out of range, which fails the comparison instead of crashing.
    QCOMPARE(list.value(row < 0 ? 3 : row), (DatasetEntry{QStringLiteral("Mine"), chosen}));
}

void TestDatasetDialogs::removeNeverTouchesTheWorkingFolder()
{
    // Datasets of an old list without a full folder: Yes removes them from the list and
    // deletes nothing in the folder the program was started in.
    Fixture f;
    const QString work = f.env.MakeFolder(QStringLiteral("started-here"));
    const QString previous = QDir::currentPath();
    // A relative folder is resolved against the working folder. With files placed both there and
    // in rel, a deletion through an incomplete path would hit one of these two sets.
    QVERIFY(QDir::setCurrent(work));
    FillDataset(work);
    FillDataset(f.env.MakeFolder(QStringLiteral("started-here/rel")));
    SaveDatasetList(
        {{QStringLiteral("Bare"), QString()}, {QStringLiteral("Rel"), QStringLiteral("rel")}});
    DatasetManagerDialog manager(f.store, f.prompts, QString());
    manager.open();
    // After Bare is removed, Rel moves up, so both rounds select row 0.
    for (int i = 0; i < 2; ++i) {
        f.prompts.QueueAnswer(Answer::Yes);
        SelectRow(manager, 0);
        Click(manager, "btnRemove");
    }
    QCOMPARE(manager.List().size(), 0);
    // Each removal gives two messages, the question and then a note that follows the answer. The
    // questions are at 0 and 2, the notes at 1 and 3.
    QCOMPARE(f.prompts.messages.size(), 4);
    QCOMPARE(f.prompts.messages[1], MessageText(1102));
    // The note ends with the folder as stored in the list. For Bare that is empty, which leaves
    // the text of message 1102 alone.
    QCOMPARE(f.prompts.messages[3], MessageText(1102) + QStringLiteral("rel"));
    for (const QString& name : DatasetFiles()) {
        QVERIFY2(QFile::exists(JoinPath(work, name)), qPrintable(name));
        QVERIFY2(QFile::exists(JoinPath(work, QStringLiteral("rel/") + name)), qPrintable(name));
    }
    // Nor can it be opened.
    SaveDatasetList({{QStringLiteral("Bare"), QString()}});
    DatasetManagerDialog again(f.store, f.prompts, QString());
    again.open();
    Click(again, "btnOpen");
    QVERIFY(again.isVisible());
    QCOMPARE(f.prompts.messages.last(), MessageText(1101));
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
}

void TestDatasetDialogs::aDatasetWhoseFolderIsGoneCanBeMovedOrRemoved()
{
    // The open dataset's folder went away: from the data folder dialog's manager the user
    // gives it another folder, or removes it, instead of being told it is open.
    Fixture f;
    const DatasetList list = f.MakeList({QStringLiteral("Work"), QStringLiteral("Home")});
    QVERIFY(QDir(list[0].Folder).removeRecursively());
    const QString elsewhere = f.env.MakeFolder(QStringLiteral("elsewhere"));
    DialogScript script;
    // The click on btnProperties opens the next dialog, which the second step handles. Only after
    // that dialog has closed does this step go on to btnExit.
    script.Then([&](QDialog& manager) {
        SelectRow(manager, 0);
        Click(manager, "btnProperties");
        Click(manager, "btnExit");
    });
    script.Then([&](QDialog& properties) {
        FindWidget<QLineEdit>(&properties, "deLocation")->setText(elsewhere);
        Click(properties, "btnOK");
    });
    {
        MissingFolderDialog dialog(f.store, f.prompts, list[0].Folder, list[0].Name,
                                   script.Runner());
        dialog.open();
        Click(dialog, "btnDataset");
    }
    QVERIFY(script.Done());
    // In properties() the open dataset may not change its folder and message 840 says so. Here its
    // folder no longer exists, so the change goes through without a message.
    QCOMPARE(f.prompts.messages, QStringList());
    QCOMPARE(LoadDatasetList(f.store).value(0), (DatasetEntry{QStringLiteral("Work"), elsewhere}));

    // Takes the new folder away too, so that Work is again open but without a folder. That is why
    // the manager asks its usual question below instead of refusing as in removeDataset().
    QVERIFY(QDir(elsewhere).removeRecursively());
    f.prompts.QueueAnswer(Answer::Yes);
    DatasetManagerDialog manager(f.store, f.prompts, QStringLiteral("Work"));
    manager.open();
    SelectRow(manager, 0);
    Click(manager, "btnRemove");
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(824) + QStringLiteral("Work?")));
    QCOMPARE(manager.List(), (DatasetList{list[1]}));
}

void TestDatasetDialogs::newDatasetThroughTheManager()
{
    Fixture f;
    f.MakeList({QStringLiteral("Work")});
    const QString folder = f.env.MakeFolder(QStringLiteral("new"));
    DialogScript script;
    script.Then([&](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Database properties"));
        FindWidget<QLineEdit>(&d, "editName")->setText(QStringLiteral("Private"));
        FindWidget<QLineEdit>(&d, "deLocation")->setText(folder);
        Click(d, "btnOK");
    });
    // The runner is passed in because the click on btnNew opens the properties dialog, which the
    // step above fills in and closes.
    DatasetManagerDialog manager(f.store, f.prompts, QString(), script.Runner());
    manager.open();
    Click(manager, "btnNew");
    QVERIFY(script.Done());
    // The box already lists the new dataset at the end, before the manager is closed.
    QCOMPARE(Items(FindWidget<QComboBox>(&manager, "cbStartup")),
             (QStringList{MessageText(msg::DatasetUsedLast), MessageText(830),
                          QStringLiteral("Work"), QStringLiteral("Private")}));
    Click(manager, "btnOpen");  // the new row is selected
    QCOMPARE(manager.Chosen(), (DatasetEntry{QStringLiteral("Private"), folder}));
    QCOMPARE(LoadDatasetList(f.store).size(), 2);
}

void TestDatasetDialogs::folderBoxByKeyboard()
{
    Fixture f;
    DatasetList list;
    QString active;
    DatasetPropertiesDialog dialog(f.store, f.prompts, list, -1, active);
    dialog.show();
    // focusWidget() returns null while no window of the program has the focus, so the dialog has
    // to be up before the Tab keys are sent.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Tab reaches every control, the folder button after the folder box.
    QStringList order;
    QWidget* w = FindWidget<QWidget>(&dialog, "editName");
    w->setFocus();
    // The name is recorded before each Tab, so the six rounds list the starting control and the
    // five that follow it.
    for (int i = 0; i < 6; ++i) {
        order.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"editName", "deLocation", "btnBrowse", "btnExplorer", "btnOK",
                                 "btnCancel"}));
    auto* location = FindWidget<QLineEdit>(&dialog, "deLocation");
    const QString typed = f.env.Path(QStringLiteral("typed"));
    QTest::keyClicks(location, typed);
    // Typing leaves the text exactly as entered. A dropped folder, below, loses its trailing slash
    // and is shown with native separators.
    QCOMPARE(location->text(), typed);
    // A drop still works; a file is no folder.
    const QString folder = f.env.MakeFolder(QStringLiteral("dropped"));
    DropOn(location, folder + u'/');
    QCOMPARE(location->text(), QDir::toNativeSeparators(folder));
    // Dropping a file leaves the folder from the earlier drop in the box.
    DropOn(location, f.env.ConfigFile());
    QCOMPARE(location->text(), QDir::toNativeSeparators(folder));
}

// The empty refused column marks folders that are accepted. The second row lacks two levels, so
// the parent folder has to be made as well.
void TestDatasetDialogs::typedFolder_data()
{
    QTest::addColumn<QString>("typed");    // "@" stands for the test's home
    QTest::addColumn<QString>("refused");  // the message's start; empty: taken
    QTest::newRow("an existing folder") << "@/there"
                                        << "";
    QTest::newRow("a new folder is made") << "@/new/deeper/"
                                          << "";
    QTest::newRow("a file") << "@/plain.txt" << MessageText(msg::FolderIsAFile);
    QTest::newRow("under a file: cannot be made")
        << "@/plain.txt/below" << MessageText(msg::FolderNotCreated);
    QTest::newRow("relative") << "tasks/home" << MessageText(1101);
}

void TestDatasetDialogs::typedFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    Fixture f;
    f.env.MakeFolder(QStringLiteral("there"));
    TestEnv::WriteFile(f.env.Path(QStringLiteral("plain.txt")), "x");
    // "@/new/deeper/" becomes the home path followed by "/new/deeper/". The text is put together
    // here because the home is known only once the Fixture exists.
    typed.replace(u'@', f.env.Path());
    DatasetList list;
    QString active;
    DatasetPropertiesDialog dialog(f.store, f.prompts, list, -1, active);
    dialog.open();
    QTest::keyClicks(FindWidget<QLineEdit>(&dialog, "editName"), QStringLiteral("Typed"));
    QTest::keyClicks(FindWidget<QLineEdit>(&dialog, "deLocation"), typed);
    // Return in the folder box has the same effect as clicking OK.
    QTest::keyClick(FindWidget<QLineEdit>(&dialog, "deLocation"), Qt::Key_Return);
    if (refused.isEmpty()) {
        QCOMPARE(f.prompts.messages, QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The entry is stored in cleaned form, so the trailing slash of "@/new/deeper/" is gone.
        const QString stored = QDir::cleanPath(typed);
        QCOMPARE(list, (DatasetList{{QStringLiteral("Typed"), stored}}));
        QVERIFY(QFileInfo(stored).isDir());
    } else {
        QCOMPARE(f.prompts.messages.size(), 1);
        // Only the start is compared because the folder messages go on with the folder they
        // refused.
        QVERIFY2(f.prompts.messages[0].startsWith(refused), qPrintable(f.prompts.messages[0]));
        // The message names the folder it could not take.
        if (refused != MessageText(1101))
            QVERIFY(f.prompts.messages[0].endsWith(QDir::toNativeSeparators(typed)));
        QVERIFY(dialog.isVisible());
        QVERIFY(list.isEmpty());
    }
}

// The folder shown is the nearest one that exists. For "@/there/new/sub" neither sub nor new
// exists, so the search ends at "@/there". An empty box falls back to the home.
void TestDatasetDialogs::fileManagerFailureNamesTheFolder_data()
{
    QTest::addColumn<QString>("typed");  // "@" stands for the test's home
    QTest::addColumn<QString>("named");
    QTest::newRow("a folder") << "@/there"
                              << "@/there";
    QTest::newRow("not made yet: the folder above it") << "@/there/new/sub"
                                                       << "@/there";
    QTest::newRow("none yet: the home folder") << ""
                                               << "@";
}

void TestDatasetDialogs::fileManagerFailureNamesTheFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    Fixture f;
    f.env.MakeFolder(QStringLiteral("there"));
    typed.replace(u'@', f.env.Path());
    named.replace(u'@', f.env.Path());
    // An opener that fails, alone on the PATH.
    const QString bin = f.env.MakeFolder(QStringLiteral("bin"));
    TestEnv::WriteFile(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\nexit 3\n");
    // The script can be started as a program only if it is marked executable.
    QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The opener is looked up on the PATH, so the failing script is the one found. It still runs
    // because its first line names the shell by its full path.
    const ScopedEnv path("PATH", QFile::encodeName(bin));
    DatasetList list;
    QString active;
    DatasetPropertiesDialog dialog(f.store, f.prompts, list, -1, active);
    dialog.open();
    FindWidget<QLineEdit>(&dialog, "deLocation")->setText(typed);
    Click(dialog, "btnExplorer");
    // The opener is a separate process and its failure is reported later, so this waits with the
    // event loop running until the message arrives.
    QTRY_COMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages[0],
             MessageText(msg::DesktopCannotOpenFolder) + u'\n' + QDir::toNativeSeparators(named));
}

void TestDatasetDialogs::errorDialogButtons()
{
    Fixture f;
    const DatasetList list = f.MakeList({QStringLiteral("Work"), QStringLiteral("Home")});
    {
        // No runner is passed because btnResult opens no further dialog. It closes this one as
        // accepted and leaves Chosen() empty.
        MissingFolderDialog dialog(f.store, f.prompts, QStringLiteral("/mnt/share/tasks"),
                                   QStringLiteral("Work"));
        QCOMPARE(FindWidget<QLineEdit>(&dialog, "DirEdit")->text(),
                 QStringLiteral("/mnt/share/tasks"));
        QVERIFY(FindWidget<QLineEdit>(&dialog, "DirEdit")->isReadOnly());
        dialog.open();
        Click(dialog, "btnResult");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.Chosen());
    }
    // Esc is the manager button; opening a dataset there is handed back.
    DialogScript script;
    script.Then([](QDialog& manager) {
        SelectRow(manager, 1);
        Click(manager, "btnOpen");
    });
    MissingFolderDialog dialog(f.store, f.prompts, QStringLiteral("/gone"), QStringLiteral("Work"),
                               script.Runner());
    dialog.open();
    // Escape does not simply dismiss the dialog but opens the manager, whose script step opens row
    // 1. The entry chosen there, Home, closes this dialog and becomes its Chosen().
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(script.Done());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Chosen(), std::optional<DatasetEntry>(list[1]));
}

void TestDatasetDialogs::folderCheckWaitsOrAbandons()
{
    Fixture f;
    const DatasetList list = f.MakeList({QStringLiteral("Work"), QStringLiteral("Home")});
    FixedTimeSource clock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    Workspace ws(f.store, clock);
    DataFolderDialogs check(f.store, f.prompts, nullptr);
    ws.FolderCheck = &check;
    // The workspace points at Work, whose folder is then deleted, so the next save has to go
    // through the folder check.
    ws.DataPath = list[0].Folder;
    ws.DatasetName = list[0].Name;
    QVERIFY(QDir(ws.DataPath).removeRecursively());

    // Retry closes the dialog; it comes back until the folder is there again.
    DialogScript script;
    // The first retry changes nothing, so the dialog appears again. The second step creates the
    // folder before it retries, which makes two dialogs in all.
    script.Then([](QDialog& d) { Click(d, "btnResult"); });
    script.Then([&](QDialog& d) {
        QDir().mkpath(ws.DataPath);
        Click(d, "btnResult");
    });
    check.SetRunner(script.Runner());
    // SaveTasks returns only after both steps have run, and then reports success with the file
    // written.
    QVERIFY(SaveTasks(ws));
    QCOMPARE(script.Shown(), 2);
    QVERIFY(QFile::exists(DataFilePath(ws, DataFile::Tasks)));

    // Opening another dataset from the dialog abandons the waiting save.
    QVERIFY(QDir(ws.DataPath).removeRecursively());
    int chosen = 0;
    check.SwitchChosen = [&chosen] { ++chosen; };
    // The runner set above also serves steps added later, so it need not be set again.
    script.Then([](QDialog& d) { Click(d, "btnDataset"); });
    script.Then([](QDialog& manager) {
        SelectRow(manager, 1);
        Click(manager, "btnOpen");
    });
    QString error;
    // The save gives up once another dataset is chosen. The callback has then run once and the
    // choice is kept as pending.
    QVERIFY(!SaveTasks(ws, &error));
    QCOMPARE(chosen, 1);
    QVERIFY(check.SwitchPending());
    QCOMPARE(ws.DataPath, list[0].Folder);  // the main window completes the switch
    // The abandoned save must not end up in the newly chosen dataset either.
    QVERIFY(!QFile::exists(JoinPath(list[1].Folder, QStringLiteral("tasks.tln"))));
    // The script has no steps left at this point, and the save fails straight away without asking.
    QVERIFY(!SaveDiary(ws));  // no dialog while the switch is pending
    QVERIFY(script.Done());
    // The pending choice is taken last, because the checks before it depend on the switch still
    // waiting.
    QCOMPARE(check.TakePendingSwitch(), std::optional<DatasetEntry>(list[1]));
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDatasetDialogs)
#include "test_dataset_dialogs.moc"
