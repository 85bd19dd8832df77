/*
 * Checks the calendar writer and reader against each other and against fixed texts: fields, due
 * dates, time zones, recurrence rules, alarms, escapes, line folding and encodings.
 * TasksToICalendar and LogToICalendar turn tables into calendar bytes, ReadICalendar turns bytes
 * into task rows with counts of what could not be kept, and ImportICalendarTasks puts such rows
 * into a task table. Many tests run both ways; others read calendars from the test data folder or
 * build them in place. All of them count on initTestCase() having set the local time zone to
 * Berlin, since due dates are stored in local time.
 */
#include "exchange/icalendar.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {
const QDate Day(2024, 6, 12);
// The time of export is handed to the writer, so the DTSTAMP in the output is known:
// 20240612T090000Z.
const QDateTime Now(Day, QTime(9, 0), Qt::UTC);

QByteArray ReadFixture(const char* name)
{
    // TEST_DATA_DIR is a string literal set by the build. A file that cannot be opened gives no
    // bytes, and the test then fails on its number of tasks.
    QFile f(QStringLiteral(TEST_DATA_DIR "/exchange/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The content lines of a calendar text, unfolded.
QStringList Lines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    // The text is decoded before the folds are taken out. A fold in the middle of a UTF-8
    // character would therefore leave replacement characters, so the tests on umlauts also show
    // that the writer folds between characters.
    text.replace(QStringLiteral("\r\n "), QString());
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Works on its own copy of the task. The units used here are 0 for minutes, 1 for hours, 2 for
// days and 3 for weeks.
QStringList WithAlarm(QStringList task, int amount, int unit)
{
    task[Col(TaskField::Alarm)] = FormatAlarmCode(amount, unit);
    return task;
}

QString Local(const QDate& date, const QTime& time = QTime(0, 0))
{
    // The text a due date is stored as: the day number plus the time as a fraction of a day, so
    // 10:30 adds 0.4375.
    return FormatDayNumber(DateToDay(date) + TimeToFraction(time));
}

// The to-do of a read calendar with the given name.
QStringList Named(const ICalendarTasks& calendar, const QString& name)
{
    // The first match counts. An unknown name gives an empty list, on which value() yields an
    // empty string while operator[] would read out of range.
    for (const QStringList& task : calendar.tasks) {
        if (task[Col(TaskField::TaskName)] == name)
            return task;
    }
    return {};
}
}  // namespace

class TestICalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyFieldComesBack_data();
    void everyFieldComesBack();
    void writesWhatOtherProgramsRead();
    void exportKeepsTheCalendarRules_data();
    void exportKeepsTheCalendarRules();
    void categoriesAreEscapedAndFolded_data();
    void categoriesAreEscapedAndFolded();
    void uidsStayAndDiffer();
    void logEntriesAreCompleted();
    void zonesBecomeLocalTime();
    void zoneTimesInAGapComeAfterIt_data();
    void zoneTimesInAGapComeAfterIt();
    void escapesAndFoldedLines();
    void lineEndsBetweenReads_data();
    void lineEndsBetweenReads();
    void windowsTextIsDecoded_data();
    void windowsTextIsDecoded();
    void rulesAndAlarms();
    void readsWhatTheTableCanHold();
    void leadsStayInTheDialogsRange_data();
    void leadsStayInTheDialogsRange();
    void onlyCalendarsAreRead();
    void importGoesToTheTop();
};

void TestICalendar::initTestCase()
{
    // Times in the fixtures are checked against a fixed local zone.
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it has read; tzset() makes it read TZ again. It has to happen
    // before a test converts a time.
    tzset();
}

void TestICalendar::everyFieldComesBack_data()
{
    QTest::addColumn<QStringList>("task");
    // The texts hold the characters that mean something in a calendar: comma, semicolon, backslash
    // and line break. The backslash at the end of the name would swallow what follows if it were
    // not escaped.
    const TaskRow full = TaskRow("Call Bob, then; ask \"why\"\\")
                             .Done("40")
                             .Due(Day, QTime(10, 30))
                             .Project("Smith, John")
                             .Priority("1 - High")
                             .Notes("first, line\n\nthird; line")
                             .Attach("/home/ann/Tax return 2023.ods")
                             .Assignee("Ann Lee");
    QTest::newRow("every field") << QStringList(full);
    // One row for each recurrence code, so a code added to the program is tested without a change
    // here.
    for (int code = 0; code < RecurrenceCount; ++code)
        QTest::addRow("recurrence %d", code) << QStringList(TaskRow("r").Due(Day).Recurs(code));
    QTest::newRow("alarm minutes") << WithAlarm(TaskRow("a").Due(Day, QTime(9, 0)), 15, 0);
    QTest::newRow("alarm at the due time") << WithAlarm(TaskRow("a").Due(Day, QTime(9, 0)), 0, 0);
    QTest::newRow("alarm hours") << WithAlarm(TaskRow("a").Due(Day, QTime(9, 0)), 5, 1);
    QTest::newRow("alarm days") << WithAlarm(TaskRow("a").Due(Day), 2, 2);
    // 99 is the largest amount a lead can have; leadsStayInTheDialogsRange covers what lies above
    // it.
    QTest::newRow("alarm weeks") << WithAlarm(TaskRow("a").Due(Day), 99, 3);
    QTest::newRow("alarm on a recurring task")
        << WithAlarm(TaskRow("a").Due(Day, QTime(9, 0)).Recurs(1), 15, 0);
    QTest::newRow("date only") << QStringList(TaskRow("d").Due(Day));
    QTest::newRow("no due date") << QStringList(TaskRow("n"));
    QTest::newRow("completed") << QStringList(TaskRow("c").Done());
    QTest::newRow("medium") << QStringList(TaskRow("p").Priority("2 - Medium"));
    QTest::newRow("low") << QStringList(TaskRow("p").Priority("3 - Low"));
    // This row and the two after it but one hold priorities that are not the usual labels. They
    // must come back as typed and not as the nearest standard label.
    QTest::newRow("typed priority") << QStringList(TaskRow("p").Priority("1"));
    QTest::newRow("translated priority") << QStringList(TaskRow("p").Priority("2 - Mittel"));
    QTest::newRow("no level") << QStringList(TaskRow("p").Priority("urgent"));
    QTest::newRow("address attachment")
        << QStringList(TaskRow("w").Attach("https://example.com/a?b=1"));
}

void TestICalendar::everyFieldComesBack()
{
    QFETCH(QStringList, task);
    // Written and read back in one go, so a mistake made the same way on both sides would pass;
    // writesWhatOtherProgramsRead checks the written lines themselves.
    const ICalendarTasks back = ReadICalendar(TasksToICalendar(TaskTable({task}), Now));
    QVERIFY(back.readable);
    QCOMPARE(back.tasks.size(), 1);
    // Only the fields before Spare can be compared as a whole: Spare went out empty and comes back
    // with a UID.
    QCOMPARE(back.tasks[0].mid(0, Col(TaskField::Spare)), task.mid(0, Col(TaskField::Spare)));
    QVERIFY(back.tasks[0][Col(TaskField::Spare)].endsWith("@tasklane"));  // the UID it was given
    QCOMPARE(back.recurrencesNotKept, 0);
    QCOMPARE(back.alarmsNotKept, 0);
}

void TestICalendar::writesWhatOtherProgramsRead()
{
    // Five tasks cover the combinations: due with a time, due on a date, a rule with and without a
    // due date, and a completed task with neither.
    const QByteArray bytes = TasksToICalendar(
        TaskTable({WithAlarm(TaskRow("timed")
                                 .Done("50")
                                 .Due(Day, QTime(10, 30))
                                 .Priority("2 - Medium")
                                 .Recurs(5),
                             15, 0),
                   TaskRow("dated").Due(Day).Priority("urgent"),
                   TaskRow("dated rule").Due(Day).Recurs(1), TaskRow("undated rule").Recurs(1),
                   TaskRow("undated").Done("100").Attach("/tmp/a b")}),
        Now);
    const QStringList lines = Lines(bytes);
    // contains() compares whole lines, so "DUE:20240612T103000" also proves that no Z follows: due
    // times are written as local time, while DTSTAMP is in UTC. Recurrence 5 gives the rule with
    // INTERVAL=2 and recurrence 1 the daily one.
    for (const char* line :
         {"BEGIN:VCALENDAR", "VERSION:2.0",
          "PRODID:-//Kestrel Bay//Tasklane PRO " TASKLANE_VERSION "//EN",
          "DTSTAMP:20240612T090000Z", "DUE:20240612T103000", "PERCENT-COMPLETE:50",
          "STATUS:IN-PROCESS", "PRIORITY:5", "RRULE:FREQ=WEEKLY;INTERVAL=2", "ACTION:DISPLAY",
          "TRIGGER;RELATED=END:-PT15M", "DUE;VALUE=DATE:20240612", "STATUS:NEEDS-ACTION",
          "X-TASKLANE-PRIORITY:urgent", "STATUS:COMPLETED", "ATTACH:file:///tmp/a%20b",
          "RRULE:FREQ=DAILY"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    QCOMPARE(lines.count("BEGIN:VTODO"), 5);
    // filter() looks for the text anywhere in a line, so it counts both DUE forms: one with a time
    // and two with a date.
    QCOMPARE(lines.filter("DUE").size(), 3);      // none for the undated tasks
    QCOMPARE(lines.filter("DTSTART").size(), 0);  // the due date anchors a rule
    // They belong to "timed" and "dated rule".
    QCOMPARE(lines.filter("RRULE").size(), 2);    // none for the undated rule
    QCOMPARE(lines.filter("X-TASKLANE-PRIORITY").size(), 1);
    QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
    // An alarm needs a due time to lead; the ones left out are counted.
    CalendarExportCount notKept;
    const QStringList undated = Lines(TasksToICalendar(
        TaskTable({WithAlarm(TaskRow("u"), 15, 0), WithAlarm(TaskRow("d").Due(Day), 15, 0),
                   WithAlarm(TaskRow("v"), 0, 2), TaskRow("none").Recurs(Recurrence::Weekly)}),
        Now, &notKept));
    QCOMPARE(undated.count("BEGIN:VALARM"), 1);
    // "u" and "v" have no due date and lose their alarms; "d" is due on a date without a time and
    // keeps its own. The weekly rule of the undated task is counted apart from the alarms.
    QCOMPARE(notKept.alarmsNotKept, 2);
    QCOMPARE(notKept.rulesNotKept, 1);
}

void TestICalendar::exportKeepsTheCalendarRules_data()
{
    QTest::addColumn<QStringList>("task");
    QTest::addColumn<QStringList>("written");  // content lines the to-do has
    QTest::addColumn<QStringList>("absent");   // what no line of it may hold
    // Dates at the far end must be written in full; the zeros in the last column stand for a date
    // that could not be formatted.
    QTest::newRow("last day the program takes")
        << QStringList(TaskRow("t").Due(QDate(9999, 12, 31), QTime(18, 0)))
        << QStringList{"DUE:99991231T180000"} << QStringList{"00000000"};
    QTest::newRow("after 3000, recurring")
        << QStringList(TaskRow("t").Due(QDate(3001, 1, 1)).Recurs(Recurrence::Yearly))
        << QStringList{"DUE;VALUE=DATE:30010101", "RRULE:FREQ=YEARLY"}
        << QStringList{"00000000", "DTSTART"};
    // The due date anchors a rule: a start equal to it would make the to-do end as it begins.
    QTest::newRow("recurring with a time")
        << QStringList(TaskRow("t").Due(Day, QTime(10, 30)).Recurs(Recurrence::Weekly))
        << QStringList{"DUE:20240612T103000", "RRULE:FREQ=WEEKLY"} << QStringList{"DTSTART"};
    QTest::newRow("rule without a due date")
        << QStringList(TaskRow("t").Recurs(Recurrence::Daily)) << QStringList{"SUMMARY:t"}
        << QStringList{"RRULE", "DTSTART", "DUE"};
    QTest::newRow("DEL and C1 controls")
        << QStringList(TaskRow(QString("a\u007fb\u0085c\u009fd")).Notes("x\u007fy"))
        << QStringList{"SUMMARY:abcd", "DESCRIPTION:xy"} << QStringList{"\u007f", "\u0085"};
    // Only the exact text "100" is done for the rest of the program.
    QTest::newRow("100 with a blank")
        << QStringList(TaskRow("t").Done("100 ")) << QStringList{"STATUS:IN-PROCESS"}
        << QStringList{"COMPLETED", "PERCENT-COMPLETE:100"};
    QTest::newRow("completed") << QStringList(TaskRow("t").Done("100"))
                               << QStringList{"STATUS:COMPLETED", "PERCENT-COMPLETE:100"}
                               << QStringList{"IN-PROCESS"};
    // An alarm unit the scheduler does not know rings at the due time.
    QStringList unknownUnit = TaskRow("t").Due(Day, QTime(9, 0));
    // An amount of 5 with the unit 7. The amount is dropped together with the unit, so the trigger
    // is PT0S and not five of some default unit.
    unknownUnit[Col(TaskField::Alarm)] = QStringLiteral("  5=7");
    QTest::newRow("unknown alarm unit")
        << unknownUnit << QStringList{"TRIGGER;RELATED=END:PT0S"} << QStringList{"PT5M"};
    // A task's own UID travels; one without gets the digest of its fields.
    QStringList withUid = TaskRow("t");
    // The Spare field is where a task keeps its UID between import and export.
    withUid[Col(TaskField::Spare)] = QStringLiteral("abc-1@example.org");
    QTest::newRow("own UID") << withUid << QStringList{"UID:abc-1@example.org"}
                             << QStringList{"@tasklane"};
}

void TestICalendar::exportKeepsTheCalendarRules()
{
    QFETCH(QStringList, task);
    QFETCH(QStringList, written);
    QFETCH(QStringList, absent);
    const QStringList lines = Lines(TasksToICalendar(TaskTable({task}), Now));
    // Cut off before the to-do, so the header lines of the calendar cannot satisfy or spoil a
    // check.
    const QStringList todo = lines.mid(lines.indexOf("BEGIN:VTODO"));
    for (const QString& line : written)
        QVERIFY2(todo.contains(line), qPrintable(line + " in " + todo.join(" | ")));
    // Stricter than the check above: the text may not occur even as part of a line.
    for (const QString& text : absent)
        QVERIFY2(todo.filter(text).isEmpty(), qPrintable(text + " in " + todo.join(" | ")));
}

void TestICalendar::categoriesAreEscapedAndFolded_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("written");  // the CATEGORIES value, unfolded
    QTest::newRow("semicolon") << "Work;Home"
                               << "Work\\;Home";
    QTest::newRow("comma") << "Smith, John"
                           << "Smith\\, John";
    // 120 characters that grow to 180 once the commas and semicolons are escaped, so the value
    // takes several folded lines and a fold can fall next to a backslash.
    const QString lists = QString("a,b;").repeated(30);
    QTest::newRow("a long list") << lists << QString("a\\,b\\;").repeated(30);
    // The limit counts octets, not characters: the escaped piece has 10 characters but 12 octets,
    // because each umlaut takes two. Twelve pieces make 144 octets.
    const QString umlauts = QString("Müll;Öl,").repeated(12);
    QTest::newRow("umlauts past the fold") << umlauts << QString("Müll\\;Öl\\,").repeated(12);
}

// The escapes go in before the lines are folded, so no line grows past 75 octets.
void TestICalendar::categoriesAreEscapedAndFolded()
{
    QFETCH(QString, project);
    QFETCH(QString, written);
    const QByteArray bytes = TasksToICalendar(
        TaskTable({TaskRow("t").Project(project).Notes(QString("long notes ").repeated(20))}), Now);
    // Splitting at the LF leaves the CR on the line, which is why 76 is allowed.
    for (const QByteArray& line : bytes.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the CR
    // Lines() has undone the folding, so the whole value must be there in one piece with its
    // escapes.
    QVERIFY(Lines(bytes).contains("CATEGORIES:" + written));
    const ICalendarTasks back = ReadICalendar(bytes);
    QCOMPARE(back.tasks.size(), 1);
    QCOMPARE(back.tasks[0][Col(TaskField::Project)], project);
}

void TestICalendar::uidsStayAndDiffer()
{
    // Gives the UID lines in the order of the tasks. The pattern is tied to the start of the line,
    // so a UID text inside another property is not picked up.
    auto uids = [](const StringTable& tasks, const QDateTime& now) {
        return Lines(TasksToICalendar(tasks, now)).filter(QRegularExpression("^UID:"));
    };
    const StringTable tasks = TaskTable({TaskRow("same"), TaskRow("same"), TaskRow("other")});
    const QStringList first = uids(tasks, Now);
    QCOMPARE(first.size(), 3);
    // Two tasks with the same fields still need different UIDs; a digest of the fields alone would
    // give them the same one.
    QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), 3);
    // The same tasks exported three days later keep their UIDs, so the time of export must not go
    // into them.
    QCOMPARE(uids(tasks, Now.addDays(3)), first);
    const QStringList changed =
        uids(TaskTable({TaskRow("same"), TaskRow("same"), TaskRow("other").Done()}), Now);
    // A change in one task leaves the UIDs of the others alone.
    QCOMPARE(changed.mid(0, 2), first.mid(0, 2));
    QVERIFY(changed[2] != first[2]);
}

void TestICalendar::logEntriesAreCompleted()
{
    StringTable log(LogTableColumns);
    // The placeholder in row 0 and the blank record give no to-do, so one is left of three rows.
    log.Assign({QStringList(),
                {"Filed", Local(Day, QTime(10, 30)), "Home", "1 - High",
                 FormatDayNumber(DateToDay(QDate(2024, 6, 20))), "", "", "Ann"},
                QStringList(LogTableColumns)});
    const QByteArray bytes = LogToICalendar(log, Now);
    const QStringList lines = Lines(bytes);
    QCOMPARE(lines.count("BEGIN:VTODO"), 1);
    QVERIFY(lines.contains("STATUS:COMPLETED"));
    // Berlin is two hours ahead of UTC in June, so the start of 20 June is 22:00 UTC on the 19th.
    QVERIFY(lines.contains("COMPLETED:20240619T220000Z"));  // local midnight of the logged day
    const ICalendarTasks back = ReadICalendar(bytes);
    QCOMPARE(back.tasks.size(), 1);
    QCOMPARE(back.tasks[0][Col(TaskField::Completion)], QString("100"));
    QCOMPARE(back.tasks[0][Col(TaskField::Due)], Local(Day, QTime(10, 30)));
    QCOMPARE(back.tasks[0][Col(TaskField::Assignee)], QString("Ann"));
}

void TestICalendar::zonesBecomeLocalTime()
{
    const ICalendarTasks calendar = ReadICalendar(ReadFixture("zones.ics"));
    QCOMPARE(calendar.tasks.size(), 8);
    // The expected times are Berlin's: 15:00 there is 09:00 in New York in June, 23:00 in January
    // is 17:00 in New York, and 11:00 in June is 18:00 in Tokyo. A floating time is taken as
    // local, and a task without a due date holds the text 100000.
    const QList<std::pair<const char*, QString>> expected = {
        {"New York call", Local(Day, QTime(15, 0))},  // EDT is six hours behind CEST
        {"Winter deadline in New York", Local(QDate(2024, 1, 15), QTime(23, 0))},
        {"UTC report", Local(Day, QTime(10, 0))},
        {"Whole day", Local(QDate(2024, 7, 1))},
        {"Tokyo by name", Local(Day, QTime(11, 0))},
        {"Office zone", Local(Day, QTime(14, 30))},
        {"Floating", Local(Day, QTime(7, 30))},
        {"No due date", QStringLiteral("100000")}};
    for (const auto& [name, due] : expected)
        QCOMPARE(Named(calendar, QString::fromUtf8(name)).value(Col(TaskField::Due)), due);
}

void TestICalendar::zoneTimesInAGapComeAfterIt_data()
{
    // Clocks went from 02:00 to 03:00 on the first days; the local zone is Berlin's.
    const QByteArray berlin =
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
        "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
        "END:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
        "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
        "END:STANDARD\r\nEND:VTIMEZONE\r\n";
    QTest::addColumn<QByteArray>("zone");  // the calendar's VTIMEZONE, if any
    QTest::addColumn<QByteArray>("due");
    // A skipped time is read with the offset from before the jump. For New York 02:30 at -05:00 is
    // 07:30 UTC, which is 08:30 in Berlin. The repeated 01:30 is read at -04:00, so it is 05:30
    // UTC and 06:30 in Berlin.
    QTest::addColumn<QString>("local");
    // 02:30 at +01:00 is 01:30 UTC, and by then Berlin is on summer time: 03:30. The next row must
    // give the same without a VTIMEZONE in the calendar.
    QTest::newRow("zone of the file") << berlin << QByteArray("TZID=Europe/Berlin:20270328T023000")
                                      << Local(QDate(2027, 3, 28), QTime(3, 30));
    QTest::newRow("zone by name") << QByteArray()
                                  << QByteArray("TZID=Europe/Berlin:20270328T023000")
                                  << Local(QDate(2027, 3, 28), QTime(3, 30));
    // 03:30 EDT, while Berlin is still on winter time.
    QTest::newRow("another zone by name")
        << QByteArray() << QByteArray("TZID=America/New_York:20270314T023000")
        << Local(QDate(2027, 3, 14), QTime(8, 30));
    // Clocks went back from 02:00 to 01:00: the first 01:30 is EDT's.
    QTest::newRow("a time passed twice")
        << QByteArray() << QByteArray("TZID=America/New_York:20271107T013000")
        << Local(QDate(2027, 11, 7), QTime(6, 30));
}

void TestICalendar::zoneTimesInAGapComeAfterIt()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, due);
    QFETCH(QString, local);
    // The due text starts with its TZID parameter, which is why a semicolon and not a colon
    // follows DUE.
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + zone +
                            "BEGIN:VTODO\r\nUID:gap@example.com\r\nSUMMARY:Gap\r\nDUE;" + due +
                            "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const ICalendarTasks calendar = ReadICalendar(text);
    QCOMPARE(calendar.tasks.size(), 1);
    QCOMPARE(calendar.tasks[0].value(Col(TaskField::Due)), local);
}

void TestICalendar::escapesAndFoldedLines()
{
    const ICalendarTasks calendar = ReadICalendar(ReadFixture("escapes.ics"));
    QCOMPARE(calendar.tasks.size(), 4);
    const QStringList first = calendar.tasks[0];
    QCOMPARE(first[Col(TaskField::TaskName)],
             QString("Order supplies, then call Bob; ask about the rent for the flat in München"));
    // The notes are compared as lines, and the empty one in the middle has to survive.
    QCOMPARE(DecodeNotes(first[Col(TaskField::Notes)]),
             QStringList({"First line",
                          "Second line with a comma, a semicolon; and a backslash \\ in it", "",
                          "After an empty line"}));
    QCOMPARE(first[Col(TaskField::Project)], QString("Smith, John"));
    QCOMPARE(first[Col(TaskField::Assignee)], QString("Jim Dolittle, ABC Industries"));
    QCOMPARE(first[Col(TaskField::Attachment)], QString("https://example.net/files/plan.pdf"));
    QCOMPARE(first[Col(TaskField::Priority)], QString("1 - High"));
    QCOMPARE(first[Col(TaskField::Completion)], QString("30"));

    const QStringList file = Named(calendar, "Local file");
    // A local file becomes a plain path, while the web address above stays an address.
    QCOMPARE(file[Col(TaskField::Attachment)], QString("/home/ann/Documents/Tax return 2023.ods"));
    QCOMPARE(file[Col(TaskField::Project)], QString("Home"));
    QCOMPARE(file[Col(TaskField::Completion)], QString("100"));
    QCOMPARE(file[Col(TaskField::Priority)], QString("3 - Low"));
    QCOMPARE(Named(calendar, "Medium")[Col(TaskField::Priority)], QString("2 - Medium"));
    QCOMPARE(Named(calendar, "Medium")[Col(TaskField::Completion)], QString("100"));
    // A priority that the calendar leaves undefined gives an empty field and not a middle level.
    QCOMPARE(Named(calendar, "Undefined priority")[Col(TaskField::Priority)], QString());
}

void TestICalendar::lineEndsBetweenReads_data()
{
    // Where the CR of "CONTACT:Dave" CR LF falls, from the end of the reader's first megabyte.
    QTest::addColumn<int>("crFromEnd");
    QTest::addColumn<QByteArray>("lineEnd");
    // The offset of the CR is the block size minus this number. With 1 the CR is the last byte of
    // the block and its LF the first of the next; with 2 the pair just fits; with 0 both fall into
    // the next block.
    QTest::newRow("CR last of the block") << 1 << QByteArray("\r\n");
    QTest::newRow("LF last of the block") << 2 << QByteArray("\r\n");
    QTest::newRow("CR LF next block") << 0 << QByteArray("\r\n");
    // Here the next block starts with text and not with an LF, so the reader must not drop its
    // first byte.
    QTest::newRow("lone CR last of the block") << 1 << QByteArray("\r");
}

void TestICalendar::lineEndsBetweenReads()
{
    QFETCH(int, crFromEnd);
    QFETCH(QByteArray, lineEnd);
    // Has to match the size of the blocks the reader works in; with another size there the test
    // would still pass but no longer hit the boundary.
    constexpr qsizetype Block = qsizetype(1) << 20;
    const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:";
    const QByteArray contact = "\r\nCONTACT:Dave";
    // The summary is stretched until "Dave" ends right before the wanted offset. For a crFromEnd
    // of 1 the CR then stands at 1048575.
    const QByteArray fill(Block - crFromEnd - head.size() - contact.size(), 'x');
    const QByteArray bytes = head + fill + contact + lineEnd + "DESCRIPTION:note" + lineEnd +
                             "END:VTODO\r\nEND:VCALENDAR\r\n";
    // Guards the sum above: the byte after "Dave" is the CR.
    QCOMPARE(bytes.indexOf("Dave") + 4, Block - crFromEnd);
    const ICalendarTasks calendar = ReadICalendar(bytes);
    QCOMPARE(calendar.tasks.size(), 1);
    QCOMPARE(calendar.tasks[0][Col(TaskField::Assignee)], QString("Dave"));
    // The name and the note must both come out whole: a CR kept as text would show in the name,
    // and a lost line end would join the two properties.
    QCOMPARE(DecodeNotes(calendar.tasks[0][Col(TaskField::Notes)]), QStringList{"note"});
}

void TestICalendar::windowsTextIsDecoded_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QByteArray>("contact");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("assignee");
    const QString cafe = QStringLiteral("Caf\u00e9 r\u00e9union");
    const QString euro = QStringLiteral("Ren\u00e9e \u20ac");
    // The literals are split after \xe9 because a \x escape takes all hex digits that follow, and
    // the "e" of the name is one. Byte 0x80 is the euro sign in Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 r\xe9union")
                                  << QByteArray("Ren\xe9"
                                                "e \x80")
                                  << cafe << euro;
    // The fold stands between the two bytes of one character, so the lines must be joined as bytes
    // before they are decoded.
    QTest::newRow("UTF-8 folded inside a character")
        << QByteArray("Caf\xc3\r\n \xa9 r\xc3\xa9union")
        << QByteArray("Ren\xc3\xa9"
                      "e \xe2\x82\xac")
        << cafe << euro;
    // One Windows line makes the file invalid UTF-8; the folded UTF-8 line stays UTF-8.
    QTest::newRow("both in one file") << QByteArray("Caf\xe9 r\xe9union")
                                      << QByteArray("Ren\xc3\r\n\t\xa9"
                                                    "e \xe2\x82\r\n \xac")
                                      << cafe << euro;
}

void TestICalendar::windowsTextIsDecoded()
{
    QFETCH(QByteArray, summary);
    QFETCH(QByteArray, contact);
    QFETCH(QString, name);
    QFETCH(QString, assignee);
    // The encodings differ from row to row, but the two texts that come out are the same.
    const ICalendarTasks calendar = ReadICalendar(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:1\r\nSUMMARY:" + summary +
        "\r\nCONTACT:" + contact + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    QCOMPARE(calendar.tasks.size(), 1);
    QCOMPARE(calendar.tasks[0][Col(TaskField::TaskName)], name);
    QCOMPARE(calendar.tasks[0][Col(TaskField::Assignee)], assignee);
}

void TestICalendar::rulesAndAlarms()
{
    const ICalendarTasks calendar = ReadICalendar(ReadFixture("rules_and_alarms.ics"));
    QCOMPARE(calendar.tasks.size(), 13);  // the event and the journal entry are passed over
    QVERIFY(Named(calendar, "An event, not a task").isEmpty());
    const QList<std::pair<const char*, Recurrence>> rules = {
        {"Weekly on its weekday", Recurrence::Weekly},
        {"Monthly on its day", Recurrence::Monthly},
        {"Work days as a daily rule", Recurrence::WeekDays},
        {"Yearly spelled out", Recurrence::Yearly},
        {"Second Tuesday", Recurrence::Once},
        {"Five times", Recurrence::Once}};
    // A rule the table has no code for becomes Once, so the task itself is kept.
    for (const auto& [name, code] : rules)
        QCOMPARE(Named(calendar, QString::fromUtf8(name)).value(Col(TaskField::Recurrence)),
                 QString::number(int(code)));
    // "Second Tuesday" and "Five times" are the two that could not be expressed.
    QCOMPARE(calendar.recurrencesNotKept, 2);

    // An alarm at a fixed moment is turned into its distance from the due time. 90 minutes stay
    // minutes, since they are no whole number of hours and still fit into two digits.
    const QList<std::pair<const char*, QString>> alarms = {
        {"Two hours before", FormatAlarmCode(2, 1)},
        {"Ninety minutes before the end", FormatAlarmCode(90, 0)},
        {"Two weeks before", FormatAlarmCode(2, 3)},
        {"At a fixed moment", FormatAlarmCode(90, 0)},
        {"From the start", FormatAlarmCode(12, 1)},
        {"After the due time", QString()},
        {"Not exact in two digits", QString()}};
    for (const auto& [name, code] : alarms)
        QCOMPARE(Named(calendar, QString::fromUtf8(name)).value(Col(TaskField::Alarm)), code);
    // The two with an empty code: one would ring after the due time, the other has no exact amount
    // in any unit.
    QCOMPARE(calendar.alarmsNotKept, 2);
}

// Nothing a to-do carries is dropped without a count; the due date follows from a start and a
// duration, and every date up to the end of 9999 is kept.
void TestICalendar::readsWhatTheTableCanHold()
{
    const ICalendarTasks calendar = ReadICalendar(ReadFixture("kept_and_counted.ics"));
    QCOMPARE(calendar.tasks.size(), 7);
    QCOMPARE(Named(calendar, "Two alarms").value(Col(TaskField::Alarm)), FormatAlarmCode(15, 0));
    // A task holds one alarm. The second one is dropped but counted, so the user can be told.
    QCOMPARE(calendar.alarmsNotKept, 1);
    QCOMPARE(Named(calendar, "Start and duration").value(Col(TaskField::Due)),
             Local(Day, QTime(11, 30)));
    // A start without a time plus a duration in days gives a due date without a time.
    QCOMPARE(Named(calendar, "Days from a start date").value(Col(TaskField::Due)),
             Local(QDate(2024, 6, 14)));
    // The table has no column for a place, so it is added to the notes as a line of its own.
    QCOMPARE(DecodeNotes(Named(calendar, "At the town hall").value(Col(TaskField::Notes))),
             QStringList({"Bring the keys", "Location: Town hall, room 2"}));
    QCOMPARE(Named(calendar, "Many categories").value(Col(TaskField::Project)), QString("Work"));
    QCOMPARE(Named(calendar, "In the next century").value(Col(TaskField::Due)),
             Local(QDate(2200, 1, 1), QTime(12, 0)));
    QCOMPARE(Named(calendar, "On the last day").value(Col(TaskField::Due)),
             Local(QDate(9999, 12, 31)));
}

void TestICalendar::leadsStayInTheDialogsRange_data()
{
    QTest::addColumn<QByteArray>("trigger");
    QTest::addColumn<QString>("alarm");
    // A lead is kept if some unit expresses it as a whole number up to 99. 120 minutes are too
    // many as minutes but make 2 hours, and 693 days make 99 weeks.
    QTest::newRow("99 minutes") << QByteArray("-PT99M") << FormatAlarmCode(99, 0);
    QTest::newRow("120 minutes in hours") << QByteArray("-PT120M") << FormatAlarmCode(2, 1);
    QTest::newRow("99 weeks") << QByteArray("-P693D") << FormatAlarmCode(99, 3);
    // 150 minutes are two and a half hours, 100 hours are four days and four hours, and 100 days
    // are fourteen weeks and two days, so no unit fits.
    QTest::newRow("150 minutes") << QByteArray("-PT150M") << QString();
    QTest::newRow("100 hours") << QByteArray("-PT100H") << QString();
    QTest::newRow("100 days") << QByteArray("-P100D") << QString();
}

// A lead the task dialog cannot show is not kept: saving the task from the dialog would
// change it.
void TestICalendar::leadsStayInTheDialogsRange()
{
    QFETCH(QByteArray, trigger);
    QFETCH(QString, alarm);
    const ICalendarTasks calendar =
        ReadICalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:1\r\nSUMMARY:a\r\n"
                      "DUE:20240612T100000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:" +
                      trigger + "\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    QCOMPARE(calendar.tasks.size(), 1);
    QCOMPARE(calendar.tasks[0][Col(TaskField::Alarm)], alarm);
    // The alarm is either kept or counted as lost; it cannot vanish without a trace.
    QCOMPARE(calendar.alarmsNotKept, alarm.isEmpty() ? 1 : 0);
}

void TestICalendar::onlyCalendarsAreRead()
{
    QVERIFY(!ReadICalendar("Task name\tDue date\r\n").readable);
    QVERIFY(!ReadICalendar(QByteArray()).readable);
    const ICalendarTasks empty =
        ReadICalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    // A calendar without to-dos is readable and has no tasks, which sets it apart from a file that
    // is no calendar at all.
    QVERIFY(empty.readable);
    QVERIFY(empty.tasks.isEmpty());
    // Calendars inside calendars are read to a bound; past it the file is refused.
    auto nested = [](int depth) {
        // The to-do and its alarm add two levels to the calendars around them: 62 calendars make
        // 64 levels and are read, 63 make 65 and are refused with a problem text.
        return ReadICalendar(QByteArray("BEGIN:VCALENDAR\r\n").repeated(depth) +
                             "BEGIN:VTODO\r\nSUMMARY:deep\r\nBEGIN:VALARM\r\nEND:VALARM\r\n"
                             "END:VTODO\r\n" +
                             QByteArray("END:VCALENDAR\r\n").repeated(depth));
    };
    const ICalendarTasks deep = nested(62);
    QCOMPARE(deep.tasks.size(), 1);
    QVERIFY(deep.problem.isEmpty());
    QVERIFY(nested(63).problem.contains("nested too deeply"));
    // The extension is enough, in upper or lower case and without a look at the contents.
    QVERIFY(IsICalendarFile("/x/tasks.ICS", QByteArray()));
    // With another extension the contents decide; a byte order mark, a blank before the text and
    // lower case do not get in the way.
    QVERIFY(IsICalendarFile("/x/tasks.txt", "\xEF\xBB\xBF begin:vcalendar\r\n"));
    QVERIFY(!IsICalendarFile("/x/tasks.txt", "Done?\tTask name\r\n"));
}

void TestICalendar::importGoesToTheTop()
{
    StringTable main = TaskTable({TaskRow("existing")});
    ICalendarTasks calendar;
    // The last row is blank, one empty cell for each column.
    calendar.tasks = {TaskRow("first"), TaskRow("second"), QStringList(TaskTableColumns)};
    const CalendarImport import = ImportICalendarTasks(main, calendar);
    // The blank row is inserted and counts as a row, but not as a task.
    QCOMPARE(import.added.rows, 3);
    QCOMPARE(import.added.tasks, 2);
    // Each row is put at the top in turn, so the calendar's order ends up reversed: the blank row,
    // added last, comes first, and the existing task moves to the end.
    QCOMPARE(Names(main), QStringList({"", "second", "first", "existing"}));
}

// Needs no GUI application: the calendar code works on bytes and tables only.
QTEST_GUILESS_MAIN(TestICalendar)
#include "test_icalendar.moc"
