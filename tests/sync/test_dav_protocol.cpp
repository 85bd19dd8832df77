/*
 * Checks, without a network, the functions that turn a server's bytes into values: the multistatus
 * reader, the short text taken from an error body, the normal form of a certificate fingerprint
 * and the choice of a calendar. Bodies go through ReadInPieces, which feeds a MultistatusReader in
 * chunks and gathers all it reports into one Read, so that a test can compare the result whatever
 * the chunk size. The other checks call one function per row of a table. Rows are built in the
 * _data slot and fetched by column name in the slot of the same name, so a column's name and type
 * must agree in both.
 */
#include "sync/caldav_discovery.h"
#include "sync/dav_error.h"
#include "sync/dav_xml.h"

#include <QTest>

class TestDavProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void multistatusReadInAnyPieces_data();
    void multistatusReadInAnyPieces();
    void unusableAnswersAreRefused_data();
    void unusableAnswersAreRefused();
    void serverWordsAreShortAndPlain_data();
    void serverWordsAreShortAndPlain();
    void fingerprintsInAnySpelling_data();
    void fingerprintsInAnySpelling();
    void calendarChoice_data();
    void calendarChoice();
};

namespace {
// Prefixes of the server's choice, CDATA, a property the server lacks, a removed member and
// the listing's own token.
const QByteArray Listing = R"(<?xml version="1.0" encoding="utf-8"?>
<ns0:multistatus xmlns:ns0="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <ns0:response>
  <ns0:href>/ann/tasks/</ns0:href>
  <ns0:propstat><ns0:prop>
    <ns0:resourcetype><ns0:collection/><C:calendar/></ns0:resourcetype>
    <ns0:displayname>Tasks &amp; more</ns0:displayname>
    <C:supported-calendar-component-set><C:comp name="VTODO"/><C:comp name="vevent"/></C:supported-calendar-component-set>
    <ns0:current-user-principal><ns0:href> /ann/ </ns0:href></ns0:current-user-principal>
  </ns0:prop><ns0:status>HTTP/1.1 200 OK</ns0:status></ns0:propstat>
  <ns0:propstat><ns0:prop><ns0:getetag/></ns0:prop><ns0:status>HTTP/1.1 404 Not Found</ns0:status></ns0:propstat>
 </ns0:response>
 <ns0:response>
  <ns0:href>/ann/tasks/a%20b.ics</ns0:href>
  <ns0:propstat><ns0:prop><ns0:getetag>"1"</ns0:getetag>
   <C:calendar-data><![CDATA[BEGIN:VCALENDAR
SUMMARY:x <y> & z
END:VCALENDAR
]]></C:calendar-data></ns0:prop><ns0:status>HTTP/1.1 200 OK</ns0:status></ns0:propstat>
 </ns0:response>
 <ns0:response><ns0:href>/ann/tasks/gone.ics</ns0:href><ns0:status>HTTP/1.1 404 Not Found</ns0:status></ns0:response>
 <ns0:sync-token>http://example.com/sync/7</ns0:sync-token>
</ns0:multistatus>
)";

// All that a MultistatusReader hands out for one body. The responses are kept even when ok is
// false, since the reader delivers them while it reads and not at the end.
struct Read {
    QList<DavResponse> responses;
    bool ok = false;
    QString error;
    QString token;
};

// Feeds body in chunks of piece bytes, which must be above 0 or the loop would not advance. For an
// empty body AddData is not called at all, and Finish alone has to judge it.
Read ReadInPieces(const QByteArray& body, int piece)
{
    Read r;
    // The callback appends to r by reference, so r is declared before the reader and outlives it.
    MultistatusReader reader([&](DavResponse&& d) { r.responses.append(std::move(d)); });
    // mid() stops at the end of the body, so the last chunk may be shorter: 16 bytes in pieces of
    // 7 go in as 7, 7 and 2.
    for (qsizetype i = 0; i < body.size(); i += piece)
        reader.AddData(body.mid(i, piece));
    // Finish comes before the error text and the token are read, because a document that merely
    // stops too early can be told from a whole one only at its end.
    r.ok = reader.Finish();
    r.error = reader.ErrorText();
    r.token = reader.SyncToken();
    return r;
}
}  // namespace

void TestDavProtocol::multistatusReadInAnyPieces_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("whole") << int(Listing.size());
    // One byte at a time splits all the tags, the &amp; entity and the end of the CDATA section,
    // so the reader has to carry its state from one call to the next.
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("7 bytes") << 7;
}

void TestDavProtocol::multistatusReadInAnyPieces()
{
    QFETCH(int, piece);
    const Read r = ReadInPieces(Listing, piece);
    QVERIFY2(r.ok, qPrintable(r.error));
    // The collection, the item and the removed member: a response with a 404 of its own is still
    // handed out.
    QCOMPARE(r.responses.size(), 3);
    QCOMPARE(r.token, QStringLiteral("http://example.com/sync/7"));

    const DavResponse& c = r.responses[0];
    QCOMPARE(c.href, QStringLiteral("/ann/tasks/"));
    QCOMPARE(c.Text(davns::Dav, "displayname"), QStringLiteral("Tasks & more"));
    QVERIFY(!c.Find(davns::Dav, "getetag"));  // only in a 404 propstat
    const DavCollection col = CollectionFrom(QUrl(QStringLiteral("http://h/")), c);
    QVERIFY(col.isCalendar);
    QCOMPARE(col.url, QUrl(QStringLiteral("http://h/ann/tasks/")));
    // The listing spells the second component "vevent"; names come out in upper case and in the
    // listing's order.
    QCOMPARE(col.components, (QStringList{QStringLiteral("VTODO"), QStringLiteral("VEVENT")}));
    // The blanks around " /ann/ " are not part of the address and are trimmed.
    QCOMPARE(c.Find(davns::Dav, "current-user-principal")->hrefs,
             QStringList{QStringLiteral("/ann/")});

    const DavResponse& item = r.responses[1];
    QCOMPARE(item.href, QStringLiteral("/ann/tasks/a%20b.ics"));
    QCOMPARE(item.Text(davns::Dav, "getetag"), QStringLiteral("\"1\""));
    // CDATA is text as it stands: <y> and & are no markup there, and the line breaks are kept, the
    // last one included.
    QCOMPARE(item.Find(davns::CalDav, "calendar-data")->text,
             QStringLiteral("BEGIN:VCALENDAR\nSUMMARY:x <y> & z\nEND:VCALENDAR\n"));
    // Here the status stands directly in the response, not in a propstat, so it belongs to the
    // member itself and there are no properties.
    QCOMPARE(r.responses[2].status, 404);
    QVERIFY(r.responses[2].found.isEmpty());
}

void TestDavProtocol::unusableAnswersAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    // No bytes at all must not pass for a listing without members; a sync could take that for
    // everything having been deleted.
    QTest::newRow("empty") << QByteArray();
    // This is well formed, so it is the root element that gives it away: html and not multistatus.
    QTest::newRow("a web page") << QByteArray("<html><body>Welcome</body></html>");
    QTest::newRow("not XML") << QByteArray("Internal error\n");
    // The first half holds no mistake of its own. It is refused because elements are still open
    // when Finish is called.
    QTest::newRow("cut off") << Listing.left(Listing.size() / 2);
    QTest::newRow("tags crossed") << QByteArray(
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a</d:response>"
        "</d:href></d:multistatus>");
    // Entities of the server's own could grow without end.
    QTest::newRow("doctype") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaa\">]>"
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>&a;</d:href>"
        "</d:response></d:multistatus>");
}

void TestDavProtocol::unusableAnswersAreRefused()
{
    QFETCH(QByteArray, body);
    // Pieces of 5 bytes also make sure that an error met in an early piece is still reported after
    // the later ones were added.
    const Read r = ReadInPieces(body, 5);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
}

void TestDavProtocol::serverWordsAreShortAndPlain_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("words");
    // The DAV error element names the failed condition by its child element, and that name becomes
    // the words.
    QTest::newRow("precondition") << QByteArray("<?xml version='1.0'?><error xmlns=\"DAV:\">"
                                                "<valid-sync-token /></error>")
                                  << QByteArray("text/xml; charset=utf-8")
                                  << QStringLiteral("valid-sync-token");
    // The title is preferred to the body of the page, and the line break within it becomes a
    // blank.
    QTest::newRow("page title") << QByteArray("<html><head><title>507 Insufficient\nStorage"
                                              "</title></head><body>...</body></html>")
                                << QByteArray("text/html")
                                << QStringLiteral("507 Insufficient Storage");
    // The empty first line and the indentation are skipped and "more" is left out. The escape
    // character becomes a blank, so what follows it is plain text and cannot colour a terminal.
    QTest::newRow("first line") << QByteArray("\n  Quota exceeded\x1b[31m\nmore\n")
                                << QByteArray("text/plain")
                                << QStringLiteral("Quota exceeded [31m");
    // A server may repeat what it was sent. The secret given to ServerWords is replaced by three
    // asterisks wherever the text would show it.
    QTest::newRow("echoed password")
        << QByteArray("bad password s3cret for ann") << QByteArray("text/plain")
        << QStringLiteral("bad password *** for ann");
    // 500 characters are cut to 200 and an ellipsis is added, which makes 201.
    QTest::newRow("long") << QByteArray(500, 'x') << QByteArray("text/plain")
                          << QString(200, u'x') + QChar(0x2026);
}

void TestDavProtocol::serverWordsAreShortAndPlain()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(QString, words);
    QCOMPARE(ServerWords(body, type, "s3cret"), words);
}

void TestDavProtocol::fingerprintsInAnySpelling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // 16 digits four times are 64 digits, that is 32 bytes.
    const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
    QTest::newRow("plain") << hex << true;
    // toHex puts a colon between bytes and writes lower case: 64 digits and 31 colons, 95
    // characters.
    QTest::newRow("colons") << QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()).toHex(':'))
                            << true;
    // 62 digits are 31 whole bytes, so it is the length that is refused and not an odd digit. The
    // next row has the right length but one character that is no hex digit.
    QTest::newRow("short") << hex.left(62) << false;
    QTest::newRow("not hex") << hex.left(63) + u'g' << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDavProtocol::fingerprintsInAnySpelling()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QString normal = NormalizeFingerprint(text);
    QCOMPARE(!normal.isEmpty(), valid);
    // The normal form is upper case with colons. The repeated part ends in a colon, so 4 times 24
    // characters are 96, and chopped(1) takes the last colon off.
    if (valid)
        QCOMPARE(normal, QStringLiteral("01:23:45:67:89:AB:CD:EF:").repeated(4).chopped(1));
}

void TestDavProtocol::calendarChoice_data()
{
    QTest::addColumn<QStringList>("calendars");  // "name" or "name:VEVENT" for its components
    QTest::addColumn<bool>("startIsCalendar");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("create");
    const QStringList three{QStringLiteral("Events:VEVENT"), QStringLiteral("Tasks:VTODO"),
                            QStringLiteral("Work")};
    QTest::newRow("by name") << three << false << QStringLiteral("Work") << 2 << false;
    QTest::newRow("name in other case") << three << false << QStringLiteral("tasks") << 1 << false;
    // A calendar of that name exists but holds events only. It is neither taken nor created a
    // second time; the user is told of a problem.
    QTest::newRow("named one holds no to-dos")
        << three << false << QStringLiteral("Events") << -1 << false;
    QTest::newRow("new name is created") << three << false << QStringLiteral("Home") << -1 << true;
    // Both Tasks and Work could hold to-dos, as Work states no components, so without a name there
    // is no single answer.
    QTest::newRow("several without a name") << three << false << QString() << -1 << false;
    QTest::newRow("the only one for to-dos")
        << QStringList{QStringLiteral("Events:VEVENT"), QStringLiteral("Tasks:VTODO,VEVENT")}
        << false << QString() << 1 << false;
    QTest::newRow("none without a name")
        << QStringList{QStringLiteral("Events:VEVENT")} << false << QString() << -1 << false;
    QTest::newRow("address is the calendar")
        << QStringList{QStringLiteral("Tasks")} << true << QString() << 0 << false;
    // The address already is a calendar, so a different name is a contradiction and not a wish for
    // a new calendar.
    QTest::newRow("address is another calendar")
        << QStringList{QStringLiteral("Tasks")} << true << QStringLiteral("Home") << -1 << false;
}

void TestDavProtocol::calendarChoice()
{
    QFETCH(QStringList, calendars);
    QFETCH(bool, startIsCalendar);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, create);
    DavDiscovery d;
    d.startIsCalendar = startIsCalendar;
    // "Tasks:VTODO,VEVENT" becomes the name Tasks with two components. "Work" has no second
    // section and gets an empty list, which ChooseCalendar must take as not stated and not as
    // holding nothing.
    for (const QString& c : calendars) {
        DavCollection col;
        col.displayName = c.section(u':', 0, 0);
        col.components = c.section(u':', 1).split(u',', Qt::SkipEmptyParts);
        col.isCalendar = true;
        d.calendars.append(col);
    }
    const CalendarChoice choice = ChooseCalendar(d, name);
    QCOMPARE(choice.index, index);
    QCOMPARE(choice.create, create);
    // There is a problem text exactly when no calendar was chosen and none is to be created, so a
    // caller can rely on one of the three.
    QCOMPARE(choice.problem.isEmpty(), index >= 0 || create);
}

QTEST_GUILESS_MAIN(TestDavProtocol)
#include "test_dav_protocol.moc"
