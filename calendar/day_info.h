#pragma once

#include <QDate>
#include <QStringList>

class MonthMap;
class StringTable;

// The day info list of a date: its special days, an empty line, "Tasks to do:" and the names of
// the day's open tasks from the map of its month.
QStringList DayInfoLines(const StringTable& rules, const MonthMap& map, const QDate& date);

// What the smart hint button offers: back to today when another day is shown; on today, the
// next day when it is a special day; else setting up special days.
enum class SmartHint { BackToToday, SpecialTomorrow, SetUpSpecialDays };
SmartHint DecideSmartHint(const StringTable& rules, const QDate& selected, const QDate& today);
// The button's caption (msg::BackToToday, msg::SpecialDayTomorrow or msg::SetUpSpecialDays).
int SmartHintMessage(SmartHint hint);

// What the day info page shows for a date, as text: the date and weekday, the day and week
// numbers, then the day info list.
QStringList DayReportLines(const StringTable& diary, const StringTable& rules,
                           const StringTable& tasks, const QDate& date);
