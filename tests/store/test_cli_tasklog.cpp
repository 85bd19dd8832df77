/*
 * Runs the command line program on small datasets in real files and checks its exit status, its
 * output and the bytes it leaves behind. Log listings and search results are compared with what
 * the window's own functions give for the same folder, so the two cannot drift apart. Some cases
 * hold a dataset's lock in the test process to stand for a running program, others damage a
 * backup, and the dataset's files must then stay as they were. The statuses expected here are 0
 * for done, 1 for a wrong command line, 2 for a request that could not be carried out and 3 for a
 * dataset open elsewhere.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/day_number.h"
#include "store/log_output.h"
#include "store/task_log.h"
#include "store/workspace.h"
#include "tasklist/list_output.h"
#include "tasklist/search.h"
#include "tasklist/view_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {
// The format line that starts a tasks file. It is defined before Tasks because namespace variables
// in one source file are initialised in order, and Tasks is built from it.
const QByteArray TasksHeader = "300\t\t\t\t\t\t\t\t\t\t\r\n";
// Done "Pay rent" (Home), open "Buy milk" (no due date), done "Call Bob about milk" (Work,
// due 9 January 2024).
const QByteArray Tasks = TasksHeader + "100\tPay rent\t45361.5\tHome\t\tbank\x1b\t\t\t\t0\t\r\n"
                                       "0\tBuy milk\t100000\t\t\t\t\t\t\t0\t\r\n"
                                       "100\tCall Bob about milk\t45300\tWork\t1 - High\t\t\tAnn"
                                       "\t\t0\t\r\n";
// Blank rows among the entries, as saved logs hold them.
const QByteArray Log = "250\t\t\t\t\t\t\t\r\n\t\t\t\t\t\t\t\r\n"
                       "Old milk order\t45000\t\t\t45001\tnotes\x1b\t\t\r\n"
                       "\t\t\t\t\t\t\t\r\n"
                       "Renew passport\t45100.75\t\t1 - High\t45101\t\t\tBob\r\n";

struct Dataset {
    TestEnv env;
    QString folder = env.MakeFolder(QStringLiteral("ds"));
    Dataset()
    {
        TestEnv::WriteFile(File(DataFile::Tasks), Tasks);
        TestEnv::WriteFile(File(DataFile::TaskLog), Log);
        TestEnv::WriteFile(File(DataFile::Diary), "2024\t3\t1\tmilk run\x1b\r\n");
        TestEnv::WriteFile(File(DataFile::Projects), "Home\r\nWork\r\n");
    }
    QString File(const char* name) const { return JoinPath(folder, QString::fromLatin1(name)); }
    QByteArray Read(const char* name) const { return TestEnv::ReadFile(File(name)); }
    CliRun Cli(const QStringList& args) const { return RunCliOn(folder, args); }
};

// What the window's code gives on the same dataset, to compare the command line with.
struct WindowSide {
    SettingsStore store;
    SystemTimeSource clock;
    Workspace ws{store, clock};
    ScriptedPrompts prompts;
    explicit WindowSide(const Dataset& d)
        : store(d.env.ConfigFile())
    {
        // Set before loading, since the loaders find the folder through the workspace. The files
        // are read once, here, so later changes by a command do not show in this object.
        ws.DataPath = d.folder;
        LoadTasks(ws, prompts);
        LoadTaskLog(ws, prompts);
        LoadDiary(ws);
        PrepareLogRows(ws.taskLog);
    }
};
}  // namespace

class TestCliTaskLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void purge_data();
    void purge();
    void purgeRefusals();
    void logAsTheViewerShowsIt();
    void logDeleteAndClear();
    void logEntriesMovedBack();
    void findGivesTheDialogsHits_data();
    void findGivesTheDialogsHits();
    void findRefusals_data();
    void findRefusals();
    void backupAndRestore();
    void restoreOfADamagedBackupIsRefused();
    void backupIntoADatasetIsRefused_data();
    void backupIntoADatasetIsRefused();
    void backupWaitsForAWriter();
};

// "completed" takes the two tasks at 100 and leaves Buy milk. With the date, Call Bob about milk,
// due 9 January, is moved, while Pay rent at 45361.5, noon on 10 March 2024, stays.
void TestCliTaskLog::purge_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("moved");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("completed") << QStringList{"purge", "completed"} << 2 << QByteArray("Buy milk");
    QTest::newRow("before 10 January 2024")
        << QStringList{"purge", "before", "2024-01-10"} << 1 << QByteArray("Pay rent");
    QTest::newRow("all") << QStringList{"purge", "all"} << 3 << QByteArray();
}

void TestCliTaskLog::purge()
{
    QFETCH(QStringList, args);
    QFETCH(int, moved);
    QFETCH(QByteArray, kept);
    Dataset d;
    const CliRun r = d.Cli(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, PurgeCountText(moved) + u'\n');
    const QByteArray tasks = d.Read(DataFile::Tasks);
    QVERIFY(tasks.startsWith(TasksHeader));
    if (!kept.isEmpty())
        QVERIFY(tasks.contains(kept));
    // The moved tasks follow the old entries, logged today.
    const QStringList entries = d.Cli({"log"}).out.split(u'\n', Qt::SkipEmptyParts);
    // Two entries were there before, and the file's blank rows are not listed: purging the
    // completed tasks gives 2 + 2 = 4 lines.
    QCOMPARE(entries.size(), 2 + moved);
    QVERIFY(entries[0].startsWith(QStringLiteral("Old milk order\t")));
    QVERIFY(entries[1].startsWith(QStringLiteral("Renew passport\t")));
    const QString today = LogDateText(QString::number(WholeDay(DateToDay(QDate::currentDate()))));
    // Field 4, counted from 0, is the day logged, 45001 and 45101 in the two old rows. On a line
    // that is too short, value gives an empty string, which fails the comparison.
    for (int i = 2; i < entries.size(); ++i)
        QCOMPARE(entries[i].split(u'\t').value(4), today);
}

void TestCliTaskLog::purgeRefusals()
{
    Dataset d;
    // No selection, a date that cannot be read, and one argument too many. The byte checks at the
    // end cover these runs too.
    for (const QStringList& args : {QStringList{"purge"}, QStringList{"purge", "before", "soon"},
                                    QStringList{"purge", "completed", "x"}})
        QCOMPARE(d.Cli(args).status, 1);
    // The program has the dataset open: nothing is moved.
    DatasetLock program;
    // Held by this process until the end of the test, so the command finds the dataset in use.
    QVERIFY(program.Open(d.folder));
    QCOMPARE(d.Cli({"purge", "all"}).status, 3);
    QCOMPARE(d.Read(DataFile::Tasks), Tasks);
    QCOMPARE(d.Read(DataFile::TaskLog), Log);
}

void TestCliTaskLog::logAsTheViewerShowsIt()
{
    Dataset d;
    WindowSide window(d);
    const CliRun tsv = d.Cli({"log"});
    QCOMPARE(tsv.status, 0);
    QCOMPARE(tsv.out, FormatTaskLog(window.ws.taskLog, LogListFormat::Tsv));
    QCOMPARE(tsv.out.count(u'\n'), 2);
    QVERIFY(tsv.out.startsWith(QStringLiteral("Old milk order\t") + LogDateText(u"45000")));
    const CliRun table = d.Cli({"log", "--format=table"});
    QCOMPARE(table.out, FormatTaskLog(window.ws.taskLog, LogListFormat::Table));
    QVERIFY(table.out.startsWith(MessageText(msg::LogTaskName)));
    QCOMPARE(d.Cli({"log", "--format", "csv"}).status, 1);
}

void TestCliTaskLog::logDeleteAndClear()
{
    Dataset d;
    // Entry 2 as listed, though the file holds blank rows above it.
    QCOMPARE(d.Cli({"log", "delete", "2"}).status, 0);
    QByteArray log = d.Read(DataFile::TaskLog);
    QVERIFY(!log.contains("Renew passport"));
    QVERIFY(log.contains("Old milk order"));
    // One entry is left after the delete, so the same number now names nothing, which gives 2. The
    // list counts from 1, so 0 can never be an entry and is a wrong command line, which gives 1.
    const CliRun missing = d.Cli({"log", "delete", "2"});
    QCOMPARE(missing.status, 2);
    QCOMPARE(d.Cli({"log", "delete", "0"}).status, 1);
    QCOMPARE(d.Cli({"log", "clear"}).status, 0);
    QVERIFY(!d.Read(DataFile::TaskLog).contains("Old milk order"));
    QCOMPARE(d.Cli({"log"}).out, QString());
}

void TestCliTaskLog::logEntriesMovedBack()
{
    Dataset d;
    // In the order given, on top of the task list; an entry named twice moves once.
    QCOMPARE(d.Cli({"log", "move-back", "2", "1", "2"}).status, 0);
    const QByteArray tasks = d.Read(DataFile::Tasks);
    // The entries come back with 0 in the first field, as open tasks. The day logged, such as
    // 45101, is dropped; the due day 45100.75, the priority and Bob are kept.
    const QByteArray moved = TasksHeader +
                             "0\tRenew passport\t45100.75\t\t1 - High\t\t\tBob\t\t\t\r\n"
                             "0\tOld milk order\t45000\t\t\tnotes\x1b\t\t\t\t\t\r\n";
    QVERIFY2(tasks.startsWith(moved), tasks.constData());
    QVERIFY(tasks.endsWith(Tasks.mid(TasksHeader.size())));
    QCOMPARE(d.Cli({"log"}).out, QString());
    QVERIFY(!d.Read(DataFile::TaskLog).contains("passport"));

    Dataset other;
    const QByteArray before = other.Read(DataFile::Tasks) + other.Read(DataFile::TaskLog);
    QCOMPARE(other.Cli({"log", "move-back"}).status, 1);
    QCOMPARE(other.Cli({"log", "move-back", "first"}).status, 1);
    QCOMPARE(other.Cli({"log", "move-back", "1", "0"}).status, 1);
    // Entry 1 exists and entry 3 does not. One missing entry refuses the whole command, so entry 1
    // stays in the log too.
    const CliRun missing = other.Cli({"log", "move-back", "1", "3"});
    QCOMPARE(missing.status, 2);
    QVERIFY(missing.err.contains(u'3'));
    QCOMPARE(other.Read(DataFile::Tasks) + other.Read(DataFile::TaskLog), before);
}

// "milk" is in two tasks, one log entry and one diary entry, hence 4; log and diary alone give 2.
// In the project Work only Call Bob about milk is left. With --case, MILK matches nothing, which
// still counts as a successful search.
void TestCliTaskLog::findGivesTheDialogsHits_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("places");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("lines");
    QTest::newRow("all places, any case") << QStringList{"find", "MILK"} << false << ""
                                          << "" << 4;
    QTest::newRow("case") << QStringList{"find", "MILK", "--case"} << true << ""
                          << "" << 0;
    QTest::newRow("in the log and the diary")
        << QStringList{"find", "milk", "--in", "log,diary"} << false << "log,diary"
        << "" << 2;
    QTest::newRow("tasks of a project only")
        << QStringList{"find", "milk", "--in=tasks", "--project", "Work"} << false << "tasks"
        << "Work" << 1;
}

void TestCliTaskLog::findGivesTheDialogsHits()
{
    QFETCH(QStringList, args);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, places);
    QFETCH(QString, project);
    QFETCH(int, lines);
    Dataset d;
    WindowSide window(d);
    ListOptions list;
    if (!project.isEmpty()) {
        list.hasProjects = true;
        list.projects = {project};
    }
    // The project reaches the search only through these options, not through the criteria below,
    // so the view has to be rebuilt after they are applied.
    ApplyListOptions(window.ws, list);
    RebuildView(window.ws, false);
    SearchCriteria c;
    c.text = args[1];
    c.caseSensitive = caseSensitive;
    if (!places.isEmpty()) {
        c.tasks = places.contains(QLatin1String("tasks"));
        c.log = places.contains(QLatin1String("log"));
        c.diary = places.contains(QLatin1String("diary"));
    }
    const CliRun r = d.Cli(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, FormatSearchHits(RunSearch(window.ws, c, QDate::currentDate())));
    // Counted apart from the comparison above, which would also hold if both sides wrongly found
    // nothing.
    QCOMPARE(r.out.count(u'\n'), lines);
}

void TestCliTaskLog::findRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty text") << QStringList{"find", ""} << MessageText(msg::NothingToFind);
    QTest::newRow("end before start")
        << QStringList{"find", "x", "--from", "2024-02-02", "--to", "2024-02-01"}
        << MessageText(msg::EndBeforeStart);
    QTest::newRow("two date choices")
        << QStringList{"find", "x", "--last-days", "2", "--last-weeks", "1"} << "only one";
    QTest::newRow("a place unknown") << QStringList{"find", "x", "--in", "notes"} << "--in";
    QTest::newRow("days out of range") << QStringList{"find", "x", "--last-days=0"} << "10000";
}

void TestCliTaskLog::findRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    Dataset d;
    const CliRun r = d.Cli(args);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

// The steps build on one another: each command works on the files that the one before it left, so
// their order matters.
void TestCliTaskLog::backupAndRestore()
{
    Dataset d;
    const QString backup = d.env.Path(QStringLiteral("backups/today"));
    QCOMPARE(d.Cli({"backup", backup}).status, 0);
    QCOMPARE(QDir(backup).entryList(QDir::Files).size(), 6);
    QCOMPARE(TestEnv::ReadFile(JoinPath(backup, QStringLiteral("tasks.tln"))), Tasks);
    // A folder holding a backup is refused unless overwriting is asked for.
    const CliRun again = d.Cli({"backup", backup});
    QCOMPARE(again.status, 2);
    QVERIFY(again.err.contains(MessageText(msg::BackupExists)));
    QCOMPARE(d.Cli({"backup", backup, "--overwrite"}).status, 0);

    // Moves the tasks into the log after the backup was made, so that merging and replacing give
    // different logs below.
    QCOMPARE(d.Cli({"purge", "all"}).status, 0);
    QCOMPARE(d.Cli({"restore", backup}).status, 1);
    QCOMPARE(d.Cli({"restore", backup, "--merge"}).status, 0);
    // The tasks are back, on disk, and the log keeps both: merged, not replaced.
    QVERIFY(d.Read(DataFile::Tasks).contains("Buy milk"));
    // Only the purged Pay rent brings Home into the log; the backup's log has no project. Finding
    // it after the merge and missing it after the replace tells the two apart.
    QVERIFY(d.Read(DataFile::TaskLog).contains("\tHome\t"));
    QCOMPARE(d.Cli({"restore", backup, "--replace"}).status, 0);
    QCOMPARE(d.Read(DataFile::TaskLog).count("Renew passport"), 1);
    QVERIFY(!d.Read(DataFile::TaskLog).contains("\tHome\t"));
    const CliRun none = d.Cli({"restore", d.env.MakeFolder(QStringLiteral("empty")), "--merge"});
    QCOMPARE(none.status, 2);
    QVERIFY(none.err.contains(MessageText(msg::NoBackupFiles)));
}

void TestCliTaskLog::restoreOfADamagedBackupIsRefused()
{
    Dataset d;
    const QString backup = d.env.Path(QStringLiteral("backup"));
    QCOMPARE(d.Cli({"backup", backup}).status, 0);
    const QString tasks = JoinPath(backup, QStringLiteral("tasks.tln"));
    TestEnv::WriteFile(tasks, "");
    // Moves two tasks after the backup, so the dataset differs from it and a restore of only the
    // good files, such as the log, would show in the bytes.
    QCOMPARE(d.Cli({"purge", "completed"}).status, 0);
    const QByteArray tasksBefore = d.Read(DataFile::Tasks);
    const QByteArray logBefore = d.Read(DataFile::TaskLog);
    const CliRun run = d.Cli({"restore", backup, "--replace"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(tasks)), qPrintable(run.err));
    QCOMPARE(d.Read(DataFile::Tasks), tasksBefore);
    QCOMPARE(d.Read(DataFile::TaskLog), logBefore);
}

void TestCliTaskLog::backupIntoADatasetIsRefused_data()
{
    QTest::addColumn<bool>("locked");  // else only registered in the database manager
    QTest::newRow("dataset the program has open") << true;
    QTest::newRow("registered dataset") << false;
}

void TestCliTaskLog::backupIntoADatasetIsRefused()
{
    QFETCH(bool, locked);
    Dataset d;
    Dataset other;
    // Declared outside the branch so that the lock, where it is taken, lasts until the command has
    // run.
    DatasetLock program;
    if (locked) {
        QVERIFY(program.Open(other.folder));
    } else {
        QVERIFY(SaveDatasetList({DatasetEntry{QStringLiteral("Other"), other.folder}}));
    }
    const QByteArray tasks = other.Read(DataFile::Tasks);
    // With --overwrite the refusal cannot be the usual one for an existing backup, which a dataset
    // folder resembles because its files have the same names.
    const CliRun run = d.Cli({"backup", other.folder, "--overwrite"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(other.folder)), qPrintable(run.err));
    QCOMPARE(other.Read(DataFile::Tasks), tasks);
}

// A backup started while another holder of the lock is writing has to wait, or it would copy a
// state between two writes.
void TestCliTaskLog::backupWaitsForAWriter()
{
    Dataset d;
    const QString backup = d.env.Path(QStringLiteral("backup"));
    // A purge under way: "Pay rent" is in the log already and still in the tasks file.
    auto writer = std::make_unique<DatasetLock>();
    QVERIFY(writer->Open(d.folder));
    TestEnv::WriteFile(d.File(DataFile::TaskLog),
                       Log + "Pay rent\t45361.5\tHome\t\t36526\tbank\x1b\t\t\r\n");
    // Started as a process of its own and not through Cli, because the test must go on writing
    // while the command runs.
    QProcess run;
    run.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"),
              {QStringLiteral("--dataset"), d.folder, QStringLiteral("backup"), backup});
    QVERIFY(run.waitForStarted());
    // Gives the command time to reach the lock. A backup that did not wait could by now have
    // copied the tasks file that still has Pay rent.
    QTest::qWait(1000);
    // Made from a copy, since replace changes the array it is called on. The check that follows
    // catches a row text that no longer matches, where nothing would be removed.
    const QByteArray purged =
        QByteArray(Tasks).replace("100\tPay rent\t45361.5\tHome\t\tbank\x1b\t\t\t\t0\t\r\n", "");
    QVERIFY(!purged.contains("Pay rent"));
    TestEnv::WriteFile(d.File(DataFile::Tasks), purged);
    // Released only once the tasks file is complete; from here on the backup can proceed.
    writer.reset();
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    QVERIFY(run.state() == QProcess::NotRunning || run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    const QByteArray backedUp = TestEnv::ReadFile(JoinPath(backup, QStringLiteral("tasks.tln"))) +
                                TestEnv::ReadFile(JoinPath(backup, QStringLiteral("tasklog.tln")));
    // The one copy is the log's. A backup taken too early would have it twice, once in each file.
    QCOMPARE(backedUp.count("Pay rent"), 1);
}

QTEST_GUILESS_MAIN(TestCliTaskLog)
#include "test_cli_tasklog.moc"
