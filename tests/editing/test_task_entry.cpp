/*
 * Checks the rules for a task entry without any dialog: how it becomes a table row and is read
 * back, when it is refused, what a new one starts with, and which date and time texts are
 * inserted. The _data slots list the cases, and the slot of the same name sets up a table or a
 * settings store where it needs one, makes the call and compares. Writing and reading aren't exact
 * opposites, since writing cleans the texts, so each direction has its own expected values.
 */
#include "base/date_texts.h"
#include "base/language.h"
#include "editing/task_entry.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/name_list.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/support/test_env.h"

#include <QTest>

// Lets a test keep a TaskEntry in a data column and fetch it again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(TaskEntry)

namespace {
// The entry most writing cases start from, each changing just the fields it is about. hasDue isn't
// set, so they also rest on a fresh entry having a due date. The TAB in the notes is there to
// become a blank when written.
TaskEntry FullEntry()
{
    TaskEntry e;
    e.name = QStringLiteral("Send the report");
    e.date = QDate(2024, 3, 8);
    e.time = QTime(16, 30);
    e.recurrence = 4;
    e.alarm = true;
    e.alarmAmount = 15;
    e.alarmUnit = 1;
    e.priority = QStringLiteral("2 - Medium");
    e.project = QStringLiteral("Beta");
    e.assignee = QStringLiteral("Ann");
    e.notes = QStringLiteral("first\tline\nsecond line");
    e.attachment = QStringLiteral("/home/ann/report.odt");
    e.completion = 40;
    return e;
}
}  // namespace

// A new case is one more row in a _data slot, with its values in the order and of the types of the
// addColumn calls.
class TestTaskEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheRowAsTheDialogDoes_data();
    void writesTheRowAsTheDialogDoes();
    void editReplacesItsRowAndGoesToTheTop();
    void readsARowBack_data();
    void readsARowBack();
    void validation_data();
    void validation();
    void refusalNamesTheDateAndItsWeekday();
    void newTaskDefaults_data();
    void newTaskDefaults();
    void moveToTopAbsentMeansYesForAddNoForEdit_data();
    void moveToTopAbsentMeansYesForAddNoForEdit();
    void insertionTexts_data();
    void insertionTexts();
};

void TestTaskEntry::writesTheRowAsTheDialogDoes_data()
{
    QTest::addColumn<TaskEntry>("entry");
    QTest::addColumn<QStringList>("cells");
    const QString esc(NotesLineEnd);
    // A plain sum works because the day is positive: 45359 + 0.6875 = 45359.6875. The last case
    // below shows a day where it wouldn't.
    const QString due =
        FormatDayNumber(DateToDay(QDate(2024, 3, 8)) + TimeToFraction(QTime(16, 30)));
    QTest::newRow("every field") << FullEntry()
                                 << QStringList{"40",
                                                "Send the report",
                                                due,
                                                "Beta",
                                                "2 - Medium",
                                                "first line" + esc + "second line" + esc,
                                                "/home/ann/report.odt",
                                                "Ann",
                                                " 15=1",
                                                "4",
                                                ""};
    // Switching the due date off changes the due cell alone: recurrence and alarm stay in the row.
    // The amount 5 is padded to three places, which gives "  5=3".
    TaskEntry off = FullEntry();
    off.hasDue = false;
    off.alarmAmount = 5;
    off.alarmUnit = 3;
    off.attachment = QStringLiteral("\"/home/ann/a file.txt\"");
    off.priority = QStringLiteral("urgent");
    off.notes.clear();
    QTest::newRow("due date off, alarm kept, quotes stripped, typed priority")
        << off << QStringList{"40", "Send the report",      "100000", "Beta",  "urgent",
                              "",   "/home/ann/a file.txt", "Ann",    "  5=3", "4",
                              ""};
    // A single leading quote is dropped as well, "2" isn't completed to "2 - Medium", and no alarm
    // gives an empty cell. Notes that end in a line break get one line-end mark, not a second one
    // for an empty last line.
    TaskEntry plain = FullEntry();
    plain.alarm = false;
    plain.attachment = QStringLiteral("\"half quoted");
    plain.priority = QStringLiteral("2");
    plain.project.clear();
    plain.completion = 100;
    plain.notes = QStringLiteral("one\n");
    QTest::newRow("no alarm, one quote, bare priority digit")
        << plain << QStringList{"100",       "Send the report", due,   "", "2",
                                "one" + esc, "half quoted",     "Ann", "", "4",
                                ""};
    // Pasted texts reach the table as the file keeps them: TAB, CR and LF as blanks.
    TaskEntry pasted = FullEntry();
    // Characters are replaced one for one, so CR LF leaves two blanks between "the" and "report".
    pasted.name = QStringLiteral("Send\tthe\r\nreport");
    pasted.priority = QStringLiteral("2\t- Medium");
    pasted.project = QStringLiteral("Be\nta");
    pasted.assignee = QStringLiteral("A\rnn");
    pasted.attachment = QStringLiteral("/home/ann/a\tb.odt");
    // This is day -1, and 16:30 is 0.6875 of a day, which together are written as -1.6875. The
    // plain sum, -0.3125, would be read as 30 December at 07:30.
    pasted.date = QDate(1899, 12, 29);
    QTest::newRow("typed texts cleaned, a time before 1899")
        << pasted
        << QStringList{"40",
                       "Send the  report",
                       "-1.6875",
                       "Be ta",
                       "2 - Medium",
                       "first line" + esc + "second line" + esc,
                       "/home/ann/a b.odt",
                       "A nn",
                       " 15=1",
                       "4",
                       ""};
}

void TestTaskEntry::writesTheRowAsTheDialogDoes()
{
    QFETCH(TaskEntry, entry);
    QFETCH(QStringList, cells);
    StringTable table(TaskTableColumns);
    // A new table already has one empty row, which becomes the older task. Without a row number
    // WriteTaskEntry inserts above it and replaces nothing.
    table.SetCell(TaskField::TaskName, 0, QStringLiteral("older task"));
    WriteTaskEntry(table, entry);
    QCOMPARE(table.RowCount(), 2);
    QStringList row;
    // Reading the cells by number checks the column order as well as the values.
    for (int f = 0; f < TaskTableColumns; ++f)
        row.append(table.Cell(f, 0));
    QCOMPARE(row, cells);
    QCOMPARE(table.Cell(TaskField::TaskName, 1), QStringLiteral("older task"));
}

void TestTaskEntry::editReplacesItsRowAndGoesToTheTop()
{
    StringTable table(TaskTableColumns);
    for (const char* name : {"a", "b", "c"}) {
        table.AppendRow({});
        table.SetCell(TaskField::TaskName, table.RowCount() - 1, QString::fromLatin1(name));
    }
    // Brings a, b and c to rows 0, 1 and 2, so that 2 below means c.
    table.DeleteRow(0);  // the empty first row
    TaskEntry e = ReadTaskEntry(table, 2, QDate(2024, 1, 1));
    e.name = QStringLiteral("c edited");
    // With the new row at the top, the old c would stand at 3 and b at 2. Removing row 2 after the
    // insertion without counting that shift would delete b and leave the old c.
    WriteTaskEntry(table, e, 2);
    QCOMPARE(table.RowCount(), 3);
    QCOMPARE(table.Cell(TaskField::TaskName, 0), QStringLiteral("c edited"));
    QCOMPARE(table.Cell(TaskField::TaskName, 1), QStringLiteral("a"));
    QCOMPARE(table.Cell(TaskField::TaskName, 2), QStringLiteral("b"));
}

void TestTaskEntry::readsARowBack_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<TaskEntry>("expected");
    // The same day is passed to ReadTaskEntry in readsARowBack(). A task without a due date gets
    // it as its date, so the two have to stay equal.
    const QDate today(2024, 5, 2);
    const QString esc(NotesLineEnd);
    TaskEntry full = FullEntry();
    // Reading turns the marks into line breaks and drops the one after the last line. The TAB of
    // FullEntry() can't come back, because the cell holds a blank in its place.
    full.notes = QStringLiteral("first line\nsecond line");
    QTest::newRow("every field") << QStringList{"40",
                                                "Send the report",
                                                FormatDayNumber(DateToDay(QDate(2024, 3, 8)) +
                                                                TimeToFraction(QTime(16, 30))),
                                                "Beta",
                                                "2 - Medium",
                                                "first line" + esc + "second line" + esc,
                                                "/home/ann/report.odt",
                                                "Ann",
                                                " 15=1",
                                                "4",
                                                ""}
                                 << full;
    // Text that is no number isn't an error: completion and recurrence stay as in a fresh entry,
    // and "soon" counts as no due date.
    TaskEntry none;
    none.name = QStringLiteral("x");
    none.hasDue = false;
    none.date = today;
    QTest::newRow("unreadable numbers")
        << QStringList{"abc", "x", "soon", "", "", "", "", "", "", "weekly", ""} << none;
    // A readable amount is enough for an alarm: 7 is kept, and the unreadable unit becomes 0.
    TaskEntry alarm = none;
    alarm.alarm = true;
    alarm.alarmAmount = 7;
    alarm.alarmUnit = 0;
    QTest::newRow("no due date, unreadable alarm unit")
        << QStringList{"", "x", "100000", "", "", "", "", "", "  7=x", "", ""} << alarm;
}

void TestTaskEntry::readsARowBack()
{
    QFETCH(QStringList, cells);
    QFETCH(TaskEntry, expected);
    StringTable table(TaskTableColumns);
    table.SetRow(0, cells);
    const TaskEntry e = ReadTaskEntry(table, 0, QDate(2024, 5, 2));
    // Fields are compared one by one, so a failure points to the field that differs.
    QCOMPARE(e.name, expected.name);
    QCOMPARE(e.hasDue, expected.hasDue);
    QCOMPARE(e.date, expected.date);
    QCOMPARE(e.time, expected.time);
    QCOMPARE(e.recurrence, expected.recurrence);
    QCOMPARE(e.alarm, expected.alarm);
    QCOMPARE(e.alarmAmount, expected.alarmAmount);
    QCOMPARE(e.alarmUnit, expected.alarmUnit);
    QCOMPARE(e.priority, expected.priority);
    QCOMPARE(e.project, expected.project);
    QCOMPARE(e.assignee, expected.assignee);
    QCOMPARE(e.notes, expected.notes);
    QCOMPARE(e.attachment, expected.attachment);
    QCOMPARE(e.completion, expected.completion);
}

void TestTaskEntry::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasDue");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("recurrence");
    QTest::addColumn<int>("message");
    const QDate friday(2024, 3, 8), saturday(2024, 3, 9), sunday(2024, 3, 10);
    // The message is the number of the refusal text, and 0 means the entry is accepted. A name is
    // refused only when it is entirely empty; the next case shows that a single blank passes.
    QTest::newRow("empty name") << "" << true << friday << 0 << 437;
    QTest::newRow("blank name is a name") << " " << true << friday << 0 << 0;
    QTest::newRow("week-day on Saturday") << "t" << true << saturday << 2 << 438;
    QTest::newRow("week-day on Sunday") << "t" << true << sunday << 2 << 438;
    // The weekday rule looks at the date even when the due date is off, so this is refused just as
    // with it on.
    QTest::newRow("week-day on Saturday, due date off") << "t" << false << saturday << 2 << 438;
    QTest::newRow("week-day on Friday") << "t" << true << friday << 2 << 0;
    QTest::newRow("week-end on Friday") << "t" << true << friday << 3 << 439;
    QTest::newRow("week-end on Sunday") << "t" << true << sunday << 3 << 0;
    QTest::newRow("daily on Saturday") << "t" << true << saturday << 1 << 0;
    // Due dates run from 1 January 100 to 31 December 9999, both included, and this one is a day
    // too early. Unlike the weekday rule, the range counts only while the due date is on, so the
    // next case passes.
    QTest::newRow("due in the year 99") << "t" << true << QDate(99, 12, 31) << 0 << 1100;
    QTest::newRow("year 99, due date off") << "t" << false << QDate(99, 12, 31) << 0 << 0;
    QTest::newRow("first day") << "t" << true << QDate(100, 1, 1) << 0 << 0;
    QTest::newRow("last day") << "t" << true << QDate(9999, 12, 31) << 0 << 0;
}

void TestTaskEntry::validation()
{
    QFETCH(QString, name);
    QFETCH(bool, hasDue);
    QFETCH(QDate, date);
    QFETCH(int, recurrence);
    QFETCH(int, message);
    // The fields not set here stay as a fresh entry has them, so a result of 0 also shows that
    // project, priority and assignee aren't required.
    TaskEntry e;
    e.name = name;
    e.hasDue = hasDue;
    e.date = date;
    e.recurrence = recurrence;
    QCOMPARE(CheckTaskEntry(e), message);
}

void TestTaskEntry::refusalNamesTheDateAndItsWeekday()
{
    TaskEntry e;
    e.name = QStringLiteral("t");
    e.date = QDate(2024, 3, 9);
    e.recurrence = 2;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The text is joined from the date, text 950, the weekday and the refusal itself. Date and
    // weekday follow the locale passed in, with a four-digit year; the other parts come from
    // MessageText(), which is given no locale.
    QCOMPARE(TaskEntryProblem(e, us), QStringLiteral("3/9/2024") + MessageText(950) +
                                          QStringLiteral("Saturday") + MessageText(438));
    const QLocale de(QLocale::German, QLocale::Germany);
    // 11 March 2024 is a Monday, which doesn't fit recurrence 3, the week-ends.
    e.date = QDate(2024, 3, 11);
    e.recurrence = 3;
    QCOMPARE(TaskEntryProblem(e, de), QStringLiteral("11.03.2024") + MessageText(950) +
                                          QStringLiteral("Montag") + MessageText(439));
    // The entry now breaks two rules, with an empty name and a Monday for week-ends. The name is
    // reported, so it comes first, and its text has no date in front.
    e.name.clear();
    QCOMPARE(TaskEntryProblem(e, de), MessageText(437));
}

void TestTaskEntry::newTaskDefaults_data()
{
    QTest::addColumn<QStringList>("settings");  // "Section/Name=value"
    QTest::addColumn<QStringList>("projectFilter");
    QTest::addColumn<bool>("hasDue");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("project");
    QTest::newRow("nothing stored") << QStringList{} << QStringList{} << false << 0 << "3 - Low"
                                    << "";
    // A stored 0 means due today and 1 means today plus the days in "Due date plus". With nothing
    // stored, a new task has no due date.
    QTest::newRow("due today") << QStringList{"Defaults/Due date=0"} << QStringList{} << true << 0
                               << "3 - Low"
                               << "";
    QTest::newRow("due in three days")
        << QStringList{"Defaults/Due date=1", "Defaults/Due date plus=3"} << QStringList{} << true
        << 3 << "3 - Low"
        << "";
    // The number is a position in the priority list, counted from 0, and position 3 is "1 - High".
    // A position past the end gives an empty priority, while a text that is no number falls back
    // to "3 - Low".
    QTest::newRow("high priority")
        << QStringList{"Other/DefaultPriority=3"} << QStringList{} << false << 0 << "1 - High"
        << "";
    QTest::newRow("priority without an item")
        << QStringList{"Other/DefaultPriority=9"} << QStringList{} << false << 0 << ""
        << "";
    QTest::newRow("unreadable priority")
        << QStringList{"Other/DefaultPriority=x"} << QStringList{} << false << 0 << "3 - Low"
        << "";
    // Positions count from 0 in the sorted list, Alpha then Beta, so 1 is Beta even though
    // newTaskDefaults() passes Beta first.
    QTest::newRow("default project by position")
        << QStringList{"Defaults/NoDefProject=0", "Defaults/Project=1"} << QStringList{} << false
        << 0 << "3 - Low"
        << "Beta";
    // The switch outweighs the stored position, which may remain in the settings unused.
    QTest::newRow("default project switched off")
        << QStringList{"Defaults/NoDefProject=1", "Defaults/Project=1"} << QStringList{} << false
        << 0 << "3 - Low"
        << "";
    QTest::newRow("default position past the end")
        << QStringList{"Defaults/NoDefProject=0", "Defaults/Project=5"} << QStringList{} << false
        << 0 << "3 - Low"
        << "";
    // A filter on one name decides the project alone, and "beta" is taken in the list's spelling.
    // When the list lacks the name, as in the next case, the project stays empty and the default
    // Alpha isn't used instead.
    QTest::newRow("one-name filter wins over the default")
        << QStringList{"Defaults/NoDefProject=0", "Defaults/Project=0"} << QStringList{"beta"}
        << false << 0 << "3 - Low"
        << "Beta";
    QTest::newRow("one-name filter not in the list selects nothing")
        << QStringList{"Defaults/NoDefProject=0", "Defaults/Project=0"} << QStringList{"Gamma"}
        << false << 0 << "3 - Low"
        << "";
    // Two names single out no project, so the default at position 0, Alpha, applies.
    QTest::newRow("two-name filter leaves the default")
        << QStringList{"Defaults/NoDefProject=0", "Defaults/Project=0"}
        << QStringList{"Alpha", "Beta"} << false << 0 << "3 - Low"
        << "Alpha";
}

void TestTaskEntry::newTaskDefaults()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, projectFilter);
    QFETCH(bool, hasDue);
    QFETCH(int, daysAhead);
    QFETCH(QString, priority);
    QFETCH(QString, project);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    for (const QString& s : settings) {
        // "Defaults/Due date plus=3" gives section "Defaults", name "Due date plus" and value "3".
        // Only the first slash separates the section, so a name could hold another one.
        const QString key = s.section(u'=', 0, 0);
        store.WriteString(key.section(u'/', 0, 0), key.section(u'/', 1), s.section(u'=', 1));
    }
    FilterState filter;
    filter.ProjectFilter.Assign(projectFilter);
    NameList projects;
    projects.Assign({QStringLiteral("Beta"), QStringLiteral("Alpha")});
    // 2024 is a leap year, so three days after this is 1 March; that case also crosses the end of
    // a month.
    const QDate today(2024, 2, 27);
    const TaskEntry e = NewTaskEntry(store, filter, projects, NameList(), today);
    QCOMPARE(e.hasDue, hasDue);
    QCOMPARE(e.date, today.addDays(daysAhead));
    QCOMPARE(e.priority, priority);
    QCOMPARE(e.project, project);
    QCOMPARE(e.assignee, QString());
    QCOMPARE(e.recurrence, 0);
    QVERIFY(!e.alarm);
}

void TestTaskEntry::moveToTopAbsentMeansYesForAddNoForEdit_data()
{
    QTest::addColumn<QString>("stored");  // empty: absent
    QTest::addColumn<bool>("afterAdd");
    QTest::addColumn<bool>("afterEdit");
    // With nothing stored, the second argument of MoveTaskToTop decides: true for an add, false
    // for an edit. A stored value overrides it for both.
    QTest::newRow("absent") << "" << true << false;
    QTest::newRow("on") << "1" << true << true;
    QTest::newRow("off") << "0" << false << false;
}

void TestTaskEntry::moveToTopAbsentMeansYesForAddNoForEdit()
{
    QFETCH(QString, stored);
    QFETCH(bool, afterAdd);
    QFETCH(bool, afterEdit);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // Absent means no key at all, so nothing is written for it; a key with an empty value would be
    // a different case.
    if (!stored.isEmpty())
        store.WriteString(QStringLiteral("Editing"), QStringLiteral("MoveToTop"), stored);
    QCOMPARE(MoveTaskToTop(store, true), afterAdd);
    QCOMPARE(MoveTaskToTop(store, false), afterEdit);
}

void TestTaskEntry::insertionTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dateTime");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDateTime morning(QDate(2024, 3, 9), QTime(9, 5, 7));
    // At exactly 00:00:00 the combined text is the date alone, while the time text on its own is
    // still written out.
    const QDateTime midnight(QDate(2024, 3, 9), QTime(0, 0));
    QTest::newRow("US") << us << morning << "3/9/2024"
                        << "9:05:07 AM"
                        << "3/9/2024 9:05:07 AM";
    QTest::newRow("German") << de << morning << "09.03.2024"
                            << "09:05:07"
                            << "09.03.2024 09:05:07";
    QTest::newRow("midnight leaves the time out") << de << midnight << "09.03.2024"
                                                  << "00:00:00"
                                                  << "09.03.2024";
}

void TestTaskEntry::insertionTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, now);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, dateTime);
    // The moment is passed in and not read from a clock, so the expected texts stay fixed.
    QCOMPARE(DateInsertText(now, locale), date);
    QCOMPARE(TimeInsertText(now, locale), time);
    QCOMPARE(DateTimeInsertText(now, locale), dateTime);
}

// Starts with a QCoreApplication, so tests here can't create widgets; those belong with the
// dialog's tests.
QTEST_GUILESS_MAIN(TestTaskEntry)
#include "test_task_entry.moc"
