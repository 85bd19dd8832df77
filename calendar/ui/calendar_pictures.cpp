/*
 * Turns calendar marks and page numbers into pictures by icon name and paints a day's marks into
 * its grid cell. DrawDayMarks takes its pixmaps through a cache filled on first use, while
 * CalendarMarkPicture asks Icons anew at each call.
 */
#include "calendar/ui/calendar_pictures.h"

#include "base/ui/icons.h"
#include "calendar/month_map.h"

#include <QPainter>

namespace {
const char* MarkName(CalendarMark mark)
{
    switch (mark) {
    case CalendarMark::Task:
        return "task-mark";
    case CalendarMark::Day:
        return "special-day-mark";
    case CalendarMark::Leaf:
        return "diary-mark";
    case CalendarMark::BothDay:
        break;
    }
    return "special-day-diary-mark";
}

// The grid paints up to 42 cells per repaint: each picture is rendered once.
const QPixmap& CachedPicture(CalendarMark mark)
{
    // Indexed by the enumerator's value, so both arrays must grow with CalendarMark. The flag, not
    // the pixmap, tells what was fetched: a null picture is not asked for again.
    static QPixmap cache[4];
    static bool rendered[4] = {};
    if (!rendered[int(mark)]) {
        cache[int(mark)] = CalendarMarkPicture(mark);
        rendered[int(mark)] = true;
    }
    return cache[int(mark)];
}
}  // namespace

QPixmap CalendarMarkPicture(CalendarMark mark)
{
    return Icons::Picture(QString::fromLatin1(MarkName(mark)));
}

void DrawDayMarks(QPainter& painter, const QRect& cell, const MonthDayInfo& info)
{
    // The right and bottom edges lie one past the cell's last pixels.
    const int right = cell.left() + cell.width();
    const int bottom = cell.top() + cell.height();
    if (info.HasTasks)
        painter.drawPixmap(right - 10, bottom - 6, CachedPicture(CalendarMark::Task));
    // With right = 60 the special mark covers x 43 to 51, the diary mark 50 to 58 and the joint
    // one 41 to 59.
    switch (info.DayMark) {
    case MonthDayInfo::Special:
        painter.drawPixmap(right - 17, cell.top(), CachedPicture(CalendarMark::Day));
        break;
    case MonthDayInfo::Diary:
        painter.drawPixmap(right - 10, cell.top(), CachedPicture(CalendarMark::Leaf));
        break;
    case MonthDayInfo::Both:
        painter.drawPixmap(right - 19, cell.top(), CachedPicture(CalendarMark::BothDay));
        break;
    default:
        break;
    }
}

QIcon PageButtonIcon(int page)
{
    // In the order of CalendarPanel::Page; page -1 gives the first icon, 7 the last.
    const char* const names[] = {"page-day-info", "page-diary", "page-monthly"};
    return Icons::Icon(QString::fromLatin1(names[std::clamp(page, 0, 2)]));
}
