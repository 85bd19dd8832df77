#pragma once

#include "calendar/day_info.h"
#include "calendar/month_map.h"

#include <QPainter>  // the drawing slot's type must be complete for its meta-object
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class CalendarPanel;
}
class DatePopup;
class QMenu;
class Workspace;

// The calendar part of the main window's bottom panel: the date with its navigation, the day
// and week numbers with the clock, and the pages "Day info", "Day notes" (the diary) and
// "Monthly view". It shows Workspace::SelectedDate and keeps the diary table up to date.
class CalendarPanel : public QWidget {
    Q_OBJECT
public:
    enum Page { DayInfoPage = 0, DiaryPage = 1, MonthlyPage = 2 };

    explicit CalendarPanel(Workspace& ws, QWidget* parent = nullptr);
    ~CalendarPanel() override;

    // Brings the whole panel up to date for the selected date; the diary box is filled anew
    // (what was typed into it is filed first).
    void RefreshCalendarPanel();
    void BuildMonthMap();
    // Only the task marks (after roll-over and purge), then the grid is repainted.
    void MarkMonthTasks();
    void ShiftSelectedDate(int days);
    void UpdateSmartHint();
    // "WeekStart" to the month grid and the date picker.
    void ApplyWeekStart();

    // The diary box and the diary table. Storing does nothing while the owner blocks it (before
    // the window's first show); DiaryChanged follows every change of the table.
    void LoadDiaryText();
    void StoreDiaryText();
    // Stores the box and drops rows without text; true when the table changed. For the close,
    // which saves the diary itself.
    bool FlushDiary();
    void SetStoreBlocked(std::function<bool()> blocked) { storeBlocked = std::move(blocked); }

    // Navigation.
    void GotoToday();
    void PreviousMonth();
    void NextMonth();
    void PickDate();
    // The day change: the box is filed under the old date, then the panel shows today.
    void FollowToday();
    // Shows a date's note on the diary page (the find dialog's jump).
    void GotoDiaryDate(const QDate& date);

    // Runs a page button's action and leaves it down: what the menu items do.
    void SelectPage(int page);
    int CurrentPage() const;

    // The clock strip shows the alarm clock's time.
    void ShowClockTime(const QDateTime& now);

    const MonthMap& Map() const { return map; }
    SmartHint CurrentHint() const { return hint; }
    QMenu* PopupMenu() const { return pmCalendar; }
    DatePopup* DatePicker();

Q_SIGNALS:
    // The special days editor is asked for (the owner opens it and refreshes afterwards).
    void SpecialDaysRequested();
    // The diary table changed: it should reach the disk.
    void DiaryChanged();
    // A page is shown (the Calendar menu's radio items follow).
    void PageShown(int page);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showDayInfo();
    void showDiary();
    void showMonthly();
    void followHint();
    void followCalendarDate();
    void openClickedDay();
    void drawCellMarks(QPainter* painter, int column, int row, const QRect& rect);
    void CalendarHover(int column, int row);
    void ShowPopupMenu(QWidget* source, const QPoint& pos);
    void MoveTo(const QDate& date);
    // The captions, numbers, day info list and smart hint, without touching the diary box.
    void ShowDayInfo();
    void ShowPage(int page, bool withDayStrip);
    void PaintHintLink();

    std::unique_ptr<Ui::CalendarPanel> ui;
    Workspace& ws;
    MonthMap map;
    SmartHint hint = SmartHint::SetUpSpecialDays;
    QMenu* pmCalendar = nullptr;
    DatePopup* datePicker = nullptr;
    std::function<bool()> storeBlocked;
    QString diaryDataset;  // the dataset whose note the diary box holds
};
