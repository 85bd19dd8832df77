#include "editing/recurrence.h"

#include "store/day_number.h"
#include "store/task_codes.h"

namespace {
std::optional<double> DaysLater(double due, int days)
{
    return due + days;
}

std::optional<double> MonthsLater(double due, int months)
{
    const QDate date = DayToDate(due);
    if (!date.isValid())
        return std::nullopt;
    // QDate::addMonths clamps to the last day of a shorter month, as the roll-over must.
    const QDate next = date.addMonths(months);
    if (!next.isValid())
        return std::nullopt;
    return DateToDay(next) + TimeOfDay(due);
}
}  // namespace

std::optional<double> NextOccurrence(double due, int recurrence)
{
    switch (recurrence) {
    case Recurrence::Daily:
        return DaysLater(due, 1);
    case Recurrence::WeekDays: {
        const QDate date = DayToDate(due);
        if (!date.isValid())
            return std::nullopt;
        const int weekday = DayOfWeekSundayFirst(date);
        return DaysLater(due, weekday == 6 ? 3 : weekday == 7 ? 2 : 1);
    }
    case Recurrence::WeekEnds: {
        const QDate date = DayToDate(due);
        if (!date.isValid())
            return std::nullopt;
        const int weekday = DayOfWeekSundayFirst(date);
        return DaysLater(due, weekday == 7 ? 1 : weekday == 1 ? 6 : 7 - weekday);
    }
    case Recurrence::Weekly:
        return DaysLater(due, 7);
    case Recurrence::Fortnightly:
        return DaysLater(due, 14);
    case Recurrence::Monthly:
        return MonthsLater(due, 1);
    case Recurrence::Quarterly:
        return MonthsLater(due, 3);
    case Recurrence::HalfYearly:
        return MonthsLater(due, 6);
    case Recurrence::Yearly:
        return MonthsLater(due, 12);
    case Recurrence::BiMonthly:
        return MonthsLater(due, 2);
    default:
        return std::nullopt;
    }
}

double AlarmLead(QStringView alarmField)
{
    if (alarmField.isEmpty())
        return 0;
    const AlarmCode code = ReadAlarmCode(alarmField);
    // The dialog never stores a negative amount; one typed into the file rings at the due time.
    return AlarmUnitDays(code.amount < 0 ? 0 : code.amount, code.unit);
}

double AlarmUnitDays(double amount, int unit)
{
    switch (AlarmUnit(unit)) {
    case AlarmUnit::Minutes:
        return amount / (24.0 * 60.0);
    case AlarmUnit::Hours:
        return amount / 24.0;
    case AlarmUnit::Days:
        return amount;
    case AlarmUnit::Weeks:
        return 7 * amount;
    }
    return 0;
}
