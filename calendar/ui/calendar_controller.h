#pragma once

#include <QDate>
#include <QObject>

class CalendarPanel;
class QAction;
class QSplitter;
class QStatusBar;
class QToolButton;
class QWidget;
class WindowContext;
struct TaskChange;

// The parts of the main window the calendar lives in.
struct CalendarWidgets {
    QWidget* bottomPanel = nullptr;     // the notes and calendar area below the task list
    QSplitter* splitter = nullptr;      // the task list above, the bottom panel below
    QWidget* calendarPart = nullptr;    // the right part of the bottom panel
    QSplitter* partSplitter = nullptr;  // the notes left, the calendar part right
    QStatusBar* statusLine = nullptr;
};

// The calendar and diary commands of the main window: the calendar panel in the bottom panel,
// showing and hiding that panel, the Calendar menu and the special days editor.
class CalendarController : public QObject {
    Q_OBJECT
public:
    CalendarController(WindowContext& context, const CalendarWidgets& widgets,
                       QObject* parent = nullptr);

    CalendarPanel* Panel() const { return panel; }

    // The window's fixed points.
    void SetupCalendar();  // "WeekStart" (at a load and after the options dialog)
    void RefreshCalendarPanel();
    void MarkMonthTasks();
    void AfterTaskChange(const TaskChange& change);
    // The session's pending diary: filed into the table, which the session then writes itself.
    void StoreDiaryText();
    // The day change: the diary box is filed under the old date, the panel shows today.
    void FollowToday();
    // The find dialog's jump to a diary date.
    void GotoDiaryDate(const QDate& date);
    // Panel sizes, the start page and what is hidden, at the first show of the window.
    void FirstShow();
    // The four "Size" values and the page shown, into the settings at exit.
    void SaveSettings();
    void ShowClockTime(const QDateTime& now);

    // Commands.
    void toggleBottomPanel();   // the bottom panel, also btnHide
    void toggleCalendar();      // the calendar part
    void openSpecialDays();     // the special days editor
    void SelectPage(int page);  // the Calendar menu's page items

    // The bottom panel's height when shown in a splitter of `room` pixels: at least 65 pixels
    // stay for the task list.
    static int FittedPanelHeight(int height, int room);

Q_SIGNALS:
    // The special days editor was closed: the rules may have changed (the tray's star follows).
    void SpecialDaysEdited();

private:
    void SaveDiaryNow();
    void ShowPageChecked(int page);
    void UpdateHideButton(bool panelShown);

    WindowContext& context;
    CalendarWidgets widgets;
    CalendarPanel* panel = nullptr;
    QToolButton* btnHide = nullptr;
    QAction* pageItems[3] = {};
    int bottomHeight = 0;         // the bottom panel's height while it is hidden
    bool shown = false;           // the window's first show is over
    bool sessionStoring = false;  // the session files the diary and saves it itself
};
