#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
struct MonthDayInfo;

// The pictures the month grid marks its days with: an open task (10 by 6), a special day
// (9 by 9), a diary note (9 by 7) and both of the latter (19 by 9).
enum class CalendarMark { Task, Day, Leaf, BothDay };
QPixmap CalendarMarkPicture(CalendarMark mark);
// Draws the marks of a day into its cell: the task mark at the bottom-right corner, the day
// marks at the top edge near the right.
void DrawDayMarks(QPainter& painter, const QRect& cell, const MonthDayInfo& info);

// The pictures of the page buttons: 0 day info, 1 diary, 2 monthly view.
QIcon PageButtonIcon(int page);
