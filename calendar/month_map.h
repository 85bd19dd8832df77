#pragma once

#include <QDate>
#include <QString>

#include <array>

class StringTable;

// What the calendar shows for one day of the selected month: its marks and its hint.
struct MonthDayInfo {
    enum Mark { None = 0, Special = 1, Diary = 2, Both = 3 };
    int DayMark = None;
    QString SpecialText;  // the special days' descriptions, joined by CR LF
    bool HasTasks = false;
    QString TaskNames;  // the open tasks due that day in table order, joined by LF
};

// The days 1..31 of the month of a date.
class MonthMap {
public:
    int Year() const { return year; }
    int Month() const { return month; }
    const MonthDayInfo& Day(int day) const { return days[Index(day)]; }
    MonthDayInfo& Day(int day) { return days[Index(day)]; }
    void SetMonth(const QDate& date);

private:
    static int Index(int day) { return day >= 1 && day <= 31 ? day : 0; }
    int year = 0;
    int month = 0;
    std::array<MonthDayInfo, 32> days;  // 0 is never shown
};

// The whole map for the month of `date`: diary and special-day marks of every day, then the
// task marks.
void BuildMonthMap(const StringTable& diary, const StringTable& rules, const StringTable& tasks,
                   const QDate& date, MonthMap& map);
// Only the task marks of the map's month: open tasks (completion not "100") by the whole-day part
// of their due value.
void MarkMonthTasks(const StringTable& tasks, MonthMap& map);

// The hover hint of a day: its special text, then (after an LF when both are there) its task
// names.
QString MonthDayHint(const MonthMap& map, int day);
// The marks and the hint of a day in words, for a screen reader: "today", the special days,
// the tasks due, "diary entry"; empty for a day without any.
QString MonthDayDescription(const MonthMap& map, int day, bool today);
