/*
 * Runs tasklane-cli command lines on temporary dataset folders and checks the exit status, both
 * output streams and the bytes left on disk. A test sets up its own TestEnv with folders, tables,
 * a dataset list or settings, then starts commands through RunCli or RunCliOn and reads the
 * resulting CliRun. Where a command must leave the data alone, a Snapshot of the folder taken
 * beforehand is compared with one taken afterwards. The expected statuses are 0 for success, 1 for
 * a wrong command line, 2 for a dataset or task that cannot be used and 3 for a dataset another
 * writer holds.
 */
#include "base/language.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/datasets.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    // The map sorts by name, so two snapshots are equal when the same names hold the same bytes,
    // whatever order the folder was listed in. QDir::Files leaves out subfolders and hidden files,
    // so a change there does not show.
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.insert(name, TestEnv::ReadFile(JoinPath(folder, name)));
    return files;
}

// A table of two rows, eleven tab-separated cells in both: the leading "300" row, then one task
// with its name in cell 1. A row ends with CR LF.
const QByteArray
    TasksFile("300\t\t\t\t\t\t\t\t\t\t\r\n0\tWater the plants\t100000\t\t\t\t\t\t\t\t\r\n");
}  // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data is no test: it
// fills the table for the slot of the same name, which then runs once per row.
class TestCliDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondWriterIsRefused();
    void readingNeedsNoLock();
    void unwritableDatasetIsADataError_data();
    void unwritableDatasetIsADataError();
    void datasetByNameOrStartUpChoice();
    void datasetArgumentIsAFolderOrAName_data();
    void datasetArgumentIsAFolderOrAName();
    void firstUseOnAFreshAccount();
    void optionsTakeBothSpellings();
    void tasksByName();
    void usageErrorsPointToHelp();
};

namespace {
// A dataset folder holding tasks with these names.
QString MakeTasks(const TestEnv& env, const QString& name, const QStringList& tasks)
{
    // Every task gets the project Garden in cell 3, and projects.tln lists that name, so the tests
    // can filter by it. Names go into the row as they are: a tab or line break in one would shift
    // the cells.
    const QString folder = env.MakeFolder(name);
    QByteArray bytes = "300\t\t\t\t\t\t\t\t\t\t\r\n";
    for (const QString& t : tasks)
        bytes += "0\t" + t.toUtf8() + "\t100000\tGarden\t\t\t\t\t\t0\t\r\n";
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), bytes);
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("projects.tln")), "Garden\r\n");
    return folder;
}
}  // namespace

// The test takes the lock itself, in the place of the running program, and lets a command try to
// write at the same time.
void TestCliDataset::secondWriterIsRefused()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), TasksFile);
    const QStringList add{QStringLiteral("--dataset"), folder, QStringLiteral("add"),
                          QStringLiteral("--name"), QStringLiteral("Call Ann")};
    {
        DatasetLock program;  // the program has the dataset open
        QVERIFY(program.Open(folder));
        // Taken after Open, so whatever the lock leaves in the folder is in both snapshots and the
        // comparison shows just what the command did.
        const QMap<QString, QByteArray> before = Snapshot(folder);
        const CliRun r = RunCli(add);
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(MessageText(190)), qPrintable(r.err));
        QVERIFY(r.err.contains(MessageText(193)));
        QCOMPARE(Snapshot(folder), before);
    }
    // The same arguments again, now that the end of the block has destroyed the lock. Their
    // success shows that the refusal came from the lock and not from the command line.
    const CliRun r = RunCli(add);
    QCOMPARE(r.status, 0);
    const QByteArray tasks = TestEnv::ReadFile(JoinPath(folder, QStringLiteral("tasks.tln")));
    // The add has to keep what was there: the leading row still comes first, and the old task
    // stands beside the new one.
    QVERIFY(tasks.startsWith("300\t"));
    QVERIFY(tasks.contains("\tCall Ann\t"));
    QVERIFY(tasks.contains("\tWater the plants\t"));
}

void TestCliDataset::readingNeedsNoLock()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), TasksFile);
    // Held to the end of the test, so the list command below runs while another holder has the
    // dataset.
    DatasetLock program;
    QVERIFY(program.Open(folder));
    const QMap<QString, QByteArray> before = Snapshot(folder);
    const CliRun r = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("list")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(QLatin1String("Water the plants")));
    QCOMPARE(Snapshot(folder), before);  // no missing file was created by a reader

    // A missing folder gives status 2, not the 3 of a held lock: waiting would not help.
    const CliRun missing = RunCli(
        {QStringLiteral("--dataset"), env.Path(QStringLiteral("gone")), QStringLiteral("list")});
    QCOMPARE(missing.status, 2);
    QVERIFY2(missing.err.contains(MessageText(905)), qPrintable(missing.err));
}

void TestCliDataset::unwritableDatasetIsADataError_data()
{
    // The kind picks how the test spoils the folder; a value other than "folder" and "link" takes
    // the read-only branch.
    QTest::addColumn<QString>("kind");
    // The first two cannot be written by anybody, root included.
    QTest::newRow("lock file is a folder") << QStringLiteral("folder");
    // The link points to a file that does not exist. Opening it for writing in the usual way would
    // create that file outside the dataset, which the last check of the test rules out.
    QTest::newRow("lock file is a planted link") << QStringLiteral("link");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
}

void TestCliDataset::unwritableDatasetIsADataError()
{
    // Status 3 means "try again later"; a dataset that can never be written must not say so.
    QFETCH(QString, kind);
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), TasksFile);
    // The name comes from DatasetLock itself, so the obstacle stands exactly where the command
    // wants its lock file.
    const QString lock = JoinPath(folder, QString::fromLatin1(DatasetLock::FileName));
    const QString target = env.Path(QStringLiteral("elsewhere"));
    if (kind == QLatin1String("folder")) {
        // A folder cannot be opened as a file for writing, whatever the user's rights.
        QVERIFY(QDir().mkpath(lock));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(target, lock));
    } else {
        // Only the right to write is missing. Reading and entering stay allowed, for others too,
        // because the command may run below as a user who does not own the folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    }
    const QMap<QString, QByteArray> before = Snapshot(folder);
    const QStringList add{QStringLiteral("--dataset"), folder, QStringLiteral("add"),
                          QStringLiteral("--name"), QStringLiteral("Call Ann")};
    CliRun r{};
    // Permission bits do not stop root, so without the change of user the add would succeed here
    // and the row would prove nothing.
    if (kind == QLatin1String("read-only") && ::geteuid() == 0) {
        // Root writes into any folder: the command runs as an ordinary user, as in real use.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("root writes into a read-only folder, and setpriv is not installed");
        // The ordinary user must pass through the parent folder to reach the dataset. The bits are
        // added to the ones already set, so the owner keeps full access.
        QVERIFY(QFile::setPermissions(env.Path(), QFile::permissions(env.Path()) |
                                                      QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
        QProcess p;
        // setpriv changes user and group, drops root's supplementary groups and then starts the
        // command with the same arguments the other rows use.
        p.start(setpriv,
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"),
                            QStringLiteral(TEST_BIN_DIR "/tasklane-cli")} +
                    add);
        QVERIFY(p.waitForFinished(30000));
        // Filled in the order status, output, errors, so the checks below serve both ways of
        // running the command.
        r = {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError())};
    } else {
        r = RunCli(add);
    }
    // Done before the first check, because a failing QCOMPARE leaves the function at once and the
    // folder would stay read-only.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(MessageText(909)), qPrintable(r.err));
    // Message 190 is what secondWriterIsRefused expects for a held lock; here it would wrongly
    // tell the user to wait.
    QVERIFY2(!r.err.contains(MessageText(190)), qPrintable(r.err));
    // In the first two rows the lock file is the obstacle, so the error has to name it. In a
    // read-only folder the folder is to blame, and the name is not asked for.
    if (kind != QLatin1String("read-only"))
        QVERIFY2(r.err.contains(QLatin1String(DatasetLock::FileName)), qPrintable(r.err));
    QCOMPARE(Snapshot(folder), before);
    QVERIFY(!QFileInfo::exists(target));
}

void TestCliDataset::datasetByNameOrStartUpChoice()
{
    TestEnv env;
    // The two datasets hold different tasks, so the listed name shows which folder was opened.
    const QString home = MakeTasks(env, QStringLiteral("home"), {QStringLiteral("Mow")});
    const QString work = MakeTasks(env, QStringLiteral("work"), {QStringLiteral("Report")});
    QVERIFY(SaveDatasetList({{QStringLiteral("Home"), home}, {QStringLiteral("Work"), work}}));
    {
        // The block ends the store's life before the command starts and reads the settings file.
        SettingsStore store(env.ConfigFile());
        store.Write(keys::StartupDataset, QStringLiteral("Work"));
    }
    // Without --dataset: the dataset the program opens at start, named on standard error.
    CliRun r = RunCli({QStringLiteral("list")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(QLatin1String("Report")));
    // Both the name and the folder are reported on standard error, which keeps standard output to
    // the tasks for a script that reads it.
    QVERIFY2(r.err.contains(QLatin1String("\"Work\"")) && r.err.contains(work), qPrintable(r.err));
    // A name from the manager's list stands for its folder.
    r = RunCli({QStringLiteral("--dataset"), QStringLiteral("Home"), QStringLiteral("list")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(QLatin1String("Mow")));
    QVERIFY2(r.err.contains(QLatin1String("\"Home\"")) && r.err.contains(home), qPrintable(r.err));
}

void TestCliDataset::datasetArgumentIsAFolderOrAName_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("task");  // the task listed
    QTest::addColumn<QString>("said");  // on standard error; empty: nothing
    // "Home" is both a folder in the current directory, holding "Local", and a listed name for the
    // folder "elsewhere", holding "Named". Seeing "Named" shows that the list is asked first.
    QTest::newRow("a name wins over a folder here") << "Home" << 0 << "Named"
                                                    << "\"Home\" in";
    QTest::newRow("./ makes it the folder") << "./Home" << 0 << "Local"
                                            << "";
    // No listed dataset is called "Loose", so the folder of that name is opened, with a note on
    // standard error that the word was not found as a name.
    QTest::newRow("a bare word that names no dataset") << "Loose" << 0 << "Loose"
                                                       << "no dataset is named \"Loose\"";
    // This is the same folder as in the row before, since the home folder is also the current one.
    // Written as a path it leaves no doubt, so no note is expected.
    QTest::newRow("~/ is the home folder") << "~/Loose" << 0 << "Loose"
                                           << "";
    // The list stores "Work" as the folder of "Work". Such a folder exists here and holds a task,
    // yet it must be refused: a relative path would mean another folder with every change of the
    // current directory.
    QTest::newRow("a stored folder that is not a full path")
        << "Work" << 2 << "" << MessageText(1101);
    QTest::newRow("neither a name nor a folder") << "Nowhere" << 2 << ""
                                                 << "\"Nowhere\"";
}

void TestCliDataset::datasetArgumentIsAFolderOrAName()
{
    QFETCH(QString, argument);
    QFETCH(int, status);
    QFETCH(QString, task);
    QFETCH(QString, said);
    TestEnv env;  // HOME is its folder, which is also the current directory here
    MakeTasks(env, QStringLiteral("Home"), {QStringLiteral("Local")});
    MakeTasks(env, QStringLiteral("Loose"), {QStringLiteral("Loose")});
    const QString named = MakeTasks(env, QStringLiteral("elsewhere"), {QStringLiteral("Named")});
    MakeTasks(env, QStringLiteral("Work"), {QStringLiteral("Relative")});
    QVERIFY(SaveDatasetList(
        {{QStringLiteral("Home"), named}, {QStringLiteral("Work"), QStringLiteral("Work")}}));
    // The current directory belongs to the whole process. It is put back before the first check on
    // the result, so a failing row does not pass the wrong directory on to the next.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.Path()));
    const CliRun r = RunCli({QStringLiteral("--dataset"), argument, QStringLiteral("list")});
    QDir::setCurrent(before);
    QCOMPARE(r.status, status);
    // One line for the one task in the dataset, or none on failure. This count carries the rows
    // with an empty task, because contains() is true for an empty string.
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), task.isEmpty() ? 0 : 1);
    QVERIFY2(r.out.contains(task), qPrintable(r.out));
    if (said.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    else
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
}

// Follows a new user: with no data folder, list succeeds with nothing to show and names the folder
// it means, and the first add creates the table there.
void TestCliDataset::firstUseOnAFreshAccount()
{
    TestEnv env;
    QVERIFY(QDir(env.DataHome()).removeRecursively());  // the program never ran here
    CliRun r = RunCli({QStringLiteral("list")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(env.DataHome()), qPrintable(r.err));
    QCOMPARE(
        RunCli({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("First")}).status,
        0);
    QVERIFY(TestEnv::ReadFile(JoinPath(env.DataHome(), QStringLiteral("tasks.tln")))
                .contains("\tFirst\t"));
    // A start-up folder the program would ask for: the command says how to go on.
    {
        SettingsStore store(env.ConfigFile());
        store.Write(keys::SourcePath, env.Path(QStringLiteral("gone")));
    }
    r = RunCli({QStringLiteral("list")});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(MessageText(905)) && r.err.contains(QLatin1String("--dataset DIR")),
             qPrintable(r.err));
    // The failed list must not create the folder it missed, or the next run would find an empty
    // dataset and report success.
    QVERIFY(!QFileInfo::exists(env.Path(QStringLiteral("gone"))));
}

void TestCliDataset::optionsTakeBothSpellings()
{
    TestEnv env;
    const QString folder = MakeTasks(env, QStringLiteral("ds"), {QStringLiteral("Mow")});
    // Both spellings are mixed in one command, so neither depends on the other options being
    // written the same way.
    QCOMPARE(RunCli({QStringLiteral("--dataset=") + folder, QStringLiteral("add"),
                     QStringLiteral("--name=Weed"), QStringLiteral("--project"),
                     QStringLiteral("Garden")})
                 .status,
             0);
    const CliRun joined = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("list"),
                                  QStringLiteral("--project=Garden")});
    const CliRun apart = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("list"),
                                 QStringLiteral("--project"), QStringLiteral("Garden")});
    QCOMPARE(joined.status, 0);
    QCOMPARE(joined.out, apart.out);
    // Two tasks match the project: "Mow" from MakeTasks and the "Weed" added above. Counting line
    // ends also shows that the last line is closed.
    QCOMPARE(joined.out.count(u'\n'), 2);
    // A value that looks like an option is still a value.
    QCOMPARE(RunCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Size"),
                     QStringLiteral("Width"), QStringLiteral("-5")})
                 .status,
             0);
    // A second run reads the value back, so "-5" must have been stored and not merely accepted.
    QCOMPARE(RunCli({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("Size"),
                     QStringLiteral("Width"), QStringLiteral("--int")})
                 .out,
             QStringLiteral("-5\n"));
}

void TestCliDataset::tasksByName()
{
    TestEnv env;
    // "Mow" is unique and "Weed" stands twice, which gives one name that can be used and one that
    // is ambiguous.
    const QString folder =
        MakeTasks(env, QStringLiteral("ds"),
                  {QStringLiteral("Mow"), QStringLiteral("Weed"), QStringLiteral("Weed")});
    const QString tasks = JoinPath(folder, QStringLiteral("tasks.tln"));
    auto run = [&](const QStringList& args) { return RunCliOn(folder, args); };
    QCOMPARE(run({QStringLiteral("check"), QStringLiteral("--name"), QStringLiteral("Mow")}).status,
             0);
    // Checking turns the first cell of the row from 0 into 100.
    QVERIFY(TestEnv::ReadFile(tasks).contains("100\tMow\t"));
    // Read after the check, so the comparison below covers just the refused delete and roll.
    const QByteArray before = TestEnv::ReadFile(tasks);
    CliRun r = run({QStringLiteral("delete"), QStringLiteral("--name"), QStringLiteral("Weed")});
    QCOMPARE(r.status, 2);
    // A name shared by two tasks picks neither. The error lists their rows, so that the user can
    // go on by row number.
    QVERIFY2(r.err.contains(QLatin1String("rows 1, 2")), qPrintable(r.err));
    // No task is called "Rake"; the status is the same 2 as for an ambiguous name.
    r = run({QStringLiteral("roll"), QStringLiteral("--name=Rake")});
    QCOMPARE(r.status, 2);
    QCOMPARE(TestEnv::ReadFile(tasks), before);
    // A row and a name together are a mistake in the command line itself, hence 1 and not 2, even
    // though the name alone worked above.
    QCOMPARE(run({QStringLiteral("check"), QStringLiteral("1"), QStringLiteral("--name"),
                  QStringLiteral("Mow")})
                 .status,
             1);
}

void TestCliDataset::usageErrorsPointToHelp()
{
    TestEnv env;
    const CliRun r = RunCli({QStringLiteral("list"), QStringLiteral("--verbose")});
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    // The size is checked first because a mismatch ends the test here, before lines[1] and
    // lines[2] are read.
    QCOMPARE(lines.size(), 3);
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QLatin1String("tasklane-cli: ")), qPrintable(line));
    QVERIFY(lines[1].contains(QLatin1String("usage: tasklane-cli")));
    QVERIFY(lines[2].contains(QLatin1String("--help")));
    // The help is built from the commands: every command is in it.
    const QString help = RunCli({QStringLiteral("--help")}).out;
    for (const char* command : {"config get", "list ", "add --name", "check ROW", "roll ROW"})
        QVERIFY2(help.contains(QLatin1String(command)), command);
}

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestCliDataset)
#include "test_cli_dataset.moc"
