#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

namespace davns {
inline constexpr char Dav[] = "DAV:";
inline constexpr char CalDav[] = "urn:ietf:params:xml:ns:caldav";
inline constexpr char CalendarServer[] = "http://calendarserver.org/ns/";
}  // namespace davns

// One property of a response, as far as the client reads properties.
struct DavProperty {
    QString text;            // the character data of the element and all it holds
    QStringList hrefs;       // the DAV:href elements inside (principal, home set)
    QStringList children;    // "{namespace}name" of every element inside (resource type, reports)
    QStringList components;  // the name attribute of CalDAV comp elements inside
};

// One DAV:response of a multistatus answer.
struct DavResponse {
    QString href;
    int status = 0;  // the response's own status line (a removed member, a cut listing), else 0
    // The properties the server had (a 2xx propstat), by "{namespace}name".
    QHash<QString, DavProperty> found;

    const DavProperty* Find(const char* ns, const char* name) const;
    QString Text(const char* ns, const char* name) const;
};

QString DavKey(const char* ns, const char* name);

// Reads a multistatus answer as it arrives, a piece at a time: each complete response goes to
// the callback, so a listing of many members is never held as a document. Doctype
// declarations are refused (no entities from the server).
class MultistatusReader {
public:
    explicit MultistatusReader(std::function<void(DavResponse&&)> onResponse);

    void AddData(const QByteArray& chunk);
    // After the last piece: true when the document was a complete, well-formed multistatus.
    bool Finish();
    // Why the answer could not be read.
    QString ErrorText() const { return error; }
    // The sync-token of the multistatus itself (a sync-collection answer).
    const QString& SyncToken() const { return syncToken; }
    int ResponseCount() const { return responses; }

private:
    void Read();
    void Start();
    void End();
    void Fail(const QString& why);
    static int StatusCode(const QString& line);

    std::function<void(DavResponse&&)> onResponse;
    QXmlStreamReader xml;
    QStringList path;  // "{ns}name" of the open elements
    DavResponse current;
    QHash<QString, DavProperty> propstat;
    int propstatStatus = 0;
    QString property;  // the property being read, when inside a prop
    DavProperty currentProperty;
    QString statusText;
    QString* textTarget = nullptr;
    QString syncToken;
    QString error;
    int responses = 0;
    bool started = false;
};

// Request bodies. Each property is given as {namespace, name}.
struct DavName {
    const char* ns;
    const char* name;
};
QByteArray PropfindBody(std::initializer_list<DavName> properties);
QByteArray MkcalendarBody(const QString& displayName);
QByteArray SyncCollectionBody(const QString& token);
QByteArray TodoQueryBody();
QByteArray MultigetBody(const QStringList& hrefs);
