/*
 * Checks what command-line runs may do to a dataset folder that is already open elsewhere. Each
 * test writes a small tasks file and holds a DatasetLock in this process to play the running
 * program, then compares folder snapshots from before and after the RunCli call. Adding must be
 * refused until the lock is gone, while listing must work beside it.
 */
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "shell/language.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    // The map holds names and bytes, so comparing two snapshots also reveals a file that was added
    // or removed.
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.insert(name, TestEnv::ReadFile(JoinPath(folder, name)));
    return files;
}

const QByteArray
    TasksFile("300\t\t\t\t\t\t\t\t\t\t\r\n0\tWater the plants\t100000\t\t\t\t\t\t\t\t\r\n");
}  // namespace

class TestCliDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondWriterIsRefused();
    void readingNeedsNoLock();
};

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
        // Taken after Open, so whatever the lock itself puts into the folder is not counted as a
        // change made by the refused command.
        const QMap<QString, QByteArray> before = Snapshot(folder);
        const CliRun r = RunCli(add);
        if (r.status == 1 && r.err.contains(QLatin1String("not available")))
            QSKIP("the add command is not in this build");
        // Status 3 stands for the refused lock, apart from the 2 that a missing dataset gives
        // below.
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(MessageText(190)), qPrintable(r.err));
        QVERIFY(r.err.contains(MessageText(193)));
        QCOMPARE(Snapshot(folder), before);
    }
    // The block's end has released the lock, so the very same arguments now succeed.
    const CliRun r = RunCli(add);
    QCOMPARE(r.status, 0);
    const QByteArray tasks = TestEnv::ReadFile(JoinPath(folder, QStringLiteral("tasks.tln")));
    QVERIFY(tasks.startsWith("300\t"));
    // The tabs on both sides make this match a whole cell, not part of a longer name.
    QVERIFY(tasks.contains("\tCall Ann\t"));
    QVERIFY(tasks.contains("\tWater the plants\t"));
}

void TestCliDataset::readingNeedsNoLock()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), TasksFile);
    DatasetLock program;
    QVERIFY(program.Open(folder));
    const QMap<QString, QByteArray> before = Snapshot(folder);
    const CliRun r = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("list")});
    if (r.status == 1 && r.err.contains(QLatin1String("not available")))
        QSKIP("the list command is not in this build");
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(QLatin1String("Water the plants")));
    QCOMPARE(Snapshot(folder), before);  // no missing file was created by a reader

    // This folder was never made; the reader reports that instead of listing an empty dataset.
    const CliRun missing = RunCli(
        {QStringLiteral("--dataset"), env.Path(QStringLiteral("gone")), QStringLiteral("list")});
    QCOMPARE(missing.status, 2);
    QVERIFY2(missing.err.contains(MessageText(905)), qPrintable(missing.err));
}

QTEST_GUILESS_MAIN(TestCliDataset)
#include "test_cli_dataset.moc"
