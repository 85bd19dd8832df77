/*
 * Drives a real MainWindow on a small temporary dataset through its commands, menus, keys and
 * dialogs, and compares three places: the task table in memory, the sorted and filtered view, and
 * tasks.tln on disk. A Fixture writes the files and settings first and then starts the window on
 * them. A command that opens a dialog does not return until the dialog is closed, so the test
 * queues the script step or the answer to a question before it triggers the command. View rows and
 * task-table rows are different numbers, and rows move after changes, so tests look a task up
 * again before selecting it.
 */
#include "app/main_window.h"
#include "base/language.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "tasklist/ui/task_list_view.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// The task list and the task commands as the main window runs them on a real dataset.
class TestMainCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addEditAndDeleteReachTheFile();
    void notesBoxWritesTheSecondOfTwinTasks();
    void tabMovesTheFocusAndChangesNoTask_data();
    void tabMovesTheFocusAndChangesNoTask();
    void nameMenusFilterTheList();
    void checkAndRollOver();
    void changesMadeThroughTheStoreAreFollowed();
    void selectionAfterCancelOrDelete_data();
    void selectionAfterCancelOrDelete();
    void keysOfTheList();
    void equalKeysKeepTheirOrder();
};

namespace {
// Builds one row of tasks.tln with eleven cells: name in 1, due in 2, project in 3, notes in 5 and
// recurrence in 9. TaskLine("Dig", "Garden") starts with "0", "Dig", "100000", "Garden". Notes are
// encoded, the other cells go in as they are and must hold no tab or line break.
QByteArray TaskLine(const QString& name, const QString& project = QString(),
                    const QString& notes = QString(),
                    const QString& recurrence = QStringLiteral("0"),
                    const QString& due = QStringLiteral("100000"))
{
    const QStringList cells{
        QStringLiteral("0"), name,      due,       project,    QString(), EncodeNotesText(notes),
        QString(),           QString(), QString(), recurrence, QString()};
    return cells.join(u'\t').toUtf8() + "\r\n";
}

// Adds a dataset, a dialog script and the running window to AppFixture, together with short ways
// to read the view and the file.
struct Fixture : AppFixture {
    DialogScript script;
    QString folder;
    // A pointer, because the window can be built only after the constructor has written the files
    // and settings it starts from.
    std::unique_ptr<MainWindow> window;

    // The order matters: the tables, the dataset list and the start-up choice must exist before
    // Start() looks for the dataset, and the script's runner must be in place before a command
    // opens a dialog.
    explicit Fixture(const QByteArray& tasks)
    {
        folder = env.MakeFolder(QStringLiteral("work"));
        TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")),
                           "300\t\t\t\t\t\t\t\t\t\t\r\n" + tasks);
        TestEnv::WriteFile(JoinPath(folder, QStringLiteral("projects.tln")), "Garden\r\nHome\r\n");
        SaveDatasetList({{QStringLiteral("Work"), folder}});
        store.Write(keys::StartupDataset, QStringLiteral("Work"));
        // Lets the tests end the program with close() without queuing an answer.
        store.Write(keys::ConfirmExit, false);
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        // A constructor cannot end the test function as QVERIFY does, so a failure is printed here
        // and the test's own checks fail after it.
        if (!window->Start())
            qWarning("the dataset did not open");
        window->show();
    }
    // The window was given the store, clock, language and prompts of the base, so it goes while
    // they still exist.
    ~Fixture() { window.reset(); }
    Workspace& Ws() { return window->Work(); }
    TaskListView* List() { return FindWidget<TaskListView>(window.get(), "ViewGrid"); }
    // CurrentRow() counts rows of the view, so the name is read from the view and not from the
    // task table.
    QString Current() { return Ws().view.Cell(1, List()->CurrentRow()); }
    QStringList Names()
    {
        QStringList names;
        for (int r = 0; r < Ws().view.RowCount(); ++r)
            names.append(Ws().view.Cell(1, r));
        return names;
    }
    // Gives the first match, so it suits tasks with unique names; -1 means the view does not show
    // the task, be it deleted or filtered out.
    int ViewRowOf(const QString& name)
    {
        for (int r = 0; r < Ws().view.RowCount(); ++r) {
            if (Ws().view.Cell(1, r) == name)
                return r;
        }
        return -1;
    }
    // Reads the disk anew at each call, so it shows what has been saved and not what the window
    // holds in memory.
    QString File()
    {
        return QString::fromUtf8(TestEnv::ReadFile(JoinPath(folder, QStringLiteral("tasks.tln"))));
    }
};
}  // namespace

void TestMainCommands::addEditAndDeleteReachTheFile()
{
    Fixture f(TaskLine(QStringLiteral("Alpha"), QStringLiteral("Garden")) +
              TaskLine(QStringLiteral("Beta")));
    // The step waits in the script until the command below opens its dialog; queued after
    // trigger(), it would come too late.
    f.script.Then([](QDialog& d) {
        // The window gives the dialog its Setup.
        QVERIFY(FindWidget<QPushButton>(&d, "btnSetup")->isVisible());
        FindWidget<QLineEdit>(&d, "edittask")->setText(QStringLiteral("Gamma"));
        auto* project = FindWidget<QComboBox>(&d, "cbProject");
        // findText() gives -1 when the dialog does not offer "Home". The project would then be
        // empty, and the check of the file below would fail.
        project->setCurrentIndex(project->findText(QStringLiteral("Home")));
        Click(d, "btnOK");
    });
    f.window->Commands().Find(cmd::AddTask)->trigger();
    // A new task goes in at row 0 of the task table, ahead of the two read from the file.
    QCOMPARE(f.Ws().tasks.Cell(1, 0), QStringLiteral("Gamma"));
    QCOMPARE(f.Ws().view.Cell(1, 0),
             QStringLiteral("Gamma"));  // moved to the top of the list
    QVERIFY(f.File().contains(QStringLiteral("\tGamma\t100000\tHome\t")));
    QCOMPARE(f.window->StatusPanel(1)->text(), MessageText(809) + QStringLiteral("3"));

    // The added task has shifted the rows, so the row of Beta is looked up now and not remembered
    // from the start.
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Beta")));
    f.script.Then([](QDialog& d) {
        FindWidget<QLineEdit>(&d, "edittask")->setText(QStringLiteral("Beta, renamed"));
        Click(d, "btnOK");
    });
    f.window->Commands().Find(cmd::EditTask)->trigger();
    // The edited task has moved to row 0 as well, ahead of Gamma. The count of three shows that it
    // replaced the old row and did not join it.
    QCOMPARE(f.Ws().tasks.Cell(1, 0), QStringLiteral("Beta, renamed"));
    QCOMPARE(f.Ws().tasks.RowCount(), 3);
    QVERIFY(f.File().contains(QStringLiteral("Beta, renamed")));
    // With a tab on both sides the search matches a whole cell, so "Beta, renamed" does not count
    // as the old name.
    QVERIFY(!f.File().contains(QStringLiteral("\tBeta\t")));

    // With the question switched off, the delete runs without a queued answer.
    f.store.Write(keys::ConfirmTaskDeletion, false);
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Alpha")));
    f.window->Commands().Find(cmd::DeleteTask)->trigger();
    QCOMPARE(f.ViewRowOf(QStringLiteral("Alpha")), -1);
    QVERIFY(!f.File().contains(QStringLiteral("Alpha")));
    // Shows that both dialogs did open and used up their steps.
    QVERIFY(f.script.Done());
}

void TestMainCommands::notesBoxWritesTheSecondOfTwinTasks()
{
    Fixture f(TaskLine(QStringLiteral("Call"), QString(), QStringLiteral("first")) +
              TaskLine(QStringLiteral("Call"), QString(), QStringLiteral("second")));
    // The twin whose notes read "second" is task-table row 1.
    int second = -1;
    // The twins share their name, so it cannot tell them apart. Origin() gives the task-table row
    // behind a view row, and that decides.
    for (int r = 0; r < f.Ws().view.RowCount(); ++r) {
        if (f.Ws().view.Origin(r) == 1)
            second = r;
    }
    QVERIFY(second >= 0);
    f.List()->SelectRow(second);
    auto* box = FindWidget<QPlainTextEdit>(f.window.get(), "memoPreview");
    QCOMPARE(box->toPlainText(), QStringLiteral("second"));
    box->setPlainText(QStringLiteral("second\nwith more"));
    // setPlainText() clears the document's modified flag, which typing would have set; it is set
    // by hand so that the text counts as the user's change.
    box->document()->setModified(true);
    f.window->CommitNotes();
    QCOMPARE(f.Ws().tasks.Cell(5, 1), EncodeNotesText(QStringLiteral("second\nwith more")));
    // The first twin must keep its notes: a write that looked for the task by name would have hit
    // this one.
    QCOMPARE(f.Ws().tasks.Cell(5, 0), EncodeNotesText(QStringLiteral("first")));
    // The notes reach the file with the next save point: here, the end of the program.
    QVERIFY(!f.File().contains(QStringLiteral("with more")));
    QVERIFY(f.window->close());
    QVERIFY(f.File().contains(EncodeNotesText(QStringLiteral("second\nwith more"))));
}

void TestMainCommands::tabMovesTheFocusAndChangesNoTask_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("notes box") << "memoPreview";
    QTest::newRow("diary box") << "memoDiary";
}

void TestMainCommands::tabMovesTheFocusAndChangesNoTask()
{
    QFETCH(QString, box);
    Fixture f(TaskLine(QStringLiteral("Plain")) +
              TaskLine(QStringLiteral("Noted"), QString(), QStringLiteral("kept")));
    // Keyboard focus works only in an active window, so the test waits for that before it sets the
    // focus.
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Plain")));
    // The files are read before the first key, so the comparisons below cover everything the Tab
    // keys do.
    const QString tasksBefore = f.File();
    const QByteArray diaryBefore =
        TestEnv::ReadFile(JoinPath(f.folder, QStringLiteral("diary.tln")));
    auto* edit = FindWidget<QPlainTextEdit>(f.window.get(), box.toLatin1().constData());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // A plain QPlainTextEdit takes Tab as a character. Here the focus has to leave the box and its
    // text has to stay empty.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->toPlainText(), QString());
    // Going on round the window, through the boxes and out again, stores nothing.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(f.File(), tasksBefore);
    QCOMPARE(TestEnv::ReadFile(JoinPath(f.folder, QStringLiteral("diary.tln"))), diaryBefore);
    for (int r = 0; r < f.Ws().tasks.RowCount(); ++r) {
        if (f.Ws().tasks.Cell(1, r) == QLatin1String("Plain"))
            QCOMPARE(f.Ws().tasks.Cell(5, r), QString());
    }
    // Closing is a save point, so a stray character that was still only in memory would reach the
    // file here.
    QVERIFY(f.window->close());
    // The four tabs after the due date enclose cells 3, 4 and 5, so the match proves that the
    // notes cell of "Plain" is still empty.
    QVERIFY(f.File().contains(QStringLiteral("0\tPlain\t100000\t\t\t\t")));
    QVERIFY(f.File().contains(EncodeNotesText(QStringLiteral("kept"))));
}

void TestMainCommands::nameMenusFilterTheList()
{
    Fixture f(TaskLine(QStringLiteral("Dig"), QStringLiteral("Garden")) +
              TaskLine(QStringLiteral("Cook"), QStringLiteral("Home")) +
              TaskLine(QStringLiteral("Rest")));
    QStringList items;
    QAction* garden = nullptr;
    // Separators are noted as "-", so the comparison also checks where the project names begin.
    for (QAction* a : FindWidget<QMenu>(f.window.get(), "View")->actions()) {
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == QLatin1String("Garden"))
            garden = a;
    }
    // The first two entries are skipped; after them come a separator and the names from
    // projects.tln. If they differ the test ends here, so garden is not null when it is triggered.
    QCOMPARE(items.mid(2),
             (QStringList{QStringLiteral("-"), QStringLiteral("Garden"), QStringLiteral("Home")}));
    garden->trigger();
    QCOMPARE(f.Ws().view.RowCount(), 1);
    QCOMPARE(f.Ws().view.Cell(1, 0), QStringLiteral("Dig"));
    QCOMPARE(f.window->StatusPanel(2)->text(), QStringLiteral("Garden"));
    // "Rest" is the one task without a project, so it takes the place of "Dig" as the first row.
    FindWidget<QAction>(f.window.get(), "Noprojects1")->trigger();
    QCOMPARE(f.Ws().view.Cell(1, 0), QStringLiteral("Rest"));
    FindWidget<QAction>(f.window.get(), "Showalltasks1")->trigger();
    QCOMPARE(f.Ws().view.RowCount(), 3);
    QVERIFY(FindWidget<QAction>(f.window.get(), "AllTasks")->isChecked());
}

void TestMainCommands::checkAndRollOver()
{
    // A day number counts whole days and carries the time as a fraction: 0.375 of 24 hours is
    // 9:00.
    const QString due = FormatDayNumber(DateToDay(QDate(2026, 12, 20)) + 0.375);
    Fixture f(
        TaskLine(QStringLiteral("Water plants"), QString(), QString(), QStringLiteral("1"), due) +
        TaskLine(QStringLiteral("Once only")));
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Water plants")));
    f.window->Commands().Find(cmd::CheckTask)->trigger();
    QCOMPARE(f.Ws().tasks.Cell(0, 0), QStringLiteral("100"));
    // Checking may have moved the row, so the task is selected again before it is rolled over.
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Water plants")));
    f.window->Commands().Find(cmd::RollOver)->trigger();
    // Daily, at 9:00: the first day whose 9:00 is still to come is tomorrow.
    QCOMPARE(DayToDateTime(ParseDue(f.Ws().tasks.Cell(2, 0))),
             QDateTime(QDate(2026, 12, 23), QTime(9, 0)));
    QVERIFY(f.File().contains(f.Ws().tasks.Cell(2, 0)));
    // This task has recurrence 0, so there is no next date to roll to and the user gets a message
    // instead.
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Once only")));
    f.window->Commands().Find(cmd::RollOver)->trigger();
    QCOMPARE(f.prompts.messages.last(), MessageText(268));
}

void TestMainCommands::changesMadeThroughTheStoreAreFollowed()
{
    // What a change from elsewhere than a command (a history, a sync) gets: the list is rebuilt
    // and the file saved, the notes typed so far kept with their task.
    Fixture f(TaskLine(QStringLiteral("Water plants")) + TaskLine(QStringLiteral("Call Ann")));
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Call Ann")));
    auto* notes = FindWidget<QPlainTextEdit>(f.window.get(), "memoPreview");
    notes->setPlainText(QStringLiteral("about Sunday"));
    // The text now counts as typed but not yet stored, the state in which a rebuild of the list
    // could lose it or give it to another task.
    notes->document()->setModified(true);
    // A copy of an existing row serves as the pattern, so the new one has the right number of
    // cells; the name and notes are then replaced.
    QStringList added = f.Ws().tasks.Row(0);
    added[1] = QStringLiteral("Pay the rent");
    added[5].clear();
    // Goes straight to the store, past the commands and dialogs. The view and the file must follow
    // without any further call from the test.
    f.Ws().taskStore.Add(added);
    QVERIFY(f.Names().contains(QStringLiteral("Pay the rent")));
    QVERIFY(f.File().contains(QStringLiteral("Pay the rent")));
    // Three tabs lead from the due date over the empty cells 3 and 4 to the notes in 5, so the
    // text is found in the row of its own task.
    QVERIFY(f.File().contains(QStringLiteral("Call Ann\t100000\t\t\t") +
                              EncodeNotesText(QStringLiteral("about Sunday"))));
    // The task just added stands at row 0 of the table.
    f.Ws().taskStore.Delete(0);
    QVERIFY(!f.Names().contains(QStringLiteral("Pay the rent")));
    QVERIFY(!f.File().contains(QStringLiteral("Pay the rent")));
}

void TestMainCommands::selectionAfterCancelOrDelete_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("after");
    // Equal on every sort key, the list shows the file's tasks from the last: D, C, B, A.
    QTest::newRow("edit cancelled: the same task") << "cancel"
                                                   << "C"
                                                   << "C";
    // C is at view row 1. Without it the list is D, B, A, and row 1 is now B.
    QTest::newRow("deleted: the next row") << "delete"
                                           << "C"
                                           << "B";
    // A is at view row 3, which no longer exists in D, C, B, so the selection falls back to the
    // new last row.
    QTest::newRow("the last row deleted: the new last") << "delete"
                                                        << "A"
                                                        << "B";
    QTest::newRow("deletion declined") << "decline"
                                       << "C"
                                       << "C";
}

void TestMainCommands::selectionAfterCancelOrDelete()
{
    QFETCH(QString, action);
    QFETCH(QString, selected);
    QFETCH(QString, after);
    Fixture f(TaskLine(QStringLiteral("A")) + TaskLine(QStringLiteral("B")) +
              TaskLine(QStringLiteral("C")) + TaskLine(QStringLiteral("D")));
    // The expected selections rest on this order, so it is checked before anything is changed.
    QCOMPARE(f.Names(), (QStringList{"D", "C", "B", "A"}));
    f.List()->SelectRow(f.ViewRowOf(selected));
    if (action == QLatin1String("cancel")) {
        f.script.Then([](QDialog& d) { Click(d, "btnCancel"); });
        f.window->Commands().Find(cmd::EditTask)->trigger();
        QVERIFY(f.script.Done());
    } else {
        // The answer is queued before the command asks: yes for "delete", no for "decline".
        f.prompts.QueueConfirm(action == QLatin1String("delete"));
        f.window->Commands().Find(cmd::DeleteTask)->trigger();
    }
    QCOMPARE(f.Current(), after);
    // Deleting leaves three of the four tasks; cancelling and declining leave all four.
    QCOMPARE(f.Ws().tasks.RowCount(), action == QLatin1String("delete") ? 3 : 4);
}

void TestMainCommands::keysOfTheList()
{
    Fixture f(TaskLine(QStringLiteral("Keep"), QString(), QStringLiteral("a note")) +
              TaskLine(QStringLiteral("Drop")));
    // The window must be on screen before key events are sent to its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Del in the list deletes the selected task, asking first.
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("Drop")));
    f.List()->setFocus();
    f.prompts.QueueConfirm(true);
    QTest::keyClick(f.List(), Qt::Key_Delete);
    QCOMPARE(f.prompts.questions.size(), 1);
    QCOMPARE(f.Names(), QStringList{QStringLiteral("Keep")});
    // In the notes box Del deletes a character, no task.
    auto* notes = FindWidget<QPlainTextEdit>(f.window.get(), "memoPreview");
    notes->setFocus();
    // With the caret at the start, Del removes the "a" of "a note" and leaves " note".
    notes->moveCursor(QTextCursor::Start);
    QTest::keyClick(notes, Qt::Key_Delete);
    QCOMPARE(notes->toPlainText(), QStringLiteral(" note"));
    // Still the one question from the list, so this Del did not start the delete command.
    QCOMPARE(f.prompts.questions.size(), 1);
    // Esc clears no filter behind the user's back.
    FindWidget<QAction>(f.window.get(), "Noprojects1")->trigger();
    // The filter's text is kept to compare with after Esc, which goes to the list and then to the
    // window itself, as either could handle it.
    const QString panel = f.window->StatusPanel(2)->text();
    f.List()->setFocus();
    QTest::keyClick(f.List(), Qt::Key_Escape);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    // The filter for tasks without a project is a list holding one empty name; an empty list would
    // mean it had been cleared.
    QCOMPARE(f.Ws().Filter.ProjectFilter.Names(), QStringList{QString()});
    QCOMPARE(f.window->StatusPanel(2)->text(), panel);
}

void TestMainCommands::equalKeysKeepTheirOrder()
{
    QByteArray tasks;
    // Seven tasks share the project Garden and H stands among them, so the sort has many equal
    // keys whose order could change.
    for (const char* name : {"G1", "G2", "G3", "H", "G4", "G5", "G6", "G7"})
        tasks += TaskLine(QString::fromLatin1(name),
                          QString::fromLatin1(name[0] == 'H' ? "Home" : "Garden"));
    Fixture f(tasks);
    // Sends the signal of a click on the column header, without needing the header's place on
    // screen.
    Q_EMIT f.List()->HeaderClicked(ColumnKind::Project);  // by project, on that column alone
    const QStringList before = f.Names();
    // Home sorts after Garden, so H comes last; the order of the Garden tasks is whatever the
    // first sort gave, and it must stay so.
    QCOMPARE(before.last(), QStringLiteral("H"));
    // Unrelated actions on H: an edit that changes nothing, a check.
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("H")));
    // OK without a change still runs the whole edit, which can move a task within the table, as
    // addEditAndDeleteReachTheFile shows. The order in view must not follow that move.
    f.script.Then([](QDialog& d) { Click(d, "btnOK"); });
    f.window->Commands().Find(cmd::EditTask)->trigger();
    QCOMPARE(f.Names(), before);
    f.List()->SelectRow(f.ViewRowOf(QStringLiteral("H")));
    f.window->Commands().Find(cmd::CheckTask)->trigger();
    QCOMPARE(f.Names(), before);
}

// Unlike the guiless main, this one creates a QApplication, which widgets need.
QTEST_MAIN(TestMainCommands)
#include "test_main_commands.moc"
