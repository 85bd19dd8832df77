#include "calendar/day_info.h"

#include "calendar/calendar_dates.h"
#include "calendar/month_map.h"
#include "calendar/special_days.h"
#include "shell/language.h"

QStringList DayInfoLines(const StringTable& rules, const MonthMap& map, const QDate& date)
{
    QStringList lines;
    GetSpecialDays(rules, date, lines);
    lines.append(QString());
    lines.append(MessageText(1300));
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
    QStringList tomorrow;
    if (GetSpecialDays(rules, today.addDays(1), tomorrow))
        return SmartHint::SpecialTomorrow;
    return SmartHint::SetUpSpecialDays;
}

int SmartHintMessage(SmartHint hint)
{
    switch (hint) {
    case SmartHint::BackToToday:
        return 219;
    case SmartHint::SpecialTomorrow:
        return 220;
    case SmartHint::SetUpSpecialDays:
        break;
    }
    return 221;
}

QStringList DayReportLines(const StringTable& diary, const StringTable& rules,
                           const StringTable& tasks, const QDate& date)
{
    MonthMap map;
    BuildMonthMap(diary, rules, tasks, date, map);
    QStringList lines{DateCaption(date), WeekdayCaption(date),
                      MessageText(1301) + DayNumberCaption(date),
                      MessageText(1302) + WeekNumberCaption(date)};
    lines.append(DayInfoLines(rules, map, date));
    return lines;
}
