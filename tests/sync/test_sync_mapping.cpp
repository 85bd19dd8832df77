// Another program's to-do changed here: only the properties of the changed field are replaced,
// and the to-do reads back as the task that was sent.
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/icalendar.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "sync/sync_mapping.h"
#include "sync/sync_state.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {
const QDateTime Now(QDate(2027, 2, 1), QTime(7, 30), QTimeZone::utc());

// A to-do as a phone writes it: a zone, a start, a rule none of the recurrences is, two alarms
// (the first relative to the start), two categories, a place, a link and a property of its own.
const QByteArray Phone = "BEGIN:VCALENDAR\r\n"
                         "VERSION:2.0\r\n"
                         "PRODID:-//Phone//EN\r\n"
                         "BEGIN:VTIMEZONE\r\n"
                         "TZID:Europe/Berlin\r\n"
                         "BEGIN:STANDARD\r\n"
                         "DTSTART:19701025T030000\r\n"
                         "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                         "TZOFFSETFROM:+0200\r\n"
                         "TZOFFSETTO:+0100\r\n"
                         "END:STANDARD\r\n"
                         "BEGIN:DAYLIGHT\r\n"
                         "DTSTART:19700329T020000\r\n"
                         "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                         "TZOFFSETFROM:+0100\r\n"
                         "TZOFFSETTO:+0200\r\n"
                         "END:DAYLIGHT\r\n"
                         "END:VTIMEZONE\r\n"
                         "BEGIN:VTODO\r\n"
                         "UID:phone-1\r\n"
                         "DTSTAMP:20270101T080000Z\r\n"
                         "LAST-MODIFIED:20270101T080000Z\r\n"
                         "SEQUENCE:2\r\n"
                         "SUMMARY:Dentist\r\n"
                         "DESCRIPTION:Bring the card\r\n"
                         "LOCATION:Main Street 4\r\n"
                         "DTSTART;TZID=Europe/Berlin:20270110T090000\r\n"
                         "DUE;TZID=Europe/Berlin:20270110T100000\r\n"
                         "RRULE:FREQ=MONTHLY;BYDAY=2SU\r\n"
                         "PRIORITY:2\r\n"
                         "STATUS:IN-PROCESS\r\n"
                         "PERCENT-COMPLETE:40\r\n"
                         "CATEGORIES:Health,Family\r\n"
                         "RELATED-TO:parent-9\r\n"
                         "X-PHONE-COLOR:blue\r\n"
                         "ATTACH;ENCODING=BASE64;VALUE=BINARY:QUJD\r\n"
                         "BEGIN:VALARM\r\n"
                         "ACTION:DISPLAY\r\n"
                         "DESCRIPTION:Dentist\r\n"
                         "TRIGGER:-PT15M\r\n"
                         "END:VALARM\r\n"
                         "BEGIN:VALARM\r\n"
                         "ACTION:AUDIO\r\n"
                         "TRIGGER;RELATED=END:-P1D\r\n"
                         "END:VALARM\r\n"
                         "END:VTODO\r\n"
                         "END:VCALENDAR\r\n";

// Whole days, UTC, a start with a duration, a weekly rule on a weekday.
QByteArray Todo(const QByteArray& lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:other-1\r\n"
           "DTSTAMP:20270101T080000Z\r\nSUMMARY:Other\r\n" +
           lines + "X-OTHER:kept\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// The content lines of a calendar, unfolded.
QStringList Lines(const QByteArray& text)
{
    QString t = QString::fromUtf8(text);
    t.replace(QStringLiteral("\r\n "), QString());
    return t.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString Local(const QDate& date, const QTime& time = QTime(0, 0))
{
    return FormatDayNumber(DayNumber(date, time));
}

struct Change {
    int field;
    QString value;
};
}  // namespace

Q_DECLARE_METATYPE(Change)

class TestSyncMapping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void onlyTheChangedFieldIsReplaced_data();
    void onlyTheChangedFieldIsReplaced();
    void theProgramsOwnTodoIsWrittenWhole();
    void rowsAndTheirAgreedCells();
};

void TestSyncMapping::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestSyncMapping::onlyTheChangedFieldIsReplaced_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("replaced");  // names of the lines that may change
    QTest::addColumn<QStringList>("wanted");    // lines the result has
    const auto names = [](std::initializer_list<const char*> n) {
        QStringList l;
        for (const char* x : n)
            l.append(QLatin1String(x));
        return l;
    };
    const QString location = MessageText(msg::LocationInNotes);
    QTest::newRow("summary") << Phone << Change{Col(TaskField::TaskName), "Dentist at ten"}
                             << names({"SUMMARY"}) << QStringList{"SUMMARY:Dentist at ten"};
    // The task's alarm rings 75 minutes before the due time (a quarter before the start, an
    // hour before the due time); with a new due date it still does, so it leads from the end.
    QTest::newRow("due, in the to-do's zone")
        << Phone << Change{Col(TaskField::Due), Local(QDate(2027, 7, 17), QTime(11, 0))}
        << names({"DUE", "TRIGGER"})
        << QStringList{"DUE;TZID=Europe/Berlin:20270717T110000", "TRIGGER;RELATED=END:-PT75M",
                       "TRIGGER;RELATED=END:-P1D"};
    QTest::newRow("due, a whole day, before the start")
        << Phone << Change{Col(TaskField::Due), Local(QDate(2027, 1, 8))}
        << names({"DUE", "DTSTART", "TRIGGER"})
        << QStringList{"DUE;VALUE=DATE:20270108", "TRIGGER;RELATED=END:-PT75M"};
    // Without a due date no alarm leads; the other program's alarms and rule stay for it.
    QTest::newRow("no due date") << Phone << Change{Col(TaskField::Due), "100000"} << names({"DUE"})
                                 << QStringList{"RRULE:FREQ=MONTHLY;BYDAY=2SU"};
    QTest::newRow("completed") << Phone << Change{Col(TaskField::Completion), "100"}
                               << names({"STATUS", "PERCENT-COMPLETE", "COMPLETED"})
                               << QStringList{"STATUS:COMPLETED", "PERCENT-COMPLETE:100",
                                              "COMPLETED:20270201T073000Z"};
    QTest::newRow("project") << Phone << Change{Col(TaskField::Project), "Work, office"}
                             << names({"CATEGORIES"})
                             << QStringList{"CATEGORIES:Work\\, office,Family"};
    QTest::newRow("no project") << Phone << Change{Col(TaskField::Project), ""}
                                << names({"CATEGORIES"}) << QStringList();
    QTest::newRow("priority") << Phone << Change{Col(TaskField::Priority), "3 - Low"}
                              << names({"PRIORITY"}) << QStringList{"PRIORITY:9"};
    QTest::newRow("notes, the place kept")
        << Phone
        << Change{Col(TaskField::Notes),
                  EncodeNotesText(QStringLiteral("Bring the card\nand the bill\n") + location +
                                  QStringLiteral("Main Street 4"))}
        << names({"DESCRIPTION"}) << QStringList{"DESCRIPTION:Bring the card\\nand the bill"};
    QTest::newRow("notes, another place")
        << Phone
        << Change{Col(TaskField::Notes), EncodeNotesText(QStringLiteral("Bring the card\n") +
                                                         location + QStringLiteral("Station Road"))}
        << names({"LOCATION"}) << QStringList{"LOCATION:Station Road"};
    QTest::newRow("notes, the place taken out")
        << Phone << Change{Col(TaskField::Notes), EncodeNotesText(QStringLiteral("Bring the card"))}
        << names({"LOCATION"}) << QStringList{"DESCRIPTION:Bring the card"};
    // The first alarm is the task's (a quarter before the start, an hour before the due time):
    // the new lead takes its place and the other alarm stays.
    QTest::newRow("alarm") << Phone << Change{Col(TaskField::Alarm), FormatAlarmCode(30, 0)}
                           << names({"ACTION", "DESCRIPTION", "TRIGGER"})
                           << QStringList{"TRIGGER;RELATED=END:-PT30M", "ACTION:AUDIO",
                                          "TRIGGER;RELATED=END:-P1D"};
    QTest::newRow("no alarm") << Phone << Change{Col(TaskField::Alarm), ""}
                              << names({"BEGIN", "END", "ACTION", "TRIGGER", "DESCRIPTION"})
                              << QStringList{"DESCRIPTION:Bring the card"};
    QTest::newRow("recurrence") << Phone << Change{Col(TaskField::Recurrence), "4"}
                                << names({"RRULE"}) << QStringList{"RRULE:FREQ=WEEKLY"};
    QTest::newRow("assignee") << Phone << Change{Col(TaskField::Assignee), "Ann Lee"}
                              << QStringList() << QStringList{"CONTACT:Ann Lee"};
    QTest::newRow("attached file")
        << Phone << Change{Col(TaskField::Attachment), "https://example.com/card"} << QStringList()
        << QStringList{"ATTACH:https://example.com/card",
                       "ATTACH;ENCODING=BASE64;VALUE=BINARY:QUJD"};
    const QByteArray utc = Todo("DUE:20270110T090000Z\r\n");
    QTest::newRow("due in UTC stays UTC")
        << utc << Change{Col(TaskField::Due), Local(QDate(2027, 1, 12), QTime(15, 0))}
        << names({"DUE"}) << QStringList{"DUE:20270112T140000Z"};
    const QByteArray day = Todo("DUE;VALUE=DATE:20270110\r\n");
    QTest::newRow("a whole day untouched by a new name")
        << day << Change{Col(TaskField::TaskName), "Renamed"} << names({"SUMMARY"})
        << QStringList{"DUE;VALUE=DATE:20270110", "X-OTHER:kept"};
    QTest::newRow("a duration gives way to a due date")
        << Todo("DTSTART:20270110T090000\r\nDURATION:PT2H\r\n")
        << Change{Col(TaskField::Due), Local(QDate(2027, 1, 11), QTime(12, 0))}
        << names({"DUE", "DURATION"})
        << QStringList{"DUE:20270111T120000", "DTSTART:20270110T090000"};
    // A weekly rule on Sundays no longer fits a Monday: the rule follows the new due date.
    QTest::newRow("a weekday rule follows the due date")
        << Todo("DUE;VALUE=DATE:20270110\r\nRRULE:FREQ=WEEKLY;BYDAY=SU\r\n")
        << Change{Col(TaskField::Due), Local(QDate(2027, 1, 11))} << names({"DUE", "RRULE"})
        << QStringList{"DUE;VALUE=DATE:20270111", "RRULE:FREQ=WEEKLY"};
}

void TestSyncMapping::onlyTheChangedFieldIsReplaced()
{
    QFETCH(QByteArray, server);
    QFETCH(Change, change);
    QFETCH(QStringList, replaced);
    QFETCH(QStringList, wanted);
    const CalendarTodo before = ReadTodoICalendar(server);
    QVERIFY(before.found);
    QStringList task = before.task;
    task[change.field] = change.value;

    const QByteArray updated = UpdateTodoICalendar(server, task, Now);
    QVERIFY(!updated.isEmpty());
    // Read back, it is the task that was sent.
    const CalendarTodo after = ReadTodoICalendar(updated);
    QVERIFY(after.found);
    QCOMPARE(after.task, ServerForm(task));
    QCOMPARE(after.modified, Now);
    // Every other line stays as it was; the stamps and the sequence move on.
    const QStringList lines = Lines(updated);
    replaced << QStringLiteral("DTSTAMP") << QStringLiteral("LAST-MODIFIED")
             << QStringLiteral("SEQUENCE");
    for (const QString& line : Lines(server)) {
        const QString name = line.section(QRegularExpression(QStringLiteral("[;:]")), 0, 0);
        if (!replaced.contains(name))
            QVERIFY2(lines.contains(line), qPrintable(line));
    }
    for (const QString& line : wanted)
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("DTSTAMP:20270201T073000Z")));
    if (server == Phone)
        QVERIFY(lines.contains(QStringLiteral("SEQUENCE:3")));
}

void TestSyncMapping::theProgramsOwnTodoIsWrittenWhole()
{
    // No to-do of that UID in the resource: nothing to change property by property.
    QStringList task = ReadTodoICalendar(Phone).task;
    task[Col(TaskField::Spare)] = QStringLiteral("another");
    QVERIFY(UpdateTodoICalendar(Phone, task, Now).isEmpty());
    const QByteArray whole = UpdatedTodoText(Phone, task, Now);
    QCOMPARE(ReadTodoICalendar(whole).task, ServerForm(task));
    QVERIFY(!whole.contains("X-PHONE-COLOR"));
    QVERIFY(whole.contains("LAST-MODIFIED:20270201T073000Z"));
}

void TestSyncMapping::rowsAndTheirAgreedCells()
{
    StringTable tasks(TaskTableColumns);
    const QStringList cells{"0", "Tax\x1b", "100000", "",  "",   "a\x1b b\x1b",
                            "",  "",        "",       "0", "u@x"};
    tasks.SetRow(0, cells);
    const QByteArray text = JoinCells(cells);
    QVERIFY(RowHasCells(tasks, 0, text));
    QCOMPARE(SplitCells(text), cells);
    // A row stored with fewer cells holds the same task.
    tasks.SetRow(1, cells.mid(0, 10));
    QVERIFY(RowHasCells(tasks, 1, JoinCells(cells.mid(0, 10))));
    // The digest the sync tells an unchanged table by: the same as of the agreed text.
    QCOMPARE(RowDigest(tasks, 0), TextDigest(text));
    QCOMPARE(RowDigest(tasks, 1), TextDigest(JoinCells(cells.mid(0, 10))));
    QVERIFY(RowDigest(tasks, 0) != RowDigest(tasks, 1));
    for (const QByteArray& other :
         {text.chopped(1), QByteArray(text + "x"), QByteArray(text + "\t"), QByteArray()})
        QVERIFY(!RowHasCells(tasks, 0, other));
    QCOMPARE(MemberName(QStringLiteral("phone-1")), QStringLiteral("phone-1.ics"));
    QVERIFY(MemberName(QStringLiteral("a/b@c"))
                .contains(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.ics$"))));
}

QTEST_GUILESS_MAIN(TestSyncMapping)
#include "test_sync_mapping.moc"
