/*
 * Clicks completion check boxes in a real main window, then reads the tasks file back from disk,
 * so a test judges what was saved and not what the list shows. The fixture first writes the
 * setting and a dataset of two tasks, and then starts and shows the window. Tests find a row by
 * its task name, since a roll-over can move it in the list. The expected dates rest on the
 * fixture's set time.
 */
#include "app/main_window.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "tasklist/column_layout.h"
#include "tasklist/ui/task_list_model.h"
#include "tasklist/ui/task_list_view.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {
// A daily task due two days ago at 09:00 and a task without a due date, on the fixture's
// 22 December 2026 at 09:30.
const QDateTime Due(QDate(2026, 12, 20), QTime(9, 0));

// Cells not set here stay empty, so a new row has no notes. Going through Col keeps each value in
// its field even if the column order changes.
QStringList Task(const QString& name, const QString& due, int recurrence)
{
    QStringList row(TaskTableColumns);
    row[Col(TaskField::Completion)] = QStringLiteral("0");
    row[Col(TaskField::TaskName)] = name;
    row[Col(TaskField::Due)] = due;
    row[Col(TaskField::Recurrence)] = QString::number(recurrence);
    return row;
}

// The destructor drops the window by hand, while the script, the store and the clock it was given
// still exist.
struct Fixture : HomeDatasetFixture {
    DialogScript script;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(bool rollOverOnCheck)
    {
        // The option and the tasks file have to be in place before the window is built and
        // started, so that both are there when it reads them.
        store.Write(keys::RollOverOnCheck, rollOverOnCheck);
        QByteArray tasks = "300\t\t\t\t\t\t\t\t\t\t\r\n";
        // Both tasks recur daily (1). They differ in the due date: 100000 is how the file stores
        // "no due date".
        for (const QStringList& row :
             {Task(QStringLiteral("Water the plants"), FormatDayNumber(DateTimeToDay(Due)), 1),
              Task(QStringLiteral("Someday"), QStringLiteral("100000"), 1)})
            tasks += row.join(u'\t').toUtf8() + "\r\n";
        Write(DataFile::Tasks, tasks);
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        // A failed start only warns here. The test then fails later, when the clicked task is not
        // found in the list.
        if (!window->Start())
            qWarning("the dataset did not open");
        window->show();
        // Lets the pending show and layout events run, so that visualRect returns real positions
        // for the clicks.
        QCoreApplication::processEvents();
    }
    ~Fixture() { window.reset(); }
    // A click on the check box of the list row that shows the task.
    void ClickCheckBox(const QString& name)
    {
        auto* list = FindWidget<TaskListView>(window.get(), "ViewGrid");
        const Workspace& ws = window->Work();
        // Row r of the workspace's view is also row r of the list's model, so the name is looked
        // up in one and the rectangle in the other. The click lands in the middle of the
        // completion column, at half the row's height.
        for (int r = 0; r < ws.view.RowCount(); ++r) {
            if (ws.view.Cell(TaskField::TaskName, r) == name) {
                const QRect cell = list->visualRect(list->ListModel()->index(r, 0));
                QTest::mouseClick(
                    list->viewport(), Qt::LeftButton, {},
                    QPoint(cell.left() + CompletionColumnWidth / 2, cell.center().y()));
                return;
            }
        }
        // QFAIL leaves this helper and not the calling test, which runs on but is already marked
        // as failed.
        QFAIL("the task is not in the list");
    }
    // Reads the file afresh at each call. An unknown name gives an empty list, whose value() is an
    // empty string, so a check for "0" or "100" fails instead of reading out of range.
    QStringList FileRow(const QString& name) const
    {
        for (const QStringList& row :
             TaskFileRows(JoinPath(folder, QString::fromLatin1(DataFile::Tasks)))) {
            if (row.value(Col(TaskField::TaskName)) == name)
                return row;
        }
        return {};
    }
};
}  // namespace

// Checking a task in the list, with and without "Checking a recurring task moves it to its
// next date".
class TestCheckInList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkBoxFollowsTheOption();
    void checkActsOnTheRowItIsGiven();
    void clickBelowTheRowsChecksNothing();
    void notesTypedBeforeACheckStayWithTheirTask();
};

void TestCheckInList::checkBoxFollowsTheOption()
{
    {
        // Each half has its own block, so the first window is gone before the second is built with
        // the other setting.
        Fixture f(true);
        f.ClickCheckBox(QStringLiteral("Water the plants"));
        const QStringList rolled = f.FileRow(QStringLiteral("Water the plants"));
        QCOMPARE(rolled.value(Col(TaskField::Completion)), QStringLiteral("0"));
        // Today's 09:00 has passed: tomorrow's.
        QCOMPARE(DayToDateTime(ParseDue(rolled.value(Col(TaskField::Due)))),
                 QDateTime(QDate(2026, 12, 23), QTime(9, 0)));
        // It cannot move without a due date: it is done.
        f.ClickCheckBox(QStringLiteral("Someday"));
        QCOMPARE(f.FileRow(QStringLiteral("Someday")).value(Col(TaskField::Completion)),
                 QStringLiteral("100"));
        // Completing the task that could not roll over is silent: no message box came up for
        // either click.
        QVERIFY(f.prompts.messages.isEmpty());
    }
    {
        Fixture f(false);
        f.ClickCheckBox(QStringLiteral("Water the plants"));
        const QStringList done = f.FileRow(QStringLiteral("Water the plants"));
        QCOMPARE(done.value(Col(TaskField::Completion)), QStringLiteral("100"));
        // With the option off, the daily task is completed in place and its due date stays two
        // days in the past.
        QCOMPARE(done.value(Col(TaskField::Due)), FormatDayNumber(DateTimeToDay(Due)));
    }
}

void TestCheckInList::checkActsOnTheRowItIsGiven()
{
    Fixture f(false);
    auto* list = FindWidget<TaskListView>(f.window.get(), "ViewGrid");
    const Workspace& ws = f.window->Work();
    // -1 tells "not found" apart from row 0, which is a valid row.
    int someday = -1;
    for (int r = 0; r < ws.view.RowCount(); ++r) {
        if (ws.view.Cell(TaskField::TaskName, r) == QStringLiteral("Someday"))
            someday = r;
    }
    QVERIFY(someday >= 0);
    // The list has two rows, so 1 - someday is the other one: 0 gives 1 and 1 gives 0. The current
    // row and the signalled row therefore differ.
    list->SelectRow(1 - someday);
    // The list names the row it was clicked on, whatever row is current.
    Q_EMIT list->CompletionClicked(someday);
    QCOMPARE(f.FileRow(QStringLiteral("Someday")).value(Col(TaskField::Completion)),
             QStringLiteral("100"));
    QCOMPARE(f.FileRow(QStringLiteral("Water the plants")).value(Col(TaskField::Completion)),
             QStringLiteral("0"));
}

void TestCheckInList::clickBelowTheRowsChecksNothing()
{
    Fixture f(false);
    auto* list = FindWidget<TaskListView>(f.window.get(), "ViewGrid");
    const QRect last = list->visualRect(list->ListModel()->index(1, 0));
    // The click goes 15 pixels below the last row. Without this room it would miss the viewport,
    // and the test would pass without having tested anything.
    QVERIFY(last.bottom() + 20 < list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(CompletionColumnWidth / 2, last.bottom() + 15));
    for (const char* name : {"Water the plants", "Someday"})
        QCOMPARE(f.FileRow(QLatin1String(name)).value(Col(TaskField::Completion)),
                 QStringLiteral("0"));
}

void TestCheckInList::notesTypedBeforeACheckStayWithTheirTask()
{
    Fixture f(true);
    auto* list = FindWidget<TaskListView>(f.window.get(), "ViewGrid");
    auto* notes = FindWidget<QPlainTextEdit>(f.window.get(), "memoPreview");
    const Workspace& ws = f.window->Work();
    for (int r = 0; r < ws.view.RowCount(); ++r) {
        if (ws.view.Cell(TaskField::TaskName, r) == QStringLiteral("Water the plants"))
            list->SelectRow(r);
    }
    notes->setPlainText(QStringLiteral("fertiliser too"));
    // setPlainText clears the document's modified flag, and an unmodified box is not stored.
    // Setting the flag makes the text count as typed by the user.
    notes->document()->setModified(true);
    // The check rolls the task over and moves it in the list; the notes go with it.
    f.ClickCheckBox(QStringLiteral("Water the plants"));
    QCOMPARE(f.FileRow(QStringLiteral("Water the plants")).value(Col(TaskField::Notes)),
             EncodeNotesText(QStringLiteral("fertiliser too")));
    // The notes must not land on the other task, which may now stand where the checked one stood.
    QCOMPARE(f.FileRow(QStringLiteral("Someday")).value(Col(TaskField::Notes)), QString());
}

QTEST_MAIN(TestCheckInList)
#include "test_check_in_list.moc"
