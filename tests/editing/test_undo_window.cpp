#include "app/main_window.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "tasklist/ui/task_list_view.h"
#include "tasklist/ui/task_log_controller.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {
const QByteArray Tasks = "300\t\t\t\t\t\t\t\t\t\t\r\n"
                         "100\tPaid the rent\t100000\tHome\t\t\t\t\t\t0\t\r\n"
                         "0\tWater the garden\t100000\tGarden\t\t\t\t\t\t0\t\r\n"
                         "0\tBuy seeds\t100000\tGarden\t\t\t\t\t\t0\t\r\n";

const QByteArray LogAtStart =
    "250\r\n\r\nOld watering\t46000\tGarden\tHigh\t46001\tby hand\t\tAnn\r\n";

// The program on a dataset of three tasks (one done) whose task log holds one old entry.
struct Fixture : HomeDatasetFixture {
    DialogScript script;
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        Write(DataFile::Tasks, Tasks);
        Write(DataFile::TaskLog, LogAtStart);
        Write(DataFile::Projects, "Garden\r\nHome\r\n");
        store.Write(keys::ConfirmTaskDeletion, false);
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        if (!window->Start())
            qWarning("the dataset did not open");
        window->show();
    }
    ~Fixture() { window.reset(); }
    Workspace& Ws() { return window->Work(); }
    QAction* Item(CommandId id) { return window->Commands().Find(id); }
    void Trigger(CommandId id) { Item(id)->trigger(); }
    void Select(const QString& name)
    {
        auto* list = FindWidget<TaskListView>(window.get(), "ViewGrid");
        for (int r = 0; r < Ws().view.RowCount(); ++r) {
            if (Ws().view.Cell(TaskField::TaskName, r) == name)
                list->SelectRow(r);
        }
    }
    // Both files as they are on disk.
    QByteArray Files() const { return Read(DataFile::Tasks) + "|" + Read(DataFile::TaskLog); }
    // The files on disk hold the tables: the tasks file as the program writes it, the task log
    // too once it was written (it is not written again after a change of tasks alone).
    bool Saved() const
    {
        const QByteArray log = Read(DataFile::TaskLog);
        return Read(DataFile::Tasks) == DataFileBytes(window->Work(), DataFile::Tasks) &&
               (log == LogAtStart || log == DataFileBytes(window->Work(), DataFile::TaskLog));
    }
    // Both tables as the program writes them.
    QByteArray Written() const
    {
        return DataFileBytes(window->Work(), DataFile::Tasks) + "|" +
               DataFileBytes(window->Work(), DataFile::TaskLog);
    }
};
}  // namespace

class TestUndoWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoAndRedoEachCommandOnDisk();
    void aNewChangeAfterUndoLeavesNothingToRedo();
    void notesTypedAreAStepOfTheirOwn();
    void logEntriesMovedBackAndUndone();
    void anotherDatasetStartsWithNothingToUndo();
    void aStepThatCannotBeSavedIsNotApplied();
    void aRestoreIsUndone();
    void namesEditedInOptionsAreOneStepEvenAfterCancel();
};

// Add, delete, check and purge, then each undone and redone through the Edit menu: after each
// the files on disk hold exactly what they held after that command, and the list follows.
void TestUndoWindow::undoAndRedoEachCommandOnDisk()
{
    Fixture f;
    QVERIFY(!f.Item(cmd::Undo)->isEnabled());
    QVERIFY(!f.Item(cmd::Redo)->isEnabled());
    QCOMPARE(f.Item(cmd::Undo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(f.Item(cmd::Redo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    QList<QByteArray> states{f.Written()};
    // The list shows the same tasks (a new task's place at the top lasts until the next rebuild).
    auto shown = [&f] {
        QStringList names = Names(f.Ws().view);
        names.sort();
        return names;
    };
    QList<QStringList> lists{shown()};
    auto done = [&](int label) {
        states.append(f.Written());
        lists.append(shown());
        QVERIFY(f.Saved());
        QVERIFY(f.Item(cmd::Undo)->isEnabled());
        QCOMPARE(f.Item(cmd::Undo)->text(),
                 MessageText(msg::UndoStepCaption).arg(MessageText(label)));
    };

    f.script.Then([](QDialog& d) {
        FindWidget<QLineEdit>(&d, "edittask")->setText(QStringLiteral("Sow beans"));
        Click(d, "btnOK");
    });
    f.Trigger(cmd::AddTask);
    QVERIFY(f.script.Done());
    done(msg::UndoAdd);
    f.Select(QStringLiteral("Buy seeds"));
    f.Trigger(cmd::DeleteTask);
    done(msg::UndoDelete);
    f.Select(QStringLiteral("Water the garden"));
    f.Trigger(cmd::CheckTask);
    done(msg::UndoCheck);
    f.prompts.QueueConfirm(true);
    f.script.Then([](QDialog& d) { Click(d, "btnOK"); });
    f.Trigger(cmd::PurgeTasks);
    QVERIFY(f.script.Done());
    done(msg::UndoPurge);
    QCOMPARE(Names(f.Ws().view), QStringList{"Sow beans"});

    for (int i = states.size() - 2; i >= 0; --i) {
        f.Trigger(cmd::Undo);
        QCOMPARE(f.Written(), states[i]);
        QVERIFY(f.Saved());
        QCOMPARE(shown(), lists[i]);
    }
    QVERIFY(!f.Item(cmd::Undo)->isEnabled());
    QCOMPARE(f.Item(cmd::Undo)->text(), MessageText(msg::UndoCaption));
    QCOMPARE(f.Item(cmd::Redo)->text(),
             MessageText(msg::RedoStepCaption).arg(MessageText(msg::UndoAdd)));
    // The first state is the files as they were read, written again by the program.
    QVERIFY(f.Read(DataFile::Tasks).contains("Buy seeds"));
    QVERIFY(!f.Read(DataFile::Tasks).contains("Sow beans"));

    for (int i = 1; i < states.size(); ++i) {
        f.Trigger(cmd::Redo);
        QCOMPARE(f.Written(), states[i]);
        QVERIFY(f.Saved());
        QCOMPARE(shown(), lists[i]);
    }
    QVERIFY(!f.Item(cmd::Redo)->isEnabled());
    QVERIFY(f.Read(DataFile::TaskLog).contains("Paid the rent"));
    QVERIFY(f.Read(DataFile::TaskLog).contains("Water the garden"));
}

void TestUndoWindow::aNewChangeAfterUndoLeavesNothingToRedo()
{
    Fixture f;
    f.Select(QStringLiteral("Buy seeds"));
    f.Trigger(cmd::DeleteTask);
    f.Trigger(cmd::Undo);
    QVERIFY(f.Item(cmd::Redo)->isEnabled());
    f.Select(QStringLiteral("Buy seeds"));
    f.Trigger(cmd::CheckTask);
    QVERIFY(!f.Item(cmd::Redo)->isEnabled());
    f.Trigger(cmd::Redo);
    QVERIFY(f.Read(DataFile::Tasks).contains("100\tBuy seeds"));
    // Undone, the check leaves the task as the undone deletion gave it back.
    f.Trigger(cmd::Undo);
    QVERIFY(f.Read(DataFile::Tasks).contains("0\tBuy seeds"));
    QVERIFY(!f.Item(cmd::Undo)->isEnabled());
    QVERIFY(f.Item(cmd::Redo)->isEnabled());
}

void TestUndoWindow::notesTypedAreAStepOfTheirOwn()
{
    Fixture f;
    f.Select(QStringLiteral("Buy seeds"));
    auto* box = FindWidget<QPlainTextEdit>(f.window.get(), "memoPreview");
    box->setPlainText(QStringLiteral("beans\nand peas"));
    box->document()->setModified(true);
    // Checking stores the notes first: two steps, undone one by one.
    f.Trigger(cmd::CheckTask);
    const QByteArray notes = EncodeNotesText(QStringLiteral("beans\nand peas")).toUtf8();
    QVERIFY(f.Read(DataFile::Tasks)
                .contains(QByteArray(QByteArray("100\tBuy seeds\t100000\tGarden\t\t") + notes)));
    f.Trigger(cmd::Undo);
    QVERIFY(f.Read(DataFile::Tasks)
                .contains(QByteArray(QByteArray("0\tBuy seeds\t100000\tGarden\t\t") + notes)));
    QCOMPARE(f.Item(cmd::Undo)->text(),
             MessageText(msg::UndoStepCaption).arg(MessageText(msg::UndoNotes)));
    f.Trigger(cmd::Undo);
    QVERIFY(f.Read(DataFile::Tasks).contains("0\tBuy seeds\t100000\tGarden\t\t\t"));
    QVERIFY(!f.Item(cmd::Undo)->isEnabled());
}

// The viewer's "Move back to the task list" for two selected entries: tasks again, out of the
// log on disk, and undone as one step.
void TestUndoWindow::logEntriesMovedBackAndUndone()
{
    Fixture f;
    f.prompts.QueueConfirm(true);
    f.script.Then([](QDialog& d) { Click(d, "btnOK"); });
    f.Trigger(cmd::PurgeTasks);  // "Paid the rent" joins the log
    QVERIFY(f.script.Done());
    const QByteArray beforeMove = f.Files();

    f.script.Then([](QDialog& d) {
        auto* grid = FindWidget<QTableView>(&d, "LogGrid");
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->selectAll();
        Click(d, "btnMoveBack");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QString());
        Click(d, "btnClose");
    });
    f.Trigger(cmd::ViewTaskLog);
    QVERIFY(f.script.Done());
    const QByteArray tasks = f.Read(DataFile::Tasks);
    QVERIFY(tasks.contains("0\tOld watering\t46000\tGarden\tHigh\tby hand\t\tAnn\t\t\t\r\n"));
    QVERIFY(tasks.contains("0\tPaid the rent\t100000\tHome\t"));
    QVERIFY(!f.Read(DataFile::TaskLog).contains("Old watering"));
    QVERIFY(!f.Read(DataFile::TaskLog).contains("Paid the rent"));
    QVERIFY(Names(f.Ws().view).contains(QStringLiteral("Old watering")));
    QCOMPARE(f.Item(cmd::Undo)->text(),
             MessageText(msg::UndoStepCaption).arg(MessageText(msg::UndoMoveBack)));

    f.Trigger(cmd::Undo);
    QCOMPARE(f.Files(), beforeMove);
    QVERIFY(!Names(f.Ws().view).contains(QStringLiteral("Old watering")));
    f.Trigger(cmd::Redo);
    QVERIFY(f.Read(DataFile::Tasks).contains("Old watering"));
    QVERIFY(!f.Read(DataFile::TaskLog).contains("Old watering"));
}

// A step made in one dataset is never applied to the next one opened.
void TestUndoWindow::anotherDatasetStartsWithNothingToUndo()
{
    AppFixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    const QString b = f.MakeDataset(QStringLiteral("b"));
    SaveDatasetList({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
    f.store.Write(keys::StartupDataset, QStringLiteral("a"));
    f.store.Write(keys::ConfirmExit, false);
    f.store.Write(keys::ConfirmTaskDeletion, false);
    DialogScript script;
    MainWindow window(f.store, f.clock, f.language, &f.prompts);
    window.SetModalRunner(script.Runner());
    QVERIFY(window.Start());
    window.show();
    window.Commands().Find(cmd::DeleteTask)->trigger();
    QAction* undo = window.Commands().Find(cmd::Undo);
    QVERIFY(undo->isEnabled());

    const auto tasksOf = [](const QString& folder) {
        return TestEnv::ReadFile(JoinPath(folder, QString::fromLatin1(DataFile::Tasks)));
    };
    const QByteArray bBefore = tasksOf(b);
    script.Then([](QDialog& manager) {
        FindWidget<QTableWidget>(&manager, "gridDatasets")->selectRow(1);
        Click(manager, "btnOpen");
    });
    window.openDatasetManager();
    QVERIFY(script.Done());
    QCOMPARE(window.Work().DataPath, b);
    QVERIFY(!undo->isEnabled());
    undo->trigger();
    QCOMPARE(tasksOf(b), bBefore);
    QVERIFY(!tasksOf(a).contains("a task"));
}

// The purge undone while the task log cannot be written: the tasks must not come back into the
// list while the log on disk still holds them.
void TestUndoWindow::aStepThatCannotBeSavedIsNotApplied()
{
    Fixture f;
    f.prompts.QueueConfirm(true);
    f.script.Then([](QDialog& d) { Click(d, "btnOK"); });
    f.Trigger(cmd::PurgeTasks);
    QVERIFY(f.script.Done());
    f.prompts.messages.clear();
    const QByteArray files = f.Files();
    const QByteArray tables = f.Written();
    const QString logFile = JoinPath(f.folder, QString::fromLatin1(DataFile::TaskLog));
    QVERIFY(QFile::setPermissions(logFile, QFileDevice::ReadOwner));
    f.Trigger(cmd::Undo);
    QVERIFY(QFile::setPermissions(logFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::StepNotSavedNotApplied)));
    QCOMPARE(f.Files(), files);
    QCOMPARE(f.Written(), tables);
    QVERIFY(!Names(f.Ws().view).contains(QStringLiteral("Paid the rent")));
    QCOMPARE(f.Item(cmd::Undo)->text(),
             MessageText(msg::UndoStepCaption).arg(MessageText(msg::UndoPurge)));
    QVERIFY(!f.Item(cmd::Redo)->isEnabled());
    // Once the file can be written, the same step is undone.
    f.Trigger(cmd::Undo);
    QVERIFY(Names(f.Ws().view).contains(QStringLiteral("Paid the rent")));
    QVERIFY(!f.Read(DataFile::TaskLog).contains("Paid the rent"));
}

// A restore that replaced the tasks by a backup's: undone, the tasks as they were come back.
void TestUndoWindow::aRestoreIsUndone()
{
    Fixture f;
    const QString backup = f.env.MakeFolder(QStringLiteral("backup"));
    f.window->TaskLog().SetFolderChooser([&](const QString&, const QString&) { return backup; });
    f.Trigger(cmd::Backup);
    TestEnv::WriteFile(
        JoinPath(backup, QStringLiteral("tasks.tln")),
        "300\t\t\t\t\t\t\t\t\t\t\r\n0\tFrom the backup\t100000\tGarden\t\t\t\t\t\t0\t\r\n");
    const QByteArray before = f.Written();
    f.prompts.QueueAnswer(Answer::Yes);
    f.Trigger(cmd::Restore);
    QCOMPARE(Names(f.Ws().view), QStringList{"From the backup"});
    QCOMPARE(f.Item(cmd::Undo)->text(),
             MessageText(msg::UndoStepCaption).arg(MessageText(msg::UndoRestore)));
    f.Trigger(cmd::Undo);
    QCOMPARE(f.Written(), before);
    QVERIFY(f.Saved());
    QVERIFY(!f.Read(DataFile::Tasks).contains("From the backup"));
}

// A rename and a deletion in the options dialog reach the tasks when it closes, Cancel too, as
// one step: the list shows them, the file holds them, and one undo takes both back.
void TestUndoWindow::namesEditedInOptionsAreOneStepEvenAfterCancel()
{
    Fixture f;
    const QByteArray before = f.Written();
    QStringList tasksWhileOpen;
    f.script
        .Then([&](QDialog& options) {
            auto* list = FindWidget<QListWidget>(&options, "lbProject");
            list->setCurrentItem(list->findItems(QStringLiteral("Garden"), Qt::MatchExactly)[0]);
            Click(options, "btnRenameProject");
            list->setCurrentItem(list->findItems(QStringLiteral("Home"), Qt::MatchExactly)[0]);
            f.prompts.QueueAnswer(Answer::Yes);
            Click(options, "btnDeleteProject");
            tasksWhileOpen = Names(f.Ws().tasks);
            Click(options, "btnCancel");
        })
        .Then([](QDialog& entry) {
            FindWidget<QLineEdit>(&entry, "editName")->setText(QStringLiteral("Yard"));
            Click(entry, "btnOK");
        });
    f.Trigger(cmd::Options);
    QVERIFY(f.script.Done());
    QCOMPARE(tasksWhileOpen, (QStringList{"Paid the rent", "Water the garden", "Buy seeds"}));
    QCOMPARE(Names(f.Ws().view), (QStringList{"Buy seeds", "Water the garden"}));
    QVERIFY(f.Read(DataFile::Tasks).contains("\tWater the garden\t100000\tYard\t"));
    QVERIFY(!f.Read(DataFile::Tasks).contains("Paid the rent"));
    QVERIFY(f.Saved());
    f.Trigger(cmd::Undo);
    QCOMPARE(f.Written(), before);
    QVERIFY(f.Saved());
    QVERIFY(!f.Item(cmd::Undo)->isEnabled());
}

QTEST_MAIN(TestUndoWindow)
#include "test_undo_window.moc"
