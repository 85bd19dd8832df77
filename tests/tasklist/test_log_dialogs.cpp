/*
 * Drives the purge dialog and the task log viewer as a user would, by finding their widgets by
 * object name and clicking them. Each test makes its own Fixture: a temporary dataset with a log
 * file, a fixed clock, and scripted prompts that hand out queued answers and record the questions
 * and messages shown. The dialogs are shown with open(), which returns at once, so a test can
 * click and then look at the widgets, the workspace and the log file. Answers have to be queued
 * before the click that asks for them.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/ui/purge_dialog.h"
#include "tasklist/ui/task_log_dialog.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// A dataset whose task log file holds a blank row between two entries; today is 5 March 2024.
struct Fixture {
    // Order matters: each member is built from ones above it, and destruction runs the other way,
    // so the environment with its folder outlives the workspace.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};

    Fixture()
    {
        // The folder has to be set first, because the data file paths, the one in WriteLog()
        // included, are worked out from the workspace.
        ws.DataPath = env.MakeFolder(QStringLiteral("data"));
        QVERIFY(OpenDatasetLock(ws));
        // The cells are name, completion time, project, priority, date, notes, attachment and
        // assignee. Times are day numbers with a fraction: 45356.5 is noon on 5 March 2024, and
        // 45350 is 28 February. 100000 shows as an empty time. The row with nothing but notes has
        // no name and counts as blank, like the empty line above it.
        WriteLog(
            "250\r\n\r\n"
            "Pay rent\t45356.5\tHome\t1 - High\t45350\tfirst\x1bsecond\x1b\t/tmp/rent.pdf\tAnn\r\n"
            "\t\t\t\t\tnotes of a blank row\r\n"
            "Call Bob\t100000\t\t\t45351\t\t\t\r\n");
    }
    void WriteLog(const QByteArray& bytes) const
    {
        TestEnv::WriteFile(DataFilePath(ws, DataFile::TaskLog), bytes);
    }
    QByteArray LogFile() const { return TestEnv::ReadFile(DataFilePath(ws, DataFile::TaskLog)); }
};

// Reads the display text of the model, so the checks see dates as the user does and not the stored
// numbers.
QStringList ListColumn(QTableView* grid, int column)
{
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells.append(grid->model()->index(r, column).data().toString());
    return cells;
}
}  // namespace

class TestLogDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void purgeDialogAsksAndStaysOpen_data();
    void purgeDialogAsksAndStaysOpen();
    void purgeDialogDate();
    void viewerShowsTheFile();
    void viewerDeletesAndClears();
    void viewerClosingSavesAndTellsAFailure();
    void viewerHooks();
};

void TestLogDialogs::initTestCase()
{
    // Runs once before the tests. The expected dates, such as 3/5/2024, are in the United States
    // format and would differ on a machine with another locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestLogDialogs::purgeDialogAsksAndStaysOpen_data()
{
    // The object name of the choice to click, the answer to the question, and the names expected
    // in the table after the purge.
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("completed, yes") << "rbCompleted" << true << QStringList{"Open", "Old"};
    QTest::newRow("all, no") << "rbAll" << false << QStringList{"Done", "Open", "Old"};
    // The date box starts at the clock's day, 5 March, so "Old", due on 1 March, goes and the
    // tasks without an earlier date stay.
    QTest::newRow("before today, yes") << "rdDate" << true << QStringList{"Done", "Open"};
}

void TestLogDialogs::purgeDialogAsksAndStaysOpen()
{
    QFETCH(QString, radio);
    QFETCH(bool, answer);
    QFETCH(QStringList, left);
    Fixture f;
    QVERIFY(LoadTaskLog(f.ws, f.prompts));
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Done")).Done(), TaskRow(QStringLiteral("Open")),
                         TaskRow(QStringLiteral("Old")).Due(QDate(2024, 3, 1))});
    PurgeDialog dialog(f.ws, f.prompts);
    dialog.open();
    FindWidget<QRadioButton>(&dialog, radio.toLatin1().constData())->click();
    // The click below asks its question before it returns, so the answer must already be waiting.
    f.prompts.QueueConfirm(answer);
    FindWidget<QPushButton>(&dialog, "btnOK")->click();
    QCOMPARE(f.prompts.questions,
             QStringList{MessageText(msg::ConfirmPurge) + u'\n' + MessageText(msg::PurgeRemoves)});
    // Anything but Yes keeps the dialog open; the dialog itself moves nothing.
    QCOMPARE(dialog.isVisible(), !answer);
    QCOMPARE(Names(f.ws.tasks), (QStringList{"Done", "Open", "Old"}));
    if (answer) {
        // Yes hands back the choice, which the caller purges.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The test plays the caller here: it passes the dialog's choice on to the purge, and only
        // now does a task move.
        QCOMPARE(PurgeToLog(f.ws, f.prompts, dialog.Mode(), dialog.Date()).moved, 1);
        QCOMPARE(Names(f.ws.tasks), left);
        QVERIFY(f.LogFile().contains(radio == QLatin1String("rdDate") ? "Old" : "Done"));
    }
}

void TestLogDialogs::purgeDialogDate()
{
    Fixture f;
    // The calendar must then begin its weeks on Monday, which is not the default of the United
    // States locale set above.
    f.store.Write(keys::WeekStart, 1);
    f.store.Write(keys::ConfirmDataCleanup, false);
    QVERIFY(LoadTaskLog(f.ws, f.prompts));
    // "Later" is due after today. It moves only if the purge uses the picked 11 March and not the
    // date the box started with, so the count of 2 below proves the choice got through.
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Early")).Due(QDate(2024, 3, 4)),
                         TaskRow(QStringLiteral("Later")).Due(QDate(2024, 3, 10))});
    PurgeDialog dialog(f.ws, f.prompts);
    dialog.open();
    auto* date = FindWidget<QDateEdit>(&dialog, "pckDate");
    QCOMPARE(date->date(), QDate(2024, 3, 5));
    QCOMPARE(date->text(), QStringLiteral("3/5/2024"));  // a four-digit year, as lists show
    QCOMPARE(date->calendarWidget()->firstDayOfWeek(), Qt::Monday);
    QVERIFY(FindWidget<QRadioButton>(&dialog, "rbCompleted")->isChecked());
    // Picking a date picks the date choice; no question while "DataCleanup" is off.
    date->setDate(QDate(2024, 3, 11));
    QCOMPARE(dialog.Mode(), PurgeMode::DueBefore);
    FindWidget<QPushButton>(&dialog, "btnOK")->click();
    QVERIFY(f.prompts.questions.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(PurgeToLog(f.ws, f.prompts, dialog.Mode(), dialog.Date()).moved, 2);
    // A purge that takes all tasks may leave the table with one blank row, which has an empty
    // name; both outcomes are accepted.
    QVERIFY(Names(f.ws.tasks).isEmpty() || Names(f.ws.tasks) == QStringList{QString()});
}

void TestLogDialogs::viewerShowsTheFile()
{
    Fixture f;
    TaskLogDialog viewer(f.ws, f.prompts);
    // Log rows count from 1 with the blank rows left out, so 2 means "Call Bob", the second line
    // of the grid.
    f.ws.LogRowToShow = 2;
    viewer.open();
    auto* grid = FindWidget<QTableView>(&viewer, "LogGrid");
    // The blank row is gone; the rows follow the task log from row 1.
    QCOMPARE(ListColumn(grid, 0), (QStringList{"Pay rent", "Call Bob"}));
    QCOMPARE(ListColumn(grid, 1), (QStringList{"3/5/2024 12:00:00 PM", ""}));
    QCOMPARE(ListColumn(grid, 4), (QStringList{"2/28/2024", "2/29/2024"}));
    QCOMPARE(ListColumn(grid, 5), (QStringList{"Ann", ""}));
    QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), MessageText(msg::LogDate));
    QCOMPARE(viewer.SelectedLogRow(), 2);
    QCOMPARE(f.ws.taskLog.Cell(LogField::TaskName, 2), QStringLiteral("Call Bob"));
    grid->selectRow(0);
    // Selecting a grid line moves the current row of the log, always one higher than the line
    // because row 0 is not an entry.
    QCOMPARE(f.ws.taskLog.CurrentRow(), 1);
    QCOMPARE(FindWidget<QLineEdit>(&viewer, "edAttach")->text(), QStringLiteral("/tmp/rent.pdf"));
    QCOMPARE(FindWidget<QPlainTextEdit>(&viewer, "memoPreview")->toPlainText(),
             QStringLiteral("first\nsecond"));
    viewer.accept();

    // Every showing reads the file again; an empty log shows one empty line.
    f.WriteLog("250\r\n");
    // No particular row is asked for, so the viewer picks its own selection.
    f.ws.LogRowToShow = -1;
    viewer.open();
    QCOMPARE(ListColumn(grid, 0), QStringList{QString()});
    QCOMPARE(FindWidget<QLineEdit>(&viewer, "edAttach")->text(), QString());
}

void TestLogDialogs::viewerDeletesAndClears()
{
    Fixture f;
    TaskLogDialog viewer(f.ws, f.prompts);
    viewer.open();
    auto* grid = FindWidget<QTableView>(&viewer, "LogGrid");
    grid->selectRow(0);
    // No must leave the entry alone; the same click is then repeated with Yes.
    f.prompts.QueueAnswer(Answer::No);
    FindWidget<QPushButton>(&viewer, "btnDelRow")->click();
    QCOMPARE(ListColumn(grid, 0), (QStringList{"Pay rent", "Call Bob"}));
    f.prompts.QueueAnswer(Answer::Yes);
    FindWidget<QPushButton>(&viewer, "btnDelRow")->click();
    QCOMPARE(ListColumn(grid, 0), QStringList{"Call Bob"});
    // The file has changed although the viewer is still open: deleting an entry saves at once and
    // does not wait for closing.
    QVERIFY(!f.LogFile().contains("Pay rent"));

    f.prompts.QueueAnswer(Answer::Yes);
    FindWidget<QPushButton>(&viewer, "btnDelAll")->click();
    QCOMPARE(ListColumn(grid, 0), QStringList{QString()});
    FindWidget<QPushButton>(&viewer, "btnClose")->click();
    // The format line and empty lines; the next showing lists no entries.
    const QByteArray empty("\t\t\t\t\t\t\t\r\n");
    // Each line is padded to eight cells, hence the seven tabs, also after the 250 of the format
    // line.
    QCOMPARE(f.LogFile(), "250" + empty + empty + empty);
    viewer.open();
    QCOMPARE(ListColumn(grid, 0), QStringList{QString()});
}

void TestLogDialogs::viewerClosingSavesAndTellsAFailure()
{
    Fixture f;
    TaskLogDialog viewer(f.ws, f.prompts);
    viewer.open();
    // Closing writes the log as the viewer holds it, blank rows gone.
    viewer.reject();
    QVERIFY(!f.LogFile().contains("notes of a blank row"));
    QVERIFY(f.prompts.messages.isEmpty());
    viewer.open();
    // Makes the next file write fail, which is the save done by closing the viewer.
    InjectWriteFailureAfter(0);
    viewer.reject();
    // Switched off before the checks, because a failing check returns at once and the setting
    // would spoil the writes of later tests.
    InjectWriteFailureAfter(-1);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::TaskLogNotSaved)));
    // A failed save is told, but it does not hold the viewer open.
    QVERIFY(!viewer.isVisible());
}

void TestLogDialogs::viewerHooks()
{
    Fixture f;
    TaskLogDialog viewer(f.ws, f.prompts);
    auto* print = FindWidget<QPushButton>(&viewer, "btnPrint");
    auto* search = FindWidget<QPushButton>(&viewer, "btnSearch");
    // Both buttons depend on a hook and stay disabled until one is set.
    QVERIFY(!print->isEnabled() && !search->isEnabled());
    int printed = 0;
    viewer.SetPrintHook([&] { ++printed; });
    // Stands in for the find dialog, which leaves its choice in LogRowToShow.
    viewer.SetFindHook([&] { f.ws.LogRowToShow = 2; });
    QStringList launched;
    // Records the path and reports failure, so that the message about an attachment that did not
    // open can be checked as well.
    viewer.SetLauncher([&](const QString& path) {
        launched.append(path);
        return false;
    });
    viewer.open();
    print->click();
    QCOMPARE(printed, 1);
    search->click();
    // The row the find dialog chose is selected, and consumed.
    QCOMPARE(viewer.SelectedLogRow(), 2);
    // Had the request stayed, a later showing would jump to the same row again.
    QCOMPARE(f.ws.LogRowToShow, -1);
    auto* run = FindWidget<QToolButton>(&viewer, "btnRun");
    run->click();  // no attachment: nothing to launch
    QVERIFY(launched.isEmpty());
    FindWidget<QTableView>(&viewer, "LogGrid")->selectRow(0);
    run->click();
    QCOMPARE(launched, QStringList{"/tmp/rent.pdf"});
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::LogAttachmentNotOpened)});
}

// The dialogs are widgets, so a full application object is needed here.
QTEST_MAIN(TestLogDialogs)
#include "test_log_dialogs.moc"
