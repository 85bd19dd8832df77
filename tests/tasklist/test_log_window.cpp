/*
 * Runs the whole main window on a small dataset and follows the task log through the menu
 * commands: purge, viewer, find, backup, restore and the logging at close. A command opens its
 * dialogs and returns only when they are done, so each test first queues prompt answers and dialog
 * steps, then triggers the command, then compares files, tables and messages. Several tests make a
 * write fail and check that a task is never lost or left in both files. The fixture writes the
 * data files before the window starts, since that is when they are loaded.
 */
#include "app/main_window.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/task_log.h"
#include "tasklist/ui/task_list_view.h"
#include "tasklist/ui/task_log_controller.h"
#include "tasklist/ui/task_log_dialog.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// The first cell of a task is its completion: 100 is the finished one that the purge takes, 0 the
// open one that stays.
const QByteArray Tasks = "300\t\t\t\t\t\t\t\t\t\t\r\n"
                         "100\tPaid the rent\t100000\tHome\t\t\t\t\t\t0\t\r\n"
                         "0\tWater the garden\t100000\tGarden\t\t\t\t\t\t0\t\r\n";

// The program on a dataset with a done and an open task, whose task log holds one old entry
// behind a blank row.
struct Fixture : HomeDatasetFixture {
    // The window is given callbacks that use the script and the backup folder, so both are
    // declared above it.
    DialogScript script;
    QString backup = env.MakeFolder(QStringLiteral("backup"));
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        // The files must be in place before Start() opens the dataset.
        Write(DataFile::Tasks, Tasks);
        Write(DataFile::TaskLog, "250\r\n\r\n\r\nOld watering\t100000\t\t\t46000\tby hand\x1b\r\n");
        Write(DataFile::Projects, "Garden\r\nHome\r\n");
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        // Dialogs go to the script instead of waiting for a user, which would block the test.
        window->SetModalRunner(script.Runner());
        // Answers each request for a folder with the member as it is at that time; one test later
        // swaps in a chooser that is cancelled.
        window->TaskLog().SetFolderChooser(
            [this](const QString&, const QString&) { return backup; });
        if (!window->Start())
            qWarning("the dataset did not open");
        window->show();
    }
    // The window goes first, while the script, the prompts, the store and the clock it works with
    // still exist.
    ~Fixture() { window.reset(); }
    Workspace& Ws() { return window->Work(); }
    void Trigger(CommandId id) { window->Commands().Find(id)->trigger(); }
    // The names in the view, which is what the list shows; the full table is Ws().tasks.
    QStringList Shown() { return Names(Ws().view); }
};

// In the find dialog: search for `text` and go to result line `line`.
DialogScript::Step FindAndGoTo(const QString& text, int line)
{
    // The text and line are copied into the step, because it runs later, when the dialog opens and
    // the arguments are long gone.
    return [text, line](QDialog& d) {
        FindWidget<QComboBox>(&d, "edFind")->setEditText(text);
        Click(d, "btnFind");
        auto* grid = FindWidget<QTableView>(&d, "gridSearch");
        grid->setCurrentIndex(grid->model()->index(line, 0));
        Click(d, "btnGoto");
    };
}

QString SelectedLogName(QDialog& d)
{
    // Takes the name from column 0 of the current grid line; with no current line the text is
    // empty.
    auto* grid = FindWidget<QTableView>(&d, "LogGrid");
    return grid->model()->index(grid->currentIndex().row(), 0).data().toString();
}
}  // namespace

class TestLogWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void purgeFromTheMenu();
    void purgeMovesNothingWhenTheTasksCannotBeWritten();
    void completedTasksGoToTheLogAtClose();
    void closeLosesNoTaskWhenTheLogCannotBeWritten();
    void findAndGoToEachPlace();
    void backupAndRestoreFromTheMenu();
    void backupHoldsTheDiaryTextJustTyped();
};

void TestLogWindow::purgeFromTheMenu()
{
    Fixture f;
    f.prompts.QueueConfirm(true);
    f.script.Then([](QDialog& d) { Click(d, "btnOK"); });
    QByteArray tasksWhileCounted;
    // Reads the tasks file at the moment the count is shown. The purged task must be gone from it
    // by then, so the user is told only what is already on disk.
    f.prompts.whileShown = [&](const QString&) { tasksWhileCounted = f.Read(DataFile::Tasks); };
    f.Trigger(cmd::PurgeTasks);
    QVERIFY(f.script.Done());
    QCOMPARE(f.prompts.messages, QStringList{PurgeCountText(1)});
    QVERIFY(!tasksWhileCounted.contains("Paid the rent"));
    // Dropped before the next steps, so later messages no longer overwrite the captured bytes.
    f.prompts.whileShown = nullptr;
    QCOMPARE(f.Shown(), QStringList{"Water the garden"});
    QVERIFY(!f.Read(DataFile::Tasks).contains("Paid the rent"));
    QVERIFY(f.Read(DataFile::TaskLog).contains("Paid the rent"));

    // The viewer shows it after the old entry; closing it keeps the file as it is.
    f.script.Then([](QDialog& d) {
        auto* grid = FindWidget<QTableView>(&d, "LogGrid");
        // The old entry and the purged task; the blank rows of the file do not count.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Paid the rent"));
        Click(d, "btnClose");
    });
    f.Trigger(cmd::ViewTaskLog);
    QVERIFY(f.script.Done());
    QVERIFY(f.Read(DataFile::TaskLog).contains("Paid the rent"));
    QCOMPARE(f.window->Commands().Find(cmd::ViewTaskLog)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+L")));

    // Its Print opens the report gallery, as the main window's print command does.
    bool galleryOpened = false;
    f.script.Then([](QDialog& d) { Click(d, "btnPrint"); });
    // Steps are used in the order they were queued: this one serves the dialog that the Print
    // click of the step before opens.
    f.script.Then([&](QDialog& d) {
        galleryOpened = d.objectName() == QLatin1String("TfmPrint");
        d.reject();
    });
    f.Trigger(cmd::ViewTaskLog);
    QVERIFY(f.script.Done());
    QVERIFY(galleryOpened);
}

void TestLogWindow::purgeMovesNothingWhenTheTasksCannotBeWritten()
{
    Fixture f;
    const QString tasksFile = JoinPath(f.folder, QString::fromLatin1(DataFile::Tasks));
    // A read-only file makes the write of the tasks fail while the log could still be written,
    // which is the case that might leave a task in both files.
    QVERIFY(QFile::setPermissions(tasksFile, QFileDevice::ReadOwner));
    const QByteArray tasksBefore = f.Read(DataFile::Tasks);
    const QByteArray logBefore = f.Read(DataFile::TaskLog);
    const QStringList shown = f.Shown();
    f.prompts.QueueConfirm(true);
    f.script.Then([](QDialog& d) { Click(d, "btnOK"); });
    f.Trigger(cmd::PurgeTasks);
    QVERIFY(f.script.Done());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::LogNotSavedNothingMoved)));
    // The task table, the view and both files must be as they were, so the purge can simply be
    // tried again.
    QCOMPARE(Names(f.Ws().tasks), (QStringList{"Paid the rent", "Water the garden"}));
    QCOMPARE(f.Shown(), shown);
    QCOMPARE(f.Read(DataFile::Tasks), tasksBefore);
    QCOMPARE(f.Read(DataFile::TaskLog), logBefore);
}

void TestLogWindow::completedTasksGoToTheLogAtClose()
{
    Fixture f;
    // With this setting, closing the window purges completed tasks to the log without asking, so
    // no prompt is queued.
    f.store.Write(keys::AutoLogCompleted, true);
    QVERIFY(f.window->close());
    QVERIFY(f.prompts.questions.isEmpty() && f.prompts.messages.isEmpty());
    QVERIFY(f.Read(DataFile::TaskLog).contains("Paid the rent"));
    QVERIFY(!f.Read(DataFile::Tasks).contains("Paid the rent"));
    QVERIFY(f.Read(DataFile::Tasks).contains("Water the garden"));
}

void TestLogWindow::closeLosesNoTaskWhenTheLogCannotBeWritten()
{
    Fixture f;
    f.store.Write(keys::AutoLogCompleted, true);
    const QByteArray tasksBefore = f.Read(DataFile::Tasks);
    const QByteArray logBefore = f.Read(DataFile::TaskLog);
    // Only the log write fails: once its failure is told, the disk works again, so the close
    // writes the tasks file from whatever the table then holds.
    f.prompts.whileShown = [](const QString&) { InjectWriteFailureAfter(-1); };
    // The failure is armed just before closing, so the first write of the close, the log's, is the
    // one that fails.
    InjectWriteFailureAfter(0);
    QVERIFY(f.window->close());
    // Switches the failure off again in case no message was shown and the callback above never
    // ran.
    InjectWriteFailureAfter(-1);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::LogNotSavedNothingMoved)));
    QCOMPARE(f.Read(DataFile::TaskLog), logBefore);
    // Had the done task left the table in spite of the failed log, the tasks file written at close
    // would lack it, and it would be in neither file.
    QCOMPARE(f.Read(DataFile::Tasks), tasksBefore);
}

void TestLogWindow::findAndGoToEachPlace()
{
    Fixture f;
    // A task hit selects its line of the list.
    f.script.Then(FindAndGoTo(QStringLiteral("garden"), 0));
    f.Trigger(cmd::Find);
    QCOMPARE(f.Ws().view.Cell(1, f.window->CurrentViewRow()), QStringLiteral("Water the garden"));
    // A log hit opens the viewer on that entry, though blank rows stood above it.
    f.script.Then(FindAndGoTo(QStringLiteral("by hand"), 0)).Then([](QDialog& d) {
        QCOMPARE(SelectedLogName(d), QStringLiteral("Old watering"));
        Click(d, "btnClose");
    });
    f.Trigger(cmd::Find);
    QVERIFY(f.script.Done());
    // The viewer has used up the request for a row, so the next showing does not jump there again.
    QCOMPARE(f.Ws().LogRowToShow, -1);
    // The viewer's own Find button searches the log only.
    f.script.Then([](QDialog& d) { Click(d, "btnSearch"); }).Then([](QDialog& d) {
        // With only the log to search, the box for choosing another place is hidden.
        QVERIFY(FindWidget<QWidget>(&d, "cbActive")->isHidden());
        // The helper returns a step, which is called right here on the dialog that is already
        // open.
        FindAndGoTo(QStringLiteral("water"), 0)(d);
    });
    f.Trigger(cmd::ViewTaskLog);
    // One find dialog, then a find dialog and a viewer, then a viewer and its find dialog. Going
    // to a hit from the viewer's own search must not open another viewer.
    QCOMPARE(f.script.Shown(), 5);
}

void TestLogWindow::backupAndRestoreFromTheMenu()
{
    Fixture f;
    f.Trigger(cmd::Backup);
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::BackupFinished)});
    QCOMPARE(QDir(f.backup).entryList(QDir::Files).size(), 6);
    // The chosen folder is kept in the settings.
    QCOMPARE(f.store.Read(keys::BackupPath), f.backup);

    // A restore that replaces the tasks: the list follows and the tasks file is written.
    TestEnv::WriteFile(
        JoinPath(f.backup, QStringLiteral("tasks.tln")),
        "300\t\t\t\t\t\t\t\t\t\t\r\n0\tFrom the backup\t100000\tShed\t\t\t\t\t\t0\t\r\n");
    // The project list is replaced along with the tasks, so that "Shed", unknown to the old
    // dataset, can appear in the menu.
    TestEnv::WriteFile(JoinPath(f.backup, QStringLiteral("projects.tln")), "Shed\r\n");
    f.prompts.messages.clear();
    // Restoring overwrites the dataset and asks first; without a Yes nothing would be replaced.
    f.prompts.QueueAnswer(Answer::Yes);
    f.Trigger(cmd::Restore);
    QCOMPARE(f.prompts.messages.last(), MessageText(msg::RestoreFinished));
    QCOMPARE(f.Shown(), QStringList{"From the backup"});
    QVERIFY(f.Read(DataFile::Tasks).contains("From the backup"));
    QCOMPARE(f.Ws().Projects.Names(), QStringList{"Shed"});
    // The Project menu lists the restored names.
    bool listed = false;
    for (QAction* a : FindWidget<QMenu>(f.window.get(), "View")->actions())
        listed = listed || a->text() == QLatin1String("Shed");
    QVERIFY(listed);

    // A chooser that is cancelled does nothing at all.
    f.window->TaskLog().SetFolderChooser([](const QString&, const QString&) { return QString(); });
    f.prompts.messages.clear();
    f.Trigger(cmd::Backup);
    f.Trigger(cmd::Restore);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestLogWindow::backupHoldsTheDiaryTextJustTyped()
{
    Fixture f;
    FindWidget<QAction>(f.window.get(), "miDiary")->trigger();
    auto* memo = FindWidget<QPlainTextEdit>(f.window.get(), "memoDiary");
    // The focus stays in the box up to the command, so leaving the box cannot be what saves the
    // text: the backup itself has to fetch it before copying the diary.
    memo->setFocus();
    QTest::keyClicks(memo, "Seeds ordered");
    f.Trigger(cmd::Backup);
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::BackupFinished)});
    QVERIFY(TestEnv::ReadFile(JoinPath(f.backup, QStringLiteral("diary.tln")))
                .contains("Seeds ordered"));
    // The box still holds the text.
    QCOMPARE(memo->toPlainText(), QStringLiteral("Seeds ordered"));
}

QTEST_MAIN(TestLogWindow)
#include "test_log_window.moc"
