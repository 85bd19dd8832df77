#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "calendar/diary.h"
#include "calendar/special_days.h"
#include "calendar/special_rules.h"
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "printing/report_layout_parts.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {
// Day-of-month rules are listed for a leap year, so 29 February always has its place.
constexpr int ListYear = 2000;
const QDate FirstDiaryDay(1900, 1, 1);
const QDate LastDiaryDay(2099, 1, 1);

// The descriptions of each day of a month in table order: a day-of-month rule on its day, a
// weekday rule on its date of `year`, as the calendar shows it this year.
MonthSpecialDays ListedSpecialDays(const StringTable& rules, int year, int month)
{
    MonthSpecialDays days;
    for (int r = 0; r < rules.RowCount(); ++r) {
        const int day =
            RuleDayInMonth(rules, r, ReadSpecialRule(rules, r).byWeek ? year : ListYear, month);
        if (day > 0)
            days[day].append(rules.Cell(SpecialField::Description, r));
    }
    return days;
}

QDate DiaryDate(const StringTable& diary, int row)
{
    int y = 0, m = 0, d = 0;
    if (!ReadCellInteger(diary.Cell(DiaryField::DiaryYear, row), y) ||
        !ReadCellInteger(diary.Cell(DiaryField::DiaryMonth, row), m) ||
        !ReadCellInteger(diary.Cell(DiaryField::DiaryDay, row), d))
        return QDate();
    return QDate(y, m, d);
}

// The diary in date order, as a copy: the table itself keeps its order, so the first row of a
// date stays the one the program finds and the file is not rewritten in another order. Rows of
// one date keep their order; rows without a readable date go last.
StringTable SortedDiary(const StringTable& diary)
{
    QList<int> order(diary.RowCount());
    std::iota(order.begin(), order.end(), 0);
    QList<QDate> dates(diary.RowCount());
    for (int r = 0; r < diary.RowCount(); ++r)
        dates[r] = DiaryDate(diary, r);
    std::stable_sort(order.begin(), order.end(), [&dates](int a, int b) {
        if (dates[a].isValid() != dates[b].isValid())
            return dates[a].isValid();
        return dates[a] < dates[b];
    });
    StringTable sorted(DiaryTableColumns);
    sorted.SetRowCount(diary.RowCount());
    for (int r = 0; r < diary.RowCount(); ++r)
        for (int f = 0; f < DiaryTableColumns; ++f)
            sorted.SetCell(f, r, diary.Cell(f, order[r]));
    return sorted;
}
}  // namespace

void ReportLayout::SpecialDaysList()
{
    const double day = Width(DayColumnWidth);
    for (int month = 1; month <= 12; ++month) {
        if (!options.allMonths && options.month != month)
            continue;
        WriteLarger(options.monthNames.value(month - 1));
        prn.TableFormat =
            u'>' + Number(day) + prn.TokenSeparator + u'<' + Number(prn.PrintableWidth() - day);
        const MonthSpecialDays days =
            ListedSpecialDays(ws.specialDays, ws.Time().Today().year(), month);
        for (int d = 1; d <= DaysInMonth(month, ListYear); ++d) {
            if (!days[d].isEmpty())
                prn.WriteTableCells({QString::number(d), days[d].join(u'\n')});
        }
        WriteEmptyLines(2);
    }
}

bool ReportLayout::WriteDiaryText(const StringTable& diary, int row)
{
    if (row < 0 || diary.Cell(DiaryField::DiaryText, row).isEmpty())
        return false;
    for (const QString& line : DecodeNotes(diary.Cell(DiaryField::DiaryText, row)))
        prn.WriteLine(line);
    return true;
}

void ReportLayout::DiaryReport()
{
    const StringTable diary = SortedDiary(ws.diary);
    const QLocale locale;
    auto entry = [&](int row, const QDate& date) {
        if (row < 0 || diary.Cell(DiaryField::DiaryText, row).isEmpty())
            return;
        WriteLarger(locale.toString(date, ShortDateFormat(locale)));
        WriteDiaryText(diary, row);
        WriteEmptyLines(2);
    };
    if (options.diary == DiaryRangeChoice::SpecificDay) {
        entry(FindDiaryRow(diary, options.diaryDay), options.diaryDay);
        return;
    }
    const QDate from =
        options.diary == DiaryRangeChoice::AllDays ? FirstDiaryDay : options.diaryFrom;
    const QDate to = options.diary == DiaryRangeChoice::AllDays ? LastDiaryDay : options.diaryTo;
    for (int r = 0; r < diary.RowCount(); ++r) {
        const QDate date = DiaryDate(diary, r);
        if (date.isValid() && date >= from && date <= to)
            entry(r, date);
    }
}

void ReportLayout::DailySchedule()
{
    const QDate date = options.scheduleDate;
    WriteLarger(ShortDateText(date) + MessageText(msg::ScheduleDay) + DayNumberCaption(date) +
                    QString(10, u' ') + MessageText(msg::ScheduleWeek) + WeekNumberCaption(date),
                TextAlign::Center);
    WriteEmptyLines(1);
    prn.WriteLine(MessageText(msg::ScheduleDiary));
    WriteDiaryText(ws.diary, FindDiaryRow(ws.diary, date));
    WriteEmptyLines(1);
    QStringList special;
    if (GetSpecialDays(ws.specialDays, date, special)) {
        prn.WriteLine(MessageText(msg::ScheduleSpecialDays));
        for (const QString& description : special)
            prn.WriteLine(description);
        WriteEmptyLines(1);
    }
    prn.WriteLine(MessageText(msg::ScheduleTasksDue));
    ActiveTasks(ActiveTasksChoice::DueBefore, date);
}
