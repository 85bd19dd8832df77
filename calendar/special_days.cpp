/*
 * Works out on which day of a month each special-day rule falls and collects the descriptions in
 * table order. RuleDayInMonth holds all the date logic and returns 0 for a rule that does not
 * apply or cannot be read. GetSpecialDays asks it about one date, SpecialDaysOfMonth about a whole
 * month in one pass over the rules.
 */
#include "calendar/special_days.h"

#include "base/calendar_dates.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_fields.h"

namespace {
// A number field of a rule; false when it is not a decimal number (a hand-edited file).
bool ReadNumber(const StringTable& rules, int column, int row, int& value)
{
    bool ok = false;
    value = rules.Cell(column, row).toInt(&ok);
    return ok;
}
}  // namespace

int RuleDayInMonth(const StringTable& rules, int row, int year, int month)
{
    const QString kind = rules.Cell(SpecialField::Kind, row);
    if (kind != QLatin1String("M") && kind != QLatin1String("W"))
        return 0;
    int ruleMonth = 0;
    if (!ReadNumber(rules, SpecialField::SpecialMonth, row, ruleMonth) || ruleMonth != month)
        return 0;
    const int length = DaysInMonth(month, year);
    if (kind == QLatin1String("M")) {
        int day = 0;
        if (!ReadNumber(rules, SpecialField::MonthDay, row, day) || day < 1 || day > length)
            return 0;
        return day;
    }
    int weekday = 0;
    int week = 0;
    if (!ReadNumber(rules, SpecialField::WeekDay, row, weekday) || weekday < 1 || weekday > 7 ||
        !ReadNumber(rules, SpecialField::WeekOfMonth, row, week) || week < 1)
        return 0;
    const int firstWeekday = DayOfWeekSundayFirst(QDate(year, month, 1));
    // Adding 7 keeps the remainder from going negative. With firstWeekday 5 and weekday 2, (2 - 5
    // + 7) % 7 + 1 = 5, so week 2 gives day 12. In a 30-day month week 5 gives 26, because 5 + 28
    // is past the end.
    const int first = (weekday - firstWeekday + 7) % 7 + 1;
    // "Last" is the fifth occurrence when the month has one, else the fourth.
    const int n = week <= 4 ? week : (first + 28 <= length ? 5 : 4);
    return first + 7 * (n - 1);
}

bool GetSpecialDays(const StringTable& rules, const QDate& date, QStringList& descriptions)
{
    descriptions.clear();
    for (int r = 0; r < rules.RowCount(); ++r) {
        if (RuleDayInMonth(rules, r, date.year(), date.month()) == date.day())
            descriptions.append(rules.Cell(SpecialField::Description, r));
    }
    return !descriptions.isEmpty();
}

MonthSpecialDays SpecialDaysOfMonth(const StringTable& rules, int year, int month)
{
    MonthSpecialDays days;
    for (int r = 0; r < rules.RowCount(); ++r) {
        const int day = RuleDayInMonth(rules, r, year, month);
        // The 0 of a rule that does not apply must not be filed as a day.
        if (day > 0)
            days[day].append(rules.Cell(SpecialField::Description, r));
    }
    return days;
}
