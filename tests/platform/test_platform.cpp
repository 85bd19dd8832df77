/*
 * Exercises the platform layer on a real file system: joining paths, replacing a file in one step,
 * writing the autostart entry and waking an instance that already runs. A slot whose name ends in
 * _data supplies rows, and Qt runs its partner once per row, fetching the columns by name. The
 * tests that touch files create a TestEnv first and work with paths below its folder.
 */
#include "platform/atomic_file.h"
#include "platform/autostart.h"
#include "platform/instance_guard.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void joinPath_data();
    void joinPath();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void runEntry();
    void secondInstanceWakesFirst();
};

void TestPlatform::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("joined");
    QTest::newRow("plain") << "/data/work"
                           << "/data/work/tasks.tln";
    QTest::newRow("trailing slash") << "/data/work/"
                                    << "/data/work/tasks.tln";
    QTest::newRow("root") << "/"
                          << "/tasks.tln";
    // An empty folder must give the bare name. Adding the slash anyway would yield "/tasks.tln", a
    // file in the root folder.
    QTest::newRow("empty") << ""
                           << "tasks.tln";
}

void TestPlatform::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, joined);
    QCOMPARE(JoinPath(folder, QStringLiteral("tasks.tln")), joined);
}

void TestPlatform::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("write error half-way") << false;
    QTest::newRow("read-only folder") << true;
}

void TestPlatform::failedWriteLeavesOldFile()
{
    QFETCH(bool, readOnlyFolder);
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    const QString file = folder + QStringLiteral("/tasks.tln");
    const QByteArray old("300\t\t\r\nold\r\n");
    QVERIFY(WriteFileAtomically(file, old));
    // 1 << 20 is 1048576 bytes, so a failure injected after 1000 bytes strikes with most of the
    // data still unwritten.
    const QByteArray big(1 << 20, 'x');
    QString error;
    if (readOnlyFolder) {
        // Permission bits do not stop root, so the write expected to fail would succeed.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        InjectWriteFailureAfter(1000);
    }
    QVERIFY(!WriteFileAtomically(file, big, &error));
    // Both faults are lifted before the file is inspected: a failed check returns at once, and the
    // last write below has to succeed.
    InjectWriteFailureAfter(-1);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestEnv::ReadFile(file), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList{QStringLiteral("tasks.tln")});  // no temporary left
    QVERIFY(WriteFileAtomically(file, big));
    QCOMPARE(TestEnv::ReadFile(file), big);
}

void TestPlatform::runEntry()
{
    TestEnv env;
    UpdateRunEntry(QStringLiteral("Tasklane PRO"), QStringLiteral("/opt/my apps/tasklane"));
    const QString entry = QString::fromUtf8(TestEnv::ReadFile(RunEntryPath()));
    QVERIFY(RunEntryPath().startsWith(env.Path()));
    QVERIFY(entry.contains(QStringLiteral("Name=Tasklane PRO\n")));
    // The path contains a blank, and an unquoted Exec value would be split there into a program
    // and an argument.
    QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/my apps/tasklane\"\n")));
    // An empty program path means "do not start": the entry file is removed, not left with an
    // empty Exec.
    UpdateRunEntry(QStringLiteral("Tasklane PRO"), QString());
    QVERIFY(!QFile::exists(RunEntryPath()));
}

void TestPlatform::secondInstanceWakesFirst()
{
    // The process id keeps this name apart from other runs on the same machine, which could
    // otherwise answer the wake-up.
    const QString product =
        QStringLiteral("Tasklane Test %1").arg(QCoreApplication::applicationPid());
    InstanceGuard first(product);
    QVERIFY(!first.WakeRunningInstance());
    // The spy has to listen before the second guard calls, or an early signal would go uncounted.
    QSignalSpy woken(&first, &InstanceGuard::WakeUpReceived);
    InstanceGuard second(product);
    QVERIFY(second.WakeRunningInstance());
    QVERIFY(woken.wait(3000));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
