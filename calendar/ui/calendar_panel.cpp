/*
 * Shows one selected day as day information, diary note or month grid, and files the note typed
 * for it. The selected date lives in the workspace; navigation first stores the diary box under
 * the old date, then MoveTo sets the new one and refreshes the whole panel. A refresh loads the
 * note, rebuilds the month map and then fills the day's texts, which read that map. The grid draws
 * its marks, hints and day descriptions from the same map. What concerns the rest of the window
 * leaves as signals: a changed diary, a shown page, a request for the special days editor.
 */
#include "calendar/ui/calendar_panel.h"

#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/ui/form_translation.h"
#include "base/ui/readable_color.h"
#include "calendar/diary.h"
#include "calendar/ui/calendar_pictures.h"
#include "calendar/ui/date_popup.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/workspace.h"
#include "ui_calendar_panel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusTipEvent>
#include <QToolTip>

CalendarPanel::CalendarPanel(Workspace& ws, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::CalendarPanel>())
    , ws(ws)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    // Every line of the day information is one line of text: laying out each of them to learn
    // its size costs seconds on a day with thousands of tasks due.
    ui->lbSpecial->setUniformItemSizes(true);
    ui->btnDayInfo->setIcon(PageButtonIcon(DayInfoPage));
    ui->btnDiary->setIcon(PageButtonIcon(DiaryPage));
    ui->btnMonthly->setIcon(PageButtonIcon(MonthlyPage));
    // The date heading gets the room the buttons can spare.
    for (QToolButton* b : {ui->btnDayInfo, ui->btnDiary, ui->btnMonthly}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(24, 26);
    }
    // The narrow arrow buttons, like the fixed page buttons, leave their width to the date
    // heading.
    for (QToolButton* b : {ui->btnPrevMonth, ui->SpeedButton1, ui->SpeedButton3, ui->btnNextDay})
        b->setFixedWidth(16);
    for (QToolButton* b : {ui->btnGotoToday, ui->SpeedButton2})
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 2px; }"));

    pmCalendar = new QMenu(this);
    pmCalendar->setObjectName(QStringLiteral("pmCalendar"));
    pmCalendar->addAction(ui->Editspecialdayslist1);
    pmCalendar->addSeparator();
    pmCalendar->addAction(ui->Gotothedayinfo1);
    pmCalendar->addAction(ui->Gotothediary1);
    pmCalendar->addAction(ui->Gotothemonthlyview1);

    connect(ui->btnGotoToday, &QToolButton::clicked, this, &CalendarPanel::GotoToday);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &CalendarPanel::PickDate);
    connect(ui->btnPrevMonth, &QToolButton::clicked, this, &CalendarPanel::PreviousMonth);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &CalendarPanel::NextMonth);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { ShiftSelectedDate(-1); });
    connect(ui->btnNextDay, &QToolButton::clicked, this, [this] { ShiftSelectedDate(1); });
    connect(ui->btnDayInfo, &QToolButton::clicked, this, &CalendarPanel::showDayInfo);
    connect(ui->btnDiary, &QToolButton::clicked, this, &CalendarPanel::showDiary);
    connect(ui->btnMonthly, &QToolButton::clicked, this, &CalendarPanel::showMonthly);
    connect(ui->btnHint, &QPushButton::clicked, this, &CalendarPanel::followHint);

    connect(ui->Calendar, &MonthGrid::DateChanged, this, &CalendarPanel::followCalendarDate);
    connect(ui->Calendar, &MonthGrid::DoubleClicked, this, &CalendarPanel::openClickedDay);
    // The grid reports each cell it has drawn and the marks are painted over it with the same
    // painter, so this has to run directly within the grid's painting.
    connect(ui->Calendar, &MonthGrid::CellDrawn, this,
            [this](QPainter* p, int c, int r, const QRect& rect, bool) {
                drawCellMarks(p, c, r, rect);
            });
    connect(ui->Calendar, &MonthGrid::CellHovered, this, &CalendarPanel::CalendarHover);
    // The map and today's date are read at each call, so descriptions follow a month change and
    // midnight. `this->ws` names the member; plain `ws` would mean the constructor's parameter,
    // which the lambda does not capture.
    ui->Calendar->SetDayDescriber([this](int day) {
        const bool today = QDate(map.Year(), map.Month(), day) == this->ws.Time().Today();
        return MonthDayDescription(map, day, today);
    });
    connect(ui->lbSpecial, &QListWidget::itemDoubleClicked, this,
            &CalendarPanel::SpecialDaysRequested);
    connect(ui->Calendar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopupMenu(ui->Calendar, pos); });
    connect(ui->lbSpecial, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopupMenu(ui->lbSpecial, pos); });
    connect(ui->Editspecialdayslist1, &QAction::triggered, this,
            &CalendarPanel::SpecialDaysRequested);
    connect(ui->Gotothedayinfo1, &QAction::triggered, this, [this] { SelectPage(DayInfoPage); });
    connect(ui->Gotothediary1, &QAction::triggered, this, [this] { SelectPage(DiaryPage); });
    connect(ui->Gotothemonthlyview1, &QAction::triggered, this,
            [this] { SelectPage(MonthlyPage); });
    // The clock is a plain sunken field of the strip: selection colours would read as selected
    // text.
    ui->Clock->setFrameShape(QFrame::StyledPanel);
    ui->Clock->setFrameShadow(QFrame::Sunken);
    PaintHintLink();
    ApplyWeekStart();
}

// Defined here, where ui_calendar_panel.h makes Ui::CalendarPanel a complete type, as unique_ptr
// needs to delete it.
CalendarPanel::~CalendarPanel() = default;

// Sets up week start, range and date when the popup is made. Until then RefreshCalendarPanel and
// ApplyWeekStart pass it over, so whatever they set on it must be set here too.
DatePopup* CalendarPanel::DatePicker()
{
    // Made at its first use: its month calendar costs the program's start otherwise.
    if (!datePicker) {
        datePicker = new DatePopup(this);
        datePicker->SetFirstDayOfWeek(WeekStartDay(ws.Store().Read(keys::WeekStart)));
        datePicker->SetDateRange(FirstCalendarDate(), LastCalendarDate());
        datePicker->SetDate(ws.SelectedDate);
        connect(datePicker, &DatePopup::DateAccepted, this, &CalendarPanel::MoveTo);
    }
    return datePicker;
}

// The order matters: typed text is filed before LoadDiaryText replaces it, the map is built after
// the filing so that it sees the note, and ShowDayInfo comes last because it reads the map. The
// text is filed under the date selected now, so whoever changes the date must call StoreDiaryText
// first.
void CalendarPanel::RefreshCalendarPanel()
{
    if (datePicker)
        datePicker->SetDate(ws.SelectedDate);
    // What was typed and not yet filed stays: task commands refresh the panel too. Not after
    // another dataset was opened, whose table the text does not belong to.
    if (ui->memoDiary->document()->isModified() && diaryDataset == ws.DataPath)
        StoreDiaryText();
    LoadDiaryText();
    BuildMonthMap();
    ShowDayInfo();
}

// Uses the month map as it stands; after a change of date or data, BuildMonthMap has to run first.
// The diary box is not touched.
void CalendarPanel::ShowDayInfo()
{
    const QDate date = ws.SelectedDate;
    // The heading writes the date as the list and the notes do: one format in one window.
    ui->lblDate->setText(QLocale().toString(date, ShortDateFormat()));
    ui->lblDate1->setText(WeekdayCaption(date));
    ui->Calendar->SetCalendarDate(date);
    ui->lblDay->setText(DayNumberCaption(date));
    ui->lbSpecial->clear();
    ui->lbSpecial->addItems(DayInfoLines(ws.specialDays, map, date));
    UpdateSmartHint();
    ui->lblWeek->setText(WeekNumberCaption(date));
}

// The leading `::` calls the free function; without it the member of the same name would hide it.
void CalendarPanel::BuildMonthMap()
{
    ::BuildMonthMap(ws.diary, ws.specialDays, ws.tasks, ws.SelectedDate, map);
    ui->Calendar->update();
}

void CalendarPanel::MarkMonthTasks()
{
    // The quick path redoes just the task marks, which fits only a map of the selected month. With
    // the map on May and a date in June selected, the whole map is built again.
    if (map.Year() != ws.SelectedDate.year() || map.Month() != ws.SelectedDate.month())
        return BuildMonthMap();
    ::MarkMonthTasks(ws.tasks, map);
    ui->Calendar->update();
}

// The decision is kept in `hint`, so a click on the button does what its text says even if the day
// has changed since.
void CalendarPanel::UpdateSmartHint()
{
    hint = DecideSmartHint(ws.specialDays, ws.SelectedDate, ws.Time().Today());
    ui->btnHint->setText(MessageText(SmartHintMessage(hint)));
}

void CalendarPanel::followHint()
{
    switch (hint) {
    case SmartHint::BackToToday:
        GotoToday();
        break;
    case SmartHint::SpecialTomorrow:
        // One day on from the selected date, which files the diary box on the way.
        ShiftSelectedDate(1);
        break;
    case SmartHint::SetUpSpecialDays:
        Q_EMIT SpecialDaysRequested();
        break;
    }
}

// The grid and the popup take the week start in different forms, so the one setting is converted
// for each.
void CalendarPanel::ApplyWeekStart()
{
    const int setting = ws.Store().Read(keys::WeekStart);
    ui->Calendar->SetStartOfWeek(NormalizedWeekStart(setting));
    if (datePicker)
        datePicker->SetFirstDayOfWeek(WeekStartDay(setting));
}

void CalendarPanel::LoadDiaryText()
{
    const QString text = ::LoadDiaryText(ws.diary, ws.SelectedDate);
    // The same note stays as it is, with the cursor where it was.
    if (ui->memoDiary->toPlainText() != text)
        ui->memoDiary->setPlainText(text);
    // From here the modified flag means typed since the last load or store, and diaryDataset names
    // the data the box belongs to. RefreshCalendarPanel relies on both to decide whether to file
    // the text.
    ui->memoDiary->document()->setModified(false);
    diaryDataset = ws.DataPath;
}

// Files under the selected date, so it must run before that date changes. While blocked it does
// nothing and leaves the modified flag as it was.
void CalendarPanel::StoreDiaryText()
{
    if (storeBlocked && storeBlocked())
        return;
    const bool changed = ::StoreDiaryText(ws.diary, ws.SelectedDate, ui->memoDiary->toPlainText());
    ui->memoDiary->document()->setModified(false);
    // Sent just when the table changed, so turning pages or days without typing does not cause a
    // save.
    if (changed)
        Q_EMIT DiaryChanged();
}

// Returns whether the diary table changed and, unlike StoreDiaryText, emits no signal and leaves
// the modified flag alone. While storing is blocked the box is ignored and only empty rows go:
// five rows of which two are empty become three, and the result is true.
bool CalendarPanel::FlushDiary()
{
    if (storeBlocked && storeBlocked()) {
        const int rows = ws.diary.RowCount();
        DropEmptyDiaryRows(ws.diary);
        return ws.diary.RowCount() != rows;
    }
    return ::FlushDiary(ws.diary, ws.SelectedDate, ui->memoDiary->toPlainText());
}

// The one place in the panel that sets the selected date. A date out of range changes nothing, and
// a caller that clamps first lands on the calendar's end instead.
void CalendarPanel::MoveTo(const QDate& date)
{
    if (!IsDueDateInRange(date))
        return;
    ws.SelectedDate = date;
    RefreshCalendarPanel();
}

void CalendarPanel::ShiftSelectedDate(int days)
{
    StoreDiaryText();
    // The navigation stops at the ends of the calendar.
    MoveTo(ClampToCalendar(ws.SelectedDate.addDays(days)));
}

void CalendarPanel::GotoToday()
{
    StoreDiaryText();
    // Not clamped: a today outside the calendar's range leaves the selected day as it is.
    MoveTo(ws.Time().Today());
}

void CalendarPanel::FollowToday()
{
    GotoToday();
}

void CalendarPanel::PreviousMonth()
{
    // The old month's note is filed while its date is still selected.
    StoreDiaryText();
    MoveTo(ClampToCalendar(ShiftMonth(ws.SelectedDate, -1)));
}

void CalendarPanel::NextMonth()
{
    StoreDiaryText();
    MoveTo(ClampToCalendar(ShiftMonth(ws.SelectedDate, 1)));
}

void CalendarPanel::PickDate()
{
    // Filed before the popup opens, because an accepted date goes straight to MoveTo, which no
    // longer knows the old date.
    StoreDiaryText();
    DatePicker()->SetDate(ws.SelectedDate);
    DatePicker()->PopUp(ui->SpeedButton2);
}

void CalendarPanel::GotoDiaryDate(const QDate& date)
{
    // The text is stored under the old date, then the new day's note is loaded, then the page is
    // shown. With a date out of range the diary page opens on the day selected before.
    StoreDiaryText();
    MoveTo(date);
    SelectPage(DiaryPage);
}

// All page changes end here, so PageShown reports those from buttons, menus and the window's
// commands alike. The day strip is hidden for the monthly view.
void CalendarPanel::ShowPage(int page, bool withDayStrip)
{
    ui->Notebook1->setCurrentIndex(page);
    ui->pZodiak->setVisible(withDayStrip);
    Q_EMIT PageShown(page);
}

void CalendarPanel::showDayInfo()
{
    StoreDiaryText();
    ShowPage(DayInfoPage, true);
}

// Nothing to file or load: the box already holds the selected day's note, including what is being
// typed.
void CalendarPanel::showDiary()
{
    ShowPage(DiaryPage, true);
}

void CalendarPanel::showMonthly()
{
    // Filed before the map is built, so that a note just typed counts in the month's marks.
    StoreDiaryText();
    BuildMonthMap();
    ShowPage(MonthlyPage, false);
}

// Checking a button in code does not emit clicked, so the page is shown by a direct call. A number
// that is none of the three pages does nothing.
void CalendarPanel::SelectPage(int page)
{
    switch (page) {
    case DayInfoPage:
        ui->btnDayInfo->setChecked(true);
        showDayInfo();
        break;
    case DiaryPage:
        ui->btnDiary->setChecked(true);
        showDiary();
        break;
    case MonthlyPage:
        ui->btnMonthly->setChecked(true);
        showMonthly();
        break;
    default:
        break;
    }
}

int CalendarPanel::CurrentPage() const
{
    return ui->Notebook1->currentIndex();
}

void CalendarPanel::followCalendarDate()
{
    // The box was stored when the monthly view was opened.
    MoveTo(ui->Calendar->CalendarDate());
}

// Picks the page alone; the date is moved by followCalendarDate. A setting other than 0 or 1 stays
// in the monthly view.
void CalendarPanel::openClickedDay()
{
    const int click = ws.Store().Read(keys::CalendarClick);
    if (click == 0)
        SelectPage(DayInfoPage);
    else if (click == 1)
        SelectPage(DiaryPage);
}

void CalendarPanel::drawCellMarks(QPainter* painter, int column, int row, const QRect& rect)
{
    const int day = ui->Calendar->CellDay(column, row);
    // Header and empty cells have day 0, for which the map is not asked.
    if (day > 0)
        DrawDayMarks(*painter, rect, map.Day(day));
}

void CalendarPanel::CalendarHover(int column, int row)
{
    const int day = ui->Calendar->CellDay(column, row);
    if (day == 0)
        return;  // the header and empty cells leave the hint as it was
    const QString text = MonthDayHint(map, day);
    ui->Calendar->setToolTip(text);
    // A new tool tip text does not reach a tip already on screen, so that one is replaced by hand
    // as the mouse moves on to another day.
    if (QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), text, ui->Calendar);
    // The status line has one line: the hint's lines side by side.
    QString status = text;
    // The pair goes first: "a\r\nb" becomes "a; b", while replacing the single line feed first
    // would leave the carriage return behind.
    status.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    status.replace(u'\n', QStringLiteral("; "));
    ui->Calendar->setStatusTip(status);
    // Qt sends a status tip when the mouse enters a widget, not when it moves between cells inside
    // it, so the event is sent here for each hovered day.
    QStatusTipEvent tip(status);
    QCoreApplication::sendEvent(ui->Calendar, &tip);
}

void CalendarPanel::ShowPopupMenu(QWidget* source, const QPoint& pos)
{
    pmCalendar->popup(source->mapToGlobal(pos));
}

void CalendarPanel::ShowClockTime(const QDateTime& now)
{
    // The locale's short time, as the list shows due times.
    ui->Clock->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void CalendarPanel::PaintHintLink()
{
    // The smart hint reads as a link: blue, made readable on the page in a dark scheme too.
    const QPalette desktop = QGuiApplication::palette();
    const QColor link =
        ReadableOn(QColor(0, 0, 0xc0), desktop.color(QPalette::Active, QPalette::Base));
    // Starts from the application's palette and not from the button's own, so a repeated call
    // after a change of scheme keeps no colours of the old one.
    QPalette look = desktop;
    look.setColor(QPalette::ButtonText, link);
    look.setColor(QPalette::WindowText, link);
    ui->btnHint->setPalette(look);
}

void CalendarPanel::changeEvent(QEvent* event)
{
    // Texts set by code follow the language; the diary box keeps what is being typed.
    if (event->type() == QEvent::LanguageChange)
        ShowDayInfo();
    else if (event->type() == QEvent::ApplicationPaletteChange)
        PaintHintLink();
    // The base class gets the event in every case, after the panel's own handling.
    QWidget::changeEvent(event);
}
