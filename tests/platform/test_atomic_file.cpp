/*
 * Checks that files are replaced whole or not at all, by making writes fail or be killed and
 * looking at the folder afterwards. A write goes to a temporary beside the real file, named after
 * it with .tmp- and six characters, and is renamed into place; a group of files also gets a
 * journal from which an interrupted write can be finished. Injected failures stay set, so they are
 * switched off after use or confined to a forked child.
 */
#include "platform/atomic_file.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestAtomicFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void linkedFileIsWrittenThrough_data();
    void linkedFileIsWrittenThrough();
    void writeProtectedFileIsLeftAlone();
    void modes_data();
    void modes();
    void leftoverTemporariesAreRemoved();
    void temporaryOfARunningWriteStays();
    void killedGroupWriteIsFinished_data();
    void killedGroupWriteIsFinished();
    void identityOfTheWrittenFile();
};

void TestAtomicFile::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("write error half-way") << false;
    QTest::newRow("read-only folder") << true;
}

void TestAtomicFile::failedWriteLeavesOldFile()
{
    QFETCH(bool, readOnlyFolder);
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    const QString file = folder + QStringLiteral("/tasks.tln");
    const QByteArray old("300\t\t\r\nold\r\n");
    QVERIFY(WriteFileAtomically(file, old));
    const QByteArray big(1 << 20, 'x');
    QString error;
    if (readOnlyFolder) {
        // Root is not held back by permission bits, so the write would succeed and the check would
        // mean nothing.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        InjectWriteFailureAfter(1000);
    }
    QVERIFY(!WriteFileAtomically(file, big, &error));
    // Both obstacles are cleared in either case, since the last write of this test must succeed,
    // which shows that the failed one left nothing in the way.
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

void TestAtomicFile::linkedFileIsWrittenThrough_data()
{
    // The link in the dataset folder, where it points, and the file that must receive the data.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("pointsTo");
    QTest::addColumn<QString>("target");
    // The @ is replaced by the environment's folder to make an absolute link. Relative links are
    // resolved from the folder that holds the link, so ../sync from ds leads to sync, and in the
    // chain the plain tasks.tln in hop.tln means sync/tasks.tln.
    QTest::newRow("absolute") << "ds/tasks.tln"
                              << "@/sync/tasks.tln"
                              << "sync/tasks.tln";
    QTest::newRow("relative") << "ds/tasks.tln"
                              << "../sync/tasks.tln"
                              << "sync/tasks.tln";
    QTest::newRow("chain of two") << "ds/tasks.tln"
                                  << "../sync/hop.tln"
                                  << "sync/tasks.tln";
    QTest::newRow("target not there yet") << "ds/tasks.tln"
                                          << "../sync/new.tln"
                                          << "sync/new.tln";
}

void TestAtomicFile::linkedFileIsWrittenThrough()
{
    QFETCH(QString, link);
    QFETCH(QString, pointsTo);
    QFETCH(QString, target);
    TestEnv env;
    env.MakeFolder(QStringLiteral("ds"));
    env.MakeFolder(QStringLiteral("sync"));
    TestEnv::WriteFile(env.Path(QStringLiteral("sync/tasks.tln")), "old\r\n");
    QFile::link(QStringLiteral("tasks.tln"), env.Path(QStringLiteral("sync/hop.tln")));
    pointsTo.replace(QStringLiteral("@"), env.Path());
    QVERIFY(QFile::link(pointsTo, env.Path(link)));

    // Renaming onto the link's own path would replace the link with a plain file, so the rename
    // must be aimed at the file at the end of the chain, even if that does not exist yet.
    QVERIFY(WriteFileAtomically(env.Path(link), "new\r\n"));
    QVERIFY(QFileInfo(env.Path(link)).isSymLink());  // the link stays a link
    QCOMPARE(TestEnv::ReadFile(env.Path(target)), QByteArray("new\r\n"));
    QCOMPARE(QDir(env.Path(QStringLiteral("ds"))).entryList(QDir::Files | QDir::System),
             QStringList{QStringLiteral("tasks.tln")});
}

void TestAtomicFile::writeProtectedFileIsLeftAlone()
{
    TestEnv env;
    const QString file = env.Path(QStringLiteral("tasks.tln"));
    TestEnv::WriteFile(file, "mine\r\n");
    // Replacing a file by rename needs write permission on the folder only, so mode 0444 would not
    // stop it by itself; WriteFileAtomically has to refuse on its own and name the file.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
    QString error;
    QVERIFY(!WriteFileAtomically(file, "theirs\r\n", &error));
    QVERIFY2(error.contains(QStringLiteral("tasks.tln")), qPrintable(error));
    QCOMPARE(TestEnv::ReadFile(file), QByteArray("mine\r\n"));
    QCOMPARE(TestEnv::ModeOf(file), 0444);
    QCOMPARE(QDir(env.Path()).entryList(QDir::Files), QStringList{QStringLiteral("tasks.tln")});
}

void TestAtomicFile::modes_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("oldMode");  // -1: a new file
    QTest::addColumn<int>("forced");
    QTest::addColumn<int>("expected");
    // A new file gets 0666 less the umask bits: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    // An existing file keeps its mode even where the umask would take bits away, such as 0660
    // under 022, and a forced mode wins over both.
    QTest::newRow("new, umask 022") << 022 << -1 << -1 << 0644;
    QTest::newRow("new, umask 077") << 077 << -1 << -1 << 0600;
    QTest::newRow("new, umask 002") << 002 << -1 << -1 << 0664;
    QTest::newRow("rewritten keeps its mode") << 077 << 0640 << -1 << 0640;
    QTest::newRow("rewritten group-writable") << 022 << 0660 << -1 << 0660;
    QTest::newRow("forced mode") << 002 << 0644 << 0600 << 0600;
}

void TestAtomicFile::modes()
{
    QFETCH(int, umask);
    QFETCH(int, oldMode);
    QFETCH(int, forced);
    QFETCH(int, expected);
    TestEnv env;
    const QString file = env.Path(QStringLiteral("datasets.ini"));
    if (oldMode >= 0) {
        TestEnv::WriteFile(file, "old");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(oldMode)) == 0);
    }
    const ScopedUmask mask{mode_t(umask)};
    QVERIFY(WriteFileAtomically(file, "new", nullptr, forced));
    QCOMPARE(TestEnv::ModeOf(file), expected);
}

void TestAtomicFile::leftoverTemporariesAreRemoved()
{
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    const QString sync = env.MakeFolder(QStringLiteral("sync"));
    QVERIFY(QFile::link(sync + QStringLiteral("/diary.tln"), ds + QStringLiteral("/diary.tln")));
    // The file sync/diary.tln itself is not created, so ds/diary.tln is a dangling link; the
    // temporary must be found beside its target all the same.
    const QStringList ours{QStringLiteral("ds/tasks.tln.tmp-Ab3xY9"),
                           QStringLiteral("ds/tasks.tln.tmp-000000"),
                           QStringLiteral("sync/diary.tln.tmp-Qw12Er")};  // beside the link target
    // Each name misses a condition: the file itself, five characters instead of six, extra text
    // after them, a name not asked for, and a folder that no link for tasks.tln leads to.
    const QStringList others{
        QStringLiteral("ds/tasks.tln"), QStringLiteral("ds/tasks.tln.tmp-short"),
        QStringLiteral("ds/tasks.tln.tmp-Ab3xY9.keep"), QStringLiteral("ds/notes.txt.tmp-Ab3xY9"),
        QStringLiteral("sync/tasks.tln.tmp-Ab3xY9")};
    for (const QString& f : ours + others)
        TestEnv::WriteFile(env.Path(f), "x");
    // A link with our pattern is not ours to delete (nor is what it points to).
    QVERIFY(QFile::link(env.Path(QStringLiteral("ds/notes.txt.tmp-Ab3xY9")),
                        ds + QStringLiteral("/projects.tln.tmp-Zz9Zz9")));

    const int removed =
        RemoveLeftoverTemporaries(ds, {QStringLiteral("tasks.tln"), QStringLiteral("diary.tln"),
                                       QStringLiteral("projects.tln")});
    QCOMPARE(removed, int(ours.size()));
    for (const QString& f : ours)
        QVERIFY2(!QFileInfo::exists(env.Path(f)), qPrintable(f));
    for (const QString& f : others)
        QVERIFY2(QFileInfo::exists(env.Path(f)), qPrintable(f));
    QVERIFY(QFileInfo(ds + QStringLiteral("/projects.tln.tmp-Zz9Zz9")).isSymLink());
}

void TestAtomicFile::temporaryOfARunningWriteStays()
{
    TestEnv env;
    const QString temp = env.Path(QStringLiteral("tasks.tln.tmp-Ab3xY9"));
    TestEnv::WriteFile(temp, "half written");
    // Another program's write holds its temporary while it writes.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // An flock lock belongs to the open file description, not to the process, so it also conflicts
    // with a separate open in this same process and can stand for another program. A read-only
    // descriptor is enough for LOCK_EX.
    QVERIFY(::flock(fd, LOCK_EX) == 0);
    QCOMPARE(RemoveLeftoverTemporaries(env.Path(), {QStringLiteral("tasks.tln")}), 0);
    QVERIFY(WriteFileAtomically(env.Path(QStringLiteral("tasks.tln")), "mine"));
    QVERIFY(QFileInfo::exists(temp));
    ::close(fd);  // it ended without putting the file in place
    // Closing the descriptor dropped the lock, so the same temporary is now a leftover, and the
    // write clears it away without a call to RemoveLeftoverTemporaries.
    QVERIFY(WriteFileAtomically(env.Path(QStringLiteral("tasks.tln")), "mine again"));
    QVERIFY(!QFileInfo::exists(temp));
}

void TestAtomicFile::killedGroupWriteIsFinished_data()
{
    QTest::addColumn<int>("killedBefore");   // the rename the write is killed before
    QTest::addColumn<bool>("changedSince");  // the second file was written again meanwhile
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // Renames are counted from 0: journal, first file, second file. Without the journal in place
    // nothing has been replaced and both files stay old. Once it is there, the write is completed
    // to new 1 and new 2, except that a second file changed since the kill keeps its later
    // content.
    QTest::newRow("before the journal") << 0 << false << QByteArray("old 1") << QByteArray("old 2");
    QTest::newRow("before the first file")
        << 1 << false << QByteArray("new 1") << QByteArray("new 2");
    QTest::newRow("between the files") << 2 << false << QByteArray("new 1") << QByteArray("new 2");
    QTest::newRow("between, second written since")
        << 2 << true << QByteArray("new 1") << QByteArray("since");
}

void TestAtomicFile::killedGroupWriteIsFinished()
{
    QFETCH(int, killedBefore);
    QFETCH(bool, changedSince);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    TestEnv env;
    const QString a = env.Path(QStringLiteral("a.tln"));
    const QString b = env.Path(QStringLiteral("b.tln"));
    const QString journal = env.Path(QStringLiteral("journal"));
    TestEnv::WriteFile(a, "old 1");
    TestEnv::WriteFile(b, "old 2");
    // The write must die without any cleanup of its own, so it runs in a child process. The child
    // reaches _exit(0) only if the kill did not happen, and the WIFSIGNALED check then fails the
    // test.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        InjectKillBeforeRename(killedBefore);
        WriteFilesTogether(journal, {{a, "new 1"}, {b, "new 2"}});
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    if (changedSince)
        TestEnv::WriteFile(b, "since");  // by a program that writes in place

    // Success is expected even when the kill came before the journal was in place and there is
    // nothing to finish.
    QVERIFY(FinishInterruptedWrite(journal));
    QCOMPARE(TestEnv::ReadFile(a), first);
    QCOMPARE(TestEnv::ReadFile(b), second);
    QVERIFY(!QFileInfo::exists(journal));
    // The killed process could not remove its temporaries, which may include the journal's, so
    // they are cleared before the folder is compared.
    RemoveLeftoverTemporaries(
        env.Path(), {QStringLiteral("a.tln"), QStringLiteral("b.tln"), QStringLiteral("journal")});
    QCOMPARE(QDir(env.Path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("a.tln"), QStringLiteral("b.tln")}));
}

void TestAtomicFile::identityOfTheWrittenFile()
{
    TestEnv env;
    const QString file = env.Path(QStringLiteral("tasks.tln"));
    FileIdentity first;
    // Here nullptr and -1 leave out the error text and the forced mode. The identity reported by
    // the write must equal the one read from the path afterwards, so a caller can compare the two
    // later to see whether the file was replaced.
    QVERIFY(WriteFileAtomically(file, "one", nullptr, -1, &first));
    QVERIFY(first.exists);
    QCOMPARE(IdentityOf(file), first);
    FileIdentity second;
    QVERIFY(WriteFileAtomically(file, "one", nullptr, -1, &second));
    QCOMPARE(IdentityOf(file), second);
    QVERIFY(!(second == first));  // same bytes, still another version of the file
    QVERIFY(!IdentityOf(env.Path(QStringLiteral("missing"))).exists);
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
