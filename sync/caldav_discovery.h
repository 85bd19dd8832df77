#pragma once

#include "sync/caldav_client.h"

#include <QList>
#include <QString>
#include <QUrl>

// What the server says about an address the user gave: the server's root, a principal or a
// calendar collection.
struct DavDiscovery {
    QUrl principal;
    QUrl home;                       // the calendar home, where new calendars go
    QList<DavCollection> calendars;  // the calendars found there
    bool startIsCalendar = false;    // the address itself is a calendar (the only one listed)
    DavError error;
};

// Follows /.well-known/caldav, current-user-principal and calendar-home-set from `start`, and
// lists the calendars of the home.
DavDiscovery DiscoverCalendars(CalDavClient& client, const QUrl& start);

// Which calendar of a discovery to use: the one named `name` (its display name), else the only
// one for to-dos. `create` is set when a calendar of that name is to be made (none has it);
// otherwise a negative index comes with the reason in `problem`.
struct CalendarChoice {
    int index = -1;
    bool create = false;
    QString problem;
};
CalendarChoice ChooseCalendar(const DavDiscovery& discovery, const QString& name);

// The address for a new calendar inside the home: a fresh name that needs no escaping.
QUrl NewCalendarUrl(const QUrl& home);

// Set-up of an account's calendar: discovery from `start`, the choice by `name`, and, when a
// name is given that no calendar has, a new calendar for to-dos of that name. The collection
// comes back as the server describes it after all that.
struct CalendarSetup {
    DavCollection collection;
    bool created = false;
    DavError error;   // a failure of the server or the network
    QString problem;  // or no calendar to choose (the reason)
};
CalendarSetup FindOrCreateCalendar(CalDavClient& client, const QUrl& start, const QString& name);
