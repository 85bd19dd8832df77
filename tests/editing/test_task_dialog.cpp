/*
 * Drives the task dialog through its real widgets, found by object name, and checks what pressing
 * OK leaves in the task table. A test fills the table through a fixture, prepares the dialog for
 * adding or for editing a row, changes widgets and clicks OK. The dialog doesn't write the table
 * on OK: it hands out a result and the row it was editing, and the caller passes both to
 * WriteTaskEntry, which puts the task at row 0. Scripted prompts and a fixed clock keep a run free
 * of questions and of the current day.
 */
#include "base/language.h"
#include "editing/ui/task_dialog.h"
#include "platform/time_source.h"
#include "preferences/ui/options_dialog.h"
#include "preferences/ui/task_setup.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QWindow>

namespace {
// The workspace clock stands still at this moment, so a date box filled with today can be compared
// with Now.date().
const QDateTime Now(QDate(2024, 3, 6), QTime(10, 0));  // a Wednesday

// Members are built in the order they stand: the store needs the config file of env, the workspace
// needs the store and the clock, and the prompts need the store. Moving one above what it takes
// would hand it something not yet built.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{Now};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};

    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        // The names are unsorted in both files, so a test that finds Alpha before Beta proves the
        // sorting and not the file order.
        TestEnv::WriteFile(DataFilePath(ws, DataFile::Projects), "Beta\r\nAlpha\r\n");
        TestEnv::WriteFile(DataFilePath(ws, DataFile::Assignees), "Bob\r\nAnn\r\n");
    }
    // An empty table still holds one blank row, which the first task takes over; later tasks get a
    // new row at the end. The first call therefore fills row 0 and the second row 1, the numbers
    // tests pass to PrepareEdit.
    void AddTask(const QString& name, const QString& project, const QString& notes = QString())
    {
        const int row = IsBlankTaskRow(ws.tasks, 0) ? 0 : ws.tasks.RowCount();
        if (row > 0)
            ws.tasks.AppendRow({});
        // The cells are completion, name, due, project, priority, notes, attachment, assignee,
        // alarm, recurrence and spare. Days count from 30 December 1899 and the fraction is the
        // time of day, so 45357.5 is 6 March 2024 at 12:00.
        ws.tasks.SetRow(row, {"0", name, "45357.5", project, "", EncodeNotesText(notes), "", "Bob",
                              "", "0", ""});
    }
    QString Cell(TaskField field, int row) const { return ws.tasks.Cell(field, row); }
};

// Ends the whole run when no such widget is found, so callers can use the pointer without a check.
template <typename T> T* W(QWidget* dialog, const char* name)
{
    T* w = FindWidget<T>(dialog, name);
    if (!w)
        qFatal("missing %s", name);
    return w;
}

// OK, and what the caller does with an accepted dialog's result.
void Ok(Fixture& f, TaskDialog& dialog)
{
    W<QPushButton>(&dialog, "btnOK")->click();
    // After a refused click the result isn't Accepted and the table stays as it was. EditedRow()
    // is read after the click and tells WriteTaskEntry which old row the new one replaces.
    if (dialog.result() == QDialog::Accepted)
        WriteTaskEntry(f.ws.tasks, dialog.Result(), dialog.EditedRow());
}
}  // namespace

// Each test builds its own Fixture, so none relies on what another left behind. A test with a
// _data partner runs once per data row.
class TestTaskDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsEveryFieldAndWritesRowZero();
    void refusesAndStaysOpen_data();
    void refusesAndStaysOpen();
    void addStartsFromTheDefaults();
    void editMovesTheTaskToRowZeroAndKeepsANameNotInTheList();
    void keepsEveryDueDateItCanHold_data();
    void keepsEveryDueDateItCanHold();
    void keepsLongTextsAndTypedPriorities();
    void typingIntoTheDateAndTimeBoxes();
    void editOpensTheSecondOfTwoTwins();
    void enablingFollowsTheCheckBoxes();
    void completionCoupling();
    void setupKeepsTheEditedTaskWhenOthersAreDeleted();
    void tabOrder();
};

// Follows one new task from the widgets into the table and on to the saved file, comparing the
// whole row so that a value in the wrong column shows too.
void TestTaskDialog::fillsEveryFieldAndWritesRowZero()
{
    Fixture f;
    f.AddTask(QStringLiteral("older"), QString());
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareAdd();
    dialog.open();
    W<QLineEdit>(&dialog, "edittask")->setText(QStringLiteral("Quarterly report"));
    // Despite its name, this box is checked when the task has a due date.
    W<QCheckBox>(&dialog, "chkNoDueDate")->setChecked(true);
    W<QDateEdit>(&dialog, "pckDate")->setDate(QDate(2024, 3, 8));
    W<QTimeEdit>(&dialog, "pckTime")->setTime(QTime(16, 30));
    W<QComboBox>(&dialog, "cbRecurring")->setCurrentIndex(7);
    W<QCheckBox>(&dialog, "chkAlarm")->setChecked(true);
    W<QSpinBox>(&dialog, "spinAlarm")->setValue(15);
    W<QComboBox>(&dialog, "cbAlarmOptions")->setCurrentIndex(1);
    W<QComboBox>(&dialog, "cbPriority")->setEditText(QStringLiteral("urgent"));
    QComboBox* project = W<QComboBox>(&dialog, "cbProject");
    QCOMPARE(project->count(), 3);  // the empty entry, then the sorted names
    QCOMPARE(project->itemText(1), QStringLiteral("Alpha"));
    // Entry 0 is the empty one, so 2 is Beta here, and 1 is Ann in the assignee box below.
    project->setCurrentIndex(2);
    W<QComboBox>(&dialog, "cbAssignee")->setCurrentIndex(1);
    W<QPlainTextEdit>(&dialog, "memoNotes")
        ->setPlainText(QStringLiteral("call first\n\tthen write"));
    W<QLineEdit>(&dialog, "edAttach")->setText(QStringLiteral("\"/home/ann/q1 report.ods\""));
    W<QSpinBox>(&dialog, "spinComplete")->setValue(40);
    W<QPushButton>(&dialog, "btnOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The dialog hands its result back; the caller writes it.
    QCOMPARE(f.ws.tasks.RowCount(), 1);
    // An add has no old row to replace, so the table grows from one row to two and "older" moves
    // down to row 1.
    WriteTaskEntry(f.ws.tasks, dialog.Result(), dialog.EditedRow());

    const QString esc(NotesLineEnd);
    // The due cell comes to 45359.6875: day 45359 is 8 March 2024 and 16:30 is 16.5 / 24 = 0.6875.
    // In the notes the TAB becomes a blank and each line, the last one too, gets the line-end
    // mark. The attachment loses its quotes, and the alarm is the amount padded to three places,
    // "=" and the unit's index.
    const QStringList expected{"40",
                               "Quarterly report",
                               FormatDayNumber(DateToDay(QDate(2024, 3, 8)) + 16.5 / 24),
                               "Beta",
                               "urgent",
                               "call first" + esc + " then write" + esc,
                               "/home/ann/q1 report.ods",
                               "Ann",
                               " 15=1",
                               "7",
                               ""};
    QStringList row;
    for (int c = 0; c < TaskTableColumns; ++c)
        row.append(f.ws.tasks.Cell(c, 0));
    QCOMPARE(row, expected);
    QCOMPARE(f.Cell(TaskField::TaskName, 1), QStringLiteral("older"));

    QString error;
    QVERIFY2(SaveTasks(f.ws, &error), qPrintable(error));
    // The file keeps one task per line, with TAB between the cells, so a TAB or line break inside
    // a cell would tear the row apart.
    const QStringList lines =
        QString::fromUtf8(TestEnv::ReadFile(DataFilePath(f.ws, DataFile::Tasks)))
            .split(QStringLiteral("\r\n"));
    QVERIFY(lines.contains(expected.join(u'\t')));
}

void TestTaskDialog::refusesAndStaysOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("due");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("recurrence");
    QTest::addColumn<int>("message");
    // Recurrence 2 is for week-days and 3 for week-ends; 8 March 2024 is a Friday, 9 March a
    // Saturday. The second case is refused even with the due date off, because the recurrence is
    // checked against the date in the box either way.
    QTest::newRow("no name") << "" << true << QDate(2024, 3, 8) << 0 << 437;
    QTest::newRow("week-days from a Saturday, due date off")
        << "t" << false << QDate(2024, 3, 9) << 2 << 438;
    QTest::newRow("week-ends from a Friday") << "t" << true << QDate(2024, 3, 8) << 3 << 439;
}

void TestTaskDialog::refusesAndStaysOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, due);
    QFETCH(QDate, date);
    QFETCH(int, recurrence);
    QFETCH(int, message);
    Fixture f;
    f.AddTask(QStringLiteral("kept"), QString());
    const QStringList before = f.ws.tasks.Row(0);
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(0);
    dialog.open();
    W<QLineEdit>(&dialog, "edittask")->setText(name);
    W<QDateEdit>(&dialog, "pckDate")->setDate(date);
    W<QComboBox>(&dialog, "cbRecurring")->setCurrentIndex(recurrence);
    W<QCheckBox>(&dialog, "chkNoDueDate")->setChecked(due);
    // Ok() would write the row if the dialog were accepted, so the checks below also catch a
    // dialog that complains and closes all the same.
    Ok(f, dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompts.messages.size(), 1);
    // Just the end is compared, since the recurrence refusals put the date and its weekday in
    // front of this text.
    QVERIFY(f.prompts.messages[0].endsWith(MessageText(message)));
    QCOMPARE(f.prompts.kinds[0], BoxKind::Error);
    QCOMPARE(f.ws.tasks.RowCount(), 1);
    QCOMPARE(f.ws.tasks.Row(0), before);
    QCOMPARE(W<QLineEdit>(&dialog, "edittask")->text(), name);
}

void TestTaskDialog::addStartsFromTheDefaults()
{
    Fixture f;
    // A filter on a single project supplies the new task's project. It is matched without regard
    // to case, and the list's own spelling is chosen.
    f.ws.Filter.ProjectFilter.Assign({QStringLiteral("alpha")});
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareAdd();
    QVERIFY(dialog.Adding());
    QCOMPARE(W<QComboBox>(&dialog, "cbProject")->currentText(), QStringLiteral("Alpha"));
    QCOMPARE(W<QComboBox>(&dialog, "cbAssignee")->currentIndex(), 0);
    // Entry 1 is "3 - Low", the choice when no default priority is stored.
    QCOMPARE(W<QComboBox>(&dialog, "cbPriority")->currentIndex(), 1);
    QVERIFY(!W<QCheckBox>(&dialog, "chkNoDueDate")->isChecked());
    // The due date is off, yet its box already shows today.
    QCOMPARE(W<QDateEdit>(&dialog, "pckDate")->date(), Now.date());
    QCOMPARE(W<QComboBox>(&dialog, "cbRecurring")->currentIndex(), 0);
    QVERIFY(!W<QCheckBox>(&dialog, "chkAlarm")->isChecked());
    QCOMPARE(W<QComboBox>(&dialog, "cbAlarmOptions")->currentIndex(), 0);
}

// Were a name missing from the lists dropped on opening, OK without a change would wipe it from
// the task.
void TestTaskDialog::editMovesTheTaskToRowZeroAndKeepsANameNotInTheList()
{
    Fixture f;
    f.AddTask(QStringLiteral("A"), QStringLiteral("Beta"));
    f.AddTask(QStringLiteral("B"), QStringLiteral("Archive"));
    f.ws.tasks.SetCell(TaskField::Assignee, 1, QStringLiteral("bob"));  // the list has "Bob"
    f.ws.tasks.SetCell(TaskField::Spare, 1, QStringLiteral("b-1@tasklane"));
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(1);
    QVERIFY(!dialog.Adding());
    // The task's own names are offered in their sorted places and chosen.
    auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    };
    auto* project = W<QComboBox>(&dialog, "cbProject");
    QCOMPARE(items(project), (QStringList{"", "Alpha", "Archive", "Beta"}));
    QCOMPARE(project->currentText(), QStringLiteral("Archive"));
    auto* assignee = W<QComboBox>(&dialog, "cbAssignee");
    QCOMPARE(assignee->currentText(), QStringLiteral("bob"));
    // Names that differ in case stay separate here: the empty entry, Ann, Bob and bob make four.
    QCOMPARE(assignee->count(), 4);
    QCOMPARE(W<QTimeEdit>(&dialog, "pckTime")->time(), QTime(12, 0));
    dialog.open();
    Ok(f, dialog);
    QCOMPARE(f.ws.tasks.RowCount(), 2);
    QCOMPARE(f.Cell(TaskField::TaskName, 0), QStringLiteral("B"));
    QCOMPARE(f.Cell(TaskField::Project, 0), QStringLiteral("Archive"));
    QCOMPARE(f.Cell(TaskField::Assignee, 0), QStringLiteral("bob"));
    QCOMPARE(f.Cell(TaskField::Due, 0), QStringLiteral("45357.5"));
    // Still the same task for sync and export.
    QCOMPARE(f.Cell(TaskField::Spare, 0), QStringLiteral("b-1@tasklane"));
    QCOMPARE(f.Cell(TaskField::TaskName, 1), QStringLiteral("A"));
}

void TestTaskDialog::editOpensTheSecondOfTwoTwins()
{
    Fixture f;
    f.AddTask(QStringLiteral("Twin"), QStringLiteral("Beta"), QStringLiteral("one"));
    f.AddTask(QStringLiteral("Twin"), QStringLiteral("Beta"), QStringLiteral("two"));
    // Each view row is built with the number of its task row. The twins agree in everything but
    // the notes, so the notes tell which one was opened.
    f.ws.view.ReplaceRows(
        {StringTableRow{f.ws.tasks.Row(0), 0}, StringTableRow{f.ws.tasks.Row(1), 1}});
    const int row = LocateTaskRow(f.ws.tasks, f.ws.view, 1);
    QCOMPARE(row, 1);
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(row);
    QCOMPARE(W<QPlainTextEdit>(&dialog, "memoNotes")->toPlainText(), QStringLiteral("two"));
    dialog.open();
    W<QLineEdit>(&dialog, "edittask")->setText(QStringLiteral("Twin two"));
    Ok(f, dialog);
    QCOMPARE(f.Cell(TaskField::TaskName, 0), QStringLiteral("Twin two"));
    QCOMPARE(DecodeNotesText(f.Cell(TaskField::Notes, 0)), QStringLiteral("two"));
    QCOMPARE(f.Cell(TaskField::TaskName, 1), QStringLiteral("Twin"));
    QCOMPARE(DecodeNotesText(f.Cell(TaskField::Notes, 1)), QStringLiteral("one"));
}

void TestTaskDialog::keepsEveryDueDateItCanHold_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("shown");  // invalid: opened without a due date
    QTest::addColumn<QString>("saved");
    QTest::newRow("first day") << "-657434" << QDate(100, 1, 1) << "-657434";
    // A QDateEdit starts at 14 September 1752 unless told otherwise. Without a wider range the box
    // would move this date forward, and OK would save the wrong day.
    QTest::newRow("year 1752, before the box's own start")
        << "-53991.75" << QDate(1752, 3, 4) << "-53991.75";
    // Below zero the whole part counts days back while the fraction still runs forward from
    // midnight: -1.25 is 29 December 1899 at 06:00, not 28 December at 18:00.
    QTest::newRow("before 1899, with a time") << "-1.25" << QDate(1899, 12, 29) << "-1.25";
    QTest::newRow("last day, 23:00")
        << "2958465.95833333" << QDate(9999, 12, 31) << "2958465.95833333";
    // Numbers outside the years 100 to 9999 open as a task without a due date and are saved as
    // 100000, the cell value for that.
    QTest::newRow("1 Jan 10000 is no due date") << "2958466" << QDate() << "100000";
    QTest::newRow("year 1 is no due date") << "-693593" << QDate() << "100000";
}

void TestTaskDialog::keepsEveryDueDateItCanHold()
{
    // OK without a change writes the due date as it was stored.
    QFETCH(QString, stored);
    QFETCH(QDate, shown);
    QFETCH(QString, saved);
    Fixture f;
    f.AddTask(QStringLiteral("A"), QString());
    f.ws.tasks.SetCell(TaskField::Due, 0, stored);
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(0);
    QCOMPARE(W<QCheckBox>(&dialog, "chkNoDueDate")->isChecked(), shown.isValid());
    if (shown.isValid())
        QCOMPARE(W<QDateEdit>(&dialog, "pckDate")->date(), shown);
    dialog.open();
    Ok(f, dialog);
    QCOMPARE(f.prompts.messages, QStringList());
    QCOMPARE(f.Cell(TaskField::Due, 0), saved);
}

void TestTaskDialog::keepsLongTextsAndTypedPriorities()
{
    Fixture f;
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareAdd();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A QLineEdit takes 32767 characters by default. The 40000 here and the 33000 of the priority
    // are both beyond that, so they survive only with a raised limit, in the combo box's inner
    // line edit too.
    const QString longName(40000, u'n');
    W<QLineEdit>(&dialog, "edittask")->setText(longName);
    // Typed over the preselected "3 - Low", a "2" is no "2 - Medium".
    auto* priority = W<QComboBox>(&dialog, "cbPriority");
    priority->setFocus();
    priority->lineEdit()->selectAll();
    // Real key presses matter here: completion acts on typed keys and could turn "2" into "2 -
    // Medium", which setEditText() wouldn't show.
    QTest::keyClicks(priority, QStringLiteral("2"));
    Ok(f, dialog);
    QCOMPARE(f.Cell(TaskField::TaskName, 0).size(), longName.size());
    QCOMPARE(f.Cell(TaskField::Priority, 0), QStringLiteral("2"));

    // A second dialog loads the long name from the table, so reading has to keep it whole as well
    // as writing.
    TaskDialog again(f.ws, f.prompts);
    again.PrepareEdit(0);
    const QString longPriority(33000, u'p');
    W<QComboBox>(&again, "cbPriority")->setEditText(longPriority);
    again.open();
    Ok(f, again);
    QCOMPARE(f.Cell(TaskField::TaskName, 0), longName);
    QCOMPARE(f.Cell(TaskField::Priority, 0), longPriority);
}

void TestTaskDialog::typingIntoTheDateAndTimeBoxes()
{
    // A click anywhere in a box, and typing: no section has to be selected first.
    Fixture f;
    f.AddTask(QStringLiteral("A"), QString());  // due 8 March 2024, 12:00
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWindow* window = dialog.windowHandle();
    // Clicks near the left edge, then sends the keys to the window instead of the box, so they
    // reach whatever the click gave the focus. Events are processed in between, so that what the
    // click queued is done before the first key.
    auto type = [&](QWidget* box, const QString& text) {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          box->mapTo(&dialog, QPoint(4, box->height() / 2)));
        QCoreApplication::processEvents();
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    };
    auto* time = W<QTimeEdit>(&dialog, "pckTime");
    // Four digits without a separator fill the hours, then the minutes: 14 and 30. The next call
    // types the separator itself and has to reach the same sections.
    type(time, QStringLiteral("1430"));
    QCOMPARE(time->time(), QTime(14, 30));
    type(time, QStringLiteral("09:05"));
    QCOMPARE(time->time(), QTime(9, 5));
    auto* date = W<QDateEdit>(&dialog, "pckDate");
    // The text is made with the box's own locale and format, so the test doesn't depend on the
    // order of day and month.
    type(date, date->locale().toString(QDate(2023, 12, 25), date->displayFormat()));
    QCOMPARE(date->date(), QDate(2023, 12, 25));
    Ok(f, dialog);
    // 09:05 is 0.378472... of a day, with no exact decimal form, so the cell is turned back into a
    // date and time and not compared as text.
    QCOMPARE(DayToDateTime(ParseDue(f.Cell(TaskField::Due, 0))),
             QDateTime(QDate(2023, 12, 25), QTime(9, 5)));
}

void TestTaskDialog::enablingFollowsTheCheckBoxes()
{
    Fixture f;
    f.AddTask(QStringLiteral("A"), QString());
    // 100000 means no due date, while the alarm cell holds an amount of 10 in unit 2. A task can
    // keep its alarm with nothing due, and the dialog has to show both.
    f.ws.tasks.SetCell(TaskField::Due, 0, QStringLiteral("100000"));
    f.ws.tasks.SetCell(TaskField::Alarm, 0, QStringLiteral(" 10=2"));
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(0);
    auto enabled = [&](const char* name) { return W<QWidget>(&dialog, name)->isEnabled(); };
    // No due date: the date, time, recurrence and alarm box are off; the amount follows the
    // alarm box alone.
    QVERIFY(!W<QCheckBox>(&dialog, "chkNoDueDate")->isChecked());
    QCOMPARE(W<QDateEdit>(&dialog, "pckDate")->date(), Now.date());
    for (const char* name : {"pckDate", "pckTime", "cbRecurring", "chkAlarm"})
        QVERIFY2(!enabled(name), name);
    QVERIFY(W<QCheckBox>(&dialog, "chkAlarm")->isChecked());
    QVERIFY(enabled("spinAlarm"));
    QCOMPARE(W<QSpinBox>(&dialog, "spinAlarm")->value(), 10);
    QCOMPARE(W<QComboBox>(&dialog, "cbAlarmOptions")->currentIndex(), 2);

    // The stored alarm is still ticked, so its amount is enabled along with the rest of the group.
    W<QCheckBox>(&dialog, "chkNoDueDate")->setChecked(true);
    for (const char* name : {"pckDate", "pckTime", "cbRecurring", "chkAlarm", "spinAlarm"})
        QVERIFY2(enabled(name), name);
    W<QCheckBox>(&dialog, "chkAlarm")->setChecked(false);
    QVERIFY(!enabled("spinAlarm"));
    QVERIFY(!enabled("cbAlarmOptions"));
}

void TestTaskDialog::completionCoupling()
{
    Fixture f;
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareAdd();
    auto* done = W<QCheckBox>(&dialog, "checkDone");
    auto* percent = W<QSpinBox>(&dialog, "spinComplete");
    percent->setValue(40);
    QVERIFY(!done->isChecked());
    done->setChecked(true);
    QCOMPARE(percent->value(), 100);
    // Taking the tick away leaves the number alone, so 100 with an unticked box is a possible
    // state.
    done->setChecked(false);
    QCOMPARE(percent->value(), 100);
    // The value has to leave 100 first: a spin box signals only a real change, so setting 100
    // again wouldn't tick the box.
    percent->setValue(99);
    QVERIFY(!done->isChecked());
    percent->setValue(100);
    QVERIFY(done->isChecked());
}

// Deleting Alpha removes its task, row 0, while row 1 is being edited. The edited task moves up to
// row 0 and the dialog has to follow it; with the old number, OK would aim at a row that no longer
// exists.
void TestTaskDialog::setupKeepsTheEditedTaskWhenOthersAreDeleted()
{
    Fixture f;
    f.AddTask(QStringLiteral("of Alpha"), QStringLiteral("Alpha"));
    f.AddTask(QStringLiteral("edited"), QStringLiteral("Beta"));
    TaskDialog dialog(f.ws, f.prompts);
    dialog.PrepareEdit(1);
    int runs = 0;
    int tasksWhileOpen = -1;
    QString page;
    // Takes the place of running the options dialog: it works the widgets directly and returns the
    // code for Cancel.
    dialog.SetSetupRunner(OptionsSetupRunner(f.ws, f.prompts, [&](QDialog& d) {
        ++runs;
        auto* options = qobject_cast<OptionsDialog*>(&d);
        if (!options)
            return int(QDialog::Rejected);
        page = W<QTabWidget>(options, "pcOptions")->currentWidget()->objectName();
        auto* list = W<QListWidget>(options, "lbProject");
        list->setCurrentRow(0);  // Alpha
        // The answer has to be queued before the click, because the deletion asks for it while
        // click() is still running.
        f.prompts.QueueAnswer(Answer::Yes);
        W<QPushButton>(options, "btnDeleteProject")->click();
        // The deletion reaches the tasks as the dialog closes.
        tasksWhileOpen = f.ws.tasks.RowCount();
        return int(QDialog::Rejected);
    }));
    W<QPushButton>(&dialog, "btnSetup")->click();
    QCOMPARE(runs, 1);
    QCOMPARE(page, QStringLiteral("tsProject"));
    // Both tasks are there until the runner returns. Afterwards the one of Alpha is gone, although
    // the dialog was cancelled.
    QCOMPARE(tasksWhileOpen, 2);
    QCOMPARE(f.ws.tasks.RowCount(), 1);
    QCOMPARE(dialog.EditedRow(), 0);
    // The list is read again from the file, which Cancel left alone; the choice stays.
    QCOMPARE(W<QComboBox>(&dialog, "cbProject")->count(), 3);
    QCOMPARE(W<QComboBox>(&dialog, "cbProject")->currentText(), QStringLiteral("Beta"));
    dialog.open();
    W<QLineEdit>(&dialog, "edittask")->setText(QStringLiteral("edited again"));
    Ok(f, dialog);
    // The old row went; what is left of the table is the blank row the next rebuild drops.
    RemoveBlankRows(f.ws.tasks);
    QCOMPARE(f.ws.tasks.RowCount(), 1);
    QCOMPARE(f.Cell(TaskField::TaskName, 0), QStringLiteral("edited again"));
    QCOMPARE(f.Cell(TaskField::Project, 0), QStringLiteral("Beta"));
}

void TestTaskDialog::tabOrder()
{
    Fixture f;
    TaskDialog dialog(f.ws, f.prompts);
    const QStringList expected{"edittask",     "chkNoDueDate", "pckDate",         "pckTime",
                               "cbRecurring",  "chkAlarm",     "spinAlarm",       "cbAlarmOptions",
                               "cbPriority",   "cbProject",    "cbAssignee",      "btnSetup",
                               "memoNotes",    "edAttach",     "btnBrowseAttach", "checkDone",
                               "spinComplete", "btnOK",        "btnCancel",       "btnHelp"};
    QStringList order;
    QWidget* w = W<QWidget>(&dialog, "edittask");
    // The focus chain is a ring that also passes through inner widgets, such as a spin box's line
    // edit. Other names are skipped and each listed one is taken once, so their relative order is
    // what gets compared. The limit of 200 steps ends the walk when a name is missing.
    for (int i = 0; i < 200 && order.size() < expected.size(); ++i) {
        if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
            order.append(w->objectName());
        w = w->nextInFocusChain();
    }
    QCOMPARE(order, expected);
}

QTEST_MAIN(TestTaskDialog)
#include "test_task_dialog.moc"
