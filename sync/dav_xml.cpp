/*
 * Reads multistatus answers as they arrive in chunks, and writes the XML bodies of CalDAV
 * requests. AddData feeds the parser, and Read passes its events to Start and End, which keep the
 * open elements in `path` and tell by depth and parent what an element means. Text goes wherever
 * `textTarget` points at that moment. A response is handed to `onResponse` once its element
 * closes, so some may be delivered before an error shows; Finish comes last and tells whether the
 * answer was complete.
 */
#include "sync/dav_xml.h"

#include <QXmlStreamWriter>

QString DavKey(const char* ns, const char* name)
{
    return u'{' + QLatin1String(ns) + u'}' + QLatin1String(name);
}

// Holds what End accepted, so a property the server listed with a status such as 404 is not found.
// The pointer leads into `found` and lasts only while that is left unchanged.
const DavProperty* DavResponse::Find(const char* ns, const char* name) const
{
    const auto it = found.constFind(DavKey(ns, name));
    return it == found.constEnd() ? nullptr : &*it;
}

// A missing property and an empty one give the same empty text; use Find to tell them apart.
QString DavResponse::Text(const char* ns, const char* name) const
{
    const DavProperty* p = Find(ns, name);
    return p ? p->text.trimmed() : QString();
}

namespace {
// Has the form of DavKey, so the two compare directly and the prefixes a server picks do not
// matter.
QString KeyOf(const QXmlStreamReader& xml)
{
    return u'{' + xml.namespaceUri().toString() + u'}' + xml.name().toString();
}

// The elements of the multistatus layout, by their depth below the document.
enum Depth { Root = 1, InMultistatus = 2, InResponse = 3, InPropstat = 4, InProp = 5 };
}  // namespace

MultistatusReader::MultistatusReader(std::function<void(DavResponse&&)> onResponse)
    : onResponse(std::move(onResponse))
{
}

void MultistatusReader::AddData(const QByteArray& chunk)
{
    // After a failure further chunks are ignored, and no more responses are delivered.
    if (!error.isEmpty())
        return;
    xml.addData(chunk);
    Read();
}

bool MultistatusReader::Finish()
{
    // Read takes a premature end as a sign to wait, so a cut-off answer is noticed only here, by
    // the elements still open in `path`.
    if (error.isEmpty() && !started)
        Fail(QStringLiteral("the answer is empty"));
    else if (error.isEmpty() && !path.isEmpty())
        Fail(QStringLiteral("the answer ends early"));
    return error.isEmpty();
}

void MultistatusReader::Fail(const QString& why)
{
    // The first reason is kept, as later ones may be mere consequences.
    if (error.isEmpty())
        error = why;
}

// Gives 0 when the second word is missing or not a number, the same value as for a propstat
// without a status.
int MultistatusReader::StatusCode(const QString& line)
{
    // "HTTP/1.1 404 Not Found"
    return line.simplified().section(u' ', 1, 1).toInt();
}

void MultistatusReader::Read()
{
    while (error.isEmpty() && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            Start();
            break;
        case QXmlStreamReader::EndElement:
            End();
            break;
        case QXmlStreamReader::Characters:
            // The text of one element can come in several pieces, especially across chunks, so it
            // is appended and not assigned.
            if (textTarget)
                textTarget->append(xml.text());
            break;
        case QXmlStreamReader::DTD:
            Fail(QStringLiteral("the answer declares a document type"));
            break;
        case QXmlStreamReader::Invalid:
            // Running out of data in mid-document is normal between chunks, and the parser goes on
            // after the next addData(). Other errors are final.
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                Fail(xml.errorString());
            return;  // else wait for more data
        default:
            break;
        }
    }
}

void MultistatusReader::Start()
{
    const QString key = KeyOf(xml);
    // The element is added before the depth is taken, so the depth counts the element itself: a
    // response inside the multistatus has depth 2. End takes the depth before removing it, which
    // gives the same number.
    path.append(key);
    const int depth = int(path.size());
    static const QString Multistatus = DavKey(davns::Dav, "multistatus");
    static const QString Response = DavKey(davns::Dav, "response");
    static const QString Href = DavKey(davns::Dav, "href");
    static const QString Status = DavKey(davns::Dav, "status");
    static const QString Propstat = DavKey(davns::Dav, "propstat");
    static const QString SyncTokenKey = DavKey(davns::Dav, "sync-token");
    static const QString Comp = DavKey(davns::CalDav, "comp");
    textTarget = nullptr;
    if (depth == Root) {
        if (started || key != Multistatus)
            Fail(QStringLiteral("the answer is not a multistatus document"));
        started = true;
    } else if (depth == InMultistatus) {
        // Only a sync-token directly below the multistatus is the token of the whole answer; one
        // inside a prop is handled as a property.
        if (key == Response)
            current = DavResponse();
        else if (key == SyncTokenKey)
            textTarget = &syncToken;
    } else if (depth == InResponse && path[1] == Response) {
        if (key == Href) {
            textTarget = &current.href;
        } else if (key == Status) {
            statusText.clear();
            textTarget = &statusText;
        } else if (key == Propstat) {
            // Properties are held in `propstat` until its end, because the status that decides on
            // them may come after them.
            propstat.clear();
            propstatStatus = 0;
        }
    } else if (depth == InPropstat && path[2] == Propstat) {
        if (key == Status) {
            statusText.clear();
            textTarget = &statusText;
        }
    } else if (depth == InProp && path[3] == DavKey(davns::Dav, "prop") && path[2] == Propstat) {
        // Stays set until this element closes, which marks everything deeper as part of the
        // property.
        property = key;
        currentProperty = DavProperty();
        textTarget = &currentProperty.text;
    } else if (depth > InProp && !property.isEmpty()) {
        // Nested elements are listed flat, whatever their depth: a resourcetype with a collection
        // and a calendar inside gets two children.
        currentProperty.children.append(key);
        if (key == Href) {
            currentProperty.hrefs.append(QString());
            // The pointer into the list holds until the next append, and Start resets `textTarget`
            // before it gets there.
            textTarget = &currentProperty.hrefs.last();
        } else {
            textTarget = &currentProperty.text;
            if (key == Comp)
                currentProperty.components.append(
                    xml.attributes().value(QLatin1String("name")).toString().toUpper());
        }
    }
}

void MultistatusReader::End()
{
    const int depth = int(path.size());
    const QString key = path.takeLast();
    static const QString Response = DavKey(davns::Dav, "response");
    static const QString Status = DavKey(davns::Dav, "status");
    static const QString Propstat = DavKey(davns::Dav, "propstat");
    textTarget = nullptr;
    if (depth == InMultistatus && key == Response) {
        // Servers may put line breaks around an href, which are not part of it.
        current.href = current.href.trimmed();
        ++responses;
        onResponse(std::move(current));
        // The callback may have moved the content out, so the next response starts from a fresh
        // object.
        current = DavResponse();
    } else if (depth == InMultistatus) {
        syncToken = syncToken.trimmed();
    } else if (depth == InResponse && key == Status) {
        current.status = StatusCode(statusText);
    } else if (depth == InResponse && key == Propstat) {
        // A propstat without a status counts as successful. With 200 its properties move to
        // `found`; with 404 they are dropped.
        if (propstatStatus == 0 || (propstatStatus >= 200 && propstatStatus < 300)) {
            for (auto it = propstat.begin(); it != propstat.end(); ++it)
                current.found.emplace(it.key(), std::move(it.value()));
        }
        propstat.clear();
    } else if (depth == InPropstat && key == Status) {
        propstatStatus = StatusCode(statusText);
    } else if (depth == InProp && !property.isEmpty()) {
        for (QString& h : currentProperty.hrefs)
            h = h.trimmed();
        propstat.emplace(property, std::move(currentProperty));
        currentProperty = DavProperty();
        property.clear();
    } else if (depth > InProp && !property.isEmpty()) {
        // Back to the property's own text once a nested element closes.
        textTarget = &currentProperty.text;
    }
}

namespace {
// Namespaces written before the first element are declared on it, so elements further down use the
// short prefixes without declaring them again. `content` has to write exactly one root element.
QByteArray WriteBody(const std::function<void(QXmlStreamWriter&)>& content)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(QLatin1String(davns::Dav), QStringLiteral("d"));
    w.writeNamespace(QLatin1String(davns::CalDav), QStringLiteral("c"));
    w.writeNamespace(QLatin1String(davns::CalendarServer), QStringLiteral("cs"));
    content(w);
    w.writeEndDocument();
    return body;
}

void WriteProp(QXmlStreamWriter& w, std::initializer_list<DavName> properties)
{
    w.writeStartElement(QLatin1String(davns::Dav), QStringLiteral("prop"));
    for (const DavName& p : properties)
        w.writeEmptyElement(QLatin1String(p.ns), QLatin1String(p.name));
    w.writeEndElement();
}
}  // namespace

QByteArray PropfindBody(std::initializer_list<DavName> properties)
{
    return WriteBody([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(davns::Dav), QStringLiteral("propfind"));
        WriteProp(w, properties);
        w.writeEndElement();
    });
}

// The calendar is limited to to-dos by its component set. The writer escapes `displayName`, so a
// name with '&' needs no preparation.
QByteArray MkcalendarBody(const QString& displayName)
{
    return WriteBody([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(davns::CalDav), QStringLiteral("mkcalendar"));
        w.writeStartElement(QLatin1String(davns::Dav), QStringLiteral("set"));
        w.writeStartElement(QLatin1String(davns::Dav), QStringLiteral("prop"));
        w.writeTextElement(QLatin1String(davns::Dav), QStringLiteral("displayname"), displayName);
        w.writeStartElement(QLatin1String(davns::CalDav),
                            QStringLiteral("supported-calendar-component-set"));
        w.writeEmptyElement(QLatin1String(davns::CalDav), QStringLiteral("comp"));
        // An attribute written after writeEmptyElement() still belongs to that element, so nothing
        // may come between the two calls. The empty element needs no end of its own, and the four
        // ends below close the four started ones.
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

// An empty token asks for the full list, and a token from an earlier answer for the changes since.
// Level 1 limits the report to direct members of the collection.
QByteArray SyncCollectionBody(const QString& token)
{
    return WriteBody([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(davns::Dav), QStringLiteral("sync-collection"));
        w.writeTextElement(QLatin1String(davns::Dav), QStringLiteral("sync-token"), token);
        w.writeTextElement(QLatin1String(davns::Dav), QStringLiteral("sync-level"),
                           QStringLiteral("1"));
        WriteProp(w, {{davns::Dav, "getetag"}});
        w.writeEndElement();
    });
}

// Asks for etags alone, which shows what has changed without loading any content; MultigetBody
// then fetches the chosen entries.
QByteArray TodoQueryBody()
{
    return WriteBody([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(davns::CalDav), QStringLiteral("calendar-query"));
        WriteProp(w, {{davns::Dav, "getetag"}});
        w.writeStartElement(QLatin1String(davns::CalDav), QStringLiteral("filter"));
        w.writeStartElement(QLatin1String(davns::CalDav), QStringLiteral("comp-filter"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VCALENDAR"));
        // Nested in the VCALENDAR filter, because a VTODO is a component inside the calendar
        // object.
        w.writeEmptyElement(QLatin1String(davns::CalDav), QStringLiteral("comp-filter"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

// Etag and data are asked for together, so that each etag belongs to the content it comes with.
// The hrefs are written in the given order, with only XML escaping applied.
QByteArray MultigetBody(const QStringList& hrefs)
{
    return WriteBody([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(davns::CalDav), QStringLiteral("calendar-multiget"));
        WriteProp(w, {{davns::Dav, "getetag"}, {davns::CalDav, "calendar-data"}});
        for (const QString& href : hrefs)
            w.writeTextElement(QLatin1String(davns::Dav), QStringLiteral("href"), href);
        w.writeEndElement();
    });
}
