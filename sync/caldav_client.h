#pragma once

#include "sync/dav_error.h"
#include "sync/dav_xml.h"
#include "sync/secret_bytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// How the client talks to a server.
struct DavOptions {
    int timeoutMs = 30000;            // a request that receives nothing for this long fails
    int requestLimitMs = 300000;      // and one that takes longer than this in all
    qint64 responseLimit = 16 << 20;  // bytes of one answer; larger answers are refused
    int maxRedirects = 5;
    QString trustedFingerprint;  // SHA-256 of a certificate accepted unverified
    int multigetBatch = 100;     // hrefs per calendar-multiget request
    // Set: the request in flight is broken off and no other one is sent (a window that closes
    // waits for nothing longer than it must). It fails as one that got no answer.
    const std::atomic<bool>* stop = nullptr;
};

// A calendar collection (or, for discovery, any collection) as the server describes it.
struct DavCollection {
    QUrl url;
    QString displayName;
    QStringList components;  // VTODO, VEVENT ...; empty when the server does not say (all)
    QString ctag;
    QString syncToken;
    bool isCalendar = false;
    bool supportsSyncCollection = false;

    bool HoldsTodos() const { return components.isEmpty() || components.contains(u"VTODO"); }
};

// A member of a collection: its href (percent-encoded path) and entity tag.
struct DavItem {
    QString href;
    QString etag;
};

struct DavCollectionResult {
    DavCollection collection;
    DavError error;
};

struct DavSyncResult {
    enum class Outcome { Ok, TokenRejected, Failed };
    Outcome outcome = Outcome::Ok;
    QList<DavItem> changed;  // new or changed members with their new entity tags
    QStringList removed;     // hrefs of members that are gone
    QString token;           // the token to give next time
    DavError error;
};

struct DavListResult {
    QList<DavItem> items;
    DavError error;
};

struct DavObject {
    QString href;
    QString etag;
    QByteArray data;  // the iCalendar text
};

struct DavMultigetResult {
    QList<DavObject> objects;
    QStringList missing;  // hrefs the server no longer has
    DavError error;
};

struct DavWriteResult {
    enum class Outcome {
        Done,                // stored or deleted
        PreconditionFailed,  // 412: the member changed on the server, or exists already
        NotFound,            // a delete of a member that is gone already
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    QString etag;  // the new entity tag, when the server gave one
    DavError error;
};

// A CalDAV client whose calls wait for their answer: each runs an event loop of its own on the
// client's network manager, so the client serves one thread (any one) without signals. Every
// loop ends: redirects are bounded, an answer is given once for a password (a second question
// for the same request means the password is wrong), a silent or slow server times out, and an
// answer larger than the limit is cut off and refused.
class CalDavClient {
public:
    explicit CalDavClient(DavOptions options = DavOptions());
    ~CalDavClient();
    CalDavClient(const CalDavClient&) = delete;
    CalDavClient& operator=(const CalDavClient&) = delete;

    void SetCredentials(const QString& user, const SecretBytes& password);
    const DavOptions& Options() const { return options; }

    // HTTP requests sent so far, redirects and answers to a password question included.
    int RequestCount() const { return requests; }

    // PROPFIND Depth 0 of a collection: name, components, ctag, sync token, reports.
    DavCollectionResult ReadCollection(const QUrl& url);
    // PROPFIND Depth 1: the calendar collections inside a calendar home.
    QList<DavCollection> ListCalendars(const QUrl& home, DavError& error);
    // PROPFIND Depth 0 for any properties; the response of the address itself, if any.
    DavResponse ReadProperties(const QUrl& url, std::initializer_list<DavName> properties,
                               DavError& error);
    // MKCALENDAR for to-dos with the display name.
    DavError MakeCalendar(const QUrl& url, const QString& displayName);
    // sync-collection REPORT: with an empty token every member, else what changed since.
    // A token the server no longer knows comes back as TokenRejected (list the members
    // instead); a listing the server cuts into parts is followed to its end.
    DavSyncResult SyncCollection(const QUrl& collection, const QString& token);
    // calendar-query REPORT: the to-dos of the collection with their entity tags.
    DavListResult ListTodos(const QUrl& collection);
    // calendar-multiget REPORT: the iCalendar text of members, in batches.
    DavMultigetResult Multiget(const QUrl& collection, const QStringList& hrefs);
    // PUT of one member: with an empty `ifMatch` only when it does not exist yet.
    DavWriteResult Put(const QUrl& item, const QByteArray& icalendar, const QString& ifMatch);
    // DELETE of one member, when its entity tag is still `ifMatch` (empty: whatever it is).
    DavWriteResult Delete(const QUrl& item, const QString& ifMatch);

    // The address of an href given by the server for a request to `base`.
    static QUrl Resolve(const QUrl& base, const QString& href);
    // An href in the one form the client keeps: the percent-encoded path.
    static QString HrefOf(const QUrl& url);

    struct Reply;

private:
    Reply Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
               const QList<std::pair<QByteArray, QByteArray>>& headers,
               const std::function<void(DavResponse&&)>& onResponse, QString* syncToken);
    void RunOne(Reply& r, const QByteArray& verb, const QByteArray& body,
                const QList<std::pair<QByteArray, QByteArray>>& headers, MultistatusReader* reader);
    DavError HttpError(const Reply& r) const;
    DavError Multistatus(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                         const QByteArray& depth,
                         const std::function<void(DavResponse&&)>& onResponse,
                         Reply* reply = nullptr, QString* syncToken = nullptr);

    DavOptions options;
    std::unique_ptr<QNetworkAccessManager> network;
    QString user;
    SecretBytes password;
    int requests = 0;
};

// A collection from the properties of its response.
DavCollection CollectionFrom(const QUrl& base, const DavResponse& response);
