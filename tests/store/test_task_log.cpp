/*
 * Moves tasks between the task table and the task log and checks both the tables in memory and the
 * files on disk. A Fixture supplies a locked dataset folder with a fixed clock and scripted
 * answers; a test fills the tables with SetRows, runs a purge, a deletion or a move, and reads the
 * result back. The log and the tasks are saved as one change, so injected write failures and a
 * killed child process must leave each task in exactly one place. Row 0 of the log is a
 * placeholder, which is why entries are counted from row 1 throughout.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/log_output.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// A dataset on disk with a loaded task log; today is 1 January 2000, 15:00 (day 36526).
struct Fixture {
    // The order of the members matters: the store needs the folder from env, the workspace refers
    // to store and clock, and the prompts point to the store. They are built from top to bottom
    // and destroyed in reverse.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    // An afternoon time gives the day number a fraction (36526.625), so a test can tell whether
    // the time of day is dropped from a logged date.
    FixedTimeSource clock{QDateTime(QDate(2000, 1, 1), QTime(15, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};

    // Only the log is loaded here. With no log file in the new folder it starts with two rows, the
    // placeholder and an empty line; the tests fill the task table themselves.
    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("data"));
        QVERIFY(OpenDatasetLock(ws));
        QVERIFY(LoadTaskLog(ws, prompts));
    }
    QString File(const char* name) const { return DataFilePath(ws, name); }
};

// The cutoff for PurgeMode::DueBefore. The other modes are given it too but do not depend on it:
// Completed moves A, which has no due date.
const QDate March5(2024, 3, 5);
}  // namespace

// Qt Test runs initTestCase first and then the other slots, once for each row of the matching
// _data slot. Datasets live in local fixtures, so no test sees the rows or files of another.
class TestTaskLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void purgeModes_data();
    void purgeModes();
    void logRecordKeepsAndLoses();
    void purgeWritesTheLogAndTheTasksAsOneChange();
    void purgeLosesNothingWhenTheLogCannotBeWritten();
    void failedTasksWriteMovesNothing_data();
    void failedTasksWriteMovesNothing();
    void killedPurgeMovesEachTaskOnce_data();
    void killedPurgeMovesEachTaskOnce();
    void autoLogAtClose_data();
    void autoLogAtClose();
    void removeEmptyLogRows_data();
    void removeEmptyLogRows();
    void dateTexts_data();
    void dateTexts();
    void deleteAndClearAsk_data();
    void deleteAndClearAsk();
    void clearedLogOnDiskAndAtTheNextShowing();
    void commandLineListing();
};

void TestTaskLog::initTestCase()
{
    // The expected date texts, such as "1/1/2000 10:17:00 AM", follow the default locale. Setting
    // it here makes them the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTaskLog::purgeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("kept");
    // Table order: A (100 %), B (60 %), blank row marked 100, C (due 4 March 23:30, 0 %),
    // D (due 5 March 00:00, 100 %), E (no due date), F (completion empty).
    const QStringList all{"A", "B", "C", "D", "E"};
    QTest::newRow("completed: only the exact 100, not 60 %")
        << int(PurgeMode::Completed) << QStringList{"A", "D"}
        << QStringList{"B", "", "C", "E", "F"};
    QTest::newRow("all: completion and name set, blank and empty-completion rows stay")
        << int(PurgeMode::All) << all << QStringList{"", "F"};
    QTest::newRow("before 5 March: 4 March 23:30 goes, 5 March 00:00 and undated stay")
        << int(PurgeMode::DueBefore) << QStringList{"C"}
        << QStringList{"A", "B", "", "D", "E", "F"};
}

void TestTaskLog::purgeModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, kept);
    Fixture f;
    QStringList blank(TaskTableColumns);
    // Completion is 100 but the name stays empty, so this row shows that being completed is not
    // enough to be moved: a name is needed as well.
    blank[Col(TaskField::Completion)] = QStringLiteral("100");
    QStringList noCompletion = TaskRow(QStringLiteral("F"));
    // An empty completion differs from 0 %: E, which is merely not done, goes with PurgeMode::All,
    // while F stays.
    noCompletion[Col(TaskField::Completion)].clear();
    SetRows(f.ws.tasks,
            {TaskRow(QStringLiteral("A")).Done(), TaskRow(QStringLiteral("B")).Done("60"), blank,
             TaskRow(QStringLiteral("C")).Due(QDate(2024, 3, 4), QTime(23, 30)),
             TaskRow(QStringLiteral("D")).Due(March5).Done(), TaskRow(QStringLiteral("E")),
             noCompletion});
    SetRows(f.ws.taskLog, {QStringList(), {"Old entry", "36000", "", "", "36001"}});

    // The return value counts the rows that really moved, so it must agree with the names found in
    // the log below.
    QCOMPARE(PurgeTasks(f.ws, PurgeMode(mode), March5), int(moved.size()));
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), kept);
    // Appended after the existing entries, in table order.
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName, 1), QStringList{"Old entry"} + moved);
}

void TestTaskLog::logRecordKeepsAndLoses()
{
    Fixture f;
    // Every field gets a value, so that a field lost or put in the wrong log column shows up. The
    // due date is two and a half days after day 36526, hence 36528.5 in the record.
    QStringList task = TaskRow(QStringLiteral("Report"))
                           .Done()
                           .Due(QDate(2000, 1, 3), QTime(12, 0))
                           .Project(QStringLiteral("Work"))
                           .Priority(QStringLiteral("1 - High"))
                           .Notes(QStringLiteral("line one\nline two"))
                           .Attach(QStringLiteral("/home/me/report.odt"))
                           .Assignee(QStringLiteral("Ann"))
                           .Recurs(4)
                           .Spare(QStringLiteral("spare"));
    task[Col(TaskField::Alarm)] = QStringLiteral(" 15=0");
    SetRows(f.ws.tasks, {task, TaskRow(QStringLiteral("Other"))});
    MoveTaskToLog(f.ws, 0);

    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), QStringList{"Other"});
    // A record at the end of the log (after the loaded placeholder and empty line).
    const int last = f.ws.taskLog.RowCount() - 1;
    // Rows 0 and 1 were there after loading, so the new record is row 2: it is appended and does
    // not fill the empty line.
    QCOMPARE(last, 2);
    // Logged is today's whole day number; completion, alarm, recurrence and spare are gone.
    const QStringList record{"Report",
                             "36528.5",
                             "Work",
                             "1 - High",
                             "36526",
                             task[Col(TaskField::Notes)],
                             "/home/me/report.odt",
                             "Ann",
                             ""};
    // Reads one column more than the log has. The last expected cell is empty, which shows that
    // nothing is written past the final column.
    QCOMPARE(Cells(f.ws.taskLog, last, LogTableColumns + 1), record);

    // A record with a TAB in a cell (set by code) keeps a byte order mark that starts another.
    const QString marked = QChar(0xFEFF) + QStringLiteral("Marked");
    SetRows(f.ws.tasks, {TaskRow(marked).Done()});
    f.ws.tasks.SetCell(TaskField::Attachment, 0, QStringLiteral("tab\there"));
    MoveTaskToLog(f.ws, 0);
    QCOMPARE(f.ws.taskLog.Cell(LogField::TaskName, last + 1), marked);
    QCOMPARE(f.ws.taskLog.Cell(LogField::Attachment, last + 1), QStringLiteral("tab\there"));
}

void TestTaskLog::purgeWritesTheLogAndTheTasksAsOneChange()
{
    Fixture f;
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Done")).Done(), TaskRow(QStringLiteral("Open"))});
    QList<SaveFunctions> writes;
    // Stands in for the purge's own save step: it notes which savers were passed and then really
    // saves, so the files can be checked as well.
    const DatasetWrite write = [&](const SaveFunctions& saves, QString* e) {
        writes.append(saves);
        return SaveTogether(f.ws, saves, e);
    };
    const PurgeResult result = PurgeToLog(f.ws, f.prompts, PurgeMode::Completed, March5, write);
    QCOMPARE(result.moved, 1);
    QVERIFY(result.saved);
    // One call with both savers, the log first. Two separate calls would allow one file to change
    // without the other.
    QCOMPARE(writes, QList<SaveFunctions>{(SaveFunctions{&SaveTaskLog, &SaveTasks})});
    QVERIFY(f.prompts.messages.isEmpty());
    // The line break in front shows that the record starts a line of its own; 100000 is the due
    // value of a task without a due date.
    QVERIFY(TestEnv::ReadFile(f.File(DataFile::TaskLog)).contains("\r\nDone\t100000\t"));
    const QByteArray tasks = TestEnv::ReadFile(f.File(DataFile::Tasks));
    QVERIFY(tasks.startsWith("300\t"));
    QVERIFY(tasks.contains("Open") && !tasks.contains("Done"));
    QCOMPARE(PurgeCountText(result.moved), QStringLiteral("1") + MessageText(msg::MovedToLog));
}

void TestTaskLog::purgeLosesNothingWhenTheLogCannotBeWritten()
{
    Fixture f;
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Done")).Done(), TaskRow(QStringLiteral("Open")),
                         TaskRow(QStringLiteral("Also done")).Done()});
    SetRows(f.ws.taskLog, {QStringList(), {"Old entry", "36000", "", "", "36001"}});
    // Both files are written while saving still works, so there is a known state on disk to
    // compare with after the failure.
    QVERIFY(SaveTasks(f.ws));
    QVERIFY(SaveTaskLog(f.ws));
    const QByteArray tasksBefore = TestEnv::ReadFile(f.File(DataFile::Tasks));
    const QByteArray logBefore = TestEnv::ReadFile(f.File(DataFile::TaskLog));
    // Copies of a StringTable do not follow later writes to the original, so these keep the rows
    // as they were before the purge.
    const StringTable mainBefore = f.ws.tasks;
    const StringTable backBefore = f.ws.taskLog;

    InjectWriteFailureAfter(0);
    const PurgeResult result = PurgeToLog(f.ws, f.prompts, PurgeMode::Completed, March5);
    // The setting is not part of the fixture and would outlast it. It is switched off before the
    // first check, because a failing check leaves the function at once.
    InjectWriteFailureAfter(-1);

    QVERIFY(!result.saved);
    QCOMPARE(result.moved, 0);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::LogNotSavedNothingMoved)));
    QCOMPARE(f.prompts.kinds[0], BoxKind::Error);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(Cells(f.ws.tasks, r, TaskTableColumns), Cells(mainBefore, r, TaskTableColumns));
    // The loop above looks at three rows only, and cells past the end read as empty, so added rows
    // are noticed only by the count.
    QCOMPARE(f.ws.tasks.RowCount(), 3);
    QCOMPARE(f.ws.taskLog.RowCount(), backBefore.RowCount());
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName), Column(backBefore, LogField::TaskName));
    QCOMPARE(TestEnv::ReadFile(f.File(DataFile::Tasks)), tasksBefore);
    QCOMPARE(TestEnv::ReadFile(f.File(DataFile::TaskLog)), logBefore);
}

void TestTaskLog::failedTasksWriteMovesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("folder in its place") << "folder";
    QTest::newRow("write-protected") << "protected";
    QTest::newRow("disk full") << "full";
}

void TestTaskLog::failedTasksWriteMovesNothing()
{
    QFETCH(QString, failure);
    Fixture f;
    // Many open tasks make the tasks file far longer than the log.
    QList<QStringList> rows{TaskRow(QStringLiteral("Done")).Done()};
    // With 2000 rows the tasks file runs well past 4096 bytes while the log stays far below, so
    // the "full" case fails in the tasks file and not in the log.
    for (int i = 0; i < 2000; ++i)
        rows.append(TaskRow(QStringLiteral("Open %1").arg(i)));
    SetRows(f.ws.tasks, rows);
    SetRows(f.ws.taskLog, {QStringList(), {"Old entry", "36000", "", "", "36001"}});
    QVERIFY(SaveTaskLog(f.ws));
    const QString tasksFile = f.File(DataFile::Tasks);
    if (failure == QLatin1String("folder")) {
        // A folder at the path of the tasks file cannot be replaced by a file. The tasks are not
        // saved first in this case, as there is no file to save to.
        QVERIFY(QDir().mkpath(tasksFile));
    } else {
        QVERIFY(SaveTasks(f.ws));
        if (failure == QLatin1String("protected"))
            QVERIFY(QFile::setPermissions(tasksFile, QFileDevice::ReadOwner));
    }
    const QByteArray tasksBefore = TestEnv::ReadFile(tasksFile);
    const QByteArray logBefore = TestEnv::ReadFile(f.File(DataFile::TaskLog));
    const QStringList namesBefore = Column(f.ws.tasks, Col(TaskField::TaskName));
    const QStringList logNamesBefore = Column(f.ws.taskLog, LogField::TaskName);

    if (failure == QLatin1String("full"))
        InjectWriteFailureAfter(4096);
    const PurgeResult result = PurgeToLog(f.ws, f.prompts, PurgeMode::Completed, March5);
    InjectWriteFailureAfter(-1);

    QCOMPARE(result.moved, 0);
    QVERIFY(!result.saved);
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.kinds[0], BoxKind::Error);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::LogNotSavedNothingMoved)));
    // The message opens with the text about the log, so the path is what tells the user that the
    // tasks file was the one that failed.
    QVERIFY2(f.prompts.messages[0].contains(QDir::toNativeSeparators(tasksFile)),
             qPrintable(f.prompts.messages[0]));
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), namesBefore);
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName), logNamesBefore);
    QCOMPARE(TestEnv::ReadFile(tasksFile), tasksBefore);
    // The log could be written, yet it must hold its old bytes: a failure in the second file has
    // to undo the first.
    QCOMPARE(TestEnv::ReadFile(f.File(DataFile::TaskLog)), logBefore);
    // No temporary file may stay behind. Hidden files are listed too, since a name starting with a
    // dot would otherwise be missed.
    QCOMPARE(QDir(f.ws.DataPath).entryList(QDir::Files | QDir::Hidden).filter(".tmp-"),
             QStringList());
}

void TestTaskLog::killedPurgeMovesEachTaskOnce_data()
{
    QTest::addColumn<int>("killedBefore");  // the rename the purge is killed before
    QTest::addColumn<bool>("movingBack");   // a log entry moved back instead
    // Each number is the rename the child is killed before, counted from 0, so the kill falls at a
    // different step of the save each time.
    for (int n = 0; n < 4; ++n) {
        QTest::addRow("before rename %d", n) << n << false;
        QTest::addRow("moving back, before rename %d", n) << n << true;
    }
}

void TestTaskLog::killedPurgeMovesEachTaskOnce()
{
    QFETCH(int, killedBefore);
    QFETCH(bool, movingBack);
    Fixture f;
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Done A")).Done(), TaskRow(QStringLiteral("Open")),
                         TaskRow(QStringLiteral("Done B")).Done()});
    SetRows(f.ws.taskLog, {QStringList(), {"Old entry", "36000", "", "", "36001"}});
    QVERIFY(SaveTasks(f.ws));
    QVERIFY(SaveTaskLog(f.ws));

    // The child works on its own copy of the tables, so only its changes to the files reach the
    // parent. What the parent loads below is what a killed program leaves on disk.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child must not return into the test runner. It is killed at the chosen rename or ends
    // with _exit, which runs no destructors, so the fixture is torn down by the parent alone.
    if (child == 0) {
        InjectKillBeforeRename(killedBefore);
        if (movingBack)
            MoveLogRowsBack(f.ws, f.prompts, {1});
        else
            PurgeToLog(f.ws, f.prompts, PurgeMode::Completed, March5);
        ::_exit(0);
    }
    int status = 0;
    // The files are read only after the child has ended. Its status is not checked, because being
    // killed and finishing the purge are both valid outcomes.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The parent still holds the dataset from the fixture; it lets go so that the next workspace
    // can open the lock on the same folder.
    f.ws.Lock.Close();

    // The next program to open the dataset, and its own purge.
    const QStringList all{"Done A", "Open", "Done B", "Old entry"};
    // Pass 0 loads what the killed child left and purges again; pass 1 loads the result of that
    // purge. A task doubled or lost by the recovery or by the second purge is found in one of
    // them.
    for (int pass = 0; pass < 2; ++pass) {
        Workspace next(f.store, f.clock);
        next.DataPath = f.ws.DataPath;
        QVERIFY(OpenDatasetLock(next));
        QVERIFY(LoadTasks(next, f.prompts));
        QVERIFY(LoadTaskLog(next, f.prompts));
        const QStringList tasks = Column(next.tasks, Col(TaskField::TaskName));
        const QStringList logged = Column(next.taskLog, LogField::TaskName);
        // The counts in both tables must add up to 1: 0 means the task was lost, 2 that it is in
        // the tasks and in the log.
        for (const QString& name : all)
            QVERIFY2(tasks.count(name) + logged.count(name) == 1,
                     qPrintable(QStringLiteral("pass %1: %2 in %3 | %4")
                                    .arg(pass)
                                    .arg(name, tasks.join(u','), logged.join(u','))));
        QVERIFY(tasks.contains(QStringLiteral("Open")));
        if (pass == 0)
            PurgeToLog(next, f.prompts, PurgeMode::Completed, March5);
    }
}

void TestTaskLog::autoLogAtClose_data()
{
    QTest::addColumn<bool>("autoLog");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestTaskLog::autoLogAtClose()
{
    QFETCH(bool, autoLog);
    Fixture f;
    f.store.Write(keys::AutoLogCompleted, autoLog);
    SetRows(f.ws.tasks,
            {TaskRow(QStringLiteral("Done")).Done(), TaskRow(QStringLiteral("Half")).Done("50")});
    QVERIFY(LogCompletedAtClose(f.ws, f.prompts));
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)),
             (autoLog ? QStringList{"Half"} : QStringList{"Done", "Half"}));
    // Reads the file and not the table, since the program is closing and rows that were moved only
    // in memory would be gone.
    QCOMPARE(TestEnv::ReadFile(f.File(DataFile::TaskLog)).contains("Done"), autoLog);
    // No question and no message.
    QVERIFY(f.prompts.questions.isEmpty());
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestTaskLog::removeEmptyLogRows_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("prepared");
    // A name of "-" stands for a row whose fields 0 to 4 are empty but whose notes are set.
    QTest::newRow("one row gets a placeholder in front")
        << QStringList{"A"} << QStringList{"", "A"} << QStringList{"", "A"};
    QTest::newRow("blank rows go, row 0 stays even with text")
        << QStringList{"P", "", "A", "-", "B", ""} << QStringList{"P", "A", "B"}
        << QStringList{"P", "A", "B"};
    // Removing empty rows leaves row 0 alone, so three blank rows become one. PrepareLogRows then
    // adds a line, which makes two.
    QTest::newRow("an empty log keeps one line under the placeholder")
        << QStringList{"", "", ""} << QStringList{""} << QStringList{"", ""};
}

void TestTaskLog::removeEmptyLogRows()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, prepared);
    QList<QStringList> rows;
    for (const QString& name : names) {
        QStringList row(LogTableColumns);
        if (name == QLatin1String("-"))
            row[LogField::Notes] = QStringLiteral("notes only");
        else
            row[LogField::TaskName] = name;
        rows.append(row);
    }
    StringTable table(LogTableColumns);
    SetRows(table, rows);
    RemoveEmptyLogRows(table);
    QCOMPARE(Column(table, LogField::TaskName), removed);
    // RemoveEmptyLogRows changed the table in place, so the rows are set again to give
    // PrepareLogRows the same start.
    SetRows(table, rows);
    PrepareLogRows(table);
    QCOMPARE(Column(table, LogField::TaskName), prepared);
}

void TestTaskLog::dateTexts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole day") << "36526"
                               << "1/1/2000";
    // The fraction is a hair under 37020 seconds, which is 10:17:00. Cutting it off instead of
    // rounding would show 10:16:59.
    QTest::newRow("with a time") << "36526.4284722222"
                                 << "1/1/2000 10:17:00 AM";
    QTest::newRow("no due date") << "100000"
                                 << "";
    QTest::newRow("not a number") << "soon"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTaskLog::dateTexts()
{
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QCOMPARE(LogDateText(cell), text);
}

void TestTaskLog::deleteAndClearAsk_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("askSetting");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"A", "B"};
    QTest::newRow("delete, yes") << false << true << int(Answer::Yes) << QStringList{"B"};
    QTest::newRow("delete, no") << false << true << int(Answer::No) << all;
    // The queued answer is No and the row still goes: with the setting off, the answer is never
    // asked for.
    QTest::newRow("delete, not asked") << false << false << int(Answer::No) << QStringList{"B"};
    // Clearing empties the cells but keeps the rows, so two empty names are left, not an empty
    // list.
    QTest::newRow("clear, yes") << true << true << int(Answer::Yes) << QStringList{"", ""};
    QTest::newRow("clear, no") << true << true << int(Answer::No) << all;
}

void TestTaskLog::deleteAndClearAsk()
{
    QFETCH(bool, clear);
    QFETCH(bool, askSetting);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    Fixture f;
    f.store.Write(keys::ConfirmTaskDeletion, askSetting);
    SetRows(f.ws.taskLog, {QStringList(), {"A", "36000"}, {"B", "36001"}});
    QVERIFY(SaveTaskLog(f.ws));
    f.prompts.QueueAnswer(Answer(answer));
    // Row 1 is A, as row 0 is the placeholder.
    const bool done = clear ? ClearTaskLog(f.ws, f.prompts) : DeleteLogRow(f.ws, f.prompts, 1);
    QCOMPARE(done, answer == int(Answer::Yes) || !askSetting);
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName, 1), left);
    if (askSetting) {
        // value(0) gives a default for an empty list, so a question that was not asked fails the
        // comparison instead of reading past the end.
        QCOMPARE(f.prompts.kinds.value(0), BoxKind::Confirmation);
        QCOMPARE(
            f.prompts.messages.value(0),
            clear ? MessageText(msg::ConfirmClearLog) + u'\n' + MessageText(msg::LogClearedForGood)
                  : MessageText(msg::ConfirmDeleteLogRow) + u'\n' + MessageText(msg::LogRowGone));
    }
    // A change reaches the file at once.
    const QByteArray file = TestEnv::ReadFile(f.File(DataFile::TaskLog));
    QCOMPARE(file.contains("\r\nA\t"), left.contains(QStringLiteral("A")));
}

void TestTaskLog::clearedLogOnDiskAndAtTheNextShowing()
{
    Fixture f;
    f.store.Write(keys::ConfirmTaskDeletion, false);
    SetRows(f.ws.taskLog, {QStringList(), {"A", "36000"}, {"B", "36001"}});
    QVERIFY(ClearTaskLog(f.ws, f.prompts));
    // The format line, then one empty line per row (the placeholder's included).
    const QByteArray emptyLine("\t\t\t\t\t\t\t\r\n");
    // "250" joins the first of the four lines to make the format line. The other three are the
    // placeholder and the two cleared rows, each with seven tabs for eight cells.
    QCOMPARE(TestEnv::ReadFile(f.File(DataFile::TaskLog)), "250" + emptyLine.repeated(4));
    QVERIFY(LoadTaskLog(f.ws, f.prompts));
    PrepareLogRows(f.ws.taskLog);
    QCOMPARE(f.ws.taskLog.RowCount(), 2);
    QCOMPARE(FormatTaskLog(f.ws.taskLog, LogListFormat::Tsv), QString());
    QCOMPARE(LogRowOfEntry(f.ws.taskLog, 1), -1);
    // Failing to write is told with 536; the rows stay deleted in memory.
    SetRows(f.ws.taskLog, {QStringList(), {"A", "36000"}});
    InjectWriteFailureAfter(0);
    // The result is true although the write fails: it tells that the row was deleted, and the
    // failure is reported by message only.
    QVERIFY(DeleteLogRow(f.ws, f.prompts, 1));
    InjectWriteFailureAfter(-1);
    QVERIFY(f.prompts.messages.value(0).startsWith(MessageText(msg::TaskLogNotSaved)));
    QCOMPARE(f.ws.taskLog.Cell(LogField::TaskName, 1), QString());
}

void TestTaskLog::commandLineListing()
{
    StringTable log(LogTableColumns);
    SetRows(log, {QStringList(),
                  {"Pay\\rent", "36526.5", "Home", "1 - High", "36527", "n", "", "Ann"},
                  {"Call", "100000", "", "", "bad"}});
    // A backslash is doubled in this format. Notes and attachment are left out, and the dates
    // 100000 and "bad" give empty fields, but their tabs remain so that the columns still line up.
    QCOMPARE(FormatTaskLog(log, LogListFormat::Tsv),
             QStringLiteral("Pay\\\\rent\t1/1/2000 12:00:00 PM\tHome\t1 - High\t1/2/2000\tAnn\n"
                            "Call\t\t\t\t\t\n"));
    const QString table = FormatTaskLog(log, LogListFormat::Table);
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(LogViewHeading(0)));
    // An exact match: the empty columns after the name leave no trailing blanks on the line.
    QCOMPARE(lines[2], QStringLiteral("Call"));
    // Every column starts at the same place on every line.
    const qsizetype projectAt = lines[1].indexOf(QStringLiteral("Home"));
    // Heading 2 belongs to the project column, so it must begin exactly above "Home".
    QCOMPARE(lines[0].indexOf(LogViewHeading(2)), projectAt);
    QCOMPARE(LogRowOfEntry(log, 2), 2);
    // Two entries exist, so 3 is past the end. Entry 0 would be the placeholder and is refused in
    // the same way.
    QCOMPARE(LogRowOfEntry(log, 3), -1);
    QCOMPARE(LogRowOfEntry(log, 0), -1);
}

QTEST_GUILESS_MAIN(TestTaskLog)
#include "test_task_log.moc"
