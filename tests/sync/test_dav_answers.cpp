// Answers no real server gives on purpose: broken XML, a listing cut into parts (507), a full
// disk and an answer far larger than any listing. A small HTTP server on a loopback port of
// its own gives them.
#include "sync/caldav_client.h"
#include "tests/sync/fake_dav_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The private slots are the tests, and Qt Test runs them in the order declared. A slot whose name
// ends in _data fills the rows for the test of the same name. Each test queues its answers on a
// FakeServer before the client sends anything.
class TestDavAnswers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void brokenXmlIsAProtocolError();
    void cutListingIsFollowedToItsEnd();
    void fullDiskIsAServerError();
    void largeAnswersAreCutOff_data();
    void largeAnswersAreCutOff();
    void largeListingWithinTheLimitIsRead();
};

void TestDavAnswers::brokenXmlIsAProtocolError()
{
    FakeServer fake;
    // The closing propstat tag has no opening one, so the text stops being well formed only after
    // a complete href has been read. What came before the break must not turn the answer into a
    // success.
    fake.Answer("207 Multi-Status", Xml,
                "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/c/a.ics</d:href>"
                "</d:propstat></d:response></d:multistatus>");
    CalDavClient client;
    const DavListResult r = client.ListTodos(fake.Url(QStringLiteral("/c/")));
    QCOMPARE(r.error.kind, DavErrorKind::Protocol);
    // The HTTP exchange itself went well with 207, so the error carries 0 and not that status;
    // fullDiskIsAServerError shows the other case, where the status is the error.
    QCOMPARE(r.error.status, 0);
    QVERIFY2(r.error.message.contains(QLatin1String("cannot be read")),
             qPrintable(r.error.message));
    // An answer that cannot be parsed is not asked for again.
    QCOMPARE(client.RequestCount(), 1);
}

void TestDavAnswers::cutListingIsFollowedToItsEnd()
{
    FakeServer fake;
    // The first part ends with the collection's 507: more follows from the token it gives.
    fake.Answer("207 Multi-Status", Xml,
                Multistatus(Member("/c/1.ics", "\"a\"") +
                            "<d:response><d:href>/c/</d:href><d:status>HTTP/1.1 507 "
                            "Insufficient Storage</d:status></d:response>"
                            "<d:sync-token>tok-1</d:sync-token>"));
    // The second part closes the listing: no 507 entry, one more member, one removed member (its
    // own status is 404) and the token to keep.
    fake.Answer("207 Multi-Status", Xml,
                Multistatus(Member("/c/2.ics", "\"b\"") +
                            "<d:response><d:href>/c/3.ics</d:href><d:status>HTTP/1.1 404 Not "
                            "Found</d:status></d:response><d:sync-token>tok-2</d:sync-token>"));
    CalDavClient client;
    const DavSyncResult r = client.SyncCollection(fake.Url(QStringLiteral("/c/")), QString());
    QVERIFY2(!r.error.IsError(), qPrintable(r.error.message));
    QCOMPARE(r.outcome, DavSyncResult::Outcome::Ok);
    // Both parts are joined: 1.ics from the first, 2.ics from the second. The 507 entry for /c/
    // itself counts neither as a changed member nor as a removed one.
    QCOMPARE(r.changed.size(), 2);
    QCOMPARE(r.changed[0].href, QStringLiteral("/c/1.ics"));
    QCOMPARE(r.changed[1].etag, QStringLiteral("\"b\""));
    QCOMPARE(r.removed, QStringList{QStringLiteral("/c/3.ics")});
    // The token of the last part is the one returned. With tok-1 instead, the next sync would list
    // the second part again.
    QCOMPARE(r.token, QStringLiteral("tok-2"));
    QCOMPARE(fake.requests.size(), 2);
    QCOMPARE(fake.requests[1].method, QByteArray("REPORT"));
    // Asking on with tok-1 is what moves the listing forward; a repeat of the first request would
    // start it over.
    QVERIFY(fake.requests[1].body.contains("tok-1"));
}

void TestDavAnswers::fullDiskIsAServerError()
{
    FakeServer fake;
    fake.Answer("507 Insufficient Storage", "text/plain", "Quota of 1 MB reached\n");
    CalDavClient client;
    const DavWriteResult r =
        client.Put(fake.Url(QStringLiteral("/c/1.ics")), "BEGIN:VCALENDAR\r\n", QString());
    QCOMPARE(r.outcome, DavWriteResult::Outcome::Failed);
    QCOMPARE(r.error.kind, DavErrorKind::Http);
    QCOMPARE(r.error.status, 507);
    // The message joins the status line and the text of the plain body, so the user reads the
    // server's own reason.
    QVERIFY2(r.error.message.contains(QLatin1String("507 Insufficient Storage: Quota of 1 MB")),
             qPrintable(r.error.message));
    QCOMPARE(fake.requests[0].method, QByteArray("PUT"));
}

void TestDavAnswers::largeAnswersAreCutOff_data()
{
    // Without an announced length the size shows only while the bytes arrive, so the limit has to
    // hold in both cases.
    QTest::addColumn<bool>("withLength");
    QTest::newRow("length announced") << true;
    QTest::newRow("length unknown") << false;
}

void TestDavAnswers::largeAnswersAreCutOff()
{
    QFETCH(bool, withLength);
    FakeServer fake;
    // Ten megabytes of one property's text: nothing a reader could hand on in pieces.
    const QByteArray huge = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/c/</d:href>"
                            "<d:propstat><d:prop><d:displayname>" +
                            QByteArray(10 << 20, 'x') +
                            "</d:displayname></d:prop></d:propstat></d:response></d:multistatus>";
    fake.Answer("207 Multi-Status", Xml, huge, withLength);
    DavOptions options;
    // 1 << 20 is 1048576 bytes, and the body is a little over ten times that. The message names
    // this limit, not the size of the answer.
    options.responseLimit = 1 << 20;
    CalDavClient client(options);
    const DavCollectionResult r = client.ReadCollection(fake.Url(QStringLiteral("/c/")));
    QCOMPARE(r.error.kind, DavErrorKind::Protocol);
    QVERIFY2(r.error.message.contains(QLatin1String("larger than 1 MB")),
             qPrintable(r.error.message));
}

void TestDavAnswers::largeListingWithinTheLimitIsRead()
{
    FakeServer fake;
    QByteArray inner;
    int members = 0;
    // The loop stops just past 10 << 20 = 10485760 bytes. That stays below the 16 MB at which a
    // client with default options gives up (see TestSyncAnswers), because one member adds little.
    while (inner.size() < (10 << 20)) {
        inner +=
            Member("/c/" + QByteArray::number(members) + ".ics", "\"" + QByteArray(40, 'e') + "\"");
        ++members;
    }
    fake.Answer("207 Multi-Status", Xml, Multistatus(inner + "<d:sync-token>t</d:sync-token>"));
    CalDavClient client;
    const DavSyncResult r = client.SyncCollection(fake.Url(QStringLiteral("/c/")), QString());
    QVERIFY2(!r.error.IsError(), qPrintable(r.error.message));
    QCOMPARE(r.changed.size(), members);
    // Members are numbered from 0, so the last is members - 1. Together with the count this shows
    // that the end of a long listing is not lost.
    QCOMPARE(r.changed.last().href, QStringLiteral("/c/%1.ics").arg(members - 1));
}

// The client needs an event loop but no window, so a guiless application is enough. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDavAnswers)
#include "test_dav_answers.moc"
