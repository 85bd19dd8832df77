/*
 * Speaks CalDAV over HTTP in blocking calls: each public request builds a verb, a body and
 * headers, waits in a local event loop and hands back a plain result with its error inside or
 * beside it. Reading calls pass through Multistatus, which insists on status 207, while writing
 * calls go straight to Send and judge the status themselves. Send follows redirects and gives each
 * hop to RunOne, which does the network exchange and feeds a 207 body to a streaming XML reader
 * that calls back per response. The calls share the network manager, the credentials and the
 * request counter, so credentials must be set before a call that needs them.
 */
#include "sync/caldav_client.h"

#include "base/language.h"
#include "base/message_ids.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <algorithm>

// One HTTP exchange as the client saw it.
struct CalDavClient::Reply {
    QUrl url;  // where the answer came from, after redirects
    // Stays 0 when no HTTP answer arrived, as when the connection failed.
    int status = 0;
    QByteArray reason;
    QByteArray contentType;
    QByteArray etag;
    // The raw header, which may be relative; Send resolves it against the address that was asked.
    QByteArray location;
    QByteArray errorBody;  // the start of an answer that is not a multistatus
    DavError error;        // a failure beside the status: network, certificate, size, redirects
};

namespace {
// Bytes kept of an error answer. The rest is still read and counted against the response limit,
// but dropped.
constexpr int ErrorBodyLimit = 4096;
constexpr int MaxSyncRounds = 100;  // parts of one cut sync-collection listing
// A stop request is noticed about this many milliseconds after the flag is set, even when the
// server is silent.
constexpr int StopCheckMs = 50;

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// A status of 0 marks a failure that has no HTTP status to report.
DavError MakeError(DavErrorKind kind, const QString& message, int status = 0)
{
    DavError e;
    e.kind = kind;
    e.message = message;
    e.status = status;
    return e;
}

DavError ProtocolError(const QString& why)
{
    return MakeError(DavErrorKind::Protocol, MessageText(msg::SyncBadAnswer).arg(why));
}

// 300 and 304 are left out on purpose of the loop in Send: they come back to the caller as
// ordinary statuses.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Only onward to the same scheme or up to https: never from https down to plain http, where
// the password would travel readable.
bool RedirectAllowed(const QUrl& from, const QUrl& to)
{
    // A Location that cannot be parsed or names no host gives nothing to connect to, so it counts
    // as refused.
    if (!to.isValid() || to.host().isEmpty())
        return false;
    const QString scheme = to.scheme().toLower();
    // From http both http and https pass, from https only https; a third scheme such as ftp fails
    // both tests.
    return scheme == from.scheme().toLower() || scheme == QLatin1String("https");
}

// User name and password inside an address are removed, because the text ends up in error
// messages.
QString AddressText(const QUrl& url)
{
    return PrintableText(url.toDisplayString(QUrl::RemoveUserInfo), 300);
}
}  // namespace

CalDavClient::CalDavClient(DavOptions options)
    : options(std::move(options))
    , network(std::make_unique<QNetworkAccessManager>())
{
    // Nothing of the user's ends up on disk, nor is a cookie of one server sent elsewhere.
    network->setCookieJar(nullptr);
    network->setCache(nullptr);
}

// Defined here, where QNetworkAccessManager is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CalDavClient::~CalDavClient() = default;

// Takes effect from the next password question. An empty name means such questions stay
// unanswered, and a 401 is then reported as missing rather than refused credentials.
void CalDavClient::SetCredentials(const QString& name, const SecretBytes& secret)
{
    user = name;
    password = secret;
}

// Standard relative resolution, so a closing slash on the base matters: "a.ics" against "/cal/"
// gives "/cal/a.ics", but against "/cal" it gives "/a.ics". The href is taken as already
// percent-encoded; tolerant mode repairs stray characters such as a blank.
QUrl CalDavClient::Resolve(const QUrl& base, const QString& href)
{
    return base.resolved(QUrl::fromEncoded(href.toUtf8(), QUrl::TolerantMode));
}

// Drops scheme, host and query, so that a full address and a bare path for the same member compare
// equal as strings.
QString CalDavClient::HrefOf(const QUrl& url)
{
    return url.path(QUrl::FullyEncoded);
}

// Sends one request to r.url, without following redirects, and fills in the rest of r. On return
// either r.error is set or r.status holds the server's answer. The lambdas capture locals by
// reference, which works because the reply is deleted before this function returns and its
// connections go with it.
void CalDavClient::RunOne(Reply& r, const QByteArray& verb, const QByteArray& body,
                          const Headers& headers, MultistatusReader* reader)
{
    QNetworkRequest request(r.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // This limit starts again whenever bytes move, so a server that trickles data could pass it
    // forever; the timer `overall` bounds the whole exchange.
    request.setTransferTimeout(options.timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Tasklane PRO/" TASKLANE_VERSION));
    // XML is the default body type. Put brings its own Content-Type, which must not be replaced,
    // and header names are compared without regard to case.
    const bool typed = std::any_of(headers.cbegin(), headers.cend(), [](const auto& h) {
        return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    if (!body.isEmpty() && !typed)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/xml; charset=utf-8"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* reply = network->sendCustomRequest(request, verb, body);
    ++requests;
    qint64 received = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool answered = false;  // the password was given once for this request
    QEventLoop loop;
    QTimer overall;
    overall.setSingleShot(true);

    // The flag is set before abort() because the abort itself looks like a cancelled request; only
    // the flag tells the cause afterwards.
    auto tooBig = [&] {
        tooLarge = true;
        reply->abort();
    };
    auto read = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        while (reply->bytesAvailable() > 0 && !tooLarge) {
            // Pieces of 64 KB keep memory small and let the limit act in the middle of a large
            // answer.
            const QByteArray chunk = reply->read(qint64(64) << 10);
            received += chunk.size();
            if (received > options.responseLimit)
                return tooBig();
            // Only a 207 with a reader waiting is parsed. Other bodies go to errorBody up to its
            // limit: after two chunks of 3000 bytes it holds 3000 + 1096 = 4096.
            if (status == 207 && reader)
                reader->AddData(chunk);
            else if (r.errorBody.size() < ErrorBodyLimit)
                r.errorBody += chunk.left(ErrorBodyLimit - r.errorBody.size());
        }
    };
    // An announced length above the limit ends the request before the body is fetched. A length
    // may be absent or wrong, so `read` counts the bytes as well.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > options.responseLimit)
            tooBig();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, read);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // ignoreSslErrors() works only while this signal is being delivered, so the decision must be
    // made here, directly, and cannot be put off.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& errors) {
        QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
        // The connection may not offer the peer certificate yet; the first error usually carries
        // it.
        if (certificate.isNull() && !errors.isEmpty())
            certificate = errors.first().certificate();
        const QString fingerprint =
            FormatFingerprint(certificate.digest(QCryptographicHash::Sha256));
        // Both sides are brought to one written form before they are compared. An empty option
        // means no certificate is accepted this way, and a match accepts just the errors reported
        // for this connection.
        if (!options.trustedFingerprint.isEmpty() &&
            NormalizeFingerprint(options.trustedFingerprint) == fingerprint) {
            reply->ignoreSslErrors(errors);
            return;
        }
        QStringList why;
        for (const QSslError& e : errors)
            why.append(e.errorString());
        // Without ignoreSslErrors() the handshake now fails by itself. The error is stored here
        // because the fingerprint, which a caller can show or store, is known only at this point.
        r.error = MakeError(DavErrorKind::Tls,
                            MessageText(msg::SyncCertificate)
                                .arg(PrintableText(why.join(QStringLiteral("; "))), fingerprint));
        r.error.fingerprint = fingerprint;
    });
    const QMetaObject::Connection auth =
        QObject::connect(network.get(), &QNetworkAccessManager::authenticationRequired, reply,
                         [&](QNetworkReply* asking, QAuthenticator* authenticator) {
                             // Unanswered, the question ends the request with 401: a second one for
                             // the same request means the password was refused, so it is never
                             // asked in a loop.
                             if (asking != reply || answered || user.isEmpty())
                                 return;
                             answered = true;
                             // The network manager repeats the request with the password, so it
                             // counts again: one redirect and one answered question make three
                             // requests.
                             ++requests;
                             authenticator->setUser(user);
                             authenticator->setPassword(QString::fromUtf8(password.Bytes()));
                         });
    QObject::connect(&overall, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // Started only after the reply exists and its handlers are connected, since the timeout aborts
    // that reply.
    overall.start(options.requestLimitMs);
    // The stop flag is another thread's: looked at a few times a second.
    QTimer stopCheck;
    bool stopped = false;
    if (options.stop) {
        QObject::connect(&stopCheck, &QTimer::timeout, reply, [&] {
            if (!options.stop->load())
                return;
            stopped = true;
            reply->abort();
        });
        stopCheck.start(StopCheckMs);
    }
    // A reply that has finished already will not emit finished() again, and the loop would then
    // never quit. User input is held back so that clicks cannot start other actions during the
    // wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    overall.stop();
    stopCheck.stop();
    QObject::disconnect(auth);
    // Takes what arrived with the end of the answer and was not yet read by a readyRead signal;
    // without it the XML could miss its tail.
    read();

    // Everything needed is copied out before the reply is deleted. Deleting at once is possible
    // because the loop has ended and no signal of the reply is being handled.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    r.contentType = reply->rawHeader("Content-Type");
    r.etag = reply->rawHeader("ETag");
    r.location = reply->rawHeader("Location");
    const QNetworkReply::NetworkError failure = reply->error();
    const QString failureText = reply->errorString();
    delete reply;

    // The order matters: size limit, stop and both timeouts all end in an abort with the same
    // network error, so the recorded flags are tested before the error code. A cancelled request
    // with no flag set is the transfer timeout, and the message names the limit that ran out:
    // 30000 ms reads as 30.
    if (tooLarge) {
        r.error = MakeError(DavErrorKind::Protocol,
                            MessageText(msg::SyncAnswerTooLarge)
                                .arg(QString::number(double(options.responseLimit) / (1 << 20))),
                            r.status);
    } else if (r.error.kind == DavErrorKind::Tls) {
        // told by the certificate check
    } else if (stopped) {
        r.error = MakeError(DavErrorKind::Unreachable, MessageText(msg::SyncRequestStopped));
    } else if (timedOut || failure == QNetworkReply::OperationCanceledError) {
        r.error =
            MakeError(DavErrorKind::Unreachable,
                      MessageText(msg::SyncNoAnswer)
                          .arg(QString::number(
                              (timedOut ? options.requestLimitMs : options.timeoutMs) / 1000.0)));
    } else if (failure == QNetworkReply::SslHandshakeFailedError) {
        r.error = MakeError(DavErrorKind::Tls,
                            MessageText(msg::SyncCertificate).arg(failureText, QString()));
    } else if (failure != QNetworkReply::NoError &&
               failure < QNetworkReply::ProxyConnectionRefusedError) {
        // A failure of the connection itself (HTTP error statuses have codes of their own).
        r.error = MakeError(DavErrorKind::Unreachable,
                            MessageText(msg::SyncUnreachable).arg(PrintableText(failureText)));
    }
}

// Repeats RunOne until an answer is not a redirect to follow. A status such as 404 is not an error
// here: r.error covers only failures beside the status, and callers judge the rest. `syncToken` is
// written only after a complete, well-formed multistatus.
CalDavClient::Reply CalDavClient::Send(const QByteArray& verb, const QUrl& url,
                                       const QByteArray& body, const Headers& headers,
                                       const std::function<void(DavResponse&&)>& onResponse,
                                       QString* syncToken)
{
    Reply r;
    r.url = url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        r.error =
            MakeError(DavErrorKind::Protocol, MessageText(msg::SyncNotHttp).arg(AddressText(url)));
        return r;
    }
    // Redirects are followed here rather than by the network manager, which would turn a
    // redirected PROPFIND or REPORT into a GET.
    for (int hop = 0;; ++hop) {
        // Checked before each hop, so a stop set between two requests prevents the next one.
        if (options.stop && options.stop->load()) {
            r.error = MakeError(DavErrorKind::Unreachable, MessageText(msg::SyncRequestStopped));
            return r;
        }
        // A fresh reader and Reply per hop keep the body and headers of a redirect out of the
        // final answer; only the address is carried over.
        std::unique_ptr<MultistatusReader> reader;
        if (onResponse)
            reader = std::make_unique<MultistatusReader>(onResponse);
        const QUrl asked = r.url;
        r = Reply();
        r.url = asked;
        RunOne(r, verb, body, headers, reader.get());
        if (r.error.IsError())
            return r;
        if (IsRedirect(r.status) && !r.location.isEmpty()) {
            const QUrl next = asked.resolved(QUrl::fromEncoded(r.location, QUrl::TolerantMode));
            if (!RedirectAllowed(asked, next)) {
                r.error = MakeError(DavErrorKind::Protocol,
                                    MessageText(msg::SyncRedirectRefused).arg(AddressText(next)),
                                    r.status);
                return r;
            }
            // With a limit of 5, hops 0 to 4 are followed and a redirect from hop 5 fails, so at
            // most six addresses are asked.
            if (hop >= options.maxRedirects) {
                r.error = MakeError(DavErrorKind::Protocol, MessageText(msg::SyncTooManyRedirects),
                                    r.status);
                return r;
            }
            r.url = next;
            continue;
        }
        if (r.status == 207 && reader) {
            // Finish() is where a document that was cut off or malformed shows. Responses may have
            // reached the callback by then, so callers must look at the error before they rely on
            // what they collected.
            if (!reader->Finish())
                r.error = ProtocolError(PrintableText(reader->ErrorText()));
            else if (syncToken)
                *syncToken = reader->SyncToken();
        }
        return r;
    }
}

// For answers whose status the caller has already judged a failure.
DavError CalDavClient::HttpError(const Reply& r) const
{
    const QString words = ServerWords(r.errorBody, r.contentType, password.Bytes());
    if (r.status == 401) {
        const int id = user.isEmpty() ? msg::SyncAuthMissing : msg::SyncAuthRefused;
        DavError e = MakeError(DavErrorKind::Auth, MessageText(id).arg(r.status), r.status);
        if (!words.isEmpty())
            e.message += QStringLiteral(" ") + words;
        return e;
    }
    // The two-argument arg() fills both places at once, so a "%1" inside the server's reason is
    // not taken for a placeholder. Trimming tidies up after an empty reason, which HTTP/2 always
    // gives.
    QString text = MessageText(msg::SyncHttpError)
                       .arg(QString::number(r.status), PrintableText(QString::fromUtf8(r.reason)))
                       .trimmed();
    if (!words.isEmpty())
        text += QStringLiteral(": ") + words;
    return MakeError(DavErrorKind::Http, text, r.status);
}

// Any status but 207 becomes an error: a 200 is a protocol error, since it carries no listing, and
// a 404 goes through HttpError.
DavError CalDavClient::Multistatus(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                                   const QByteArray& depth,
                                   const std::function<void(DavResponse&&)>& onResponse,
                                   Reply* reply, QString* syncToken)
{
    Reply r = Send(verb, url, body, {{"Depth", depth}}, onResponse, syncToken);
    DavError error = r.error;
    if (!error.IsError() && r.status != 207) {
        if (r.status >= 200 && r.status < 300)
            error = ProtocolError(
                QStringLiteral("HTTP %1 without a multistatus document").arg(r.status));
        else
            error = HttpError(r);
    }
    // Handed over on failure too: SyncCollection reads the status and body of a refusal from it.
    // The move comes last because the error is built from r.
    if (reply)
        *reply = std::move(r);
    return error;
}

// Properties the server left out keep their defaults. Missing components therefore mean an empty
// list, which HoldsTodos() takes as holding to-dos.
DavCollection CollectionFrom(const QUrl& base, const DavResponse& response)
{
    DavCollection c;
    c.url = CalDavClient::Resolve(base, response.href);
    c.displayName = response.Text(davns::Dav, "displayname");
    c.ctag = response.Text(davns::CalendarServer, "getctag");
    c.syncToken = response.Text(davns::Dav, "sync-token");
    if (const DavProperty* type = response.Find(davns::Dav, "resourcetype"))
        c.isCalendar = type->children.contains(DavKey(davns::CalDav, "calendar"));
    if (const DavProperty* set = response.Find(davns::CalDav, "supported-calendar-component-set"))
        c.components = set->components;
    if (const DavProperty* reports = response.Find(davns::Dav, "supported-report-set"))
        c.supportsSyncCollection =
            reports->children.contains(DavKey(davns::Dav, "sync-collection"));
    return c;
}

namespace {
// Shared by ReadCollection and ListCalendars, so both fill a DavCollection alike; a property read
// in CollectionFrom must be requested here.
const std::initializer_list<DavName> CollectionProperties = {
    {davns::Dav, "resourcetype"},
    {davns::Dav, "displayname"},
    {davns::CalDav, "supported-calendar-component-set"},
    {davns::CalendarServer, "getctag"},
    {davns::Dav, "sync-token"},
    {davns::Dav, "supported-report-set"},
};

// The path of a collection without its closing slash, to tell it from its members.
QString SamePath(const QString& path)
{
    // Servers differ in whether they write the closing slash: "/cal/" and "/cal" both become
    // "/cal".
    return path.endsWith(u'/') ? path.chopped(1) : path;
}
}  // namespace

DavResponse CalDavClient::ReadProperties(const QUrl& url, std::initializer_list<DavName> properties,
                                         DavError& error)
{
    DavResponse own;
    bool haveOwn = false;
    Reply r;
    error = Multistatus(
        "PROPFIND", url, PropfindBody(properties), "0",
        [&](DavResponse&& response) {
            // Depth 0 should bring one response; the first is kept and further ones are ignored.
            if (!haveOwn) {
                own = std::move(response);
                haveOwn = true;
            }
        },
        &r);
    if (!error.IsError() && !haveOwn)
        error = ProtocolError(QStringLiteral("no properties for the address"));
    // Hrefs of the answer are relative to where it came from.
    if (!error.IsError())
        own.href = Resolve(r.url, own.href).toString(QUrl::FullyEncoded);
    return own;
}

DavCollectionResult CalDavClient::ReadCollection(const QUrl& url)
{
    DavCollectionResult result;
    const DavResponse response = ReadProperties(url, CollectionProperties, result.error);
    if (!result.error.IsError())
        result.collection = CollectionFrom(url, response);
    return result;
}

QList<DavCollection> CalDavClient::ListCalendars(const QUrl& home, DavError& error)
{
    QList<DavCollection> calendars;
    Reply r;
    QList<DavResponse> responses;
    error = Multistatus(
        "PROPFIND", home, PropfindBody(CollectionProperties), "1",
        [&](DavResponse&& response) { responses.append(std::move(response)); }, &r);
    if (error.IsError())
        return calendars;
    for (const DavResponse& response : responses) {
        // Resolved against r.url, not `home`, because a redirect may have moved the listing to
        // another host. The home itself and plain folders drop out through isCalendar.
        DavCollection c = CollectionFrom(r.url, response);
        if (c.isCalendar)
            calendars.append(c);
    }
    return calendars;
}

// No callback is given, so the body of a refusal is kept as error text. An existing collection is
// not treated as success.
DavError CalDavClient::MakeCalendar(const QUrl& url, const QString& displayName)
{
    const Reply r = Send("MKCALENDAR", url, MkcalendarBody(displayName), {}, nullptr, nullptr);
    if (r.error.IsError())
        return r.error;
    if (r.status != 201 && r.status != 200 && r.status != 204)
        return HttpError(r);
    return DavError();
}

// Each round asks with the token of the one before: an empty token may bring a cut listing and
// "t1", and the next round asks with "t1" for the rest. Members add up over the rounds without
// removing duplicates. After a failure the lists and token can hold earlier parts, so the outcome
// must be checked first.
DavSyncResult CalDavClient::SyncCollection(const QUrl& collection, const QString& token)
{
    DavSyncResult result;
    const QString own = SamePath(HrefOf(collection));
    QString from = token;
    for (int round = 0; round < MaxSyncRounds; ++round) {
        bool cut = false;
        QString next;
        Reply r;
        result.error = Multistatus(
            "REPORT", collection, SyncCollectionBody(from), "0",
            [&](DavResponse&& response) {
                const QString href = HrefOf(Resolve(collection, response.href));
                // Compared without the closing slash, so that the collection's own entry never
                // lands among its members.
                if (SamePath(href) == own) {
                    // The collection itself: 507 says the listing was cut short.
                    cut = cut || response.status == 507;
                    return;
                }
                // Within a listing, 404 marks a deleted member. An entry with neither 404 nor an
                // entity tag is skipped.
                if (response.status == 404)
                    result.removed.append(href);
                else if (const DavProperty* etag = response.Find(davns::Dav, "getetag"))
                    result.changed.append(DavItem{href, etag->text.trimmed()});
            },
            &r, &next);
        if (result.error.IsError()) {
            // Only a request that carried a token can have it rejected, and the body must name the
            // valid-sync-token condition; another 403, such as missing rights, stays a plain
            // failure.
            const bool tokenRefused =
                !from.isEmpty() && (r.status == 403 || r.status == 409) &&
                ServerWords(r.errorBody, r.contentType).contains(QLatin1String("valid-sync-token"));
            result.outcome = tokenRefused ? DavSyncResult::Outcome::TokenRejected
                                          : DavSyncResult::Outcome::Failed;
            return result;
        }
        // Without a new token neither the next part nor the next synchronisation could continue
        // from here.
        if (next.isEmpty()) {
            result.error = ProtocolError(QStringLiteral("the listing has no sync-token"));
            result.outcome = DavSyncResult::Outcome::Failed;
            return result;
        }
        result.token = next;
        if (!cut)
            return result;
        from = next;
    }
    // Reached when all 100 rounds were cut, which stops a server that keeps answering 507.
    result.error = ProtocolError(QStringLiteral("the listing does not end"));
    result.outcome = DavSyncResult::Outcome::Failed;
    return result;
}

DavListResult CalDavClient::ListTodos(const QUrl& collection)
{
    DavListResult result;
    const QString own = SamePath(HrefOf(collection));
    result.error =
        Multistatus("REPORT", collection, TodoQueryBody(), "1", [&](DavResponse&& response) {
            const QString href = HrefOf(Resolve(collection, response.href));
            const DavProperty* etag = response.Find(davns::Dav, "getetag");
            // Leaves out the collection's own entry and members without an entity tag, as there
            // would be nothing to compare later.
            if (SamePath(href) != own && etag)
                result.items.append(DavItem{href, etag->text.trimmed()});
        });
    return result;
}

DavMultigetResult CalDavClient::Multiget(const QUrl& collection, const QStringList& hrefs)
{
    DavMultigetResult result;
    // At least 1, since a step of 0 would never advance the loop. With 250 hrefs and a batch of
    // 100 the requests hold 100, 100 and 50.
    const int batch = qMax(1, options.multigetBatch);
    for (qsizetype start = 0; start < hrefs.size(); start += batch) {
        const QStringList part = hrefs.mid(start, batch);
        QStringList wanted;
        for (const QString& href : part)
            wanted.append(HrefOf(Resolve(collection, href)));
        // Hrefs still waiting for an answer, in the normal form of HrefOf. Removing each one as it
        // is answered drops repeated answers and members nobody asked for.
        QSet<QString> asked(wanted.cbegin(), wanted.cend());
        result.error =
            Multistatus("REPORT", collection, MultigetBody(part), "1", [&](DavResponse&& response) {
                const QString href = HrefOf(Resolve(collection, response.href));
                const DavProperty* data = response.Find(davns::CalDav, "calendar-data");
                if (!asked.remove(href))
                    return;
                if (response.status == 404 || !data)
                    result.missing.append(href);
                else
                    result.objects.append(
                        {href, response.Text(davns::Dav, "getetag"), data->text.toUtf8()});
            });
        // Returns before the unanswered hrefs are counted as missing: after a broken answer their
        // absence proves nothing. Objects of earlier batches stay in the result.
        if (result.error.IsError())
            return result;
        // Hrefs the answer did not mention are gone as well.
        for (const QString& href : wanted) {
            if (asked.contains(href))
                result.missing.append(href);
        }
    }
    return result;
}

DavWriteResult CalDavClient::Put(const QUrl& item, const QByteArray& icalendar,
                                 const QString& ifMatch)
{
    DavWriteResult result;
    Headers headers{{"Content-Type", "text/calendar; charset=utf-8"}};
    // "If-None-Match: *" lets the server store only when nothing is there, and If-Match only over
    // the known version. Either way a conflict answers 412 and nothing is overwritten.
    if (ifMatch.isEmpty())
        headers.emplaceBack("If-None-Match", "*");
    else
        headers.emplaceBack("If-Match", ifMatch.toUtf8());
    const Reply r = Send("PUT", item, icalendar, headers, nullptr, nullptr);
    if (r.error.IsError()) {
        result.error = r.error;
    } else if (r.status == 412) {
        result.outcome = DavWriteResult::Outcome::PreconditionFailed;
    } else if (r.status >= 200 && r.status < 300) {
        result.outcome = DavWriteResult::Outcome::Done;
        // Empty when the server sends no ETag; the caller then does not know the tag of what it
        // stored.
        result.etag = QString::fromUtf8(r.etag);
    } else {
        result.error = HttpError(r);
    }
    return result;
}

// The outcome starts as Failed, so the error branches set only the error. A member that is already
// gone gives NotFound without an error, which lets a repeated delete count as settled.
DavWriteResult CalDavClient::Delete(const QUrl& item, const QString& ifMatch)
{
    DavWriteResult result;
    Headers headers;
    if (!ifMatch.isEmpty())
        headers.emplaceBack("If-Match", ifMatch.toUtf8());
    const Reply r = Send("DELETE", item, QByteArray(), headers, nullptr, nullptr);
    if (r.error.IsError())
        result.error = r.error;
    else if (r.status == 412)
        result.outcome = DavWriteResult::Outcome::PreconditionFailed;
    else if (r.status == 404 || r.status == 410)
        result.outcome = DavWriteResult::Outcome::NotFound;
    else if (r.status >= 200 && r.status < 300)
        result.outcome = DavWriteResult::Outcome::Done;
    else
        result.error = HttpError(r);
    return result;
}
