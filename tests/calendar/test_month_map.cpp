/*
 * Checks how diary notes, special-day rules and tasks come together in the map of one month, and
 * the texts made from them. A shared fixture fills three tables for October 1999 and builds the
 * map from them, so each test that uses it starts from the same marks. The task marks can be
 * renewed on their own with MarkMonthTasks, and two tests rely on that. The hint and the day info
 * read the finished map, while the day report is made from the tables.
 */
#include "calendar/day_info.h"
#include "calendar/month_map.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/tasklist/task_fixture.h"

#include <QLocale>
#include <QTest>

namespace {
// October 1999: two special days and three open tasks on the 21st, a note on the 5th.
struct October {
    StringTable rules = TableOf(SpecialTableColumns, {{"Anniversary", "M", "10", "21", "", ""},
                                                      {"Fair", "W", "10", "", "3", "5"},
                                                      {"Halloween", "M", "10", "31", "", ""},
                                                      {"", "", "", "", "", ""}});
    StringTable diary =
        TableOf(DiaryTableColumns,
                {DiaryRow(QDate(1999, 10, 5), "note"), DiaryRow(QDate(1999, 10, 31), "party"),
                 DiaryRow(QDate(1999, 11, 5), "next month"), DiaryPlaceholder});
    // The tests address these rows by index: 0 is "Call Ann" and 3 is "Late night". A completion
    // of "99" still counts as open. The tasks of 30 September and 1 November would show up on days
    // 30 and 1 if only the day of the month were compared.
    StringTable tasks =
        TableOf(TaskTableColumns, {TaskRow("Call Ann").Due(QDate(1999, 10, 21), QTime(9, 0)),
                                   TaskRow("Done already").Due(QDate(1999, 10, 21)).Done(),
                                   TaskRow("Buy cake").Due(QDate(1999, 10, 21)).Done("99"),
                                   TaskRow("Late night").Due(QDate(1999, 10, 31), QTime(23, 30)),
                                   TaskRow("Unreadable").DueText("soon"), TaskRow("No date"),
                                   TaskRow("September").Due(QDate(1999, 9, 30), QTime(23, 59)),
                                   TaskRow("November").Due(QDate(1999, 11, 1)),
                                   TaskRow("Wrap gift").Due(QDate(1999, 10, 21))});
    MonthMap map;
    // The members above are initialised before this body runs, so the tables are filled when the
    // map is built. The map does not follow later table changes by itself.
    October() { BuildMonthMap(diary, rules, tasks, QDate(1999, 10, 21), map); }
};
}  // namespace

class TestMonthMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the first test. The day report expects the date as 10/21/1999 and
    // an English weekday, which must not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void marksOfTheMonth();
    void openTasksByDay();
    void dueTexts_data();
    void dueTexts();
    void hintAndDayInfo();
    void smartHint_data();
    void smartHint();
    void dayReport();
};

void TestMonthMap::marksOfTheMonth()
{
    const October f;
    QCOMPARE(f.map.Year(), 1999);
    QCOMPARE(f.map.Month(), 10);
    // The third Thursday of October 1999 is the 21st too.
    QCOMPARE(f.map.Day(21).DayMark, int(MonthDayInfo::Special));
    QCOMPARE(f.map.Day(21).SpecialText, QStringLiteral("Anniversary\r\nFair"));
    QCOMPARE(f.map.Day(5).DayMark, int(MonthDayInfo::Diary));
    QCOMPARE(f.map.Day(31).DayMark, int(MonthDayInfo::Both));
    QCOMPARE(f.map.Day(31).SpecialText, QStringLiteral("Halloween"));
    QCOMPARE(f.map.Day(6).DayMark, int(MonthDayInfo::None));
    QVERIFY(f.map.Day(6).SpecialText.isEmpty());
}

void TestMonthMap::openTasksByDay()
{
    October f;
    QVERIFY(f.map.Day(21).HasTasks);
    QCOMPARE(f.map.Day(21).TaskNames, QStringLiteral("Call Ann\nBuy cake\nWrap gift"));
    // Only the whole-day part of the due value counts.
    QCOMPARE(f.map.Day(31).TaskNames, QStringLiteral("Late night"));
    QCOMPARE(f.map.Day(1).TaskNames, QString());
    // The day number goes into the failure message, since the loop alone would not tell which day
    // was marked.
    for (int d = 1; d <= 31; ++d) {
        if (d != 21 && d != 31)
            QVERIFY2(!f.map.Day(d).HasTasks, qPrintable(QString::number(d)));
    }
    // The task marks alone follow a change of the tasks; the other marks stay.
    f.tasks.SetCell(TaskField::Completion, 0, QStringLiteral("100"));
    f.tasks.SetCell(TaskField::Due, 3, FormatDayNumber(DateToDay(QDate(1999, 10, 30))));
    // The call must also clear old marks: "Late night" moves from the 31st to the 30th and may not
    // stay on both, and "Call Ann" drops out at 100.
    MarkMonthTasks(f.tasks, f.map);
    QCOMPARE(f.map.Day(21).TaskNames, QStringLiteral("Buy cake\nWrap gift"));
    QVERIFY(!f.map.Day(31).HasTasks);
    QCOMPARE(f.map.Day(30).TaskNames, QStringLiteral("Late night"));
    QCOMPARE(f.map.Day(31).DayMark, int(MonthDayInfo::Both));
}

void TestMonthMap::dueTexts_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("day");  // 0: not marked in October 1999
    // Day 36454 is 21 October 1999 and the fraction is the time of day, so .9375 means 22:30. The
    // month therefore runs from 36434 to 36464, and a fraction never rounds up to the next day.
    QTest::newRow("written form") << "36454.9375" << 21;
    QTest::newRow("whole day") << "36454" << 21;
    QTest::newRow("blanks") << " 36454 " << 21;
    QTest::newRow("plus sign") << "+36454.5" << 21;
    QTest::newRow("exponent") << "3.6454e4" << 21;
    QTest::newRow("last of September") << "36433.999" << 0;
    QTest::newRow("last of October") << "36464.99" << 31;
    QTest::newRow("first of November") << "36465" << 0;
    QTest::newRow("negative") << "-36454" << 0;
    QTest::newRow("comma") << "36454,5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no due date") << "100000" << 0;
}

void TestMonthMap::dueTexts()
{
    QFETCH(QString, due);
    QFETCH(int, day);
    const StringTable tasks = TableOf(TaskTableColumns, {TaskRow("T").DueText(due)});
    MonthMap map;
    map.SetMonth(QDate(1999, 10, 1));
    MarkMonthTasks(tasks, map);
    // Days count from 1, so an expected day of 0 matches none and the whole month must be
    // unmarked.
    for (int d = 1; d <= 31; ++d)
        QCOMPARE(map.Day(d).HasTasks, d == day);
}

void TestMonthMap::hintAndDayInfo()
{
    const October f;
    QCOMPARE(MonthDayHint(f.map, 21),
             QStringLiteral("Anniversary\r\nFair\nCall Ann\nBuy cake\nWrap gift"));
    QCOMPARE(MonthDayHint(f.map, 30), QString());
    // The 5th has only a diary note, and a note adds nothing to the hint.
    QCOMPARE(MonthDayHint(f.map, 5), QString());
    const QStringList dayInfo = DayInfoLines(f.rules, f.map, QDate(1999, 10, 21));
    QCOMPARE(dayInfo, (QStringList{"Anniversary", "Fair", "", "Tasks to do:", "Call Ann",
                                   "Buy cake", "Wrap gift"}));
    // The caption line is there on a day without anything.
    QCOMPARE(DayInfoLines(f.rules, f.map, QDate(1999, 10, 6)), (QStringList{"", "Tasks to do:"}));
}

void TestMonthMap::smartHint_data()
{
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("message");
    // The 21st is special and is tomorrow here too, yet the answer is 219: the selected day has to
    // be today before tomorrow's special days matter.
    QTest::newRow("another day") << QDate(1999, 10, 21) << QDate(1999, 10, 20) << 219;
    QTest::newRow("special tomorrow") << QDate(1999, 10, 20) << QDate(1999, 10, 20) << 220;
    // Being special today is not enough, because the 22nd has no rule.
    QTest::newRow("special today only") << QDate(1999, 10, 21) << QDate(1999, 10, 21) << 221;
    QTest::newRow("nothing tomorrow") << QDate(1999, 10, 10) << QDate(1999, 10, 10) << 221;
}

void TestMonthMap::smartHint()
{
    QFETCH(QDate, selected);
    QFETCH(QDate, today);
    QFETCH(int, message);
    const October f;
    QCOMPARE(SmartHintMessage(DecideSmartHint(f.rules, selected, today)), message);
}

void TestMonthMap::dayReport()
{
    const October f;
    // 21 October is day 294, the 273 days up to the end of September plus 21. The finished task is
    // left out, and the one at 99 is listed.
    QCOMPARE(DayReportLines(f.diary, f.rules, f.tasks, QDate(1999, 10, 21)),
             (QStringList{"10/21/1999", "Thursday", "Day: 294/365", "Week: 42/53", "Anniversary",
                          "Fair", "", "Tasks to do:", "Call Ann", "Buy cake", "Wrap gift"}));
}

QTEST_GUILESS_MAIN(TestMonthMap)
#include "test_month_map.moc"
