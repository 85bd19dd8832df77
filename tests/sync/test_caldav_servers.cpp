// The client against real servers: radicale and xandikos, each on a loopback port of its own.
#include "sync/caldav_discovery.h"
#include "tests/sync/dav_server.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTest>

// Runs the same checks against both servers, picked by a data column "server" (0 radicale, 1
// xandikos). The servers, calendars and clients are made once in initTestCase and shared, so what
// one test stores is still there for the next. Tests therefore use names of their own from Unique
// and look for their own members instead of expecting an empty calendar.
class TestCalDavServers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void discoveryFromEveryStart_data();
    void discoveryFromEveryStart();
    void wellKnownRedirectKeepsTheRequest_data();
    void wellKnownRedirectKeepsTheRequest();
    void conditionalWrites_data();
    void conditionalWrites();
    void syncCollectionWithAndWithoutToken_data();
    void syncCollectionWithAndWithoutToken();
    void todoListingAndMultiget_data();
    void todoListingAndMultiget();
    void wrongPasswordIsAskedOnce();
    void unreachableServers();
    void unverifiedCertificates();

private:
    DavServer& Server();
    QUrl Calendar();
    CalDavClient& Client();
    void AddServerColumn();

    std::unique_ptr<DavServer> radicale, xandikos;
    QUrl radicaleCalendar, xandikosCalendar;
    std::unique_ptr<CalDavClient> radicaleClient, xandikosClient;
};

namespace {
// The summary goes in as given, without iCalendar escaping. Both values are filled in by one arg
// call, so a "%1" inside the uid is not replaced again.
QByteArray Todo(const QString& uid, const QString& summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\n"
                          "UID:%1\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:%2\r\nEND:VTODO\r\n"
                          "END:VCALENDAR\r\n")
        .arg(uid, summary)
        .toUtf8();
}

// An object without any VTODO, which a listing of to-dos has to pass over.
QByteArray Event(const QString& uid)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                          "UID:%1\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270102T100000Z\r\n"
                          "SUMMARY:Meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid)
        .toUtf8();
}

// Relies on the calendar URL ending in a slash: "/ann/tasks/" with "x.ics" gives
// "/ann/tasks/x.ics", while "/ann/tasks" would give "/ann/x.ics".
QUrl Member(const QUrl& calendar, const QString& name)
{
    return calendar.resolved(QUrl(name));
}

// Whatever the server names the tag: the one the listing gives for the member.
QString EtagOf(CalDavClient& client, const QUrl& calendar, const QUrl& member)
{
    // A failed listing and an absent member both end in an empty string, so callers check that the
    // tag is there.
    const DavListResult list = client.ListTodos(calendar);
    for (const DavItem& item : list.items) {
        if (item.href == CalDavClient::HrefOf(member))
            return item.etag;
    }
    return QString();
}

// The counter keeps names apart that are made within the same millisecond; the time keeps them
// apart between runs.
QString Unique(const char* stem)
{
    static int n = 0;
    return QStringLiteral("%1-%2-%3")
        .arg(QLatin1String(stem))
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++n);
}
}  // namespace

void TestCalDavServers::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so they may rely on
    // the servers and clients made here.
    for (DavServerKind kind : {DavServerKind::Radicale, DavServerKind::Xandikos})
        QVERIFY2(DavServer::Installed(kind), "radicale and xandikos are needed (install-deps.sh)");
    radicale = std::make_unique<DavServer>(DavServerKind::Radicale);
    xandikos = std::make_unique<DavServer>(DavServerKind::Xandikos);
    QString error;
    QVERIFY2(radicale->Start(&error), qPrintable(error));
    QVERIFY2(xandikos->Start(&error), qPrintable(error));
    radicaleClient = std::make_unique<CalDavClient>();
    radicaleClient->SetCredentials(QString::fromLatin1(DavServer::User),
                                   SecretBytes(DavServer::Password));
    // No credentials are set, because this server asks for none.
    xandikosClient = std::make_unique<CalDavClient>();

    // radicale starts without calendars: one for to-dos is made (MKCALENDAR), beside one for
    // events only; xandikos comes with one calendar for everything.
    radicaleCalendar = radicale->At(QStringLiteral("/ann/tasks/"));
    const DavError made = radicaleClient->MakeCalendar(radicaleCalendar, QStringLiteral("Tasks"));
    QVERIFY2(!made.IsError(), qPrintable(made.message));
    xandikosCalendar = xandikos->At(QStringLiteral("/user/calendars/calendar/"));
    // Reads the new calendar back: the tests below need it to take to-dos and to support
    // sync-collection, and a failure is clearer here than in one of them.
    const DavCollectionResult r = radicaleClient->ReadCollection(radicaleCalendar);
    QVERIFY2(!r.error.IsError(), qPrintable(r.error.message));
    QCOMPARE(r.collection.displayName, QStringLiteral("Tasks"));
    QCOMPARE(r.collection.components, QStringList{QStringLiteral("VTODO")});
    QVERIFY(r.collection.isCalendar);
    QVERIFY(r.collection.supportsSyncCollection);
}

// Each _data function calls this before adding rows, since a column must exist before a row fills
// it.
void TestCalDavServers::AddServerColumn()
{
    QTest::addColumn<int>("server");
}

// Like Calendar and Client below, this fetches the "server" value of the current row. It works
// only in a test whose _data function has added that column; a test without data uses the members
// directly.
DavServer& TestCalDavServers::Server()
{
    QFETCH(int, server);
    return server == 0 ? *radicale : *xandikos;
}

QUrl TestCalDavServers::Calendar()
{
    QFETCH(int, server);
    return server == 0 ? radicaleCalendar : xandikosCalendar;
}

CalDavClient& TestCalDavServers::Client()
{
    QFETCH(int, server);
    return server == 0 ? *radicaleClient : *xandikosClient;
}

void TestCalDavServers::discoveryFromEveryStart_data()
{
    AddServerColumn();
    QTest::addColumn<QString>("start");
    // Two servers with three starting points each give six rows, such as "radicale root".
    for (int server : {0, 1}) {
        const char* name = server == 0 ? "radicale" : "xandikos";
        QTest::addRow("%s root", name) << server << QStringLiteral("root");
        QTest::addRow("%s principal", name) << server << QStringLiteral("principal");
        QTest::addRow("%s collection", name) << server << QStringLiteral("collection");
    }
}

void TestCalDavServers::discoveryFromEveryStart()
{
    QFETCH(QString, start);
    DavServer& server = Server();
    const QUrl calendar = Calendar();
    // The three starts are ever closer to the goal: the server's root, the user's principal and
    // the calendar itself.
    const QUrl from = start == QLatin1String("root")        ? server.Root()
                      : start == QLatin1String("principal") ? server.Principal()
                                                            : calendar;
    const DavDiscovery d = DiscoverCalendars(Client(), from);
    QVERIFY2(!d.error.IsError(), qPrintable(d.error.message));
    // A start at the calendar has to be recognised as such; from the other two it has to be found.
    QCOMPARE(d.startIsCalendar, start == QLatin1String("collection"));
    const CalendarChoice choice = ChooseCalendar(d, QString());
    // A negative index means that no calendar was chosen, and `problem` then says why. The check
    // must come before the index is used.
    QVERIFY2(choice.index >= 0, qPrintable(choice.problem));
    QCOMPARE(d.calendars[choice.index].url, calendar);
    // The home is left unchecked for a start at the calendar, where the search need not have come
    // across one.
    if (start != QLatin1String("collection"))
        QVERIFY(!d.home.isEmpty());
}

void TestCalDavServers::wellKnownRedirectKeepsTheRequest_data()
{
    // Needs one row per server and nothing else, so it borrows the rows of conditionalWrites.
    conditionalWrites_data();
}

void TestCalDavServers::wellKnownRedirectKeepsTheRequest()
{
    // Both servers redirect /.well-known/caldav (301, 302): followed as the PROPFIND it was,
    // not as a GET, it names the user's principal.
    CalDavClient& client = Client();
    QUrl known = Server().Root();
    known.setPath(QStringLiteral("/.well-known/caldav"));
    // The client is shared and keeps counting through the tests, so the difference matters and not
    // the total.
    const int before = client.RequestCount();
    DavError error;
    const DavResponse r =
        client.ReadProperties(known, {{davns::Dav, "current-user-principal"}}, error);
    QVERIFY2(!error.IsError(), qPrintable(error.message));
    // The answer describes the root, which shows where the redirect led.
    QCOMPARE(QUrl(r.href), Server().Root());
    const DavProperty* principal = r.Find(davns::Dav, "current-user-principal");
    QVERIFY(principal);
    // A server may name the principal by its path alone, so it is resolved first: "/ann/" becomes
    // the root followed by "ann/".
    QCOMPARE(CalDavClient::Resolve(Server().Root(), principal->hrefs.value(0)),
             Server().Principal());
    // One request to the well-known address and one to the redirect's target; more would mean a
    // detour.
    QCOMPARE(client.RequestCount() - before, 2);
}

void TestCalDavServers::conditionalWrites_data()
{
    AddServerColumn();
    QTest::newRow("radicale") << 0;
    QTest::newRow("xandikos") << 1;
}

// Takes one member through its life: created, changed, protected against stale changes and
// deleted. Each step uses the tag left by the one before, so the order matters.
void TestCalDavServers::conditionalWrites()
{
    CalDavClient& client = Client();
    const QUrl calendar = Calendar();
    const QString uid = Unique("write");
    const QUrl member = Member(calendar, uid + QStringLiteral(".ics"));

    // Create only when new.
    DavWriteResult r = client.Put(member, Todo(uid, QStringLiteral("first")), QString());
    QVERIFY2(r.outcome == DavWriteResult::Outcome::Done, qPrintable(r.error.message));
    // A server may leave the ETag out of its answer to a PUT; the listing then supplies it.
    const QString first = r.etag.isEmpty() ? EtagOf(client, calendar, member) : r.etag;
    QVERIFY(!first.isEmpty());
    r = client.Put(member, Todo(uid, QStringLiteral("again")), QString());
    QCOMPARE(r.outcome, DavWriteResult::Outcome::PreconditionFailed);
    // A refused condition is an outcome of its own, not an error: the caller is expected to handle
    // the conflict.
    QVERIFY(!r.error.IsError());

    // Change only what is still as last seen.
    r = client.Put(member, Todo(uid, QStringLiteral("second")), first);
    QVERIFY2(r.outcome == DavWriteResult::Outcome::Done, qPrintable(r.error.message));
    const QString second = r.etag.isEmpty() ? EtagOf(client, calendar, member) : r.etag;
    // If the tag stayed the same, the stale write and delete below would meet their condition and
    // go through.
    QVERIFY(second != first);
    r = client.Put(member, Todo(uid, QStringLiteral("stale")), first);
    QCOMPARE(r.outcome, DavWriteResult::Outcome::PreconditionFailed);
    // The delete carries the outdated tag as well and must leave the member in place.
    r = client.Delete(member, first);
    QCOMPARE(r.outcome, DavWriteResult::Outcome::PreconditionFailed);
    // Reads the member back, since a refusal alone does not prove that nothing was written: it
    // must still hold "second", not "stale".
    const DavMultigetResult kept = client.Multiget(calendar, {CalDavClient::HrefOf(member)});
    QCOMPARE(kept.objects.size(), 1);
    QVERIFY(kept.objects[0].data.contains("SUMMARY:second"));

    r = client.Delete(member, second);
    QVERIFY2(r.outcome == DavWriteResult::Outcome::Done, qPrintable(r.error.message));
    // The member is already gone, and deleting it again has to be told apart from a refused
    // condition.
    r = client.Delete(member, QString());
    QCOMPARE(r.outcome, DavWriteResult::Outcome::NotFound);
}

void TestCalDavServers::syncCollectionWithAndWithoutToken_data()
{
    conditionalWrites_data();
}

// Follows a calendar through three rounds: a full listing, the changes since its token, and a
// round without changes. Each round starts from the token of the one before.
void TestCalDavServers::syncCollectionWithAndWithoutToken()
{
    CalDavClient& client = Client();
    const QUrl calendar = Calendar();
    const QString a = Unique("sync-a"), b = Unique("sync-b"), c = Unique("sync-c");
    auto member = [&](const QString& uid) {
        return Member(calendar, uid + QStringLiteral(".ics"));
    };
    // Only a and b exist at first; c is created after the first token so that it counts as new.
    for (const QString& uid : {a, b})
        QCOMPARE(client.Put(member(uid), Todo(uid, uid), QString()).outcome,
                 DavWriteResult::Outcome::Done);

    const DavSyncResult all = client.SyncCollection(calendar, QString());
    QVERIFY2(all.outcome == DavSyncResult::Outcome::Ok, qPrintable(all.error.message));
    QVERIFY(!all.token.isEmpty());
    QStringList hrefs;
    QString etagOfA;
    for (const DavItem& item : all.changed) {
        hrefs.append(item.href);
        // Keeps the tag of a, which the conditional change further down needs.
        if (item.href == CalDavClient::HrefOf(member(a)))
            etagOfA = item.etag;
    }
    // Checks for these two by name, because other tests may have left members in the same
    // calendar.
    QVERIFY(hrefs.contains(CalDavClient::HrefOf(member(a))));
    QVERIFY(hrefs.contains(CalDavClient::HrefOf(member(b))));
    // The calendar's own entry must not pass for a member.
    QVERIFY(!hrefs.contains(CalDavClient::HrefOf(calendar)));

    // Since the token: one new, one changed, one removed.
    QCOMPARE(client.Put(member(c), Todo(c, c), QString()).outcome, DavWriteResult::Outcome::Done);
    QCOMPARE(client.Put(member(a), Todo(a, QStringLiteral("changed")), etagOfA).outcome,
             DavWriteResult::Outcome::Done);
    QCOMPARE(client.Delete(member(b), QString()).outcome, DavWriteResult::Outcome::Done);
    const DavSyncResult delta = client.SyncCollection(calendar, all.token);
    QVERIFY2(delta.outcome == DavSyncResult::Outcome::Ok, qPrintable(delta.error.message));
    QStringList changed;
    for (const DavItem& item : delta.changed)
        changed.append(item.href);
    // The order of the answer is up to the server, so both lists are sorted before they are
    // compared.
    changed.sort();
    QStringList expected{CalDavClient::HrefOf(member(a)), CalDavClient::HrefOf(member(c))};
    expected.sort();
    // Here the full list can be compared: since the token, nothing but the three writes above has
    // touched the calendar.
    QCOMPARE(changed, expected);
    QCOMPARE(delta.removed, QStringList{CalDavClient::HrefOf(member(b))});
    // A repeated token would report the same changes again in the next round.
    QVERIFY(delta.token != all.token);

    // Nothing since: an empty answer, in one request, as is the collection's own state.
    const int before = client.RequestCount();
    const DavSyncResult none = client.SyncCollection(calendar, delta.token);
    QVERIFY2(none.outcome == DavSyncResult::Outcome::Ok, qPrintable(none.error.message));
    QVERIFY(none.changed.isEmpty());
    QVERIFY(none.removed.isEmpty());
    const DavCollectionResult state = client.ReadCollection(calendar);
    // Servers differ in which mark of the collection's state they offer; one of the two is enough
    // to notice a change.
    QVERIFY(!state.collection.ctag.isEmpty() || !state.collection.syncToken.isEmpty());
    // One request for the empty sync and one for the collection's state.
    QCOMPARE(client.RequestCount() - before, 2);

    // A token the server never gave: radicale refuses it as the RFC says (403 valid-sync-token);
    // xandikos fails it with a 500, which stays an error.
    const DavSyncResult bad = client.SyncCollection(
        calendar, calendar.toString() + QStringLiteral("sync/0000000000000000000000000000000000"));
    if (Server().Kind() == DavServerKind::Radicale)
        QCOMPARE(bad.outcome, DavSyncResult::Outcome::TokenRejected);
    else
        QVERIFY(bad.outcome != DavSyncResult::Outcome::Ok);
}

void TestCalDavServers::todoListingAndMultiget_data()
{
    conditionalWrites_data();
}

void TestCalDavServers::todoListingAndMultiget()
{
    CalDavClient& client = Client();
    const QUrl calendar = Calendar();
    // xandikos takes events in the same calendar: the listing must leave them out.
    const QString todo = Unique("list"), event = Unique("event");
    QCOMPARE(client
                 .Put(Member(calendar, todo + QStringLiteral(".ics")),
                      Todo(todo, QStringLiteral("Ünïcode, \\ and ;")), QString())
                 .outcome,
             DavWriteResult::Outcome::Done);
    // The radicale calendar was shown to take VTODO alone, so the event goes to xandikos only. For
    // radicale the check that the event is not listed holds in any case.
    if (Server().Kind() == DavServerKind::Xandikos)
        QCOMPARE(
            client.Put(Member(calendar, event + QStringLiteral(".ics")), Event(event), QString())
                .outcome,
            DavWriteResult::Outcome::Done);

    const DavListResult list = client.ListTodos(calendar);
    QVERIFY2(!list.error.IsError(), qPrintable(list.error.message));
    QStringList hrefs;
    for (const DavItem& item : list.items) {
        // Without a tag a later change could not be made conditional.
        QVERIFY(!item.etag.isEmpty());
        hrefs.append(item.href);
    }
    const QString todoHref = CalDavClient::HrefOf(Member(calendar, todo + QStringLiteral(".ics")));
    QVERIFY(hrefs.contains(todoHref));
    QVERIFY(
        !hrefs.contains(CalDavClient::HrefOf(Member(calendar, event + QStringLiteral(".ics")))));

    // In small batches, with one href that is not there.
    DavOptions options = client.Options();
    options.multigetBatch = 2;
    // Options are given to a client when it is made, so other batches need another client, and
    // that one needs the credentials anew.
    CalDavClient batched(options);
    if (Server().HasAuthentication())
        batched.SetCredentials(QString::fromLatin1(DavServer::User),
                               SecretBytes(DavServer::Password));
    const QString missing = CalDavClient::HrefOf(Member(calendar, QStringLiteral("none.ics")));
    const DavMultigetResult got = batched.Multiget(calendar, hrefs + QStringList{missing});
    QVERIFY2(!got.error.IsError(), qPrintable(got.error.message));
    // The absent href must be reported apart, without costing any of the others: as many objects
    // as were listed, and one missing.
    QCOMPARE(got.objects.size(), hrefs.size());
    QCOMPARE(got.missing, QStringList{missing});
    for (const DavObject& o : got.objects) {
        // Looks the object up by its href, so the multiget has to spell hrefs just as the listing
        // does. Nothing was written in between, so the tags must agree too.
        QCOMPARE(o.etag, list.items[hrefs.indexOf(o.href)].etag);
        if (o.href == todoHref)
            QVERIFY(QString::fromUtf8(o.data).contains(QStringLiteral("SUMMARY:Ünïcode")));
    }
}

void TestCalDavServers::wrongPasswordIsAskedOnce()
{
    // xandikos has no authentication of its own: radicale only.
    CalDavClient client;
    // A client of its own, so that the wrong password does not stay behind in the shared one and
    // the request count starts at zero.
    client.SetCredentials(QString::fromLatin1(DavServer::User), SecretBytes("not-the-password"));
    const DavCollectionResult r = client.ReadCollection(radicaleCalendar);
    QCOMPARE(r.error.kind, DavErrorKind::Auth);
    QCOMPARE(r.error.status, 401);
    QVERIFY(r.error.message.contains(QLatin1String("401")));
    // The message may be shown or logged, so it must not carry the password.
    QVERIFY(!r.error.message.contains(QLatin1String("not-the-password")));
    // Two requests allow for a first try without credentials and one with them. A third would mean
    // that the refused password was sent again.
    QVERIFY2(client.RequestCount() <= 2, qPrintable(QString::number(client.RequestCount())));

    // Without a password the question is not answered at all.
    CalDavClient nobody;
    QCOMPARE(nobody.ReadCollection(radicaleCalendar).error.kind, DavErrorKind::Auth);
    // With nothing to answer the 401 with, a second request would be pointless.
    QCOMPARE(nobody.RequestCount(), 1);
}

void TestCalDavServers::unreachableServers()
{
    CalDavClient client;
    // The port was just free and nobody listens on it, so the connection is refused at once; no
    // time limit is needed for this half.
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(DavServer::FreePort()));
    const DavDiscovery d = DiscoverCalendars(client, closed);
    QCOMPARE(d.error.kind, DavErrorKind::Unreachable);

    // A server that takes the connection and then says nothing.
    DavServer silent(DavServerKind::Xandikos);
    QString error;
    QVERIFY2(silent.Start(&error), qPrintable(error));
    // The system still completes connections for a halted process that listens, so the client
    // connects and then waits for an answer in vain.
    silent.Pause();
    DavOptions options;
    options.timeoutMs = 300;
    CalDavClient impatient(options);
    QElapsedTimer clock;
    clock.start();
    const DavCollectionResult r =
        impatient.ReadCollection(silent.At(QStringLiteral("/user/calendars/calendar/")));
    QCOMPARE(r.error.kind, DavErrorKind::Unreachable);
    // The limit is 300 ms, but the bound is far looser so that a busy machine does not fail the
    // test.
    QVERIFY2(clock.elapsed() < 10000, "the request did not time out");
}

void TestCalDavServers::unverifiedCertificates()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    // The shared servers speak plain HTTP, so this test starts one with TLS, which ends with the
    // function.
    DavServer secure(DavServerKind::Radicale, true);
    QString error;
    QVERIFY2(secure.Start(&error), qPrintable(error));
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(secure.CertificateFile());
    QCOMPARE(certs.size(), 1);
    // Written as upper-case pairs with colons: 32 bytes make 64 digits and 31 colons, 95
    // characters.
    const QString fingerprint =
        QString::fromLatin1(certs[0].digest(QCryptographicHash::Sha256).toHex(':').toUpper());

    // Makes a new client for each attempt, so that no trust or open connection carries over from
    // the one before.
    auto discover = [&](const QString& trusted) {
        DavOptions options;
        options.trustedFingerprint = trusted;
        CalDavClient client(options);
        client.SetCredentials(QString::fromLatin1(DavServer::User),
                              SecretBytes(DavServer::Password));
        return DiscoverCalendars(client, secure.Root());
    };
    const DavDiscovery refused = discover(QString());
    QCOMPARE(refused.error.kind, DavErrorKind::Tls);
    // The refusal has to name the certificate it met, so that a user can compare the fingerprint
    // and decide.
    QCOMPARE(refused.error.fingerprint, fingerprint);
    QVERIFY(refused.error.message.contains(fingerprint));

    // 31 pairs with a colon and a last one without make 32 bytes, the length of a SHA-256 digest:
    // well formed, but of another certificate. Having some fingerprint set must not be enough.
    const QString other = QStringLiteral("00:").repeated(31) + QStringLiteral("00");
    QCOMPARE(discover(other).error.kind, DavErrorKind::Tls);

    // Given in any spelling, the fingerprint lets exactly this certificate through.
    const DavDiscovery trusted = discover(fingerprint.toLower().remove(u':'));
    // The spelling tried here is lower case without colons, 64 characters instead of 95.
    QVERIFY2(!trusted.error.IsError(), qPrintable(trusted.error.message));
    QVERIFY(!trusted.home.isEmpty());
}

// Runs on QCoreApplication, as the tests open no window. The class is declared in a .cpp file, so
// its moc output has to be included below.
QTEST_GUILESS_MAIN(TestCalDavServers)
#include "test_caldav_servers.moc"
