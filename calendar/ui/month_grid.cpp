/*
 * Shows one month as seven by seven cells and keeps a date and a current cell in step. Clicks,
 * arrow keys and screen reader actions go through ChooseCell, which moves the current cell and
 * sets the day; ChangeDate then stores the date, lays out the month and raises DateChanged.
 * LayoutMonth works the other way, from the date to the cell. Which day a cell holds follows from
 * monthOffset and the month's length, so a change of date or week start needs a new layout.
 */
#include "calendar/ui/month_grid.h"

#include "base/calendar_dates.h"
#include "calendar/ui/month_grid_accessible.h"
#include "store/day_number.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

MonthGrid::MonthGrid(QWidget* parent)
    : QWidget(parent)
    , date(QDate::currentDate())
{
    InstallMonthGridAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    LayoutMonth();
}

bool MonthGrid::LeapYear(int year)
{
    // Without the :: this would call itself.
    return ::LeapYear(year);
}

int MonthGrid::MonthLength(int year, int month)
{
    // The helper takes the month first.
    return DaysInMonth(month, year);
}

void MonthGrid::ChangeDate(int year, int month, int day)
{
    const QDate changed(year, month, day);
    if (!changed.isValid() || changed == date)
        return;
    date = changed;
    // Laid out before the signal, so that receivers find the new date and current cell.
    LayoutMonth();
    Q_EMIT DateChanged();
}

void MonthGrid::SetDay(int day)
{
    if (day > 0 && day <= CurrentMonthLength())
        ChangeDate(Year(), Month(), day);
}

void MonthGrid::SetMonth(int month)
{
    // A day the new month does not have leaves the date as it is.
    if (month > 0 && month <= 12)
        ChangeDate(Year(), month, Day());
}

void MonthGrid::SetYear(int year)
{
    if (year > 0)
        ChangeDate(year, Month(), Day());
}

void MonthGrid::SetCalendarDate(const QDate& newDate)
{
    if (!newDate.isValid())
        return;
    date = newDate;
    LayoutMonth();
}

void MonthGrid::SetStartOfWeek(int day)
{
    startOfWeek = NormalizedWeekStart(day);
    LayoutMonth();
}

void MonthGrid::LayoutMonth()
{
    updating = true;
    const int first = DayOfWeekSundayFirst(QDate(Year(), Month(), 1));
    // monthOffset is the number that falls on column 0 of row 1. A remainder of 3 gives -1, so the
    // row reads -1, 0, 1 and the month starts in column 2.
    monthOffset = 2 - ((first - startOfWeek + 7) % 7);
    // A 2 here would leave day 1 outside the grid; -5 puts it in column 6 of row 1.
    if (monthOffset == 2)
        monthOffset = -5;
    // The inverse of CellDay: day 15 with offset -1 gives index 16, so column 2, row 3. The
    // highest index, 31 + 5 = 36, still falls into row 6.
    const int index = Day() - monthOffset;
    SelectCell(index % 7, index / 7 + 1);
    // SelectCell repaints nothing when the cell stays the same, but the days around it may have
    // moved.
    update();
    updating = false;
}

int MonthGrid::CellDay(int column, int row) const
{
    if (row < 1 || row >= Rows || column < 0 || column >= Columns)
        return 0;
    const int day = monthOffset + column + (row - 1) * 7;
    return day >= 1 && day <= CurrentMonthLength() ? day : 0;
}

QString MonthGrid::CellText(int column, int row) const
{
    if (row == 0) {
        // Counted from Sunday; Qt counts from Monday = 1 to Sunday = 7.
        const int weekday = (startOfWeek + column) % 7;
        // With Monday first, column 6 gives (1 + 6) % 7 = 0, which becomes Qt's 7, Sunday.
        return QLocale().dayName(weekday == 0 ? 7 : weekday, QLocale::ShortFormat);
    }
    const int day = CellDay(column, row);
    return day ? QString::number(day) : QString();
}

bool MonthGrid::CanSelectDay(int column, int row) const
{
    return row >= 1 && !CellText(column, row).isEmpty();
}

QRect MonthGrid::CellRect(int column, int row) const
{
    // At a width of 146 a column is 20 wide and column 2 starts at x = 42.
    const int w = ColumnWidth(), h = RowHeight();
    return QRect(column * (w + GridLineWidth), row * (h + GridLineWidth), w, h);
}

bool MonthGrid::CellAt(const QPoint& pos, int& column, int& row) const
{
    const int w = ColumnWidth(), h = RowHeight();
    if (w <= 0 || h <= 0 || pos.x() < 0 || pos.y() < 0)
        return false;
    // A grid line counts to the cell before it: with columns 20 wide, x = 41 gives column 1.
    // Pixels left over by the division can give 7, which is refused, yet column and row are
    // written by then.
    column = pos.x() / (w + GridLineWidth);
    row = pos.y() / (h + GridLineWidth);
    return column < Columns && row < Rows;
}

QSize MonthGrid::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return QSize(Columns * (fm.horizontalAdvance(QStringLiteral("000")) + 14),
                 Rows * (fm.height() + 8));
}

QSize MonthGrid::minimumSizeHint() const
{
    return QSize(Columns * 16, Rows * 12);
}

void MonthGrid::SelectCell(int column, int row)
{
    if (column == currentColumn && row == currentRow)
        return;
    update(CellRect(currentColumn, currentRow));
    currentColumn = column;
    currentRow = row;
    update(CellRect(currentColumn, currentRow));
    AnnounceCurrentCell();
}

void MonthGrid::AnnounceCurrentCell()
{
    if (!QAccessible::isActive())
        return;
    // The same numbering as the accessible table's children: column 2, row 3 is 23.
    const int child = CellIndex(currentColumn, currentRow);
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(child);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }
}

void MonthGrid::ChooseCell(int column, int row)
{
    if (!CanSelectDay(column, row))
        return;
    // Click reads the current cell, so the selection has to move first.
    SelectCell(column, row);
    Click();
}

void MonthGrid::Click()
{
    // No day is taken while LayoutMonth is moving the current cell.
    if (updating)
        return;
    const QString text = CellText(currentColumn, currentRow);
    if (!text.isEmpty())
        SetDay(text.toInt());
}

void MonthGrid::PaintDayCell(QPainter& painter, int column, int row, const QRect& rect,
                             bool selected)
{
    const QPalette& pal = palette();
    if (row == 0) {
        painter.fillRect(rect, pal.button());
        painter.setPen(pal.buttonText().color());
        painter.drawText(rect, Qt::AlignCenter, CellText(column, row));
    } else {
        painter.fillRect(rect, selected ? pal.highlight() : pal.base());
        painter.setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         CellText(column, row));
    }
    // The painter belongs to the running paintEvent and is clipped to this cell, so receivers must
    // draw at once, through a direct connection.
    if (row > 0 && CellDay(column, row) > 0)
        Q_EMIT CellDrawn(&painter, column, row, rect, selected);
}

void MonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent leaves the background to this method, so every pixel has to be covered.
    painter.fillRect(rect(), palette().mid());  // the grid lines and the rest of the widget
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const QRect cell = CellRect(c, r);
            // Keeps the clip, and whatever a CellDrawn receiver changes on the painter, from the
            // next cell.
            painter.save();
            painter.setClipRect(cell);
            PaintDayCell(painter, c, r, cell, r == currentRow && c == currentColumn);
            painter.restore();
        }
    }
}

void MonthGrid::mousePressEvent(QMouseEvent* event)
{
    int column, row;
    if (event->button() != Qt::LeftButton || !CellAt(event->position().toPoint(), column, row))
        return QWidget::mousePressEvent(event);
    ChooseCell(column, row);
}

void MonthGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the pair has already chosen the day under the pointer, if there is one.
    if (event->button() == Qt::LeftButton)
        Q_EMIT DoubleClicked();
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event)
{
    int column = -1, row = -1;
    // CellAt may have written values out of range; -1 stands for no cell.
    if (!CellAt(event->position().toPoint(), column, row))
        column = row = -1;
    if (column == hoverColumn && row == hoverRow)
        return;
    hoverColumn = column;
    hoverRow = row;
    if (column >= 0)
        Q_EMIT CellHovered(column, row);
}

void MonthGrid::leaveEvent(QEvent* event)
{
    // Forgotten, so that coming back to the same cell raises CellHovered again.
    hoverColumn = hoverRow = -1;
    QWidget::leaveEvent(event);
}

void MonthGrid::keyPressEvent(QKeyEvent* event)
{
    // The keys move a copy; the current cell changes only if ChooseCell accepts the target.
    int column = currentColumn, row = currentRow;
    switch (event->key()) {
    case Qt::Key_Left:
        --column;
        break;
    case Qt::Key_Right:
        ++column;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    // The grid does not wrap; empty cells and the header cannot be selected.
    if (column >= 0 && column < Columns && row >= 1 && row < Rows)
        ChooseCell(column, row);
}

void MonthGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A screen reader reads the day the focus came to, not only the grid.
    AnnounceCurrentCell();
}
