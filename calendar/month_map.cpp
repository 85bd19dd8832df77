#include "calendar/month_map.h"

#include "base/calendar_dates.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "calendar/special_days.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/task_record.h"

#include <QByteArray>
#include <QStringList>

#include <array>

namespace {
// The days of the month that have a diary row. A row counts when its date fields read as
// numbers, as FindDiaryRow finds it; one pass instead of one search per day.
std::array<bool, 32> DiaryDaysOfMonth(const StringTable& diary, int year, int month)
{
    std::array<bool, 32> days{};
    for (int r = 0; r < diary.RowCount(); ++r) {
        bool ok = false;
        if (diary.Cell(DiaryField::DiaryYear, r).toInt(&ok) != year || !ok)
            continue;
        if (diary.Cell(DiaryField::DiaryMonth, r).toInt(&ok) != month || !ok)
            continue;
        const int day = diary.Cell(DiaryField::DiaryDay, r).toInt(&ok);
        if (ok && day >= 1 && day <= 31)
            days[day] = true;
    }
    return days;
}
// The whole days before the full stop of a stored due text in the form the program writes
// (digits, optionally a full stop and digits); false for any other form.
bool PlainWholeDays(QUtf8StringView text, int& whole)
{
    whole = 0;
    const char* p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        if (i == 9)
            return false;
        whole = whole * 10 + (p[i] - '0');
    }
    if (i == 0)
        return false;
    if (i == n)
        return true;
    if (p[i] != '.')
        return false;
    for (++i; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
    }
    return true;
}

// The day a stored due text falls on, or NoDueDay. Texts far from the month are passed over
// without being read in full: a fraction can only round up to the next day.
int DueDayNear(QUtf8StringView text, int first, int last)
{
    int whole = 0;
    if (PlainWholeDays(text, whole) && (whole + 1 < first || whole > last))
        return NoDueDay;
    const double due = ParseDue(text);
    return due == NoDueDate ? NoDueDay : WholeDay(due);
}
}  // namespace

void MonthMap::SetMonth(const QDate& date)
{
    year = date.year();
    month = date.month();
    days = {};
}

void BuildMonthMap(const StringTable& diary, const StringTable& rules, const StringTable& tasks,
                   const QDate& date, MonthMap& map)
{
    map.SetMonth(date);
    const std::array<bool, 32> diaryDays = DiaryDaysOfMonth(diary, date.year(), date.month());
    const MonthSpecialDays special = SpecialDaysOfMonth(rules, date.year(), date.month());
    const int length = DaysInMonth(date.month(), date.year());
    for (int d = 1; d <= length; ++d) {
        MonthDayInfo& info = map.Day(d);
        info.SpecialText = special[d].join(QStringLiteral("\r\n"));
        const bool hasSpecial = !special[d].isEmpty();
        info.DayMark = hasSpecial && diaryDays[d] ? MonthDayInfo::Both
                       : hasSpecial               ? MonthDayInfo::Special
                       : diaryDays[d]             ? MonthDayInfo::Diary
                                                  : MonthDayInfo::None;
    }
    MarkMonthTasks(tasks, map);
}

void MarkMonthTasks(const StringTable& tasks, MonthMap& map)
{
    for (int d = 1; d <= 31; ++d) {
        map.Day(d).HasTasks = false;
        map.Day(d).TaskNames.clear();
    }
    if (map.Month() < 1)
        return;
    const int first = WholeDay(DateToDay(QDate(map.Year(), map.Month(), 1)));
    const int last = first + DaysInMonth(map.Month(), map.Year()) - 1;
    // Cells are read in place, and the names of a day are joined as stored and decoded once.
    std::array<QByteArray, 32> names;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        // No date, or one that cannot be read, is never marked.
        const int day = DueDayNear(tasks.CellView(TaskField::Due, r), first, last);
        if (day == NoDueDay || day < first || day > last || TaskRecord(tasks, r).completed())
            continue;
        const int dayOfMonth = day - first + 1;
        map.Day(dayOfMonth).HasTasks = true;
        QByteArray& joined = names[size_t(dayOfMonth)];
        if (!joined.isEmpty())
            joined += '\n';
        const QUtf8StringView name = tasks.CellView(TaskField::TaskName, r);
        joined.append(name.data(), name.size());
    }
    for (int d = 1; d <= 31; ++d) {
        if (!names[size_t(d)].isEmpty())
            map.Day(d).TaskNames = DecodeStoredText(QUtf8StringView(names[size_t(d)]));
    }
}

QString MonthDayHint(const MonthMap& map, int day)
{
    const MonthDayInfo& info = map.Day(day);
    QString hint = info.SpecialText;
    if (!info.TaskNames.isEmpty()) {
        if (!hint.isEmpty())
            hint += u'\n';
        hint += info.TaskNames;
    }
    return hint;
}

QString MonthDayDescription(const MonthMap& map, int day, bool today)
{
    const MonthDayInfo& info = map.Day(day);
    QStringList parts;
    if (today)
        parts.append(MessageText(msg::AccessToday));
    auto listed = [](QString lines) {
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
        lines.replace(u'\n', QStringLiteral("; "));
        return lines;
    };
    if (!info.SpecialText.isEmpty())
        parts.append(MessageText(msg::AccessSpecialDay) + listed(info.SpecialText));
    if (info.HasTasks)
        parts.append(MessageText(msg::AccessTasksDue) + listed(info.TaskNames));
    if (info.DayMark & MonthDayInfo::Diary)
        parts.append(MessageText(msg::AccessDiaryEntry));
    return parts.join(QStringLiteral(", "));
}
