/*
 * Turns sync states into text and files and back, to show that values survive and that unusable
 * files are refused. Sample fills a state with characters the layout uses itself, such as TABs,
 * equals signs, brackets, backslashes and line ends. One test takes it through FormatSyncState and
 * ParseSyncState in memory; the damaged texts go through the parser and then, as files, through
 * LoadSyncState. The last test saves, finds and removes the state of a dataset folder. Tests that
 * touch files set up a TestEnv of their own and share no state.
 */
#include "platform/paths.h"
#include "sync/sync_state.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSyncState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFieldComesBack();
    void damagedFilesAreTold_data();
    void damagedFilesAreTold();
    void oneFilePerDatasetOutsideIt();
};

namespace {
SyncState Sample()
{
    SyncState s;
    s.account.server = QStringLiteral("https://dav.example.com/");
    // The value has an equals sign in it, so NAME=VALUE has to be split at the first one: cut at
    // the last, the name would become "User=ann".
    s.account.user = QStringLiteral("ann=1");
    s.account.collection = QStringLiteral("https://dav.example.com/ann/t%C3%A4sks/");
    s.account.calendarName = QStringLiteral("Täsks [home]\tand=more");
    // One real backslash, in the literal written as two. It has to be escaped when written, or
    // reading would take it and the letter after it for an escape.
    s.account.passwordCommand = QStringLiteral("pass show 'dav\\ann' | head -1");
    s.account.trustedFingerprint = QStringLiteral("AB:CD");
    s.account.intervalMinutes = 15;
    s.account.syncAtStartAndExit = true;
    s.syncToken = QStringLiteral("http://radicale.org/ns/sync/abc");
    s.ctag = QStringLiteral("\"e825\"");
    s.lastSync = QDateTime(QDate(2027, 1, 5), QTime(10, 0, 1), Qt::UTC);
    // The line end inside the message must not reach the file as one, or the rest of the text
    // would stand as a line without a name.
    s.lastError = QStringLiteral("HTTP 507\r\nInsufficient Storage");
    s.lastErrorTime = QDateTime(QDate(2027, 1, 4), QTime(9, 0), Qt::UTC);
    // The top bit is set, so the number is beyond a signed 64-bit integer; reading it back as
    // signed would fail or change it.
    s.agreedDigest = 0xfedcba9876543210ULL;
    // The agreed texts hold what cells hold (TABs between them, ESC in notes) and more besides:
    // line ends, backslashes, a line like a section, text beyond ASCII.
    s.items.insert(QStringLiteral("uid-1@x"),
                   {QStringLiteral("/ann/tasks/uid-1.ics"), QStringLiteral("\"1-a\""),
                    QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:Pay\\, now\r\n "
                               "folded\r\nDESCRIPTION:a\\nb\tc\x1b\x7f\\x41\r\nEND:VTODO\r\n"
                               "END:VCALENDAR\r\n Ünïcode"),
                    QDateTime(QDate(2027, 1, 3), QTime(8, 0), Qt::UTC), true});
    // The opposite extremes: a TAB in the UID, which is itself a field, no etag, no time, and a
    // text that starts with a line end and a section name and finishes on a lone backslash.
    s.items.insert(
        QStringLiteral("uid\t2"),
        {QStringLiteral("/ann/tasks/2.ics"), QString(), QByteArray("\n[Items]\nX=1\\"), {}, false});
    return s;
}
}  // namespace

void TestSyncState::everyFieldComesBack()
{
    const SyncState s = Sample();
    const QByteArray text = FormatSyncState(QStringLiteral("/data/Tasks"), s);
    // One line per item, whatever its text holds.
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.count(QByteArray()), 1);  // only after the last line end
    QVERIFY(text.endsWith("\r\n"));

    SyncState back;
    QString folder, error;
    QVERIFY2(ParseSyncState(text, back, folder, error), qPrintable(error));
    // The dataset folder comes back beside the state, not in it. LoadSyncState needs it to tell
    // whether a file belongs to the folder asked for.
    QCOMPARE(folder, QStringLiteral("/data/Tasks"));
    QCOMPARE(back.account.server, s.account.server);
    QCOMPARE(back.account.user, s.account.user);
    QCOMPARE(back.account.collection, s.account.collection);
    QCOMPARE(back.account.calendarName, s.account.calendarName);
    QCOMPARE(back.account.passwordCommand, s.account.passwordCommand);
    QCOMPARE(back.account.trustedFingerprint, s.account.trustedFingerprint);
    QCOMPARE(back.account.intervalMinutes, 15);
    QCOMPARE(back.account.syncAtStartAndExit, true);
    QCOMPARE(back.syncToken, s.syncToken);
    QCOMPARE(back.ctag, s.ctag);
    QCOMPARE(back.lastSync, s.lastSync);
    QCOMPARE(back.lastError, s.lastError);
    QCOMPARE(back.lastErrorTime, s.lastErrorTime);
    QCOMPARE(back.agreedDigest, s.agreedDigest);
    // The keys are compared before the loop because operator[] on a map that is not const inserts
    // an empty item for a missing key; a lost UID would then show up as a wrong href.
    QCOMPARE(back.items.keys(), s.items.keys());
    for (auto it = s.items.cbegin(); it != s.items.cend(); ++it) {
        QCOMPARE(back.items[it.key()].href, it->href);
        QCOMPARE(back.items[it.key()].etag, it->etag);
        QCOMPARE(back.items[it.key()].agreedText, it->agreedText);
        QCOMPARE(back.items[it.key()].localChange, it->localChange);
        QCOMPARE(back.items[it.key()].own, it->own);
    }
    // Line ends of another system read the same.
    QByteArray lf = text;
    // Only the ends of the file's own lines change here, as line ends within values are stored
    // escaped.
    lf.replace("\r\n", "\n");
    QVERIFY(ParseSyncState(lf, back, folder, error));
    QCOMPARE(back.items.size(), 2);
    // A file of the first layout has four fields per to-do.
    QVERIFY(ParseSyncState("[Sync]\r\nVersion=1\r\n[Items]\r\nu\t/h\te\tt\\tx\r\n", back, folder,
                           error));
    // The file has a backslash and a t between the letters, since a raw TAB would begin another
    // field.
    QCOMPARE(back.items[QStringLiteral("u")].agreedText, QByteArray("t\tx"));
    // The two fields such a line lacks take their empty values: not own, and no time of a local
    // change.
    QVERIFY(!back.items[QStringLiteral("u")].own);
    QVERIFY(!back.items[QStringLiteral("u")].localChange.isValid());
}

void TestSyncState::damagedFilesAreTold_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "[Sync]\r\nVersion=1\r\nDataset=/d\r\n";
    QTest::newRow("unknown escape") << head + "[Items]\r\nu\t/h\te\tbad \\q\r\n"
                                    << QStringLiteral("line 5");
    // The text is an x followed by the escape \\x4, which ends after one digit where the escape
    // takes two.
    QTest::newRow("escape cut off") << head + "[Items]\r\nu\t/h\te\tx\\x4\r\n"
                                    << QStringLiteral("line 5");
    QTest::newRow("fields missing") << head + "[Items]\r\nu\t/h\r\n" << QStringLiteral("line 5");
    // The TAB at the end opens a fifth field, though an empty one. Four fields are accepted as the
    // first layout, so the number of fields has to be checked exactly and not just as a minimum.
    QTest::newRow("five fields") << head + "[Items]\r\nu\t/h\te\tt\t\r\n"
                                 << QStringLiteral("line 5");
    QTest::newRow("no UID") << head + "[Items]\r\n\t/h\te\tt\r\n" << QStringLiteral("line 5");
    QTest::newRow("no NAME=VALUE") << head + "[State]\r\nSyncToken\r\n" << QStringLiteral("line 5");
    QTest::newRow("no version") << QByteArray("[Account]\r\nUser=a\r\n")
                                << QStringLiteral("version");
    // The four-field file accepted above has no Dataset line either, so the version alone must be
    // the ground for refusing this one.
    QTest::newRow("newer version")
        << QByteArray("[Sync]\r\nVersion=2\r\n") << QStringLiteral("another version");
}

void TestSyncState::damagedFilesAreTold()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    SyncState s;
    QString folder, error;
    QVERIFY(!ParseSyncState(text, s, folder, error));
    QVERIFY2(error.contains(reason), qPrintable(error));

    // Loading such a file says so and hands back an empty state.
    TestEnv env;
    const QString dataset = env.MakeFolder(QStringLiteral("Tasks"));
    // The test writes the file itself, without SaveSyncState, so it has to make the folder first.
    QVERIFY(QDir().mkpath(SyncStateFolder()));
    TestEnv::WriteFile(SyncStatePath(dataset), text);
    // Starts from a filled state on purpose: with an empty one the checks below would pass even if
    // loading left its argument untouched, and a caller could go on with an old account.
    SyncState loaded = Sample();
    QCOMPARE(LoadSyncState(dataset, loaded, &error), SyncStateLoad::Damaged);
    QVERIFY(!loaded.HasAccount());
    QVERIFY(loaded.items.isEmpty());
}

void TestSyncState::oneFilePerDatasetOutsideIt()
{
    TestEnv env;
    const QString dataset = env.MakeFolder(QStringLiteral("Tasks"));
    const QString other = env.MakeFolder(QStringLiteral("Other"));
    QVERIFY(QFile::link(dataset, env.Path(QStringLiteral("link"))));
    SyncState s = Sample();
    QString error;
    QVERIFY2(SaveSyncState(dataset, s, &error), qPrintable(error));

    // In the program data folder, private, and nothing in the dataset folder.
    const QString path = SyncStatePath(dataset);
    QVERIFY(path.startsWith(ProgramDataFolder() + u'/'));
    // Octal modes: the file can be read and written by its owner alone, and the folder entered by
    // its owner alone. The state holds the account, its password command and the text of to-dos.
    QCOMPARE(TestEnv::ModeOf(path), 0600);
    QCOMPARE(TestEnv::ModeOf(SyncStateFolder()), 0700);
    // Hidden entries are listed too, so a dot file left in the dataset would be noticed.
    QVERIFY(
        QDir(dataset).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // Every spelling of the folder finds the same state; another dataset has none.
    for (const QString& spelling :
         {env.Path(QStringLiteral("link")), env.Path(QStringLiteral("Other/../Tasks")),
          QString(dataset + u'/')}) {
        // A symbolic link, a path with ".." and a trailing slash all lead to one directory. If the
        // file were chosen by the path as typed, each would look for a file of its own and find
        // none.
        SyncState back;
        QCOMPARE(LoadSyncState(spelling, back, &error), SyncStateLoad::Loaded);
        QCOMPARE(back.account.collection, s.account.collection);
    }
    SyncState none;
    QCOMPARE(LoadSyncState(other, none, &error), SyncStateLoad::Missing);

    // A file that names another folder (two folders whose hashes meet) is not this dataset's.
    QVERIFY(QFile::copy(path, SyncStatePath(other)));
    // The copy is sound and lies where the other dataset's state would be, but the folder written
    // in it is the first one. The answer is Missing, not Damaged: that dataset simply has no state
    // yet, and the first one's account and items must not be used for it.
    QCOMPARE(LoadSyncState(other, none, &error), SyncStateLoad::Missing);

    QVERIFY(RemoveSyncState(dataset, &error));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(LoadSyncState(dataset, none, &error), SyncStateLoad::Missing);
    QVERIFY(RemoveSyncState(dataset, &error));  // nothing left to remove is no failure
}

QTEST_GUILESS_MAIN(TestSyncState)
#include "test_sync_state.moc"
