/*
 * Finds the to-do calendar behind an address, or makes one on the server. FindOrCreateCalendar
 * drives the steps in order: DiscoverCalendars asks the server and fills a DavDiscovery,
 * ChooseCalendar picks from that result without any request, and NewCalendarUrl supplies an
 * address when a calendar has to be made. A failed request travels as a DavError, a choice that
 * cannot be made as a text in `problem`.
 */
#include "sync/caldav_discovery.h"

#include "base/language.h"
#include "base/message_ids.h"

#include <QUuid>

namespace {
// One request asks for all of these, so that the same answer serves whether the address turns out
// to be a root, a principal or a calendar.
const std::initializer_list<DavName> StartProperties = {
    {davns::Dav, "resourcetype"},
    {davns::Dav, "current-user-principal"},
    {davns::CalDav, "calendar-home-set"},
    {davns::Dav, "displayname"},
    {davns::CalDav, "supported-calendar-component-set"},
    {davns::CalendarServer, "getctag"},
    {davns::Dav, "sync-token"},
    {davns::Dav, "supported-report-set"},
};

// An empty URL stands for a property that is missing, has no href or has an empty one. Hrefs after
// the first are ignored.
QUrl FirstHref(const QUrl& base, const DavResponse& response, const char* ns, const char* name)
{
    const DavProperty* p = response.Find(ns, name);
    if (!p || p->hrefs.isEmpty() || p->hrefs.first().isEmpty())
        return QUrl();
    return CalDavClient::Resolve(base, p->hrefs.first());
}

bool IsRoot(const QUrl& url)
{
    return url.path().isEmpty() || url.path() == QLatin1String("/");
}

// Statuses that say "nothing for WebDAV here", after which the well-known address is worth a
// try; any other failure (no connection, a refused password) would only repeat.
bool WorthWellKnown(const DavError& error)
{
    return error.kind == DavErrorKind::Protocol ||
           (error.kind == DavErrorKind::Http &&
            (error.status == 404 || error.status == 405 || error.status == 501 ||
             error.status == 400 || error.status == 403));
}
}  // namespace

DavDiscovery DiscoverCalendars(CalDavClient& client, const QUrl& start)
{
    DavDiscovery d;
    QUrl where = start;
    DavResponse own;
    bool wellKnownTried = false;
    // Leaves `d.error` unset for a failure that permits another try and sets it for one that ends
    // discovery, so the caller has to look at both the return value and `d.error`.
    auto tryWellKnown = [&]() -> bool {
        wellKnownTried = true;
        QUrl known = start;
        known.setPath(QStringLiteral("/.well-known/caldav"));
        known.setQuery(QString());
        DavError error;
        DavResponse r = client.ReadProperties(known, StartProperties, error);
        if (error.IsError()) {
            if (!WorthWellKnown(error))
                d.error = error;
            return false;
        }
        // From here on hrefs are resolved against the address in the answer, which may differ from
        // the one asked.
        own = std::move(r);
        where = QUrl(own.href);
        return true;
    };
    // A server's root is where the well-known address serves; elsewhere the address itself
    // comes first.
    bool found = IsRoot(start) && tryWellKnown();
    if (d.error.IsError())
        return d;
    if (!found) {
        DavError error;
        DavResponse r = client.ReadProperties(start, StartProperties, error);
        if (error.IsError()) {
            // A root has tried the well-known address already and does not try it twice: a 404 on
            // /dav/ leads to one try there, while a 404 on / ends discovery.
            if (wellKnownTried || !WorthWellKnown(error) || !tryWellKnown()) {
                // An error left by the well-known try is one that rules out further tries, so it
                // wins; otherwise the failure of the user's own address is reported.
                d.error = d.error.IsError() ? d.error : error;
                return d;
            }
        } else {
            own = std::move(r);
            where = QUrl(own.href);
        }
    }

    const DavCollection self = CollectionFrom(where, own);
    d.principal = FirstHref(where, own, davns::Dav, "current-user-principal");
    // A calendar given directly becomes the whole list; its siblings in the home are not looked
    // up, and an empty home is no error here.
    if (self.isCalendar) {
        d.startIsCalendar = true;
        d.calendars.append(self);
        d.home = FirstHref(where, own, davns::CalDav, "calendar-home-set");
        return d;
    }
    d.home = FirstHref(where, own, davns::CalDav, "calendar-home-set");
    // The address itself may not name the home, so the principal is asked in a second request.
    if (d.home.isEmpty() && !d.principal.isEmpty()) {
        DavError error;
        const DavResponse p =
            client.ReadProperties(d.principal, {{davns::CalDav, "calendar-home-set"}}, error);
        if (error.IsError()) {
            d.error = error;
            return d;
        }
        d.home = FirstHref(QUrl(p.href), p, davns::CalDav, "calendar-home-set");
    }
    if (d.home.isEmpty()) {
        d.error.kind = DavErrorKind::Protocol;
        d.error.message = MessageText(msg::SyncNoHome);
        return d;
    }
    DavError error;
    d.calendars = client.ListCalendars(d.home, error);
    d.error = error;
    return d;
}

CalendarChoice ChooseCalendar(const DavDiscovery& discovery, const QString& name)
{
    CalendarChoice choice;
    const QList<DavCollection>& calendars = discovery.calendars;
    if (!name.isEmpty()) {
        // The exact name first; a name that differs only in case is the user's too.
        for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            // The index test ends a pass at the first match and keeps the second pass from
            // replacing it: with calendars "work" and "Work", the name "Work" gives index 1 and
            // "WORK" gives index 0.
            for (int i = 0; i < calendars.size() && choice.index < 0; ++i) {
                if (calendars[i].displayName.compare(name, cs) == 0)
                    choice.index = i;
            }
        }
        // A calendar of that name without to-dos is a problem, not a reason to make a second one
        // of the same name.
        if (choice.index >= 0 && !calendars[choice.index].HoldsTodos()) {
            choice.problem = MessageText(msg::SyncCalendarWithoutTodos).arg(name);
            choice.index = -1;
        } else if (choice.index < 0 && discovery.startIsCalendar) {
            // `startIsCalendar` comes with exactly one list entry, so first() has something to
            // return. Both names go through one arg() call, so a "%2" inside the first is not
            // replaced.
            choice.problem =
                MessageText(msg::SyncCollectionOtherName).arg(calendars.first().displayName, name);
        } else if (choice.index < 0) {
            choice.create = true;
        }
        return choice;
    }
    QStringList names;
    for (int i = 0; i < calendars.size(); ++i) {
        if (!calendars[i].HoldsTodos())
            continue;
        // Holds the latest match, which counts only if `names` ends up with a single entry; with
        // several it is reset below.
        choice.index = i;
        names.append(u'"' + calendars[i].displayName + u'"');
    }
    if (names.size() > 1) {
        choice.index = -1;
        choice.problem =
            MessageText(msg::SyncSeveralCalendars).arg(names.join(QStringLiteral(", ")));
    } else if (names.isEmpty()) {
        choice.problem =
            discovery.startIsCalendar
                ? MessageText(msg::SyncCalendarWithoutTodos).arg(calendars.first().displayName)
                : MessageText(msg::SyncNoTodoCalendar);
    }
    return choice;
}

QUrl NewCalendarUrl(const QUrl& home)
{
    // Without the final slash resolved() would replace the last segment: /cal/home and "x/" would
    // give /cal/x/ instead of /cal/home/x/.
    QUrl folder = home;
    if (!folder.path().endsWith(u'/'))
        folder.setPath(folder.path() + u'/');
    return folder.resolved(QUrl(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/'));
}

CalendarSetup FindOrCreateCalendar(CalDavClient& client, const QUrl& start, const QString& name)
{
    CalendarSetup setup;
    const DavDiscovery found = DiscoverCalendars(client, start);
    if (found.error.IsError()) {
        setup.error = found.error;
        return setup;
    }
    const CalendarChoice choice = ChooseCalendar(found, name);
    if (!choice.problem.isEmpty()) {
        setup.problem = choice.problem;
        return setup;
    }
    // With neither a problem nor `create` set, the index is not negative and can be used directly.
    if (!choice.create) {
        setup.collection = found.calendars[choice.index];
        return setup;
    }
    if (found.home.isEmpty()) {
        setup.problem = MessageText(msg::SyncNoHome);
        return setup;
    }
    const QUrl url = NewCalendarUrl(found.home);
    setup.error = client.MakeCalendar(url, name);
    if (setup.error.IsError())
        return setup;
    // Set before the calendar is read back, so `created` and `error` can both be set when only
    // that read fails.
    setup.created = true;
    const DavCollectionResult made = client.ReadCollection(url);
    setup.error = made.error;
    setup.collection = made.collection;
    return setup;
}
