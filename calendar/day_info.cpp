/*
 * Builds the texts of the day info page and chooses the smart hint from the special-day rules.
 * DayReportLines makes its own month map and passes it to DayInfoLines, while other callers of
 * DayInfoLines bring theirs.
 */
#include "calendar/day_info.h"

#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "calendar/month_map.h"
#include "calendar/special_days.h"

QStringList DayInfoLines(const StringTable& rules, const MonthMap& map, const QDate& date)
{
    QStringList lines;
    // This must come first, because GetSpecialDays clears the list it is given.
    GetSpecialDays(rules, date, lines);
    lines.append(QString());
    lines.append(MessageText(msg::TasksToDo));
    // The map is looked up by day number alone, so a map of another month would give the wrong
    // day's tasks. The heading stays even without names.
    if (map.Year() == date.year() && map.Month() == date.month()) {
        const QString& names = map.Day(date.day()).TaskNames;
        if (!names.isEmpty())
            lines.append(names.split(u'\n'));
    }
    return lines;
}

SmartHint DecideSmartHint(const StringTable& rules, const QDate& selected, const QDate& today)
{
    if (selected != today)
        return SmartHint::BackToToday;
    // The list is only a required argument; the result decides. Working from the date also covers
    // a tomorrow in the next month.
    QStringList tomorrow;
    if (GetSpecialDays(rules, today.addDays(1), tomorrow))
        return SmartHint::SpecialTomorrow;
    return SmartHint::SetUpSpecialDays;
}

int SmartHintMessage(SmartHint hint)
{
    switch (hint) {
    case SmartHint::BackToToday:
        return msg::BackToToday;
    case SmartHint::SpecialTomorrow:
        return msg::SpecialDayTomorrow;
    case SmartHint::SetUpSpecialDays:
        break;
    }
    return msg::SetUpSpecialDays;
}

QStringList DayReportLines(const StringTable& diary, const StringTable& rules,
                           const StringTable& tasks, const QDate& date)
{
    MonthMap map;
    BuildMonthMap(diary, rules, tasks, date, map);
    QStringList lines{ShortDateText(date), WeekdayCaption(date),
                      MessageText(msg::DayNumberLabel) + DayNumberCaption(date),
                      MessageText(msg::WeekNumberLabel) + WeekNumberCaption(date)};
    lines.append(DayInfoLines(rules, map, date));
    return lines;
}
