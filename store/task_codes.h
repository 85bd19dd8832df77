#pragma once

#include <QString>
#include <QStringView>

enum class PriorityLevel { None, High, Medium, Low };

// The level is taken from the first three characters: "1 -" or exactly "1" is High, etc.
PriorityLevel ReadPriorityLevel(QStringView priority);

// Alarm field: the lead amount right-aligned in three characters, "=", the unit index.
enum class AlarmUnit { Minutes = 0, Hours = 1, Days = 2, Weeks = 3 };
struct AlarmCode {
    int amount = 0;
    int unit = 0;
};
AlarmCode ReadAlarmCode(QStringView field);
QString FormatAlarmCode(int amount, int unit);

// Recurrence codes 0 (once) to 10 (bi-monthly), as the Recurrence field stores them; a code
// outside them (typed into a file) is kept as it is and recurs as none.
enum class Recurrence : int {
    Once = 0,
    Daily = 1,
    WeekDays = 2,
    WeekEnds = 3,
    Weekly = 4,
    Fortnightly = 5,
    Monthly = 6,
    Quarterly = 7,
    HalfYearly = 8,
    Yearly = 9,
    BiMonthly = 10,
};
inline constexpr int RecurrenceCount = 11;
constexpr bool IsKnownRecurrence(int code)
{
    return code >= 0 && code < RecurrenceCount;
}
// The code of the field; unreadable text is 0.
int ReadRecurrence(QStringView field);
QString FormatRecurrence(int code);

// How long before the due moment the alarm of a task rings, in days, from its Alarm field.
double AlarmLead(QStringView alarmField);
// `amount` of an alarm unit (0 minutes .. 3 weeks) in days; 0 for any other unit.
double AlarmUnitDays(double amount, int unit);

// Integer reading as the stored files need it: blanks around the digits allowed,
// an optional sign, decimal digits; false for anything else or out of 32-bit range.
bool ReadCellInteger(QStringView text, int& value);
int ReadCellIntegerOr(QStringView text, int fallback);
