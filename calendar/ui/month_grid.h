#pragma once

#include <QDate>
#include <QWidget>

#include <algorithm>
#include <functional>

// The month grid of the monthly view: a header row of weekday names over six week rows, one
// cell per day. The owner draws its marks into the cells through CellDrawn.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 7;
    static constexpr int Rows = 7;  // row 0 is the header
    static constexpr int GridLineWidth = 1;

    explicit MonthGrid(QWidget* parent = nullptr);

    int Day() const { return date.day(); }
    int Month() const { return date.month(); }
    int Year() const { return date.year(); }
    // Each part is ignored when 0 or less, out of range or unchanged; otherwise the date is
    // rebuilt from the parts and DateChanged is raised.
    void SetDay(int day);
    void SetMonth(int month);
    void SetYear(int year);
    QDate CalendarDate() const { return date; }
    // Year, month and day in one step, so that no invalid date arises on the way; no DateChanged.
    void SetCalendarDate(const QDate& newDate);
    int StartOfWeek() const { return startOfWeek; }  // 0 = Sunday .. 6
    void SetStartOfWeek(int day);

    static bool LeapYear(int year);
    static int MonthLength(int year, int month);
    int CurrentMonthLength() const { return MonthLength(Year(), Month()); }
    void LayoutMonth();

    // The day of a cell, 0 for the header and for cells outside the month.
    int CellDay(int column, int row) const;
    QString CellText(int column, int row) const;
    virtual bool CanSelectDay(int column, int row) const;
    QRect CellRect(int column, int row) const;
    // The cell under a point; false outside the cells.
    bool CellAt(const QPoint& pos, int& column, int& row) const;
    int CurrentColumn() const { return currentColumn; }
    int CurrentRow() const { return currentRow; }
    // From the control's size: seven cells and six grid lines each way.
    int ColumnWidth() const { return std::max(0, (width() - 6 * GridLineWidth) / 7); }
    int RowHeight() const { return std::max(0, (height() - 6 * GridLineWidth) / 7); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What a day's marks and hint say in words (the owner knows them), for screen readers.
    void SetDayDescriber(std::function<QString(int day)> describe)
    {
        describer = std::move(describe);
    }
    QString DayDescription(int day) const
    {
        return describer && day > 0 ? describer(day) : QString();
    }
    // Selects a day cell as a click on it does; cells without a day are refused.
    void ChooseCell(int column, int row);
    // The accessible child of a cell: the header row first, then the weeks, row by row.
    static int CellIndex(int column, int row) { return row * Columns + column; }

Q_SIGNALS:
    void DateChanged();
    // After a day cell has drawn its own text.
    void CellDrawn(QPainter* painter, int column, int row, const QRect& rect, bool selected);
    // The pointer moved onto another cell.
    void CellHovered(int column, int row);
    void DoubleClicked();

protected:
    virtual void PaintDayCell(QPainter& painter, int column, int row, const QRect& rect,
                              bool selected);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void SelectCell(int column, int row);
    // Tells screen readers of the current cell: selected, and focused while the grid has focus.
    void AnnounceCurrentCell();
    void Click();
    void ChangeDate(int year, int month, int day);

    QDate date;
    int startOfWeek = 0;
    int monthOffset = 0;
    int currentColumn = 0;
    int currentRow = 1;
    int hoverColumn = -1;
    int hoverRow = -1;
    bool updating = false;
    std::function<QString(int)> describer;
};
