// The files of a dataset, the datasets list and the settings as the user has set them up:
// links kept, protection honoured, modes following the umask, leftovers of killed saves gone.
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/workspace.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Runs the whole add command on the folder, so callers can check the exit status, the error text
// and the files it leaves on disk.
CliRun AddTask(const QString& folder, const QString& name)
{
    return RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("add"),
                   QStringLiteral("--name"), name});
}
}  // namespace

// Each slot builds its own TestEnv with a fresh dataset folder, acts through the command line or
// the store functions, and then looks at the files themselves: their content, mode, kind and
// names. Qt Test calls a slot ending in _data first and then runs the slot of the same name once
// for each row, so the two names must stay in step.
class TestDatasetFileSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkedFilesStayLinks_data();
    void linkedFilesStayLinks();
    void writeProtectedTasksFileIsASaveFailure();
    void openingUnderTheLockClearsLeftovers();
    void newFilesFollowTheUmask();
    void pipesAndDevicesAreNoDataFiles_data();
    void pipesAndDevicesAreNoDataFiles();
    void readersSeeAChangeCutShortWhole_data();
    void readersSeeAChangeCutShortWhole();
};

void TestDatasetFileSafety::linkedFilesStayLinks_data()
{
    QTest::addColumn<QString>("file");  // the linked file, and what writes it
    QTest::newRow("tasks file") << "tasks";
    QTest::newRow("settings") << "settings";
    QTest::newRow("datasets list") << "datasets";
}

void TestDatasetFileSafety::linkedFilesStayLinks()
{
    QFETCH(QString, file);
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    const QString sync = env.MakeFolder(QStringLiteral("sync"));
    QString link;
    if (file == QLatin1String("tasks"))
        link = JoinPath(ds, QStringLiteral("tasks.tln"));
    else if (file == QLatin1String("settings"))
        link = env.ConfigFile();
    else
        link = DatasetsFilePath();
    // A link cannot be made in a folder that does not exist, and the settings and the list may
    // live in folders nobody has made yet. mkpath also succeeds when the folder is there.
    QDir().mkpath(QFileInfo(link).absolutePath());
    const QString target = JoinPath(sync, QStringLiteral("shared.txt"));
    // Linking fails if something is already at the path, so this also shows that no file was there
    // before. The target does not exist yet: in the settings and list rows the first save goes
    // through a dangling link and has to create the file behind it.
    QVERIFY(QFile::link(target, link));

    if (file == QLatin1String("tasks")) {
        // The tasks row starts from a tasks file that holds its first line and no task, so the add
        // command reads through the link before it writes through it.
        TestEnv::WriteFile(target, "300\t\t\t\t\t\t\t\t\t\t\r\n");
        QCOMPARE(AddTask(ds, QStringLiteral("Synced")).status, 0);
        QVERIFY(TestEnv::ReadFile(target).contains("Synced"));
    } else if (file == QLatin1String("settings")) {
        QCOMPARE(RunCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Size"),
                         QStringLiteral("Width"), QStringLiteral("700")})
                     .status,
                 0);
        QVERIFY(TestEnv::ReadFile(target).contains("Width=700"));
    } else {
        // The list is saved by the store function itself, without a command. Its line starts with
        // the entry's name and a tab, hence the check for "Work" and a tab.
        QVERIFY(SaveDatasetList({DatasetEntry{QStringLiteral("Work"), ds}}));
        QVERIFY(TestEnv::ReadFile(target).startsWith("Work\t"));
    }
    // A save that renames a new file over the path would leave a plain file here, with the shared
    // target out of date. Both the link and where it points must be as before.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
}

void TestDatasetFileSafety::writeProtectedTasksFileIsASaveFailure()
{
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    const QString tasks = JoinPath(ds, QStringLiteral("tasks.tln"));
    // One task is in the file already, so a refused save that truncated or rewrote it would show
    // in the byte for byte comparison below.
    const QByteArray mine(
        "300\t\t\t\t\t\t\t\t\t\t\r\n0\tKept as it is\t100000\t\t\t\t\t\t\t\t\r\n");
    TestEnv::WriteFile(tasks, mine);
    // Only the file is protected; its folder stays writable. A rename needs write permission on
    // the folder alone, so the mode 0444 would not by itself stop a save that puts a new file in
    // place.
    QVERIFY(::chmod(QFile::encodeName(tasks).constData(), 0444) == 0);

    const CliRun run = AddTask(ds, QStringLiteral("Not wanted here"));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("tasks.tln")), qPrintable(run.err));
    // Content and mode are both compared, since a file replaced and then given other permissions
    // would also break the user's protection.
    QCOMPARE(TestEnv::ReadFile(tasks), mine);
    QCOMPARE(TestEnv::ModeOf(tasks), 0444);
}

void TestDatasetFileSafety::openingUnderTheLockClearsLeftovers()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    SystemTimeSource clock;
    Workspace ws(store, clock);
    ws.DataPath = env.MakeFolder(QStringLiteral("ds"));
    // Leftovers carry the name of a data file, then ".tmp-" and six characters.
    const QStringList leftovers{QStringLiteral("tasks.tln.tmp-Ab12Cd"),
                                QStringLiteral("diary.tln.tmp-9xY8zW")};
    // These must survive: a data file itself, and a temporary name whose first part, mine.txt, is
    // no data file of the dataset.
    const QStringList kept{QStringLiteral("tasks.tln"), QStringLiteral("mine.txt.tmp-Ab12Cd")};
    for (const QString& f : leftovers + kept)
        TestEnv::WriteFile(JoinPath(ws.DataPath, f), "x");

    // While another program holds the dataset, its saves may be under way: nothing is touched.
    {
        // Two lock objects exclude each other even within one process, so no second program has to
        // be started. The block's end destroys this one and gives the lock back.
        DatasetLock other;
        QVERIFY(other.Open(ws.DataPath));
        DatasetLock::Error why = DatasetLock::Error::None;
        QVERIFY(!OpenDatasetLock(ws, &why));
        QCOMPARE(int(why), int(DatasetLock::Error::InUse));
        // The clearing may come only after the lock is taken; done before, it would delete the
        // temporary file of a save still running elsewhere.
        for (const QString& f : leftovers)
            QVERIFY(QFileInfo::exists(JoinPath(ws.DataPath, f)));
    }
    // The same workspace tries again after its refusal, now that the other lock is gone.
    QVERIFY(OpenDatasetLock(ws));
    for (const QString& f : leftovers)
        QVERIFY2(!QFileInfo::exists(JoinPath(ws.DataPath, f)), qPrintable(f));
    for (const QString& f : kept)
        QVERIFY2(QFileInfo::exists(JoinPath(ws.DataPath, f)), qPrintable(f));
}

void TestDatasetFileSafety::newFilesFollowTheUmask()
{
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    // The results outlive the block below, so the checks run with the usual umask back in place.
    CliRun run;
    bool listSaved = false;
    {
        // New files are asked for with 0666 at most, and 0666 without the bits of 077 leaves 0600.
        const ScopedUmask mask(077);
        run = AddTask(ds, QStringLiteral("Private"));
        listSaved = SaveDatasetList({DatasetEntry{QStringLiteral("Work"), ds}});
    }
    QCOMPARE(run.status, 0);
    QVERIFY(listSaved);
    for (const char* name : {"tasks.tln", "projects.tln", "tlanepro.dta"})
        QCOMPARE(TestEnv::ModeOf(JoinPath(ds, QString::fromLatin1(name))), 0600);
    QCOMPARE(TestEnv::ModeOf(DatasetsFilePath()), 0600);
}

void TestDatasetFileSafety::pipesAndDevicesAreNoDataFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");  // pipe, link to a pipe, device
    QTest::addColumn<QStringList>("command");
    // Each row pairs the odd file with a command that has to read it: list for the tasks, diary
    // get for the diary.
    QTest::newRow("tasks file a pipe") << "tasks.tln"
                                       << "pipe" << QStringList{"list"};
    QTest::newRow("diary a link to a pipe")
        << "diary.tln"
        << "link to a pipe" << QStringList{"diary", "get", "2024-01-01"};
    QTest::newRow("tasks file a device") << "tasks.tln"
                                         << "device" << QStringList{"list"};
}

// A pipe would keep the reader waiting for a writer, a device that never ends would fill the
// memory: either is told as a file that cannot be read, at once.
void TestDatasetFileSafety::pipesAndDevicesAreNoDataFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QStringList, command);
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    const QString path = JoinPath(ds, file);
    // For the link row the pipe lies outside the dataset and only a link to it stands at the data
    // file's path; otherwise the node itself is made at that path.
    const QByteArray node = QFile::encodeName(
        kind == QLatin1String("link to a pipe") ? env.Path(QStringLiteral("fifo")) : path);
    // Making a device node takes a privilege that ordinary users lack, so that row is skipped for
    // them.
    if (kind == QLatin1String("device")) {
        // The zero device, inside the test's own folder.
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            QSKIP("device nodes cannot be made here");
    } else {
        QVERIFY(::mkfifo(node.constData(), 0666) == 0);
        if (kind == QLatin1String("link to a pipe"))
            QVERIFY(QFile::link(QFile::decodeName(node), path));
    }
    const CliRun run = RunCli(QStringList{QStringLiteral("--dataset"), ds} + command);
    QCOMPARE(run.status, 2);
    // The error must give the general message, the path inside the dataset (the link's own, not
    // that of the pipe behind it) and the reason.
    QVERIFY2(run.err.contains(MessageText(msg::FileUnreadable)) &&
                 run.err.contains(QDir::toNativeSeparators(path)) &&
                 run.err.contains(MessageText(msg::NotARegularFileRead)),
             qPrintable(run.err));
}

void TestDatasetFileSafety::readersSeeAChangeCutShortWhole_data()
{
    QTest::addColumn<int>("killedBefore");  // the rename the writer is killed before
    QTest::addColumn<bool>("diarySince");   // the diary was written in place after the kill
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("note");
    // The renames are counted from 0: the journal, the tasks, the diary. Killed before rename 0,
    // the change has no journal in place and never happened, so the old texts count. From 1 on the
    // journal is there and the new texts count, even where the files still hold the old ones.
    QTest::newRow("before the journal") << 0 << false << "Old task"
                                        << "Old note";
    QTest::newRow("before the first file") << 1 << false << "New task"
                                           << "New note";
    QTest::newRow("between the files") << 2 << false << "New task"
                                       << "New note";
    // What was written after the kill wins over the journal for that file alone: the task is still
    // the new one, the diary reads "Since".
    QTest::newRow("between, the diary written since") << 2 << true << "New task"
                                                      << "Since";
}

// A writer killed while it put the tasks and the diary in place. Readers of the dataset (the
// program still holds it, so they cannot finish the change) see it as its finishing will leave
// it, and write nothing.
void TestDatasetFileSafety::readersSeeAChangeCutShortWhole()
{
    QFETCH(int, killedBefore);
    QFETCH(bool, diarySince);
    QFETCH(QString, task);
    QFETCH(QString, note);
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    const QString tasks = JoinPath(ds, QStringLiteral("tasks.tln"));
    const QString diary = JoinPath(ds, QStringLiteral("diary.tln"));
    // The explicit return type makes the joined text a QByteArray of its own, whatever type the +
    // operators yield.
    auto tasksFile = [](const char* name) -> QByteArray {
        return "300\t\t\t\t\t\t\t\t\t\t\r\n0\t" + QByteArray(name) +
               "\t100000\t\t\t\t\t\t\t0\t\r\n";
    };
    // The entry is for 1 January 2024, the day that diary get asks for below.
    auto diaryFile = [](const char* text) -> QByteArray {
        return "2024\t1\t1\t" + QByteArray(text) + "\x1b\r\n";
    };
    TestEnv::WriteFile(tasks, tasksFile("Old task"));
    TestEnv::WriteFile(diary, diaryFile("Old note"));
    // The kill has to end a real process without any clean-up, so the writer is a forked child.
    // The parent shares only the files with it, and the child's lock goes when it dies.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // No Qt Test checks in the child: a failing one would return into a second copy of the
        // test run.
        DatasetLock lock;
        lock.Open(ds);
        InjectKillBeforeRename(killedBefore);
        WriteFilesTogether(JoinPath(ds, QString::fromLatin1(ChangeJournal)),
                           {{tasks, tasksFile("New task")}, {diary, diaryFile("New note")}});
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child that got through the write would leave by _exit and count as a normal exit, so this
    // proves that the kill took place.
    QVERIFY(WIFSIGNALED(status));
    if (diarySince) {
        // Truncating keeps the same file, where a save of the program renames a new one into
        // place. The block's end closes the file, so the text is on disk before anything reads it.
        QFile inPlace(diary);  // by a program that writes in place
        QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        inPlace.write(diaryFile("Since"));
    }
    // Held until the end of the test, so the two commands below are readers that may not finish
    // the change.
    DatasetLock program;
    QVERIFY(program.Open(ds));
    // Listed once the lock is open, so the lock file is in both lists; hidden files are counted
    // too.
    const QStringList before = QDir(ds).entryList(QDir::Files | QDir::Hidden);

    const CliRun list = RunCli({QStringLiteral("--dataset"), ds, QStringLiteral("list")});
    QCOMPARE(list.status, 0);
    // Fields count from 0, so this takes the second one: "0", tab, "New task", tab and so on gives
    // "New task".
    QCOMPARE(list.out.section(u'\t', 1, 1), task);
    const CliRun get = RunCli({QStringLiteral("--dataset"), ds, QStringLiteral("diary"),
                               QStringLiteral("get"), QStringLiteral("2024-01-01")});
    QCOMPARE(get.out, note + u'\n');
    // The same names as before: the readers made no file and removed none, and what the killed
    // writer left stays for the holder of the lock.
    QCOMPARE(QDir(ds).entryList(QDir::Files | QDir::Hidden), before);
}

QTEST_GUILESS_MAIN(TestDatasetFileSafety)
#include "test_dataset_file_safety.moc"
