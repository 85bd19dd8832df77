/*
 * Checks which dates a special-day rule falls on and how the rule table is edited. An "M" rule
 * names a day of the month; a "W" rule names a weekday, 1 for Sunday to 7 for Saturday, and which
 * one in the month, where 5 means the last. Lookups by single day are tested first, and the pass
 * over a whole month is then held against them. The remaining tests add, sort, delete and
 * range-check rules.
 */
#include "calendar/special_days.h"
#include "calendar/special_rules.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "tests/calendar/calendar_fixture.h"

#include <QTest>

namespace {
StringTable Rules(const QList<QStringList>& rows)
{
    return TableOf(SpecialTableColumns, rows);
}

// Looks up one date and returns the descriptions found. The list starts with a stale entry, so a
// lookup that appends without clearing shows up in each comparison. The returned flag must be true
// exactly when the list has entries. QCOMPARE leaves a function by a bare return, which does not
// fit one with a result, so a mismatch is printed as a warning.
QStringList On(const StringTable& rules, const QDate& date)
{
    QStringList found{"stale"};
    const bool any = GetSpecialDays(rules, date, found);
    if (any == found.isEmpty())
        qWarning("the result disagrees with the list");
    return found;
}
}  // namespace

class TestSpecialDays : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rulesFall_data();
    void rulesFall();
    void sameDateInTableOrder();
    void monthPassAgreesWithDayLookups();
    void editorTableRules();
    void ruleRanges_data();
    void ruleRanges();
};

void TestSpecialDays::rulesFall_data()
{
    QTest::addColumn<QStringList>("rule");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("falls");
    // The cells are description, kind, month, day, week and weekday; a rule leaves the cells of
    // the other kind empty.
    const QStringList leap{"Leap", "M", "2", "29", "", ""};
    QTest::newRow("29 Feb in a leap year") << leap << QDate(2000, 2, 29) << true;
    QTest::newRow("29 Feb not on 28 Feb") << leap << QDate(1999, 2, 28) << false;
    // A day that the month lacks must not roll over into the next one, as 29 February would to 1
    // March 1999 and 31 April to 1 May.
    QTest::newRow("29 Feb not on 1 Mar") << leap << QDate(1999, 3, 1) << false;
    QTest::newRow("31 April never")
        << QStringList{"X", "M", "4", "31", "", ""} << QDate(1999, 5, 1) << false;
    // May 1999 starts on a Saturday and has five Mondays; May 1998 starts on a Friday, four.
    const QStringList lastMonday{"Memorial", "W", "5", "", "5", "2"};
    // The Mondays of May 1999 are 3, 10, 17, 24 and 31, so the 24th is the fourth and not the
    // last. In May 1998 they end with the 25th, which is both.
    QTest::newRow("last Mon May 1999") << lastMonday << QDate(1999, 5, 31) << true;
    QTest::newRow("last Mon May 1999 not 24th") << lastMonday << QDate(1999, 5, 24) << false;
    QTest::newRow("last Mon May 1998") << lastMonday << QDate(1998, 5, 25) << true;
    // August 1999 starts on a Sunday.
    QTest::newRow("1st Sat Aug 1999")
        << QStringList{"A", "W", "8", "", "1", "7"} << QDate(1999, 8, 7) << true;
    QTest::newRow("2nd Sat Aug 1999")
        << QStringList{"A", "W", "8", "", "2", "7"} << QDate(1999, 8, 14) << true;
    QTest::newRow("last Sat Aug 1999")
        << QStringList{"A", "W", "8", "", "5", "7"} << QDate(1999, 8, 28) << true;
    // October 1999 starts on a Friday: the fifth Friday is the 29th.
    QTest::newRow("last Fri Oct 1999")
        << QStringList{"A", "W", "10", "", "5", "6"} << QDate(1999, 10, 29) << true;
    QTest::newRow("4th Fri Oct 1999")
        << QStringList{"A", "W", "10", "", "4", "6"} << QDate(1999, 10, 22) << true;
    QTest::newRow("other month") << QStringList{"A", "W", "9", "", "4", "6"} << QDate(1999, 10, 22)
                                 << false;
    QTest::newRow("placeholder row")
        << QStringList{"", "", "", "", "", ""} << QDate(1999, 1, 1) << false;
    QTest::newRow("unknown kind") << QStringList{"A", "Y", "1", "1", "", ""} << QDate(1999, 1, 1)
                                  << false;
    QTest::newRow("unreadable month")
        << QStringList{"A", "M", "x", "1", "", ""} << QDate(1999, 1, 1) << false;
    // 7 August 1999 is the first Saturday, so reading the empty week as 1 would make this rule
    // fall.
    QTest::newRow("unreadable week")
        << QStringList{"A", "W", "8", "", "", "7"} << QDate(1999, 8, 7) << false;
}

void TestSpecialDays::rulesFall()
{
    QFETCH(QStringList, rule);
    QFETCH(QDate, date);
    QFETCH(bool, falls);
    QCOMPARE(On(Rules({rule}), date), falls ? QStringList{rule[0]} : QStringList());
}

void TestSpecialDays::sameDateInTableOrder()
{
    // A damaged rule in between stops nothing.
    const StringTable rules = Rules({{"Zoe", "M", "8", "7", "", ""},
                                     {"Broken", "M", "8", "seven", "", ""},
                                     {"", "", "", "", "", ""},
                                     {"Ann", "W", "8", "", "1", "7"}});
    // 7 August 1999 is also the first Saturday, so both readable rules fall on it. Zoe comes first
    // because the lookup keeps the order of the rows and does not sort by name.
    QCOMPARE(On(rules, QDate(1999, 8, 7)), (QStringList{"Zoe", "Ann"}));
    QCOMPARE(On(rules, QDate(1999, 8, 8)), QStringList());
}

void TestSpecialDays::monthPassAgreesWithDayLookups()
{
    const StringTable rules = Rules({{"Leap", "M", "2", "29", "", ""},
                                     {"Last Sun", "W", "2", "", "5", "1"},
                                     {"First Sun", "W", "2", "", "1", "1"},
                                     {"31st", "M", "2", "31", "", ""},
                                     {"Tenth", "M", "2", "10", "", ""}});
    // February has 29 days in 2000 and 2004 but 28 in 1998, 1999 and 2100. In 1998 it starts on a
    // Sunday and has four of them, the last on the 22nd; in 2004 it has five, so the last Sunday
    // meets the leap day on the 29th.
    for (int year : {1998, 1999, 2000, 2004, 2100}) {
        const MonthSpecialDays month = SpecialDaysOfMonth(rules, year, 2);
        // The month result is indexed by day up to 31 whatever the length of the month, and the
        // days past its end must hold empty lists.
        for (int d = 1; d <= 31; ++d) {
            const QDate date(year, 2, d);
            QCOMPARE(month[d], date.isValid() ? On(rules, date) : QStringList());
        }
    }
}

void TestSpecialDays::editorTableRules()
{
    StringTable rules = Rules({{"", "", "", "", "", ""}});
    QVERIFY(AddSpecialRule(rules, {"bob", false, 3, 5, 1, 1}));
    // The fields are description, by week or not, month, day, week and weekday. This rule goes by
    // week, so its day 9 is not stored: the line below has an empty cell there.
    QVERIFY(AddSpecialRule(rules, {"Ann", true, 5, 9, 5, 2}));
    QVERIFY(!AddSpecialRule(rules, {"Ann", false, 1, 1, 1, 1}));
    // Only the exact text is a duplicate.
    QVERIFY(AddSpecialRule(rules, {"ann", false, 1, 1, 1, 1}));
    QVERIFY(!AddSpecialRule(rules, {"", false, 1, 1, 1, 1}));
    // Sorted without regard to case; the empty placeholder row is gone; unused fields empty.
    QCOMPARE(SpecialRuleLines(rules),
             (QStringList{"ann\tM\t1\t1\t\t", "Ann\tW\t5\t\t5\t2", "bob\tM\t3\t5\t\t"}));
    QCOMPARE(rules.RowCount(), 3);
    QCOMPARE(SpecialDescriptions(rules), (QStringList{"ann", "Ann", "bob"}));
    QCOMPARE(ReadSpecialRule(rules, 1).week, 5);

    // A hand-edited file in any order comes out sorted.
    StringTable scrambled = Rules({{"d"}, {"a"}, {"f"}, {"c"}, {"b"}, {"e"}, {"g"}});
    // These rows have one cell each, so only the description decides the order.
    SortSpecialDays(scrambled);
    QCOMPARE(SpecialDescriptions(scrambled), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    // Reading the cells directly shows that the rows themselves were moved and not just the list
    // that is returned.
    QStringList tableOrder;
    for (int r = 0; r < scrambled.RowCount(); ++r)
        tableOrder.append(scrambled.Cell(SpecialField::Description, r));
    QCOMPARE(tableOrder, SpecialDescriptions(scrambled));

    // Deleting goes by the exact text as well: "Ann" is still there to be deleted two lines on.
    QVERIFY(DeleteSpecialRule(rules, "ann"));
    QVERIFY(!DeleteSpecialRule(rules, "nobody"));
    QVERIFY(DeleteSpecialRule(rules, "Ann"));
    QVERIFY(DeleteSpecialRule(rules, "bob"));
    // The last rule gone: one empty row, which is the empty list.
    QCOMPARE(rules.RowCount(), 1);
    QVERIFY(SpecialRuleLines(rules).isEmpty());
    QVERIFY(SpecialDescriptions(rules).isEmpty());
}

void TestSpecialDays::ruleRanges_data()
{
    QTest::addColumn<bool>("byWeek");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("dayOrWeek");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("problem");
    // Week 31 and weekday 0 would both be out of range, but a rule by day of the month is not
    // checked for them.
    QTest::newRow("day") << false << 12 << 31 << 0 << "";
    QTest::newRow("day 0") << false << 1 << 0 << 0 << "the day must be 1 to 31";
    // A rule has no year, so February is allowed its leap day, and only the 30th is refused.
    QTest::newRow("29 February") << false << 2 << 29 << 0 << "";
    QTest::newRow("30 February") << false << 2 << 30 << 0 << "the day must be 1 to 29 in month 2";
    QTest::newRow("31 April") << false << 4 << 31 << 0 << "the day must be 1 to 30 in month 4";
    QTest::newRow("month 13") << false << 13 << 1 << 0 << "the month must be 1 to 12";
    QTest::newRow("last Sat") << true << 8 << 5 << 7 << "";
    QTest::newRow("week 6") << true << 8 << 6 << 7 << "the week must be 1 to 5";
    QTest::newRow("weekday 8") << true << 8 << 1 << 8 << "the weekday must be 1 to 7";
}

void TestSpecialDays::ruleRanges()
{
    QFETCH(bool, byWeek);
    QFETCH(int, month);
    QFETCH(int, dayOrWeek);
    QFETCH(int, weekday);
    QFETCH(QString, problem);
    // One number serves as both day and week; the kind of the rule decides which of the two is
    // checked.
    const SpecialRule rule{"X", byWeek, month, dayOrWeek, dayOrWeek, weekday};
    QString reason;
    QCOMPARE(ValidSpecialRule(rule, &reason), problem.isEmpty());
    // A valid rule must leave the reason empty.
    QCOMPARE(reason, problem);
}

QTEST_GUILESS_MAIN(TestSpecialDays)
#include "test_special_days.moc"
