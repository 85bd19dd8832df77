// Two-way sync against real servers, radicale and xandikos, each on a loopback port of its own:
// datasets here, another client (python3-caldav, or plain requests of a program of its own)
// there, and the server stopped in the middle.
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/icalendar.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/task_rows.h"
#include "store/workspace.h"
#include "sync/caldav_client.h"
#include "sync/sync_engine.h"
#include "sync/sync_mapping.h"
#include "tests/support/test_env.h"
#include "tests/sync/dav_server.h"
#include "tests/tasklist/task_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {
// The real time in UTC, not the fixed clock of the workspaces: the merge compares it with the
// times of change that the servers' to-dos carry.
QDateTime Now()
{
    return QDateTime::currentDateTimeUtc();
}

// The milliseconds keep names apart between runs, and the counter keeps them apart within one
// millisecond.
QString Unique(const char* stem)
{
    static int n = 0;
    return QStringLiteral("%1-%2-%3")
        .arg(QLatin1String(stem))
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++n);
}

// What a side holds, as the server reads it: by UID.
using Tasks = QMap<QString, QStringList>;

// Brings each task into the form it has after a trip through the server, so that tables and server
// contents can be compared directly. Blank rows are left out. Two rows of one UID would fall
// together here, so tests compare the size as well where that matters.
Tasks TasksOf(const StringTable& table)
{
    Tasks tasks;
    for (int r = 0; r < table.RowCount(); ++r) {
        if (!IsBlankTaskRow(table, r))
            tasks.insert(table.Cell(TaskField::Spare, r), ServerForm(RowCells(table, r)));
    }
    return tasks;
}

// The row of the first task with this UID, or -1. Rows move when tasks are added or received, so
// tests look them up anew by UID.
int RowOf(const StringTable& table, const QString& uid)
{
    for (int r = 0; r < table.RowCount(); ++r) {
        if (table.Cell(TaskField::Spare, r) == uid)
            return r;
    }
    return -1;
}

// For a UID that is in the table; RowOf's -1 is passed on unchecked.
QString Cell(const StringTable& table, const QString& uid, int field)
{
    return table.Cell(field, RowOf(table, uid));
}

// Midnight stands for a date without a time, which is why anotherClientsTodo can compare a DUE of
// VALUE=DATE with Due(date).
QString Due(const QDate& date, const QTime& time = QTime(0, 0))
{
    return FormatDayNumber(DayNumber(date, time));
}

// The text of another program's to-do: properties the task table cannot hold besides.
QByteArray ForeignTodo(const QString& uid, const QString& summary, const QString& more = {})
{
    // more goes in just before END:VTODO, so it must be whole lines that end in CRLF. All four
    // values are put in by one call of arg, so a percent sign in a summary is not taken for a
    // place to fill.
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\n"
                          "UID:%1\r\nDTSTAMP:%3\r\nLAST-MODIFIED:%3\r\nSUMMARY:%2\r\n"
                          "X-OTHER-COLOR:green\r\nRELATED-TO:parent-1\r\n%4END:VTODO\r\n"
                          "END:VCALENDAR\r\n")
        .arg(uid, summary, Now().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")), more)
        .toUtf8();
}
}  // namespace

// Most tests run once per server, chosen by the "server" column, and make a calendar of their own,
// so they leave nothing behind for each other. Sync does for a Side what a sync does for a
// dataset, OtherClient and ForeignTodo play a foreign program, and ServerTasks reads the result
// past the engine.
class TestSyncEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstSyncBothWays_data();
    void firstSyncBothWays();
    void anotherClientsTodo_data();
    void anotherClientsTodo();
    void conflictsFieldByField_data();
    void conflictsFieldByField();
    void deletionsBothWays_data();
    void deletionsBothWays();
    void deletedOnOneSideChangedOnTheOther_data();
    void deletedOnOneSideChangedOnTheOther();
    void changeMetOnTheWayIsMerged_data();
    void changeMetOnTheWayIsMerged();
    void lostStateSendsNothingEqual_data();
    void lostStateSendsNothingEqual();
    void serverStoppedInTheMiddle_data();
    void serverStoppedInTheMiddle();
    void twoDatasetsConverge_data();
    void twoDatasetsConverge();
    void wrongPassword();

private:
    // One dataset: its tables and its sync state, each test on a calendar of its own.
    struct Side {
        // Sides share the settings and the clock but have tables and a state of their own, like
        // two computers with one account. The address is stored fully encoded.
        explicit Side(TestSyncEngine& t, const QUrl& calendar)
            : ws(t.store, t.clock)
        {
            state.account.collection = calendar.toString(QUrl::FullyEncoded);
            state.account.user = QString::fromLatin1(DavServer::User);
        }
        Workspace ws;
        SyncState state;
        StringTable& Table() { return ws.tasks; }
    };
    // What a test may change about one sync: when the table was last changed here (which decides
    // conflicts), a callback between its steps, and how long the client waits for an answer.
    struct SyncOptions {
        QDateTime localChange;
        std::function<void(const SyncProgress&)> progress;
        int timeoutMs;
        SyncOptions(QDateTime change = {}, int timeout = 30000)
            : localChange(std::move(change))
            , timeoutMs(timeout)
        {
        }
    };

    void AddServerColumn();
    DavServer& Server();
    QUrl NewCalendar();
    std::unique_ptr<CalDavClient> Client(int timeoutMs = 30000);
    SyncOutcome Sync(Side& side, const SyncOptions& options);
    SyncOutcome Sync(Side& side) { return Sync(side, SyncOptions()); }
    Tasks ServerTasks(const QUrl& calendar);
    QByteArray OtherClient(const QUrl& calendar, const QStringList& args,
                           const QByteArray& input = {});
    void Add(Side& side, const QStringList& task);

    TestEnv env;
    // env is declared first because the store asks it for the path, and members are initialized in
    // the order of declaration.
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2027, 1, 5), QTime(9, 0))};
    std::unique_ptr<DavServer> radicale, xandikos;
    int requests = 0;  // of the last Sync
};

void TestSyncEngine::initTestCase()
{
    // Set before any time is converted, as expected values depend on it: 23:00 UTC on 1 March is
    // midnight on 2 March in Berlin. tzset makes the C library take up the new value.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // A server that is not installed fails the run here; its tests are not skipped in silence.
    for (DavServerKind kind : {DavServerKind::Radicale, DavServerKind::Xandikos})
        QVERIFY2(DavServer::Installed(kind), "radicale and xandikos are needed (install-deps.sh)");
    radicale = std::make_unique<DavServer>(DavServerKind::Radicale);
    xandikos = std::make_unique<DavServer>(DavServerKind::Xandikos);
    QString error;
    QVERIFY2(radicale->Start(&error), qPrintable(error));
    QVERIFY2(xandikos->Start(&error), qPrintable(error));
}

// 0 is radicale and 1 is xandikos, as Server() reads them.
void TestSyncEngine::AddServerColumn()
{
    QTest::addColumn<int>("server");
}

// Fetches the "server" column of the row now running, so it and all that calls it (Client,
// NewCalendar, Sync, ServerTasks, OtherClient) work only in tests that have this column.
// wrongPassword has none and uses radicale directly.
DavServer& TestSyncEngine::Server()
{
    QFETCH(int, server);
    return server == 0 ? *radicale : *xandikos;
}

// Credentials are set only for the server that asks for them. The timeout is passed through so
// that a test with a paused server need not wait the full 30 seconds.
std::unique_ptr<CalDavClient> TestSyncEngine::Client(int timeoutMs)
{
    DavOptions options;
    options.timeoutMs = timeoutMs;
    auto client = std::make_unique<CalDavClient>(options);
    if (Server().HasAuthentication())
        client->SetCredentials(QString::fromLatin1(DavServer::User),
                               SecretBytes(DavServer::Password));
    return client;
}

// Makes a new collection in the user's home, which lies at a different path on each server. A
// failure is only logged, because a QVERIFY here could not end the calling test; the test's first
// sync then reports it.
QUrl TestSyncEngine::NewCalendar()
{
    DavServer& server = Server();
    const QString home = server.Kind() == DavServerKind::Radicale
                             ? QStringLiteral("/ann/")
                             : QStringLiteral("/user/calendars/");
    const QUrl url = server.At(home + Unique("tasks") + u'/');
    const DavError made = Client()->MakeCalendar(url, QStringLiteral("Tasks"));
    if (made.IsError())
        qWarning("MKCALENDAR: %s", qPrintable(made.message));
    return url;
}

// One whole sync of a side, in the order a dataset needs: give UIDs, run the engine, apply its
// changes to the table, store the new state. Tests check the returned outcome, the table and the
// state.
SyncOutcome TestSyncEngine::Sync(Side& side, const SyncOptions& options)
{
    // Before the engine runs, because it pairs tasks with to-dos by UID and a new row has none
    // yet.
    PrepareSyncUids(side.Table());
    std::unique_ptr<CalDavClient> client = Client(options.timeoutMs);
    SyncEngine engine(*client);
    engine.SetProgress(options.progress);
    SyncOutcome outcome = engine.Run(side.Table(), side.state, Now(), options.localChange);
    // The engine does not write to the table; it returns the changes, and they are put in here.
    ApplySyncChanges(side.Table(), outcome.changes, Now());
    RemoveBlankRows(side.Table());
    // Taken over after a failed sync too: the state holds what was written before the failure, and
    // its lastError.
    side.state = outcome.state;
    requests = client->RequestCount();
    return outcome;
}

// Reads the server through a client of its own and not through the engine's state, so it shows
// what is really stored: the hrefs from a listing, then the texts by multiget.
Tasks TestSyncEngine::ServerTasks(const QUrl& calendar)
{
    std::unique_ptr<CalDavClient> client = Client();
    const DavListResult list = client->ListTodos(calendar);
    QStringList hrefs;
    for (const DavItem& item : list.items)
        hrefs.append(item.href);
    Tasks tasks;
    for (const DavObject& o : client->Multiget(calendar, hrefs).objects) {
        const CalendarTodo todo = ReadTodoICalendar(o.data);
        QStringList cells = todo.task;
        // A to-do read from text may have fewer cells than the table has columns; filled up, it
        // compares equal to a row from TasksOf.
        cells.resize(TaskTableColumns);
        // A map would hide a second object with the same UID. The odd name makes the comparison
        // with a table fail and shows the reason in the output.
        if (tasks.contains(cells[Col(TaskField::Spare)]))
            cells[Col(TaskField::TaskName)] = QStringLiteral("A SECOND TO-DO OF THIS UID");
        tasks.insert(cells[Col(TaskField::Spare)], cells);
    }
    return tasks;
}

// Runs the python client against the calendar with args as its command and input as its standard
// input, and returns what it printed. Its errors go straight to the test's output, and a failure
// is logged and not thrown.
QByteArray TestSyncEngine::OtherClient(const QUrl& calendar, const QStringList& args,
                                       const QByteArray& input)
{
    // Debian's python, which has python3-caldav (another python may come first in PATH).
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const bool auth = Server().HasAuthentication();
    // User and password are always passed, empty for a server without them, so that the command in
    // args stays at the same position.
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QT_TESTCASE_SOURCEDIR "/sync/other_client.py"),
                        calendar.toString(),
                        auth ? QString::fromLatin1(DavServer::User) : QString(),
                        auth ? QString::fromLatin1(DavServer::Password) : QString()} +
                args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning("other_client.py %s failed", qPrintable(args.join(u' ')));
    return p.readAllStandardOutput();
}

// Puts the task into the first row, so the one added last is on top. A table without tasks has a
// blank first row; that one is filled and not pushed down.
void TestSyncEngine::Add(Side& side, const QStringList& task)
{
    StringTable& t = side.Table();
    if (!IsBlankTaskRow(t, 0))
        t.InsertRow(0);
    t.SetRow(0, task);
}

void TestSyncEngine::firstSyncBothWays_data()
{
    AddServerColumn();
    QTest::addColumn<int>("count");
    for (int server : {0, 1}) {
        const char* name = server == 0 ? "radicale" : "xandikos";
        // Two servers with three sizes give six rows. 0 tests an empty table against an empty
        // calendar, 1000 a sync that needs many writes.
        for (int count : {0, 1, 1000})
            QTest::addRow("%s, %d tasks", name, count) << server << count;
    }
}

void TestSyncEngine::firstSyncBothWays()
{
    QFETCH(int, count);
    const QUrl calendar = NewCalendar();
    Side here(*this, calendar), there(*this, calendar);
    QList<QStringList> rows;
    // Spreads the values over the fields with different periods, so that neighbours differ. Task
    // 35 is due on 5 February 2027 at 11:30 (35 % 24 = 11), has the project Home and high
    // priority, recurs with code 2 (35 % 11) and is done.
    for (int i = 0; i < count; ++i) {
        TaskRow task(QStringLiteral("Task %1; with, marks \\ and Ünïcode").arg(i));
        task.Due(QDate(2027, 1, 1).addDays(i % 400), QTime(i % 24, 30))
            .Project(i % 3 ? QStringLiteral("Home") : QString())
            .Priority(i % 2 ? QStringLiteral("1 - High") : QStringLiteral("3 - Low"))
            .Notes(QStringLiteral("line one\nline two %1").arg(i))
            .Recurs(i % 11);
        if (i % 5 == 0)
            task.Done();
        rows.append(task);
    }
    // With no rows the table keeps the state it started with, a blank row, which must not be sent
    // as a task.
    if (count > 0)
        here.Table().Assign(rows);

    SyncOutcome out = Sync(here);
    QVERIFY2(out.Complete(), qPrintable(out.error.message + out.problems.join(u' ')));
    QCOMPARE(out.counts.sent, count);
    QCOMPARE(out.counts.received, 0);
    QCOMPARE(here.state.items.size(), count);
    QCOMPARE(TasksOf(here.Table()).size(), count);  // each has its UID now

    // The other way: a dataset without tasks receives them all, as they were sent.
    out = Sync(there);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    QCOMPARE(out.counts.received, count);
    QCOMPARE(out.counts.sent, 0);
    // Compared by UID and not by row, as tasks may arrive in another order than they were made.
    QCOMPARE(TasksOf(there.Table()), TasksOf(here.Table()));

    // Nothing changed: nothing sent or received, in at most two requests (the first one
    // answered with the password).
    for (Side* side : {&here, &there}) {
        // On both sides: the one that sent must not get its own writes back, and the one that
        // received must not send them on.
        out = Sync(*side);
        QVERIFY2(out.Complete(), qPrintable(out.error.message));
        QCOMPARE(out.counts.sent + out.counts.received, 0);
        QVERIFY(out.changes.IsEmpty());
        QVERIFY2(requests <= 2, qPrintable(QString::number(requests)));
    }
}

// Also supplies the rows of deletionsBothWays, lostStateSendsNothingEqual and
// serverStoppedInTheMiddle, so it holds the server column and nothing more.
void TestSyncEngine::anotherClientsTodo_data()
{
    AddServerColumn();
    QTest::newRow("radicale") << 0;
    QTest::newRow("xandikos") << 1;
}

// Reads to-dos with properties the table has no column for, then changes one and checks that those
// properties are still on the server. A write that built the to-do from the table alone would
// delete them.
void TestSyncEngine::anotherClientsTodo()
{
    const QUrl calendar = NewCalendar();
    // Each property beyond the usual ones tests a rule of its own: a time in a named zone, a rule
    // for the second Sunday, two categories, two alarms, a relation and a private property.
    const QByteArray phone =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
        "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
        "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
        "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VTODO\r\nUID:phone-1\r\nDTSTAMP:20270101T080000Z\r\n"
        "LAST-MODIFIED:20270101T080000Z\r\nSUMMARY:Dentist\r\nDESCRIPTION:Bring the card\r\n"
        "LOCATION:Main Street 4\r\nDUE;TZID=Europe/Berlin:20270710T100000\r\n"
        "RRULE:FREQ=MONTHLY;BYDAY=2SU\r\nPRIORITY:2\r\nSTATUS:IN-PROCESS\r\n"
        "PERCENT-COMPLETE:40\r\nCATEGORIES:Health,Family\r\nRELATED-TO:parent-9\r\n"
        "X-PHONE-COLOR:blue\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Dentist\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
        "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:-P1D\r\nEND:VALARM\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n";
    OtherClient(calendar, {QStringLiteral("put")}, phone);
    OtherClient(calendar, {QStringLiteral("put")},
                ForeignTodo(QStringLiteral("phone-2"), QStringLiteral("Whole day"),
                            QStringLiteral("DUE;VALUE=DATE:20270301\r\nPRIORITY:7\r\n"
                                           "STATUS:COMPLETED\r\n")));
    OtherClient(calendar, {QStringLiteral("put")},
                ForeignTodo(QStringLiteral("phone-3"), QStringLiteral("In UTC"),
                            QStringLiteral("DUE:20270301T230000Z\r\n")));
    if (Server().Kind() == DavServerKind::Xandikos) {
        // An event in the same calendar is none of the tasks.
        const QUrl event = calendar.resolved(QUrl(QStringLiteral("event.ics")));
        Client()->Put(event,
                      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VEVENT\r\n"
                      "UID:event-1\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270102T100000Z\r\n"
                      "SUMMARY:Meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                      QString());
    }

    Side here(*this, calendar);
    const SyncOutcome out = Sync(here);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    // Three and not four where the event was added: the listing is of to-dos only.
    QCOMPARE(out.counts.received, 3);
    const StringTable& t = here.Table();
    QCOMPARE(TasksOf(t).keys(), (QStringList{"phone-1", "phone-2", "phone-3"}));
    // By the import's rules: the zone's time as local time, the first category as the project,
    // the place in the notes, the first alarm's lead, a rule the table cannot hold as none.
    const QStringList dentist{"40",
                              "Dentist",
                              Due(QDate(2027, 7, 10), QTime(10, 0)),
                              "Health",
                              "1 - High",
                              EncodeNotesText(QStringLiteral("Bring the card\n") +
                                              MessageText(msg::LocationInNotes) +
                                              QStringLiteral("Main Street 4")),
                              "",
                              "",
                              FormatAlarmCode(15, 0),
                              "0",
                              "phone-1"};
    // Whole row at once: 40 percent, PRIORITY:2 as "1 - High", Health of Health,Family, 15 minutes
    // from -PT15M, and "0" for the rule BYDAY=2SU.
    QCOMPARE(RowCells(t, RowOf(t, QStringLiteral("phone-1"))), dentist);
    QCOMPARE(Cell(t, QStringLiteral("phone-2"), Col(TaskField::Due)), Due(QDate(2027, 3, 1)));
    // The to-do has STATUS:COMPLETED but no percentage, so the status alone makes it 100. Its
    // PRIORITY:7 falls in the low range.
    QCOMPARE(Cell(t, QStringLiteral("phone-2"), Col(TaskField::Completion)), QStringLiteral("100"));
    QCOMPARE(Cell(t, QStringLiteral("phone-2"), Col(TaskField::Priority)),
             QStringLiteral("3 - Low"));
    // 23:00 UTC on 1 March is 00:00 on 2 March in Berlin, an hour ahead in winter.
    QCOMPARE(Cell(t, QStringLiteral("phone-3"), Col(TaskField::Due)), Due(QDate(2027, 3, 2)));

    // A change here reaches the other client, and what the table cannot hold stays there.
    StringTable& table = here.Table();
    // The index is used again after the sync, for the last comparison; that sync only sends, so
    // the task stays in its row.
    const int row = RowOf(table, QStringLiteral("phone-1"));
    table.SetCell(TaskField::TaskName, row, QStringLiteral("Dentist, at ten"));
    table.SetCell(TaskField::Completion, row, QStringLiteral("100"));
    QCOMPARE(Sync(here).counts.sent, 1);
    QString back = QString::fromUtf8(
        OtherClient(calendar, {QStringLiteral("get"), QStringLiteral("phone-1")}));
    // iCalendar folds long lines with a line break and a blank. They are joined again, for either
    // kind of line break, or a searched text could be split by a fold.
    back.replace(QStringLiteral("\r\n "), QString()).replace(QStringLiteral("\n "), QString());
    // The first three are the changes made here; the rest came from the phone and must have lasted
    // through the write, the second category and the second alarm among them.
    for (const char* kept :
         {"SUMMARY:Dentist\\, at ten", "STATUS:COMPLETED", "PERCENT-COMPLETE:100",
          "RRULE:FREQ=MONTHLY;BYDAY=2SU", "TZID:Europe/Berlin",
          "DUE;TZID=Europe/Berlin:20270710T100000", "RELATED-TO:parent-9", "X-PHONE-COLOR:blue",
          "TRIGGER;RELATED=END:-P1D", "TRIGGER:-PT15M", "LOCATION:Main Street 4", "Family"})
        QVERIFY2(back.contains(QLatin1String(kept)), qPrintable(kept + (u'\n' + back)));
    QCOMPARE(ServerTasks(calendar).value(QStringLiteral("phone-1")),
             ServerForm(RowCells(table, row)));
}

void TestSyncEngine::conflictsFieldByField_data()
{
    AddServerColumn();
    QTest::addColumn<bool>("laterHere");
    for (int server : {0, 1}) {
        const char* name = server == 0 ? "radicale" : "xandikos";
        QTest::addRow("%s, the later change here", name) << server << true;
        QTest::addRow("%s, the later change there", name) << server << false;
    }
}

void TestSyncEngine::conflictsFieldByField()
{
    QFETCH(bool, laterHere);
    const QUrl calendar = NewCalendar();
    Side here(*this, calendar), there(*this, calendar);
    // Both sides start from the same agreed task, so the engine can tell for each field which side
    // changed it.
    Add(here, TaskRow(QStringLiteral("Tax return")).Due(QDate(2027, 4, 30)).Notes("forms"));
    QVERIFY(Sync(here).Complete());
    QVERIFY(Sync(there).Complete());
    const QString uid = here.Table().Cell(TaskField::Spare, 0);

    // There: the name and the notes; here: the name and the due date.
    there.Table().SetCell(TaskField::TaskName, 0, QStringLiteral("Tax return 2026"));
    there.Table().SetCell(TaskField::Notes, 0, EncodeNotesText(QStringLiteral("forms\nreceipts")));
    // This side syncs first, so its change is on the server when the other one syncs; the conflict
    // is met and settled there.
    QCOMPARE(Sync(there).counts.sent, 1);
    here.Table().SetCell(TaskField::TaskName, 0, QStringLiteral("Taxes"));
    here.Table().SetCell(TaskField::Due, 0, Due(QDate(2027, 5, 31)));
    // The server's to-do was changed just now. An hour before or after leaves no doubt which is
    // later, however long the test takes.
    const QDateTime changedHere = Now().addSecs(laterHere ? 3600 : -3600);
    const SyncOutcome out = Sync(here, SyncOptions(changedHere));
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    // Only the name was changed on both sides. The notes were changed there and the due date here,
    // and such fields are merged without a conflict.
    QCOMPARE(out.counts.conflicts, 1);

    const QString winner = laterHere ? QStringLiteral("Taxes") : QStringLiteral("Tax return 2026");
    const QString loser = laterHere ? QStringLiteral("Tax return 2026") : QStringLiteral("Taxes");
    const StringTable& t = here.Table();
    QCOMPARE(Cell(t, uid, Col(TaskField::TaskName)), winner);
    // The due date from here is kept even when the other side is later, because the time decides a
    // field only if both sides changed it.
    QCOMPARE(Cell(t, uid, Col(TaskField::Due)), Due(QDate(2027, 5, 31)));
    // The value not kept is in the notes, under a line that says so.
    const QStringList notes = DecodeNotesText(Cell(t, uid, Col(TaskField::Notes))).split(u'\n');
    // Two lines of the merged notes, the line that explains, and the value not kept.
    QCOMPARE(notes.size(), 4);
    QCOMPARE(notes.mid(0, 2), (QStringList{"forms", "receipts"}));
    QVERIFY2(notes[2].contains(MessageText(msg::SyncFieldTaskName)), qPrintable(notes[2]));
    // The explaining line names the side the lost value came from: if the later change is here,
    // the lost one is the server's.
    QVERIFY2(notes[2].contains(MessageText(laterHere ? msg::SyncFromServer : msg::SyncFromHere)),
             qPrintable(notes[2]));
    QCOMPARE(notes[3], loser);

    // The merged task reaches the other side as it is here.
    QVERIFY(Sync(there).Complete());
    // The merge was written to the server by the sync above, so the other side takes it over whole
    // and finds no new conflict.
    QCOMPARE(TasksOf(there.Table()), TasksOf(here.Table()));
    QCOMPARE(ServerTasks(calendar), TasksOf(here.Table()));
}

void TestSyncEngine::deletionsBothWays_data()
{
    anotherClientsTodo_data();
}

// Four tasks go four ways: deleted here, purged there, deleted by a foreign client, and left
// alone. The counts after each sync show who learns of which deletion, and when.
void TestSyncEngine::deletionsBothWays()
{
    const QUrl calendar = NewCalendar();
    Side here(*this, calendar), there(*this, calendar);
    for (const char* name :
         {"Deleted here", "Done and purged", "Deleted by another client", "Stays"})
        Add(here, TaskRow(QString::fromLatin1(name)));
    QVERIFY(Sync(here).Complete());
    QVERIFY(Sync(there).Complete());
    // Finds a task's UID by its name, which is unique in this test; an empty string if there is
    // none. UIDs are fetched before anything is deleted.
    auto uidOf = [](const StringTable& t, const char* name) {
        for (int r = 0; r < t.RowCount(); ++r) {
            if (t.Cell(TaskField::TaskName, r) == QLatin1String(name))
                return t.Cell(TaskField::Spare, r);
        }
        return QString();
    };
    const QString deleted = uidOf(here.Table(), "Deleted here");
    const QString purged = uidOf(there.Table(), "Done and purged");
    const QString elsewhere = uidOf(here.Table(), "Deleted by another client");

    here.Table().DeleteRow(RowOf(here.Table(), deleted));
    // There: completed and purged to the task log, which is this computer's history only.
    there.Table().SetCell(TaskField::Completion, RowOf(there.Table(), purged),
                          QStringLiteral("100"));
    // A purge moves the completed task out of the table and into the log. For the sync it is then
    // a task missing from the table, like a deleted one.
    QCOMPARE(PurgeTasks(there.ws, PurgeMode::Completed, QDate(2027, 1, 5)), 1);
    OtherClient(calendar, {QStringLiteral("delete"), elsewhere});

    SyncOutcome out = Sync(here);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    // The server loses the task deleted here, and here loses the one the foreign client deleted.
    // The purge is not known yet, as the other side has not synced.
    QCOMPARE(out.counts.deletedThere, 1);
    QCOMPARE(out.counts.deletedHere, 1);  // the one the other client deleted
    out = Sync(there);
    QCOMPARE(out.counts.deletedThere, 1);  // purged
    // The task deleted on the first side and the one the foreign client deleted both reach this
    // side now.
    QCOMPARE(out.counts.deletedHere, 2);
    out = Sync(here);
    // The purged task, which the other side has just taken off the server.
    QCOMPARE(out.counts.deletedHere, 1);
    for (const Side* side : {&here, &there})
        QCOMPARE(TasksOf(side->ws.tasks).keys(), QStringList{uidOf(here.Table(), "Stays")});
    QCOMPARE(ServerTasks(calendar).keys(), TasksOf(here.Table()).keys());
    // The purged task is in that computer's task log; nothing deleted from the server is.
    QCOMPARE(there.ws.taskLog.Cell(LogField::TaskName, there.ws.taskLog.RowCount() - 1),
             QStringLiteral("Done and purged"));
    // A log without entries has one blank row, so a size of 1 with an empty name means that
    // nothing was logged.
    QCOMPARE(here.ws.taskLog.RowCount(), 1);
    QCOMPARE(here.ws.taskLog.Cell(LogField::TaskName, 0), QString());
}

void TestSyncEngine::deletedOnOneSideChangedOnTheOther_data()
{
    AddServerColumn();
    QTest::addColumn<bool>("deleterFirst");
    for (int server : {0, 1}) {
        const char* name = server == 0 ? "radicale" : "xandikos";
        QTest::addRow("%s, the deletion synced first", name) << server << true;
        QTest::addRow("%s, the change synced first", name) << server << false;
    }
}

// Three syncs, as the side that goes first needs a second turn. With the deletion first, the
// server loses the task, the changer puts it back with its change, and the deleter receives it.
// With the change first, the deleter finds a newer to-do than the one it deleted and takes it
// back.
void TestSyncEngine::deletedOnOneSideChangedOnTheOther()
{
    // Whichever side syncs first, the task is kept with the change.
    QFETCH(bool, deleterFirst);
    const QUrl calendar = NewCalendar();
    Side deleter(*this, calendar), changer(*this, calendar);
    Add(deleter, TaskRow(QStringLiteral("Plan the trip")));
    QVERIFY(Sync(deleter).Complete());
    QVERIFY(Sync(changer).Complete());
    deleter.Table().DeleteRow(0);
    changer.Table().SetCell(TaskField::TaskName, 0, QStringLiteral("Plan the trip to Rome"));
    for (Side* side : deleterFirst ? QList<Side*>{&deleter, &changer, &deleter}
                                   : QList<Side*>{&changer, &deleter, &changer}) {
        const SyncOutcome out = Sync(*side);
        QVERIFY2(out.Complete(), qPrintable(out.error.message + out.problems.join(u' ')));
    }
    for (Side* side : {&deleter, &changer}) {
        QCOMPARE(side->Table().Cell(TaskField::TaskName, 0),
                 QStringLiteral("Plan the trip to Rome"));
        // Exactly one task, so that bringing it back does not leave a second one next to it.
        QCOMPARE(TasksOf(side->Table()).size(), 1);
    }
    QCOMPARE(ServerTasks(calendar), TasksOf(changer.Table()));
}

void TestSyncEngine::changeMetOnTheWayIsMerged_data()
{
    AddServerColumn();
    QTest::addColumn<bool>("sameField");
    for (int server : {0, 1}) {
        const char* name = server == 0 ? "radicale" : "xandikos";
        QTest::addRow("%s, another field", name) << server << false;
        QTest::addRow("%s, the same field", name) << server << true;
    }
}

void TestSyncEngine::changeMetOnTheWayIsMerged()
{
    // Another client changes the to-do between the listing and the write: the write's If-Match
    // fails (412), which is no error but a change to merge.
    QFETCH(bool, sameField);
    const QUrl calendar = NewCalendar();
    Side here(*this, calendar);
    Add(here, TaskRow(QStringLiteral("Paint the fence")));
    QVERIFY(Sync(here).Complete());
    const QString uid = here.Table().Cell(TaskField::Spare, 0);
    here.Table().SetCell(TaskField::Project, 0, QStringLiteral("Garden"));

    SyncOptions options;
    // Ahead of the other client's change, which is made during the sync, so the value here wins
    // where both changed the same field.
    options.localChange = Now().addSecs(3600);
    bool changed = false;
    options.progress = [&](const SyncProgress& p) {
        // The callback is called at other steps as well and again for later writes. The flag lets
        // the foreign change happen once; otherwise the repeated write would be met by a new
        // change each time.
        if (p.step != SyncProgress::Step::Writing || changed)
            return;
        changed = true;
        // Either the project gets another value (Shed against Garden), which is a conflict, or
        // only the name is changed and both changes can stand.
        const QByteArray todo = sameField
                                    ? ForeignTodo(uid, QStringLiteral("Paint the fence"),
                                                  QStringLiteral("CATEGORIES:Shed\r\n"))
                                    : ForeignTodo(uid, QStringLiteral("Paint the fence white"));
        std::unique_ptr<CalDavClient> other = Client();
        // here.state is replaced only after the engine has run, so it still has the etag of the
        // first sync. That is the server's current one, and this Put goes through before the
        // engine's.
        const SyncItem item = here.state.items.value(uid);
        QCOMPARE(other->Put(CalDavClient::Resolve(calendar, item.href), todo, item.etag).outcome,
                 DavWriteResult::Outcome::Done);
    };
    const SyncOutcome out = Sync(here, options);
    // A check that fails inside the callback ends only the callback. This one makes sure that the
    // change was tried at all, as the test would prove nothing without it.
    QVERIFY(changed);
    QVERIFY2(out.Complete(), qPrintable(out.error.message + out.problems.join(u' ')));
    // The write that was refused is not counted, only the one made after the merge.
    QCOMPARE(out.counts.sent, 1);
    QCOMPARE(out.counts.conflicts, sameField ? 1 : 0);
    const StringTable& t = here.Table();
    QCOMPARE(t.Cell(TaskField::Project, 0), QStringLiteral("Garden"));
    QCOMPARE(t.Cell(TaskField::TaskName, 0), sameField ? QStringLiteral("Paint the fence")
                                                       : QStringLiteral("Paint the fence white"));
    // The project not kept stands at the end of the notes on a line of its own.
    if (sameField)
        QVERIFY(DecodeNotesText(t.Cell(TaskField::Notes, 0)).endsWith(QStringLiteral("\nShed")));
    QCOMPARE(ServerTasks(calendar), TasksOf(t));
}

void TestSyncEngine::lostStateSendsNothingEqual_data()
{
    anotherClientsTodo_data();
}

void TestSyncEngine::lostStateSendsNothingEqual()
{
    // The tasks are paired by UID again: what is equal (by what it means, not by its bytes:
    // another client wrote it) is neither sent nor received; what differs is merged.
    const QUrl calendar = NewCalendar();
    OtherClient(calendar, {QStringLiteral("put")},
                ForeignTodo(QStringLiteral("other-1"), QStringLiteral("Same"),
                            QStringLiteral("PRIORITY:2\r\n")));
    Side here(*this, calendar);
    QVERIFY(Sync(here).Complete());
    Add(here, TaskRow(QStringLiteral("Mine")));
    QVERIFY(Sync(here).Complete());
    here.Table().SetCell(TaskField::TaskName, RowOf(here.Table(), QStringLiteral("other-1")),
                         QStringLiteral("Changed while the state was lost"));
    // Only the address is left, as if the state file had been lost. The items with their agreed
    // texts are gone, so the engine cannot tell which side changed a field.
    here.state = SyncState();
    here.state.account.collection = calendar.toString(QUrl::FullyEncoded);
    const SyncOutcome out = Sync(here);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    // This is the renamed to-do alone; the task "Mine" is equal on both sides and causes no write.
    // Without an agreed text both names count as changed, hence the conflict.
    QCOMPARE(out.counts.sent, 1);
    QCOMPARE(out.counts.received, 1);  // the other name, kept in the notes
    QCOMPARE(out.counts.conflicts, 1);
    // The equal task is recorded again too, or the next sync would have to pair it anew.
    QCOMPARE(here.state.items.size(), 2);
    QCOMPARE(ServerTasks(calendar), TasksOf(here.Table()));
}

void TestSyncEngine::serverStoppedInTheMiddle_data()
{
    anotherClientsTodo_data();
}

void TestSyncEngine::serverStoppedInTheMiddle()
{
    DavServer& server = Server();
    const QUrl calendar = NewCalendar();
    Side here(*this, calendar);
    QList<QStringList> rows;
    for (int i = 0; i < 20; ++i)
        rows.append(TaskRow(QStringLiteral("Task %1").arg(i)));
    here.Table().Assign(rows);
    // Sync would give the UIDs itself, but the copy below needs them now to have keys. UIDs
    // already given must stay when Sync calls this again.
    PrepareSyncUids(here.Table());
    const Tasks before = TasksOf(here.Table());

    // The server stops answering in the middle of the writes (a request may reach it all the
    // same, and be done once it goes on).
    SyncOptions options;
    // Short, so that the paused server is soon given up; the second sync has the usual 30 seconds.
    options.timeoutMs = 1500;
    options.progress = [&](const SyncProgress& p) {
        // Seven writes are done at this point and the eighth is about to go out, which gives sent
        // = 7 below.
        if (p.step == SyncProgress::Step::Writing && p.done == 7)
            server.Pause();
    };
    SyncOutcome out = Sync(here, options);
    // Before any check: a failed QCOMPARE leaves the function at once, and the server would stay
    // paused for the tests that follow.
    server.Resume();
    QCOMPARE(out.error.kind, DavErrorKind::Unreachable);
    QCOMPARE(out.counts.sent, 7);
    QCOMPARE(TasksOf(here.Table()), before);  // nothing lost here
    QVERIFY(!here.state.lastError.isEmpty());

    out = Sync(here);
    QVERIFY2(out.Complete(), qPrintable(out.error.message));
    QCOMPARE(TasksOf(here.Table()), before);
    QCOMPARE(here.state.items.size(), 20);
    // The eighth write may have been carried out although its answer never came. The second sync
    // must find that to-do by its UID and not add another; ServerTasks would show a second one by
    // its name.
    QCOMPARE(ServerTasks(calendar), before);  // every task once
    QVERIFY(here.state.lastError.isEmpty());
}

void TestSyncEngine::twoDatasetsConverge_data()
{
    AddServerColumn();
    QTest::addColumn<quint32>("seed");
    // Takes a seed from the environment to repeat a failed run, for both servers alike. Otherwise
    // each server gets a random one.
    const QByteArray given = qgetenv("TASKLANE_SYNC_SEED");
    for (int server : {0, 1}) {
        const char* name = server == 0 ? "radicale" : "xandikos";
        const quint32 seed =
            given.isEmpty() ? QRandomGenerator::global()->generate() : given.toUInt();
        QTest::addRow("%s", name) << server << seed;
    }
}

void TestSyncEngine::twoDatasetsConverge()
{
    // Random edits on both datasets and by another client, syncs in any order between; then
    // each dataset syncs twice and the three hold the same tasks.
    QFETCH(quint32, seed);
    // All choices come from this one generator, so a seed fixes the order of edits and syncs. The
    // UIDs and times still differ from run to run.
    QRandomGenerator random(seed);
    const QString replay = QStringLiteral("seed %1 (TASKLANE_SYNC_SEED=%1 repeats it)").arg(seed);
    const QUrl calendar = NewCalendar();
    Side a(*this, calendar), b(*this, calendar);
    std::unique_ptr<CalDavClient> other = Client();
    int made = 0;
    // choices must not be empty; the upper bound is exclusive, so three choices give 0, 1 or 2.
    auto pick = [&](const QStringList& choices) {
        return choices[int(random.bounded(quint32(choices.size())))];
    };
    // The running number, shared with the foreign client's to-dos, makes each new name unique, so
    // tasks can be told apart in a failure.
    auto randomTask = [&] {
        TaskRow task(pick({"Call Ann", "Pay rent", "Water plants", "Fix the bike"}) +
                     QString::number(++made));
        if (random.bounded(2))
            task.Due(QDate(2027, 1, 1).addDays(random.bounded(60)),
                     QTime(int(random.bounded(24)), 0));
        task.Project(pick({"", "Home", "Work"})).Priority(pick({"", "1 - High", "3 - Low"}));
        return QStringList(task);
    };
    auto edit = [&](Side& side) {
        StringTable& t = side.Table();
        // The blank row of an empty table counts as no task. Then bounded(1) can only give 0, an
        // addition, as there is nothing to delete or change.
        const int rows = IsBlankTaskRow(t, 0) ? 0 : t.RowCount();
        const quint32 what = random.bounded(rows == 0 ? 1 : 5);
        const int row = rows ? int(random.bounded(quint32(rows))) : 0;
        switch (what) {
        case 0:
            Add(side, randomTask());
            break;
        case 1:
            t.DeleteRow(row);
            break;
        case 2:
            // Adds to the name instead of replacing it, so edits of one task on two sides really
            // differ from the agreed text and may conflict.
            t.SetCell(TaskField::TaskName, row, t.Cell(TaskField::TaskName, row) + u'!');
            break;
        case 3:
            t.SetCell(TaskField::Completion, row, pick({"0", "50", "100"}));
            break;
        default:
            t.SetCell(TaskField::Notes, row,
                      EncodeNotesText(DecodeNotesText(t.Cell(TaskField::Notes, row)) +
                                      QStringLiteral("\nnote %1").arg(random.bounded(100))));
        }
    };
    // The third party: it adds, deletes or changes a to-do without the engine. With an empty
    // calendar it can only add.
    auto editThere = [&] {
        const DavListResult list = other->ListTodos(calendar);
        const quint32 what = random.bounded(list.items.isEmpty() ? 1 : 3);
        if (what == 0) {
            const QString uid = Unique("other");
            other->Put(calendar.resolved(QUrl(uid + QStringLiteral(".ics"))),
                       ForeignTodo(uid, QStringLiteral("From the phone %1").arg(++made),
                                   QStringLiteral("PRIORITY:%1\r\n").arg(random.bounded(10))),
                       QString());
            return;
        }
        const DavItem item = list.items[int(random.bounded(quint32(list.items.size())))];
        const QUrl member = CalDavClient::Resolve(calendar, item.href);
        if (what == 1) {
            // The etag comes from the listing made just before, so the condition holds. The two
            // datasets learn of the deletion at their next sync.
            other->Delete(member, item.etag);
            return;
        }
        const DavMultigetResult got = other->Multiget(calendar, {item.href});
        if (got.objects.isEmpty())
            return;
        // Unfolds the lines first, since the expressions below match a property on one line and
        // would cut a folded summary in two.
        QString text =
            QString::fromUtf8(got.objects[0].data).replace(QStringLiteral("\r\n "), QString());
        const QString stamp = Now().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        text.replace(QRegularExpression(QStringLiteral("\r\nSUMMARY:([^\r]*)")),
                     QStringLiteral("\r\nSUMMARY:\\1 (phone)"));
        // The old time of change is taken out before a new one goes in, or the to-do would have
        // two. The new stamp is what lets this edit count as the later one.
        text.replace(QRegularExpression(QStringLiteral("\r\nLAST-MODIFIED:[^\r]*")), QString());
        text.replace(QStringLiteral("END:VTODO"),
                     QStringLiteral("LAST-MODIFIED:") + stamp + QStringLiteral("\r\nEND:VTODO"));
        other->Put(member, text.toUtf8(), item.etag);
    };
    for (int step = 0; step < 30; ++step) {
        // Out of five: two for edits on a, one each for edits on b, by the foreign client, and a
        // sync. Edits thus pile up between syncs and meet each other.
        switch (random.bounded(5)) {
        case 0:
        case 1:
            edit(a);
            break;
        case 2:
            edit(b);
            break;
        case 3:
            editThere();
            break;
        default: {
            const SyncOutcome out = Sync(random.bounded(2) ? a : b);
            QVERIFY2(out.Complete(), qPrintable(replay + u' ' + out.error.message));
        }
        }
    }
    // Two rounds are needed: in the first, a sends its edits and then b sends its own and merges.
    // In the second, a receives what b sent, and b anything a still had to write.
    for (Side* side : {&a, &b, &a, &b}) {
        const SyncOutcome out = Sync(*side);
        QVERIFY2(out.Complete(),
                 qPrintable(replay + u' ' + out.error.message + out.problems.join(u' ')));
    }
    const Tasks server = ServerTasks(calendar);
    // Compared with == inside QVERIFY2 and not with QCOMPARE, because the message then names the
    // seed that repeats the run.
    QVERIFY2(TasksOf(a.Table()) == server, qPrintable(replay));
    QVERIFY2(TasksOf(b.Table()) == server, qPrintable(replay));
}

void TestSyncEngine::wrongPassword()
{
    // xandikos asks for no password: radicale only. Refused once, told in words, nothing changed.
    CalDavClient client;
    client.SetCredentials(QString::fromLatin1(DavServer::User), SecretBytes("wrong"));
    SyncState state;
    state.account.collection = radicale->At(QStringLiteral("/ann/")).toString();
    // The state knows "u", which the table lacks, and the table has "v", which the state lacks. A
    // sync that went on would delete one and send the other; the refusal must come before both.
    state.items.insert(
        QStringLiteral("u"),
        {QStringLiteral("/ann/x/u.ics"), QStringLiteral("\"1\""), QByteArray("x"), {}, false});
    StringTable tasks = TaskTable({TaskRow(QStringLiteral("Mine")).Spare(QStringLiteral("v"))});
    SyncEngine engine(client);
    const SyncOutcome out = engine.Run(tasks, state, Now());
    QCOMPARE(out.error.kind, DavErrorKind::Auth);
    QCOMPARE(out.error.status, 401);
    QVERIFY2(out.error.message.contains(QLatin1String("refused the user name or the password")),
             qPrintable(out.error.message));
    // The password here is the word "wrong", so this checks that the message does not repeat it.
    QVERIFY(!out.error.message.contains(QLatin1String("wrong")));
    // At most one try without the password and one with it; repeated tries could get an account
    // locked.
    QVERIFY2(client.RequestCount() <= 2, qPrintable(QString::number(client.RequestCount())));
    QVERIFY(out.changes.IsEmpty());
    // The items stay as they were, so the next sync with the right password still knows what was
    // agreed.
    QCOMPARE(out.state.items.keys(), state.items.keys());
    QCOMPARE(out.state.lastError, out.error.message);
}

QTEST_GUILESS_MAIN(TestSyncEngine)
#include "test_sync_engine.moc"
