/*
 * Checks when a dataset's lock can be taken, which error a refusal gives, and how a holder learns
 * that its lock file is no longer the one at the path. The tests work on DatasetLock objects
 * directly, and two of them in one process stand for two programs, so the first has to stay alive
 * while the second tries. Obstacles are put in the lock file's place before Open is called;
 * replacements of the file are made after it. What lies on disk is compared as well, since a
 * refused lock must not touch files behind a link.
 */
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Built from the lock's own file name, so what a test plants lies exactly where Open looks.
QString LockPath(const QString& folder)
{
    return JoinPath(folder, QString::fromLatin1(DatasetLock::FileName));
}
}  // namespace

class TestDatasetLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data();
    void refusals();
    void takenLockEmptiesTheFile();
    void newLockFileFollowsTheUmask();
    void stillHeldNoticesAReplacedFile_data();
    void stillHeldNoticesAReplacedFile();
};

void TestDatasetLock::refusals_data()
{
    QTest::addColumn<QString>("plant");  // what is put in the lock file's place
    QTest::addColumn<int>("error");
    // Only a lock held elsewhere counts as in use; whatever else stands in the way is reported as
    // not writable. The errors travel as int, which a test column takes without registering the
    // type.
    QTest::newRow("held by another program") << "held" << int(DatasetLock::Error::InUse);
    QTest::newRow("planted link") << "link" << int(DatasetLock::Error::NotWritable);
    QTest::newRow("dangling planted link") << "dangling" << int(DatasetLock::Error::NotWritable);
    QTest::newRow("a folder") << "folder" << int(DatasetLock::Error::NotWritable);
    QTest::newRow("read-only folder") << "read-only" << int(DatasetLock::Error::NotWritable);
}

void TestDatasetLock::refusals()
{
    QFETCH(QString, plant);
    QFETCH(int, error);
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    const QString elsewhere = env.Path(QStringLiteral("elsewhere"));
    // Declared out here so that in the "held" row it keeps its lock until it is closed at the end.
    DatasetLock other;
    if (plant == QLatin1String("held")) {
        QVERIFY(other.Open(ds));
    } else if (plant == QLatin1String("link")) {
        TestEnv::WriteFile(elsewhere, "precious");
        QVERIFY(QFile::link(elsewhere, LockPath(ds)));
    } else if (plant == QLatin1String("dangling")) {
        // The file elsewhere is not created in this row, so the link points at nothing.
        QVERIFY(QFile::link(elsewhere, LockPath(ds)));
    } else if (plant == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(LockPath(ds)));
    } else {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        // The lock file is there and writable itself; only the folder's mode 0555 stands in the
        // way, and that must be enough for a refusal.
        TestEnv::WriteFile(LockPath(ds), "");
        QVERIFY(::chmod(QFile::encodeName(ds).constData(), 0555) == 0);
    }

    DatasetLock lock;
    QVERIFY(!lock.Open(ds));
    ::chmod(QFile::encodeName(ds).constData(), 0755);
    // The folder is writable again by now, so a check that fails from here on leaves no read-only
    // folder behind.
    QVERIFY(!lock.IsHeld());
    QCOMPARE(int(lock.LastError()), error);
    if (lock.LastError() == DatasetLock::Error::NotWritable)
        QVERIFY2(lock.ErrorReason().contains(QStringLiteral("ds")), qPrintable(lock.ErrorReason()));
    // A link's target is neither created nor emptied.
    if (plant == QLatin1String("link"))
        QCOMPARE(TestEnv::ReadFile(elsewhere), QByteArray("precious"));
    if (plant == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(elsewhere));
    // A refusal is not final: once the holder closes, the same object can take the lock, and its
    // earlier error is reset to None.
    if (plant == QLatin1String("held")) {
        other.Close();
        QVERIFY(lock.Open(ds));
        QCOMPARE(int(lock.LastError()), int(DatasetLock::Error::None));
    }
}

void TestDatasetLock::takenLockEmptiesTheFile()
{
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    TestEnv::WriteFile(LockPath(ds), "left by an older program");
    DatasetLock lock;
    QVERIFY(lock.Open(ds));
    QCOMPARE(QFileInfo(LockPath(ds)).size(), 0);
}

void TestDatasetLock::newLockFileFollowsTheUmask()
{
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    // Outlives the umask block, so the file is still held when its mode is read. 0666 without the
    // bits of 027 gives 0640.
    DatasetLock lock;
    {
        const ScopedUmask mask(027);
        QVERIFY(lock.Open(ds));
    }
    QCOMPARE(TestEnv::ModeOf(LockPath(ds)), 0640);
}

void TestDatasetLock::stillHeldNoticesAReplacedFile_data()
{
    QTest::addColumn<QString>("change");
    // The empty change doubles as the expected result: only in this row does the lock still hold.
    QTest::newRow("untouched") << "";
    QTest::newRow("deleted") << "delete";
    QTest::newRow("deleted and made again") << "recreate";
    QTest::newRow("another file renamed over it") << "replace";
}

void TestDatasetLock::stillHeldNoticesAReplacedFile()
{
    QFETCH(QString, change);
    TestEnv env;
    const QString ds = env.MakeFolder(QStringLiteral("ds"));
    DatasetLock lock;
    QVERIFY(lock.Open(ds));
    const QString aside = env.Path(QStringLiteral("aside.dta"));
    // The lock belongs to the file that was opened, not to its name. Once another file, or none,
    // is at the path, the holder still has its old file but no longer keeps others out.
    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(LockPath(ds)));
    } else if (change == QLatin1String("recreate")) {
        QVERIFY(QFile::remove(LockPath(ds)));
        TestEnv::WriteFile(LockPath(ds), "");
    } else if (change == QLatin1String("replace")) {
        // Both files exist at the moment of the rename, so the path is never empty and a check for
        // mere existence would see no change.
        TestEnv::WriteFile(aside, "");
        QVERIFY(::rename(QFile::encodeName(aside).constData(),
                         QFile::encodeName(LockPath(ds)).constData()) == 0);
    }
    QCOMPARE(lock.StillHeld(), change.isEmpty());
    QCOMPARE(lock.Covers(ds), change.isEmpty());
    // Another program can take the lock at the path now, which is why it must be noticed.
    DatasetLock newcomer;
    // Untouched, the newcomer is refused; in the other three rows it gets a lock while the first
    // object still has its own open.
    QCOMPARE(newcomer.Open(ds), !change.isEmpty());
}

QTEST_GUILESS_MAIN(TestDatasetLock)
#include "test_dataset_lock.moc"
