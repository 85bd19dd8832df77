/*
 * Checks how single values are coded as text in the data files: due dates, notes, priorities,
 * alarm codes, recurrences and names. Most tests are tables of rows that format a value, compare
 * the exact text and read it back where there is a reader. Due dates are day numbers counted from
 * 30 December 1899, with the time of day as the fraction. Text that cannot be read, or lies out of
 * range, has to give a fixed fallback value and not an error.
 */
#include "store/day_number.h"
#include "store/name_list.h"
#include "store/notes.h"
#include "store/task_codes.h"

#include <QTest>

class TestEncodings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatDayNumber_data();
    void formatDayNumber();
    void parseDue_data();
    void parseDue();
    void roundTripToTheSecond();
    void dayNumberConvention_data();
    void dayNumberConvention();
    void dueOutsideTheRangeIsNone_data();
    void dueOutsideTheRangeIsNone();
    void notes_data();
    void notes();
    void notesWithoutEscIsOneLine();
    void priorityLevel_data();
    void priorityLevel();
    void alarmCode_data();
    void alarmCode();
    void recurrenceReadsZeroWhenUnreadable();
    void nameListSortedUniqueFirstSpelling();
};

void TestEncodings::formatDayNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("date only") << 36526.0 << "36526";
    QTest::newRow("noon") << 36526.5 << "36526.5";
    // 10:17 is minute 617, and 617 / 1440 = 0.42847222..., which the text carries to ten decimals.
    QTest::newRow("10:17") << 36526.0 + (10 * 60 + 17) / 1440.0 << "36526.4284722222";
    // ParseDue also returns this number for text it cannot read.
    QTest::newRow("no due date") << 100000.0 << "100000";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("fraction only") << 0.25 << "0.25";
    QTest::newRow("tiny, no exponent") << 0.0000123 << "0.0000123";
    QTest::newRow("negative") << -1.5 << "-1.5";
    QTest::newRow("rounding carries") << 9.9999999999999999 << "10";
    // Large and tiny values are written out in full, never with an exponent.
    QTest::newRow("big, no exponent") << 1e20 << "100000000000000000000";
}

void TestEncodings::formatDayNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatDayNumber(value), text);
}

void TestEncodings::parseDue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "36526" << 36526.0;
    QTest::newRow("fraction") << "36526.5" << 36526.5;
    QTest::newRow("empty") << "" << 100000.0;
    // Only a point separates decimals, whatever the user's locale; "36526,5" is rejected as a
    // whole and not cut to 36526.
    QTest::newRow("comma is no separator") << "36526,5" << 100000.0;
    QTest::newRow("word") << "soon" << 100000.0;
    QTest::newRow("trailing junk") << "36526x" << 100000.0;
    // Blanks around the number are ignored, while any other extra character makes the text
    // unreadable.
    QTest::newRow("blanks") << " 36526 " << 36526.0;
    // The value is too large for a double, and infinity must not pass as a date.
    QTest::newRow("infinite") << "1e999" << 100000.0;
    QTest::newRow("sign only") << "-" << 100000.0;
}

void TestEncodings::parseDue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, which at 36526 is a few
    // milliseconds.
    QCOMPARE(ParseDue(text), value);
}

void TestEncodings::roundTripToTheSecond()
{
    // Every second of a day, on a few dates, survives text and back.
    for (const QDate date :
         {QDate(1999, 10, 11), QDate(2000, 1, 1), QDate(2026, 12, 31), QDate(1800, 3, 1)}) {
        // Steps of 7 seconds give 12343 moments a date, up to 23:59:54. As 7 and 60 share no
        // factor, every value of the seconds field occurs.
        for (int s = 0; s < 86400; s += 7) {
            const QDateTime moment(date, QTime(0, 0).addSecs(s));
            // One second is about 0.0000116 of a day, well above the last decimal written, so the
            // exact second can be recovered from the text.
            const double day = ParseDue(FormatDayNumber(DateTimeToDay(moment)));
            QCOMPARE(DayToDateTime(day), moment);
            // The 1800 date has a negative day number, so this also checks that its fraction does
            // not shift the day.
            QCOMPARE(WholeDay(day), int(QDate(1899, 12, 30).daysTo(date)));
        }
    }
    QCOMPARE(DateToDay(QDate(2000, 1, 1)), 36526.0);
    // Days run from 1 for Sunday to 7 for Saturday.
    QCOMPARE(DayOfWeekSundayFirst(QDate(2026, 12, 26)), 7);  // a Saturday
    QCOMPARE(DayOfWeekSundayFirst(QDate(2026, 12, 27)), 1);  // a Sunday
    // Midnight is no time of day.
    QCOMPARE(TimeOfDay(DateTimeToDay(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))), 0.0);
}

void TestEncodings::dayNumberConvention_data()
{
    // The integer part is the day, the fraction the time counted from that day: before the
    // epoch both count away from zero.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment");
    const auto at = [](int y, int m, int d, int h, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    // The -1 is 29 December, and .25 is six hours after that day's midnight. The number is smaller
    // than -1 although the moment is later, so plain comparison gives the wrong order before the
    // epoch.
    QTest::newRow("29 Dec 1899 06:00") << "-1.25" << at(1899, 12, 29, 6);
    QTest::newRow("28 Dec 1899 18:00") << "-2.75" << at(1899, 12, 28, 18);
    QTest::newRow("the epoch, 06:00") << "0.25" << at(1899, 12, 30, 6);
    QTest::newRow("1 Jan 1800, noon") << "-36522.5" << at(1800, 1, 1, 12);
    // 10:30 is 10.5 / 24 = 0.4375, an exact binary fraction.
    QTest::newRow("first day, 10:30") << "-657434.4375" << at(100, 1, 1, 10, 30);
    // 23 / 24 has no finite decimal form, so the text is made by FormatDayNumber and not typed in.
    QTest::newRow("last day, 23:00")
        << FormatDayNumber(2958465 + 23 / 24.0) << at(9999, 12, 31, 23);
}

void TestEncodings::dayNumberConvention()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);
    QCOMPARE(FormatDayNumber(DateTimeToDay(moment)), text);
    const double day = ParseDue(text);
    QCOMPARE(DayToDateTime(day), moment);
    QCOMPARE(WholeDay(day), int(QDate(1899, 12, 30).daysTo(moment.date())));
    // Splitting a number into day and time and joining them again must give it back, also below
    // zero, where the fraction has to take the sign of the day.
    QCOMPARE(DayNumber(WholeDay(day), TimeOfDay(day)), day);
    // Sorting and day arithmetic use a scale that grows with time.
    const double chronological = ChronologicalDay(day);
    // The expected value is the elapsed time in days, 86400000 ms each. For -1.25, which is 18
    // hours before the epoch, that is -0.75; for -2.75, which is 30 hours before it, -1.25.
    QCOMPARE(chronological,
             double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(moment)) / 86400000.0);
    QCOMPARE(FromChronologicalDay(chronological), day);
}

void TestEncodings::dueOutsideTheRangeIsNone_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("31 Dec 99") << "-657435";
    // The fraction counts forward from the day, so noon still belongs to the day before the first
    // one allowed.
    QTest::newRow("31 Dec 99, noon") << "-657435.5";
    QTest::newRow("1 Jan 10000") << "2958466";
    // Doubles of this size lie about 4.7e-10 apart, so the text reads as exactly 2958466, one day
    // too late.
    QTest::newRow("rounds up into 10000") << "2958465.99999999999";
    // Too large for a 32-bit int, so the range must be tested before the value is turned into a
    // whole day.
    QTest::newRow("far past") << "-1e15";
    QTest::newRow("far future") << "1e15";
}

void TestEncodings::dueOutsideTheRangeIsNone()
{
    QFETCH(QString, text);
    const double day = ParseDue(text);
    QCOMPARE(day, NoDueDate);
    // The same for a cell read as stored bytes.
    const QByteArray stored = text.toUtf8();
    QCOMPARE(ParseDue(QUtf8StringView(stored)), NoDueDate);
    double raw;
    // ParseDayNumber accepts these numbers, as it does not apply the date range. That gives a raw
    // value with which to check that DayToDate and WholeDay refuse it on their own. On failure
    // QVERIFY returns before raw is read.
    QVERIFY(ParseDayNumber(text, raw));
    QVERIFY(!DayToDate(raw).isValid());
    QCOMPARE(WholeDay(raw), NoDueDay);
    // Both ends of the range are included.
    QVERIFY(IsDueDateInRange(QDate(100, 1, 1)) && IsDueDateInRange(QDate(9999, 12, 31)));
    QVERIFY(!IsDueDateInRange(QDate(99, 12, 31)) && !IsDueDateInRange(QDate(1, 1, 1)));
}

void TestEncodings::notes_data()
{
    const QString esc(QChar(27));
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("decoded");
    // Empty text gives an empty cell, without the ESC that ends each line otherwise.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("one line") << "a"
                              << "a" + esc << "a";
    // An empty line is an ESC with nothing before it, so the two in a row keep the gap.
    QTest::newRow("empty middle line") << "a\n\nb"
                                       << "a" + esc + esc + "b" + esc << "a\n\nb";
    // ESC ends a line and does not separate two, so a final line break leaves no trace and is gone
    // after decoding.
    QTest::newRow("final break adds no line") << "a\nb\n"
                                              << "a" + esc + "b" + esc << "a\nb";
    QTest::newRow("tab becomes blank") << "x\ty"
                                       << "x y" + esc << "x y";
    QTest::newRow("CR LF lines") << "a\r\nb"
                                 << "a" + esc + "b" + esc << "a\nb";
}

void TestEncodings::notes()
{
    QFETCH(QString, plain);
    QFETCH(QString, cell);
    QFETCH(QString, decoded);
    const QString encoded = EncodeNotesText(plain);
    QCOMPARE(encoded, cell);
    // Tabs and line ends divide the cells and rows of a data file, so one inside a cell would
    // break the table.
    QVERIFY(!encoded.contains(u'\t') && !encoded.contains(u'\n') && !encoded.contains(u'\r'));
    QCOMPARE(DecodeNotesText(encoded), decoded);
}

void TestEncodings::notesWithoutEscIsOneLine()
{
    // A cell without any ESC is taken whole as one line.
    QCOMPARE(DecodeNotes(u"typed elsewhere"), QStringList{QStringLiteral("typed elsewhere")});
    // Text after the last ESC is dropped.
    QCOMPARE(DecodeNotes(QString(QStringLiteral("a") + QChar(27) + QStringLiteral("tail"))),
             QStringList{QStringLiteral("a")});
}

void TestEncodings::priorityLevel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    // The digit counts when it is the whole text or a blank follows it; the word after it is not
    // needed. So "1" is High, while "10" and "1-x" are None.
    QTest::newRow("high item") << "1 - High" << int(PriorityLevel::High);
    QTest::newRow("typed 1") << "1" << int(PriorityLevel::High);
    QTest::newRow("typed 2") << "2" << int(PriorityLevel::Medium);
    QTest::newRow("low item") << "3 - Low" << int(PriorityLevel::Low);
    QTest::newRow("10 is none") << "10" << int(PriorityLevel::None);
    QTest::newRow("1- without blank") << "1-x" << int(PriorityLevel::None);
    QTest::newRow("3x") << "3x" << int(PriorityLevel::None);
    QTest::newRow("word") << "urgent" << int(PriorityLevel::None);
    QTest::newRow("empty") << "" << int(PriorityLevel::None);
}

void TestEncodings::priorityLevel()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QCOMPARE(int(ReadPriorityLevel(text)), level);
}

void TestEncodings::alarmCode_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    // The amount is padded with blanks to three places, then come "=" and the unit: 0 minutes, 1
    // hours, 2 days, 3 weeks.
    QTest::newRow("15 minutes") << 15 << 0 << " 15=0";
    QTest::newRow("2 days") << 2 << 2 << "  2=2";
    QTest::newRow("at due time") << 0 << 0 << "  0=0";
    QTest::newRow("5 hours") << 5 << 1 << "  5=1";
    QTest::newRow("99 weeks") << 99 << 3 << " 99=3";
}

void TestEncodings::alarmCode()
{
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(QString, text);
    QCOMPARE(FormatAlarmCode(amount, unit), text);
    // The fixed place of "=" depends on the padding, for one digit as for two.
    QCOMPARE(text.indexOf(u'='), 3);
    const AlarmCode read = ReadAlarmCode(text);
    QCOMPARE(read.amount, amount);
    QCOMPARE(read.unit, unit);
}

void TestEncodings::recurrenceReadsZeroWhenUnreadable()
{
    QCOMPARE(ReadRecurrence(u""), 0);
    QCOMPARE(ReadRecurrence(u"x"), 0);
    QCOMPARE(ReadRecurrence(u"10"), 10);
    // Unreadable parts give 0=0, the same as an alarm at the due time, so a caller cannot tell the
    // two apart.
    const AlarmCode bad = ReadAlarmCode(u"ab=c");
    QCOMPARE(bad.amount, 0);
    QCOMPARE(bad.unit, 0);
}

void TestEncodings::nameListSortedUniqueFirstSpelling()
{
    NameList list;
    list.Assign({QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("alpha"),
                 QStringLiteral("Gamma")});
    // Sorting ignores case, and of "Alpha" and "alpha" the one given first stays.
    QCOMPARE(list.Names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                        QStringLiteral("Gamma")}));
    QVERIFY(list.Contains(QStringLiteral("ALPHA")));
    // Contains ignores case but IndexOf does not: the list holds "Alpha".
    QCOMPARE(list.IndexOf(QStringLiteral("alpha")), -1);  // exact text
    QVERIFY(!list.Add(QStringLiteral("BETA")));
    QVERIFY(list.Add(QString()));  // the empty name sorts first
    QCOMPARE(list.At(0), QString());
    // The old spelling has to go before "Beta" can be added, since Add refuses a name that differs
    // only in case.
    QVERIFY(list.Remove(QStringLiteral("beta")));
    QVERIFY(!list.Contains(QStringLiteral("Beta")));
    QVERIFY(list.Add(QStringLiteral("Beta")));
    // Stored cells are looked up as they are, without regard to case, ASCII or not.
    list.Assign({QStringLiteral("Home"), QString::fromUtf8("Büro"), QString()});
    QVERIFY(list.Contains(QUtf8StringView("HOME")));
    // The bytes c3 9c are the capital Ü, so case folding has to work on characters and not on
    // single bytes.
    QVERIFY(list.Contains(QUtf8StringView("B\xc3\x9cRO")));
    QVERIFY(list.Contains(QUtf8StringView("")));
    // The whole name must match: a beginning such as "Hom" is not enough, nor is u in place of ü.
    QVERIFY(!list.Contains(QUtf8StringView("Hom")));
    QVERIFY(!list.Contains(QUtf8StringView("Buro")));
    QVERIFY(list.Remove(QStringLiteral("Home")));
    // The lookup by stored bytes must follow a removal too, or a deleted name would still be
    // found.
    QVERIFY(!list.Contains(QUtf8StringView("home")));
}

QTEST_GUILESS_MAIN(TestEncodings)
#include "test_encodings.moc"
