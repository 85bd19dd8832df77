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

// Recurrence codes 0 (once) to 10 (bi-monthly); unreadable text is 0.
namespace Recurrence {
inline constexpr int Once = 0;
inline constexpr int Daily = 1;
inline constexpr int WeekDays = 2;
inline constexpr int WeekEnds = 3;
inline constexpr int Weekly = 4;
inline constexpr int Fortnightly = 5;
inline constexpr int Monthly = 6;
inline constexpr int Quarterly = 7;
inline constexpr int HalfYearly = 8;
inline constexpr int Yearly = 9;
inline constexpr int BiMonthly = 10;
inline constexpr int Count = 11;
}  // namespace Recurrence
int ReadRecurrence(QStringView field);
QString FormatRecurrence(int code);

// Integer reading as the stored files need it: blanks around the digits allowed,
// an optional sign, decimal digits; false for anything else or out of 32-bit range.
bool ReadCellInteger(QStringView text, int& value);
int ReadCellIntegerOr(QStringView text, int fallback);
