// The engine meets answers no real server gives on purpose: a full disk, broken XML, a to-do of
// ten megabytes and an answer beyond what the client reads; and a server without sync tokens.
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "sync/caldav_client.h"
#include "sync/sync_engine.h"
#include "sync/sync_mapping.h"
#include "tests/sync/fake_dav_server.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
// A fixed time, so that state written by a sync can be compared exactly, as
// unchangedCtagCostsOneRequest does with lastSync.
const QDateTime Now(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);

// The collection's own properties: a ctag and no sync-collection report.
QByteArray Collection(const QByteArray& ctag)
{
    // The answer to a sync's first request. As it offers no sync token, the engine compares the
    // ctag with the one in its state and asks for a listing only if they differ.
    return Multistatus("<d:response><d:href>/c/</d:href><d:propstat><d:prop><d:resourcetype>"
                       "<d:collection/><cal:calendar xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"/>"
                       "</d:resourcetype><cs:getctag xmlns:cs=\"http://calendarserver.org/ns/\">" +
                       ctag +
                       "</cs:getctag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                       "</d:response>");
}

// The description goes in as one unfolded line without escaping, so it must hold no line break,
// comma, semicolon or backslash.
QByteArray Todo(const QByteArray& uid, const QByteArray& description)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
           "\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Big\r\nDESCRIPTION:" + description +
           "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// One member of a multiget answer. Its etag "1" matches the one the listings below give for the
// same href. The calendar text is put into the XML as it is, so it must be free of < and &.
QByteArray Data(const QByteArray& href, const QByteArray& calendar)
{
    return "<d:response><d:href>" + href +
           "</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag><cal:calendar-data "
           "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\">" +
           calendar +
           "</cal:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
           "</d:propstat></d:response>";
}

// The state before a first sync: the address is known, but there are no items, no ctag and no
// token.
SyncState State(const FakeServer& fake)
{
    SyncState state;
    state.account.collection = fake.Url(QStringLiteral("/c/")).toString();
    return state;
}
}  // namespace

class TestSyncAnswers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDiskStopsTheSync();
    void brokenXmlChangesNothing();
    void largeTodoIsRead();
    void answerBeyondTheLimitChangesNothing();
    void unchangedCtagCostsOneRequest();
};

void TestSyncAnswers::fullDiskStopsTheSync()
{
    FakeServer fake;
    fake.Answer("207 Multi-Status", Xml, Collection("c1"));
    // The answers follow the engine's requests: the collection's properties, an empty listing,
    // then the first write, which meets the full disk.
    fake.Answer("207 Multi-Status", Xml, Multistatus(QByteArray()));
    fake.Answer("507 Insufficient Storage", "text/plain", "Quota of 1 MB reached\n");
    CalDavClient client;
    SyncEngine engine(client);
    StringTable tasks = TaskTable({TaskRow(QStringLiteral("New")).Spare(QStringLiteral("u1")),
                                   TaskRow(QStringLiteral("Newer")).Spare(QStringLiteral("u2"))});
    const SyncOutcome out = engine.Run(tasks, State(fake), Now);
    QCOMPARE(out.error.status, 507);
    QVERIFY2(out.error.message.contains(QLatin1String("507 Insufficient Storage: Quota of 1 MB")),
             qPrintable(out.error.message));
    // The first write failed: the sync ends there, and the tasks wait for the next one.
    QCOMPARE(fake.requests.size(), 3);
    // sent counts writes that were done, not those tried. With no item recorded, both tasks still
    // count as local changes, which is what makes the next sync send them.
    QCOMPARE(out.counts.sent, 0);
    QVERIFY(out.state.items.isEmpty());
    // The error is also kept in the state, so it can be shown after this run is over.
    QCOMPARE(out.state.lastError, out.error.message);
    QCOMPARE(CountLocalChanges(tasks, out.state), 2);
}

void TestSyncAnswers::brokenXmlChangesNothing()
{
    FakeServer fake;
    fake.Answer("207 Multi-Status", Xml, "<d:multistatus xmlns:d=\"DAV:\"><d:response>");
    CalDavClient client;
    SyncEngine engine(client);
    SyncState state = State(fake);
    // u1 is known from an earlier sync but is not in the table, which means it was deleted here. A
    // sync that carried on would send that deletion.
    state.items.insert(
        QStringLiteral("u1"),
        {QStringLiteral("/c/u1.ics"), QStringLiteral("\"1\""), QByteArray("agreed"), {}, true});
    const StringTable tasks = TaskTable({TaskRow(QStringLiteral("Mine"))});
    const SyncOutcome out = engine.Run(tasks, state, Now);
    QCOMPARE(out.error.kind, DavErrorKind::Protocol);
    QVERIFY2(out.error.message.contains(QLatin1String("cannot be read")),
             qPrintable(out.error.message));
    QVERIFY(out.changes.IsEmpty());
    QCOMPARE(out.state.items.keys(), state.items.keys());  // the deletion here is not sent
    // The broken answer is the first one, and nothing is asked after it.
    QCOMPARE(fake.requests.size(), 1);
}

void TestSyncAnswers::largeTodoIsRead()
{
    FakeServer fake;
    fake.Answer("207 Multi-Status", Xml, Collection("c1"));
    fake.Answer("207 Multi-Status", Xml, Multistatus(Member("/c/big.ics", "\"1\"")));
    // 10 << 20 is 10485760 bytes, more than half of the 16 MB limit that the next test runs into
    // but still below it.
    const QByteArray tenMegabytes(10 << 20, 'x');
    fake.Answer("207 Multi-Status", Xml,
                Multistatus(Data("/c/big.ics", Todo("big", tenMegabytes))));
    CalDavClient client;
    SyncEngine engine(client);
    // The engine starts with a table that has the right number of columns and no tasks, so what it
    // reports as added came from the server.
    const SyncOutcome out = engine.Run(StringTable(TaskTableColumns), State(fake), Now);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    QCOMPARE(out.counts.received, 1);
    QCOMPARE(out.changes.added.size(), 1);
    QCOMPARE(out.changes.added[0][Col(TaskField::Notes)],
             EncodeNotesText(QString::fromLatin1(tenMegabytes)));
    // The item is kept under the UID from the to-do's text ("big"), not under the name of the file
    // in the href.
    QCOMPARE(out.state.items.value(QStringLiteral("big")).href, QStringLiteral("/c/big.ics"));
}

void TestSyncAnswers::answerBeyondTheLimitChangesNothing()
{
    FakeServer fake;
    fake.Answer("207 Multi-Status", Xml, Collection("c1"));
    fake.Answer("207 Multi-Status", Xml, Multistatus(Member("/c/big.ics", "\"1\"")));
    // 20 << 20 is 20971520 bytes; the limit of 16 MB is 16777216.
    fake.Answer("207 Multi-Status", Xml,
                Multistatus(Data("/c/big.ics", Todo("big", QByteArray(20 << 20, 'x')))));
    CalDavClient client;
    SyncEngine engine(client);
    const SyncOutcome out = engine.Run(StringTable(TaskTableColumns), State(fake), Now);
    QCOMPARE(out.error.kind, DavErrorKind::Protocol);
    QVERIFY2(out.error.message.contains(QLatin1String("larger than 16 MB")),
             qPrintable(out.error.message));
    // The listing had already named big.ics, but without its text there is nothing to add. No item
    // is recorded either, or the next sync would take the to-do for known.
    QVERIFY(out.changes.IsEmpty());
    QVERIFY(out.state.items.isEmpty());
}

void TestSyncAnswers::unchangedCtagCostsOneRequest()
{
    // No sync tokens: the collection's ctag as it was at the last sync says nothing changed.
    FakeServer fake;
    // A single answer is queued, since a second request would already be one too many.
    fake.Answer("207 Multi-Status", Xml, Collection("c7"));
    CalDavClient client;
    SyncEngine engine(client);
    SyncState state = State(fake);
    state.ctag = QStringLiteral("c7");
    state.lastSync = Now.addDays(-1);
    state.items.insert(QStringLiteral("u1"),
                       {QStringLiteral("/c/u1.ics"), QStringLiteral("\"1\""), {}, {}, true});
    const StringTable tasks =
        TaskTable({TaskRow(QStringLiteral("Mine")).Spare(QStringLiteral("u1"))});
    // The agreed text must be the row as it stands. If it differed, the task would count as
    // changed here and be written to the server, and the one request would not be enough.
    state.items[QStringLiteral("u1")].agreedText = JoinCells(tasks.Row(0));
    const SyncOutcome out = engine.Run(tasks, state, Now);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    QVERIFY(out.changes.IsEmpty());
    QCOMPARE(client.RequestCount(), 1);
    // A sync that finds nothing to do is still a complete one, so its time moves on from the day
    // before.
    QCOMPARE(out.state.lastSync, Now);
}

QTEST_GUILESS_MAIN(TestSyncAnswers)
#include "test_sync_answers.moc"
