// Files the user names for the program to write (a backup's files, an export, a report), in
// shared folders and next to what others left there: links of other users are not followed,
// only regular files are replaced, copies are no more open than the data, leftovers of killed
// writes go.
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/dataset_lock.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// No such account has to exist: ownership is set by bare number. It only has to differ from root,
// as whom the tests with foreign links run.
constexpr uid_t OtherUser = 4242;

// The file a command writes when told `target`: a backup folder's tasks file, else the file.
QString WrittenFile(const QString& command, const QString& target)
{
    // A backup is told a folder and writes several files into it; its tasks file stands for them
    // all when a test plants something in the way.
    return command == QLatin1String("backup") ? JoinPath(target, QStringLiteral("tasks.tln"))
                                              : target;
}

QStringList Arguments(const QString& command, const QString& target)
{
    // The backup gets --overwrite because the tests put files where it is going to write.
    if (command == QLatin1String("backup"))
        return {QStringLiteral("backup"), target, QStringLiteral("--overwrite")};
    if (command == QLatin1String("export"))
        return {QStringLiteral("export"), QStringLiteral("--output"), target};
    return {QStringLiteral("report"), QStringLiteral("active"), QStringLiteral("--pdf"), target};
}

// Where a command writes in `folder`: the folder itself for a backup, a file in it otherwise.
QString TargetIn(const QString& command, const QString& folder)
{
    if (command == QLatin1String("backup"))
        return folder;
    return JoinPath(folder, command == QLatin1String("export") ? QStringLiteral("out.txt")
                                                               : QStringLiteral("out.pdf"));
}

// Adds one row for each command that writes a file the user names. It has to be called from a
// _data slot, as columns and rows belong to the test being prepared.
void AddCommandRows()
{
    QTest::addColumn<QString>("command");
    for (const char* command : {"backup", "export", "report"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

// A folder anyone may add files to, each keeping only his own (as /tmp is).
QString SharedFolder(const TestEnv& env)
{
    // The mode is set by a separate chmod, which the umask does not cut down as it does the mode
    // of a folder being made.
    const QString folder = env.MakeFolder(QStringLiteral("shared"));
    ::chmod(QFile::encodeName(folder).constData(), 01777);
    return folder;
}
}  // namespace

// One test calls WriteOutputFile directly to go through the rule for links; the rest run backup,
// export or report on a dataset of their own. TargetIn gives what the command is told, WrittenFile
// the file it will then write, and whatever a test plants goes to that second path. A refusal
// shows as status 2 with the path or the reason in the error text, and what was there must be left
// as it was.
class TestOutputFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkRule_data();
    void linkRule();
    void linksOfOtherUsersAreNotFollowed_data();
    void linksOfOtherUsersAreNotFollowed();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void copiesAreNoMoreOpenThanTheData_data();
    void copiesAreNoMoreOpenThanTheData();
    void leftoversOfKilledWritesGo_data();
    void leftoversOfKilledWritesGo();
    void readOnlyFileSystemIsTheReasonGiven();
    void aDatasetsFilesAreNoOutput_data();
    void aDatasetsFilesAreNoOutput();
};

void TestOutputFiles::linkRule_data()
{
    // Who made the link, who owns its folder and whether others may write there; whether the
    // link is on the way to the file (a folder) or is the file's own name.
    QTest::addColumn<int>("linkOwner");
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("onTheWay");
    QTest::addColumn<bool>("followed");
    // The runner is root, user 0. The rows fit one rule: a link is followed if the runner made it,
    // or if its maker also owns the folder and nobody else may write there.
    QTest::newRow("mine in a shared folder") << 0 << 0 << 01777 << false << true;
    QTest::newRow("another's in a shared folder") << 4242 << 0 << 01777 << false << false;
    QTest::newRow("another's folder link in a shared folder")
        << 4242 << 0 << 01777 << true << false;
    // This row and the next differ only in the mode: 0755 keeps others out, so the link can only
    // be the owner's own arrangement, while with 0777 anyone could have had a hand in the folder.
    QTest::newRow("the folder owner's in his own folder") << 4242 << 4242 << 0755 << false << true;
    QTest::newRow("the folder owner's in a folder all may write")
        << 4242 << 4242 << 0777 << false << false;
    QTest::newRow("a third user's in another's folder") << 4343 << 4242 << 0755 << false << false;
}

void TestOutputFiles::linkRule()
{
    QFETCH(int, linkOwner);
    QFETCH(int, folderOwner);
    QFETCH(int, folderMode);
    QFETCH(bool, onTheWay);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("links and folders of other users can only be made as root");
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("place"));
    const QString elsewhere = env.MakeFolder(QStringLiteral("elsewhere"));
    const QString victim = JoinPath(elsewhere, QStringLiteral("out.txt"));
    TestEnv::WriteFile(victim, "precious");
    const QString link =
        JoinPath(folder, onTheWay ? QStringLiteral("sub") : QStringLiteral("out.txt"));
    // Both forms lead to the same file: place/sub/out.txt through a linked folder, or
    // place/out.txt as a link itself.
    QVERIFY(QFile::link(onTheWay ? elsewhere : victim, link));
    // lchown changes the owner of the link; chown would follow it and change the file behind it.
    QVERIFY(::lchown(QFile::encodeName(link).constData(), uid_t(linkOwner), gid_t(linkOwner)) == 0);
    QVERIFY(::chown(QFile::encodeName(folder).constData(), uid_t(folderOwner),
                    gid_t(folderOwner)) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);

    const QString path = onTheWay ? JoinPath(link, QStringLiteral("out.txt")) : link;
    OutputProblem problem;
    QCOMPARE(WriteOutputFile(path, "new", -1, &problem), followed);
    // The victim's content tells whether the write went through the link or stopped before it.
    QCOMPARE(TestEnv::ReadFile(victim), followed ? QByteArray("new") : QByteArray("precious"));
    if (!followed) {
        QCOMPARE(int(problem.kind), int(OutputProblem::Kind::ForeignLink));
        // The problem names the link itself. For a link on the way that is place/sub, not the
        // whole path that was asked for.
        QCOMPARE(problem.path, link);
    }
    // Holds in every row: a followed link is written through and not replaced by a plain file.
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestOutputFiles::linksOfOtherUsersAreNotFollowed_data()
{
    AddCommandRows();
}

void TestOutputFiles::linksOfOtherUsersAreNotFollowed()
{
    QFETCH(QString, command);
    if (::geteuid() != 0)
        QSKIP("a link of another user can only be made as root");
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    const QString shared = SharedFolder(f.env);
    const QString target = TargetIn(command, shared);
    // Another user's link in the shared folder, to a file of the one who runs the program.
    const QString victim = f.env.Path(QStringLiteral("victim.txt"));
    TestEnv::WriteFile(victim, "precious");
    // For a backup this is tasks.tln in the shared folder, otherwise the output file itself.
    const QString link = WrittenFile(command, target);
    QVERIFY(QFile::link(victim, link));
    QVERIFY(::lchown(QFile::encodeName(link).constData(), OtherUser, OtherUser) == 0);

    const CliRun run = RunCliOn(dataset, Arguments(command, target));
    QCOMPARE(run.status, 2);
    // The user has to learn which link was refused, so its path must be in the error.
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(link)), qPrintable(run.err));
    QCOMPARE(TestEnv::ReadFile(victim), QByteArray("precious"));
    QVERIFY(QFileInfo(link).isSymLink());

    // The same link made by the user himself is his choice: it is written through.
    QVERIFY(::lchown(QFile::encodeName(link).constData(), 0, 0) == 0);
    // The same command on the same path; the link's owner is all that has changed since the
    // refusal.
    QCOMPARE(RunCliOn(dataset, Arguments(command, target)).status, 0);
    // Each command writes something different, so it is enough that the old text is gone.
    QVERIFY(TestEnv::ReadFile(victim) != "precious");
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestOutputFiles::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("device");
    for (const char* command : {"backup", "export", "report"}) {
        // The row name is built printf-style, so each pair of command and kind of file gets a name
        // of its own.
        QTest::addRow("%s onto a pipe", command) << QString::fromLatin1(command) << false;
        QTest::addRow("%s onto a device", command) << QString::fromLatin1(command) << true;
    }
}

void TestOutputFiles::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, command);
    QFETCH(bool, device);
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    // The folder is the user's own and not shared, so only the kind of file can be the reason for
    // the refusal.
    const QString target = TargetIn(command, f.env.MakeFolder(QStringLiteral("out")));
    const QByteArray special = QFile::encodeName(WrittenFile(command, target));
    // An ordinary user may not make device nodes, so the device rows are skipped for him.
    if (device) {
        // A node for the null device, inside the test's own folder.
        if (::mknod(special.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("device nodes cannot be made here");
    } else {
        QVERIFY(::mkfifo(special.constData(), 0666) == 0);
    }

    const CliRun run = RunCliOn(dataset, Arguments(command, target));
    // Writing to the null device would seem to succeed and keep nothing, and opening a pipe
    // without a reader would wait for one. Both have to end as a failure instead.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(QFile::decodeName(special))),
             qPrintable(run.err));
    // The node must still be of its own kind; a save that renames a file into place would have
    // left a regular file here. lstat looks at the path itself and follows no link.
    struct stat st {};
    QVERIFY(::lstat(special.constData(), &st) == 0);
    QVERIFY(device ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
}

void TestOutputFiles::copiesAreNoMoreOpenThanTheData_data()
{
    AddCommandRows();
}

void TestOutputFiles::copiesAreNoMoreOpenThanTheData()
{
    QFETCH(QString, command);
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    // The user keeps his data to himself; his umask would make new files readable by all.
    for (const QString& name : DatasetFiles())
        QVERIFY(::chmod(QFile::encodeName(JoinPath(dataset, name)).constData(), 0600) == 0);
    const QString target = TargetIn(command, f.env.MakeFolder(QStringLiteral("out")));
    CliRun run;
    {
        // Under 022 a new file would get 0644 (0666 without the write bits for group and others),
        // so 0600 below can only come from the modes of the data.
        const ScopedUmask mask(022);
        run = RunCliOn(dataset, Arguments(command, target));
    }
    QCOMPARE(run.status, 0);
    if (command == QLatin1String("backup")) {
        // Every file of the backup is checked, since each is written separately.
        for (const QString& name : DatasetFiles())
            QCOMPARE(TestEnv::ModeOf(JoinPath(target, name)), 0600);
    } else {
        QCOMPARE(TestEnv::ModeOf(target), 0600);
    }
}

void TestOutputFiles::leftoversOfKilledWritesGo_data()
{
    AddCommandRows();
}

void TestOutputFiles::leftoversOfKilledWritesGo()
{
    QFETCH(QString, command);
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    const QString folder = f.env.MakeFolder(QStringLiteral("out"));
    const QString target = TargetIn(command, folder);
    const QString written = WrittenFile(command, target);
    // What a write killed half-way leaves beside the file, and files that only look alike.
    const QString leftover = written + QStringLiteral(".tmp-Ab12Cd");
    // Near misses that must stay: the temporary file of another name, one with five characters
    // after ".tmp-" where a leftover has six, and a different ending. For an export,
    // out.txt.tmp-Ab12Cd goes and out.txt.tmp-Ab12C stays.
    const QStringList kept{JoinPath(folder, QStringLiteral("notes.txt.tmp-Ab12Cd")),
                           written + QStringLiteral(".tmp-Ab12C"),
                           written + QStringLiteral(".bak")};
    for (const QString& file : kept + QStringList{leftover})
        TestEnv::WriteFile(file, "half a copy");

    // A later write of the same file does the clearing, so no separate clean-up command is run.
    QCOMPARE(RunCliOn(dataset, Arguments(command, target)).status, 0);
    QVERIFY(!QFileInfo::exists(leftover));
    for (const QString& file : kept)
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
}

void TestOutputFiles::readOnlyFileSystemIsTheReasonGiven()
{
    // A read-only file system of the test's own, in a mount namespace of its own.
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    const QString mountPoint = f.env.MakeFolder(QStringLiteral("medium"));
    // Tries the same mount without the program first, so a machine that does not allow it skips
    // the test instead of failing it. After sh -c the first extra argument is $0, here the mount
    // point.
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o ro tmpfs \"$0\""), mountPoint});
    // Waiting also fails when unshare is not installed, which leads to the same skip.
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("no mount namespace to mount a read-only file system in");

    QProcess run;
    // The arguments are $0 the mount point, $1 the program and $2 the dataset, quoted so that
    // spaces in paths do no harm. exec puts the program in the shell's place, so the exit code
    // read below is its own. The mount exists only in this namespace and goes with its last
    // process, so nothing has to be unmounted.
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o ro tmpfs \"$0\" && exec \"$1\" --dataset \"$2\" "
                              "backup \"$0/backups\""),
               mountPoint, QStringLiteral(TEST_BIN_DIR "/tasklane-cli"), dataset});
    QVERIFY(run.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    QCOMPARE(run.exitCode(), 2);
    // The folder backups does not exist on the read-only medium. The error must give the cause,
    // that the file system is read-only, and not the consequence, that there is no such folder.
    QVERIFY2(err.contains(QString::fromLocal8Bit(std::strerror(EROFS))), qPrintable(err));
    QVERIFY2(!err.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(err));
}

void TestOutputFiles::aDatasetsFilesAreNoOutput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");  // a file of the open dataset, or of another
    // Backup has no rows here because it is told a folder, not a file.
    for (const char* command : {"export", "report"}) {
        for (const char* target :
             {"own tasks file", "own lock file", "a listed dataset's diary",
              "a link to the own tasks file", "another name of the own special days"})
            QTest::addRow("%s to %s", command, target)
                << QString::fromLatin1(command) << QString::fromLatin1(target);
    }
}

// An export or a report written over a data file would replace the data with a copy of it.
void TestOutputFiles::aDatasetsFilesAreNoOutput()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    // Known only by the database manager's list: it has no lock file yet.
    const QString listed = f.MakeDataset(QStringLiteral("Work"));
    // Without its lock file the folder can be recognised as a dataset only through the list saved
    // next.
    QVERIFY(QFile::remove(JoinPath(listed, QString::fromLatin1(DatasetLock::FileName))));
    QVERIFY(SaveDatasetList({{QStringLiteral("Work"), listed}}));
    const QString out = f.env.MakeFolder(QStringLiteral("out"));
    QString path;
    if (target == QLatin1String("own tasks file")) {
        path = JoinPath(dataset, QStringLiteral("tasks.tln"));
    } else if (target == QLatin1String("own lock file")) {
        path = JoinPath(dataset, QString::fromLatin1(DatasetLock::FileName));
    } else if (target == QLatin1String("a listed dataset's diary")) {
        path = JoinPath(listed, QStringLiteral("diary.tln"));
    } else if (target == QLatin1String("a link to the own tasks file")) {
        // This link is the user's own, so the rule about foreign links would let it through; the
        // refusal has to come from the file it leads to.
        path = JoinPath(out, QStringLiteral("out.txt"));
        QVERIFY(QFile::link(JoinPath(dataset, QStringLiteral("tasks.tln")), path));
    } else {
        path = JoinPath(out, QStringLiteral("out.txt"));
        const QByteArray special =
            QFile::encodeName(JoinPath(dataset, QStringLiteral("special.tln")));
        // A hard link is a second name for the same file, with nothing to resolve. Comparing paths
        // would not find it out; only the identity of the file does. Both names lie in the test's
        // own folder, since a hard link cannot cross file systems.
        QVERIFY(::link(special.constData(), QFile::encodeName(path).constData()) == 0);
    }
    // Gives one "name=content" text for each file of both datasets, hidden ones included, so that
    // a changed, added or removed file makes the lists differ. Entries come sorted by name, which
    // keeps two calls comparable.
    auto contents = [&] {
        QStringList files;
        for (const QString& folder : {dataset, listed}) {
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                files.append(file.fileName() + u'=' +
                             QString::fromUtf8(TestEnv::ReadFile(file.absoluteFilePath())));
        }
        return files;
    };
    const QStringList before = contents();

    const CliRun run = RunCliOn(dataset, Arguments(command, path));
    QCOMPARE(run.status, 2);
    // The message is followed directly by the path the user gave, even where that is a link or a
    // second name for the data file.
    QVERIFY2(
        run.err.contains(MessageText(msg::DatasetFileNotReplaced) + QDir::toNativeSeparators(path)),
        qPrintable(run.err));
    // The listed dataset must not gain a lock file either: it had none when the first list was
    // taken.
    QCOMPARE(contents(), before);
}

QTEST_GUILESS_MAIN(TestOutputFiles)
#include "test_output_files.moc"
