/*
 * Tests the calendar panel through its widgets, with a fixed clock and tables filled by hand. The
 * Fixture builds settings, workspace, window and panel around Wednesday, 20 October 1999. Most
 * tests change the workspace or click a control, then compare the selected date, the labels, the
 * month grid and the stored diary. A date written straight into the workspace shows only after
 * RefreshCalendarPanel, while the panel's own buttons and the grid update the workspace
 * themselves. Changing the day or the page also stores the diary text, so the order of those steps
 * matters in the diary tests.
 */
#include "base/date_texts.h"
#include "base/language.h"
#include "calendar/diary.h"
#include "calendar/ui/calendar_panel.h"
#include "calendar/ui/calendar_pictures.h"
#include "calendar/ui/date_popup.h"
#include "calendar/ui/month_grid.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/calendar/calendar_widgets.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>

namespace {
// The tables, the expected labels and the fixed clock all hang on this date; moving it means
// working them out again.
const QDate Today(1999, 10, 20);  // a Wednesday; the 21st is a special day

// Catches the status tips that reach the window.
class StatusLine : public QWidget {
public:
    QString text;

protected:
    bool event(QEvent* e) override
    {
        // Qt passes a status tip up through the parents until a widget accepts it. Returning true
        // ends its way here, at the top, and other events keep their usual handling.
        if (e->type() != QEvent::StatusTip)
            return QWidget::event(e);
        text = static_cast<QStatusTipEvent*>(e)->tip();
        return true;
    }
};

// The order of the members matters. The store needs the folder and the workspace needs the store
// and the clock, so they are built in that order. Destruction runs backwards: the window goes
// first and takes the panel, its child, along while the workspace is still alive.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(Today, QTime(10, 0))};
    Workspace ws{store, clock};
    StatusLine window;
    CalendarPanel* panel = nullptr;

    explicit Fixture(int weekStart = 0)
    {
        // Written before the panel exists, so that it starts with this week start: 0 is Sunday, 1
        // Monday, 5 Friday.
        store.Write(keys::WeekStart, weekStart);
        // Both rows fall on 21 October 1999. The first names the day itself; the second means the
        // third week and weekday 5, counted from Sunday as 1. The month's Thursdays are the 7th,
        // 14th and 21st, so the third is the 21st.
        FillTable(ws.specialDays,
                  {{"Anniversary", "M", "10", "21", "", ""}, {"Fair", "W", "10", "", "3", "5"}});
        // All three tasks are due on the 21st, but the finished one must not appear in day lists
        // or hints. One has a time and one has none, so both kinds are covered.
        FillTable(ws.diary, {DiaryPlaceholder});
        FillTable(ws.tasks, {TaskRow("Call Ann").Due(QDate(1999, 10, 21), QTime(9, 0)),
                             TaskRow("Done").Due(QDate(1999, 10, 21)).Done(),
                             TaskRow("Wrap gift").Due(QDate(1999, 10, 21))});
        ws.SelectedDate = Today;
        panel = new CalendarPanel(ws, &window);
        window.resize(257 + 7 * 10, 260);
        panel->resize(window.size());
        window.show();
        panel->RefreshCalendarPanel();
    }
    template <typename T> T* Get(const char* name) const { return RequireWidget<T>(panel, name); }
    QString Text(const char* label) const { return Get<QLabel>(label)->text(); }
    void Click(const char* button) const { Get<QAbstractButton>(button)->click(); }
    QStringList DayInfo() const { return ItemTexts(Get<QListWidget>("lbSpecial")); }
    MonthGrid* Grid() const { return Get<MonthGrid>("Calendar"); }
    QPlainTextEdit* Memo() const { return Get<QPlainTextEdit>("memoDiary"); }
    // Gives a point to click for a day of the shown month. Row 0 holds the weekday names, so the
    // search starts at row 1. A day that the grid does not show gives the null point, which lies
    // in the top left corner.
    QPoint CellOf(int day) const
    {
        for (int r = 1; r < MonthGrid::Rows; ++r) {
            for (int c = 0; c < MonthGrid::Columns; ++c) {
                if (Grid()->CellDay(c, r) == day)
                    return Grid()->CellRect(c, r).center();
            }
        }
        return {};
    }
};

// The painted pixels of a picture drawn on a clear image.
QRect PaintedArea(const std::function<void(QPainter&)>& draw)
{
    // The image is larger than the 30 by 20 cell used at (10, 10), so anything painted outside the
    // cell is still found and counted.
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    draw(p);
    // The painter has to let go of the image before its pixels are read.
    p.end();
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any pixel that is not fully clear counts, faint edges included. Joining the single
            // pixels gives the smallest rectangle around them, or a null one if nothing was
            // painted.
            if (qAlpha(image.pixel(x, y)) > 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}
}  // namespace

class TestCalendarPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected texts such as "10/21/1999" and "Thursday" are written in US English, so the
    // machine's own locale must not show through.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void showsTheSelectedDay();
    void navigation_data();
    void navigation();
    void datePickerAcceptsADay();
    void smartHintWalksToTomorrowAndBack();
    void diaryFollowsTheDate();
    void noteTypedAtMidnightStaysWithItsDay();
    void storingWaitsForTheFirstShow();
    void pagesAndTheirStrip();
    void monthGridLayout();
    void monthGridClicksAndKeys();
    void monthGridTellsScreenReaders();
    void hoverHintReachesTheStatusLine();
    void marksAtTheirPlaces_data();
    void marksAtTheirPlaces();
    void clockShowsTheTime_data();
    void clockShowsTheTime();
};

void TestCalendarPanel::showsTheSelectedDay()
{
    Fixture f;
    f.ws.SelectedDate = QDate(1999, 10, 21);
    f.panel->RefreshCalendarPanel();
    QCOMPARE(f.Text("lblDate"), QStringLiteral("10/21/1999"));
    QCOMPARE(f.Text("lblDate1"), QStringLiteral("Thursday"));
    // The nine months before October have 273 days in 1999, and 273 + 21 = 294.
    QCOMPARE(f.Text("lblDay"), QStringLiteral("294/365"));
    // The numbers agree with weeks of seven days counted from 1 January: 294 / 7 = 42, and 365
    // days reach into a 53rd week.
    QCOMPARE(f.Text("lblWeek"), QStringLiteral("42/53"));
    // Special days come first, then an empty line and a heading, then the open tasks.
    QCOMPARE(f.DayInfo(),
             (QStringList{"Anniversary", "Fair", "", "Tasks to do:", "Call Ann", "Wrap gift"}));
    QCOMPARE(f.Grid()->CalendarDate(), QDate(1999, 10, 21));
    QCOMPARE(f.Get<QPushButton>("btnHint")->text(), MessageText(219));
}

void TestCalendarPanel::navigation_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("to");
    QTest::newRow("next day") << QDate(1999, 12, 31) << "btnNextDay" << QDate(2000, 1, 1);
    QTest::newRow("previous day") << QDate(2000, 3, 1) << "SpeedButton1" << QDate(2000, 2, 29);
    // February 2001 has no 31st, so the day is cut to the month's last instead of running over
    // into March.
    QTest::newRow("next month from 31 Jan")
        << QDate(2001, 1, 31) << "SpeedButton3" << QDate(2001, 2, 28);
    QTest::newRow("previous month from 31 Mar")
        << QDate(2000, 3, 31) << "btnPrevMonth" << QDate(2000, 2, 29);
    QTest::newRow("next month from December")
        << QDate(1999, 12, 5) << "SpeedButton3" << QDate(2000, 1, 5);
    QTest::newRow("today") << QDate(2003, 5, 5) << "btnGotoToday" << Today;
    // The calendar ends where due dates end: 1 January 100 and 31 December 9999.
    QTest::newRow("no day after the last")
        << QDate(9999, 12, 31) << "btnNextDay" << QDate(9999, 12, 31);
    QTest::newRow("next month stops at the last day")
        << QDate(9999, 12, 5) << "SpeedButton3" << QDate(9999, 12, 31);
    QTest::newRow("no day before the first")
        << QDate(100, 1, 1) << "SpeedButton1" << QDate(100, 1, 1);
    QTest::newRow("previous month stops at the first day")
        << QDate(100, 1, 20) << "btnPrevMonth" << QDate(100, 1, 1);
    // Year 100 is no leap year, as it divides by 100 but not by 400, so the day before 1 March is
    // the 28th.
    QTest::newRow("a year of three digits")
        << QDate(100, 3, 1) << "SpeedButton1" << QDate(100, 2, 28);
}

void TestCalendarPanel::navigation()
{
    QFETCH(QDate, from);
    QFETCH(QString, button);
    QFETCH(QDate, to);
    Fixture f;
    f.ws.SelectedDate = from;
    f.panel->RefreshCalendarPanel();
    f.Click(qPrintable(button));
    QCOMPARE(f.ws.SelectedDate, to);
    // The workspace, the grid and the label each show the date in their own way, so a step that
    // updates only one of them is caught.
    QCOMPARE(f.Grid()->CalendarDate(), to);
    QCOMPARE(f.Text("lblDate"), QLocale().toString(to, ShortDateFormat()));
}

void TestCalendarPanel::datePickerAcceptsADay()
{
    Fixture f(1);
    // The text is put in without changing the day, so that opening the picker is the step that has
    // to store it.
    f.Memo()->setPlainText(QStringLiteral("typed"));
    f.panel->SelectPage(CalendarPanel::DiaryPage);
    f.Click("SpeedButton2");
    DatePopup* picker = f.panel->DatePicker();
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->MonthCalendar()->selectedDate(), Today);
    QCOMPARE(picker->MonthCalendar()->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(picker->MonthCalendar()->minimumDate(), QDate(100, 1, 1));
    QCOMPARE(picker->MonthCalendar()->maximumDate(), QDate(9999, 12, 31));
    QCOMPARE(LoadDiaryText(f.ws.diary, Today), QStringLiteral("typed"));  // stored first
    // The signal stands in for a click on a day cell, whose place inside Qt's calendar is not
    // known here.
    Q_EMIT picker->MonthCalendar()->clicked(QDate(2000, 2, 29));
    QVERIFY(!picker->isVisible());
    QCOMPARE(f.ws.SelectedDate, QDate(2000, 2, 29));
    // 31 days of January and 29 of February make 60, in a leap year of 366.
    QCOMPARE(f.Text("lblDay"), QStringLiteral("60/366"));
}

void TestCalendarPanel::smartHintWalksToTomorrowAndBack()
{
    Fixture f;
    QSignalSpy editor(f.panel, &CalendarPanel::SpecialDaysRequested);
    auto* hint = f.Get<QPushButton>("btnHint");
    // Today is selected and tomorrow, the 21st, has special days, so a click goes there. From that
    // day the same button leads back to today. Neither step may ask for the editor.
    QCOMPARE(hint->text(), MessageText(220));
    hint->click();
    QCOMPARE(f.ws.SelectedDate, Today.addDays(1));
    QCOMPARE(hint->text(), MessageText(219));
    hint->click();
    QCOMPARE(f.ws.SelectedDate, Today);
    QCOMPARE(editor.count(), 0);
    // Nothing special tomorrow: the button offers the editor.
    FillTable(f.ws.specialDays, {{"", "", "", "", "", ""}});
    // The tasks due on the 21st are still in the table, so due tasks alone do not make tomorrow
    // special.
    f.panel->RefreshCalendarPanel();
    QCOMPARE(hint->text(), MessageText(221));
    hint->click();
    QCOMPARE(editor.count(), 1);
    // A double-click on the day info list asks for the editor too.
    auto* list = f.Get<QListWidget>("lbSpecial");
    Q_EMIT list->itemDoubleClicked(list->item(0));
    QCOMPARE(editor.count(), 2);
}

void TestCalendarPanel::diaryFollowsTheDate()
{
    Fixture f;
    QSignalSpy changed(f.panel, &CalendarPanel::DiaryChanged);
    const QDate march5(2000, 3, 5);
    f.ws.SelectedDate = march5;
    // Loads the 5th into the memo before anything is typed, so the note belongs to that day.
    f.panel->RefreshCalendarPanel();
    f.panel->SelectPage(CalendarPanel::DiaryPage);
    // Tab moves the focus on; a pasted TAB is stored as a blank.
    f.Memo()->insertPlainText(QStringLiteral("Dentist\tat ten"));
    // Leaving the day is what stores the note; typing alone does not signal a change.
    f.Click("btnNextDay");
    QCOMPARE(changed.count(), 1);  // the table changed: it is saved at once
    QCOMPARE(f.Memo()->toPlainText(), QString());
    f.Click("SpeedButton1");
    QCOMPARE(f.Memo()->toPlainText(), QStringLiteral("Dentist at ten"));
    QCOMPARE(changed.count(), 1);  // nothing new to store on the empty 6th
    f.panel->SelectPage(CalendarPanel::MonthlyPage);
    // The month's marks are rebuilt from the changed table when the monthly page is shown.
    QCOMPARE(f.panel->Map().Day(5).DayMark, int(MonthDayInfo::Diary));

    // The grid's day is shown when going back to the diary; then the emptied note goes.
    QTest::mouseClick(f.Grid(), Qt::LeftButton, {}, f.CellOf(7));
    QCOMPARE(f.ws.SelectedDate, QDate(2000, 3, 7));
    QTest::mouseClick(f.Grid(), Qt::LeftButton, {}, f.CellOf(5));
    f.panel->SelectPage(CalendarPanel::DiaryPage);
    QCOMPARE(f.Memo()->toPlainText(), QStringLiteral("Dentist at ten"));
    f.Memo()->clear();
    f.panel->SelectPage(CalendarPanel::MonthlyPage);
    // Emptying a note is a change too. The row is removed rather than kept blank, so the 5th also
    // loses its mark.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(FindDiaryRow(f.ws.diary, march5), -1);
    QCOMPARE(f.panel->Map().Day(5).DayMark, int(MonthDayInfo::None));
}

void TestCalendarPanel::noteTypedAtMidnightStaysWithItsDay()
{
    Fixture f;
    // Tomorrow already has a note, so a mix-up of the two days would show either as lost text or
    // as text under the wrong date.
    FillTable(f.ws.diary, {DiaryRow(Today.addDays(1), "tomorrow's"), DiaryPlaceholder});
    f.panel->SelectPage(CalendarPanel::DiaryPage);
    QTest::keyClicks(f.Memo(), "late");
    f.clock.Set(QDateTime(Today.addDays(1), QTime(0, 0, 1)));
    // Following the clock has to store "late" under the 20th before it moves to the 21st and loads
    // that day's note. The other way round, the text would go to the new day or be lost.
    f.panel->FollowToday();
    QCOMPARE(LoadDiaryText(f.ws.diary, Today), QStringLiteral("late"));
    QCOMPARE(f.ws.SelectedDate, Today.addDays(1));
    QCOMPARE(f.Memo()->toPlainText(), QStringLiteral("tomorrow's"));
}

void TestCalendarPanel::storingWaitsForTheFirstShow()
{
    Fixture f;
    FillTable(f.ws.diary, {DiaryRow(Today, "kept"), DiaryPlaceholder});
    bool firstShow = true;
    // The panel asks this function again at each attempt to store, so changing the variable later
    // is enough to lift the block.
    f.panel->SetStoreBlocked([&] { return firstShow; });
    // The memo is empty while the table holds a note, the state of a panel that has not yet loaded
    // its day. Storing now would delete the note.
    f.Memo()->clear();
    f.panel->SelectPage(CalendarPanel::DayInfoPage);
    QCOMPARE(LoadDiaryText(f.ws.diary, Today), QStringLiteral("kept"));
    firstShow = false;
    // Choosing the page that is already shown still stores, and this time the empty memo removes
    // the row.
    f.panel->SelectPage(CalendarPanel::DayInfoPage);
    QCOMPARE(FindDiaryRow(f.ws.diary, Today), -1);
}

void TestCalendarPanel::pagesAndTheirStrip()
{
    Fixture f;
    QSignalSpy shown(f.panel, &CalendarPanel::PageShown);
    auto* strip = f.Get<QFrame>("pZodiak");
    auto* pages = f.Get<QStackedWidget>("Notebook1");
    f.panel->SelectPage(CalendarPanel::MonthlyPage);
    // The pages are numbered 0 for day info, 1 for the diary and 2 for the month. The tests
    // further down compare with these bare numbers.
    QCOMPARE(pages->currentIndex(), 2);
    // isHidden tells whether the strip itself was hidden, whatever its parents' state. The monthly
    // page hides it and the diary brings it back.
    QVERIFY(strip->isHidden());
    QVERIFY(f.Get<QToolButton>("btnMonthly")->isChecked());
    f.Click("btnDiary");
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(!strip->isHidden());
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.last().first().toInt(), 1);

    // A double-click on the grid goes where "Click" says; other values stay.
    for (const auto& [click, page] : {std::pair{1, 1}, {0, 0}, {2, 2}}) {
        // The grid can take the double-click only while its page is shown, so each pass returns to
        // it first.
        f.panel->SelectPage(CalendarPanel::MonthlyPage);
        // The setting is read at the moment of the double-click, so no refresh is needed after
        // writing it.
        f.store.Write(keys::CalendarClick, click);
        QTest::mouseDClick(f.Grid(), Qt::LeftButton, {}, f.CellOf(20));
        QCOMPARE(pages->currentIndex(), page);
    }
    // The pop-up menu's items run the same steps.
    QList<QAction*> items = f.panel->PopupMenu()->actions();
    QCOMPARE(items.size(), 5);
    // The monthly page is still shown after the loop's last pass, so reaching page 0 proves that
    // the item did something.
    items[2]->trigger();
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(f.Get<QToolButton>("btnDayInfo")->isChecked());
}

void TestCalendarPanel::monthGridLayout()
{
    // October 2000 starts on a Sunday: with Monday first, day 1 is in the last column.
    Fixture f(1);
    f.ws.SelectedDate = QDate(2000, 10, 1);
    f.panel->RefreshCalendarPanel();
    MonthGrid* grid = f.Grid();
    QCOMPARE(grid->CellText(0, 0), QStringLiteral("Mon"));
    QCOMPARE(grid->CellText(6, 0), QStringLiteral("Sun"));
    QCOMPARE(grid->CellText(6, 1), QStringLiteral("1"));
    QCOMPARE(grid->CellText(0, 1), QString());
    // Day 1 fills the last column of the first week, so day 2 opens the next row.
    QCOMPARE(grid->CellText(0, 2), QStringLiteral("2"));
    QCOMPARE(grid->CurrentColumn(), 6);
    QCOMPARE(grid->CurrentRow(), 1);
    // The same month with Sunday first: day 1 in the first column.
    f.store.Write(keys::WeekStart, 0);
    // The grid does not watch the setting. This call makes it read the new week start and lay out
    // the month again.
    f.panel->ApplyWeekStart();
    QCOMPARE(grid->CellText(0, 0), QStringLiteral("Sun"));
    QCOMPARE(grid->CellText(0, 1), QStringLiteral("1"));
    // With day 1 in the first column, day 31 lies 30 cells on: 30 = 4 * 7 + 2, which gives column
    // 2 and the fifth week row.
    QCOMPARE(grid->CellText(2, 5), QStringLiteral("31"));
    QCOMPARE(grid->CellText(3, 5), QString());
    // A month starting on the week's first day, Friday.
    f.ws.SelectedDate = QDate(2000, 9, 1);
    f.store.Write(keys::WeekStart, 5);
    // The week start is applied while the grid still shows October; the refresh after it brings
    // September.
    f.panel->ApplyWeekStart();
    f.panel->RefreshCalendarPanel();
    QCOMPARE(grid->CellText(0, 0), QStringLiteral("Fri"));
    QCOMPARE(grid->CellText(0, 1), QStringLiteral("1"));
    QCOMPARE(grid->CellText(1, 5), QStringLiteral("30"));

    // Seven columns of 30 and seven rows of 20, with six lines of one pixel between them.
    grid->resize(7 * 30 + 6, 7 * 20 + 6);
    QCOMPARE(grid->ColumnWidth(), 30);
    QCOMPARE(grid->RowHeight(), 20);
    // One cell and one line precede it each way: 30 + 1 = 31 and 20 + 1 = 21.
    QCOMPARE(grid->CellRect(1, 1), QRect(31, 21, 30, 20));
}

void TestCalendarPanel::monthGridClicksAndKeys()
{
    Fixture f;
    f.panel->SelectPage(CalendarPanel::MonthlyPage);
    MonthGrid* grid = f.Grid();
    QSignalSpy change(grid, &MonthGrid::DateChanged);
    // Setting the whole date moves the grid quietly, also across 29 February.
    grid->SetCalendarDate(QDate(2000, 2, 29));
    // Changing year, month and day one by one would pass through 29 February 2001, which does not
    // exist, so the date has to be set as a whole.
    grid->SetCalendarDate(QDate(2001, 3, 31));
    QCOMPARE(change.count(), 0);
    // None of these four calls may alter the date or send a signal: the first three would give no
    // valid date, and the last names the day already set.
    grid->SetMonth(2);  // 31 February does not exist
    grid->SetDay(32);
    grid->SetDay(0);
    grid->SetDay(31);  // unchanged
    QCOMPARE(change.count(), 0);
    QCOMPARE(grid->CalendarDate(), QDate(2001, 3, 31));
    f.panel->RefreshCalendarPanel();  // back to the selected date

    // An empty cell refuses the selection; a day cell moves the panel.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(0, 1).center());  // before the 1st
    QCOMPARE(f.ws.SelectedDate, Today);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(3, 0).center());  // header
    QCOMPARE(f.ws.SelectedDate, Today);
    QTest::mouseClick(grid, Qt::LeftButton, {}, f.CellOf(21));
    QCOMPARE(f.ws.SelectedDate, QDate(1999, 10, 21));
    QCOMPARE(f.Text("lblDate1"), QStringLiteral("Thursday"));
    // The refresh and the refused clicks sent nothing; only the click on the 21st counts.
    QCOMPARE(change.count(), 1);
    // Arrow keys walk the days; they stop at the month's first day.
    QTest::keyClick(grid, Qt::Key_Down);
    // One row down is one week: 21 + 7 = 28.
    QCOMPARE(f.ws.SelectedDate, QDate(1999, 10, 28));
    f.ws.SelectedDate = QDate(1999, 10, 1);
    f.panel->RefreshCalendarPanel();
    // The 1st is a Friday in the first week row. To its left is an empty cell and above it the
    // header, so both keys are refused.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(f.ws.SelectedDate, QDate(1999, 10, 1));
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(f.ws.SelectedDate, QDate(1999, 10, 2));
}

void TestCalendarPanel::monthGridTellsScreenReaders()
{
    Fixture f;
    // Stored before the monthly page is shown, so that the note is part of the month's marks the
    // descriptions are made from.
    StoreDiaryText(f.ws.diary, QDate(1999, 10, 5), QStringLiteral("note"));
    f.panel->SelectPage(CalendarPanel::MonthlyPage);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(f.Grid());
    QVERIFY(grid);
    QCOMPARE(grid->role(), QAccessible::Table);
    QCOMPARE(grid->text(QAccessible::Description), QStringLiteral("October 1999"));
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->columnDescription(0), QStringLiteral("Sunday"));
    // The children include the row of weekday names, which the table's row count leaves out: 49
    // cells for 6 rows of 7 days.
    QCOMPARE(grid->childCount(), 7 * 7);
    QCOMPARE(grid->child(0)->role(), QAccessible::ColumnHeader);

    // 1 October 1999 is a Friday: the week row starts with five cells without a day.
    QAccessibleInterface* empty = table->cellAt(0, 0);
    QCOMPARE(empty->text(QAccessible::Name), QString());
    QVERIFY(empty->state().disabled);
    // Finds the cell by its place on the screen, as a screen reader does under the pointer. This
    // ties the accessible cells to the painted ones.
    auto day = [&](int d) {
        const QPoint at = f.Grid()->mapToGlobal(f.CellOf(d));
        return grid->childAt(at.x(), at.y());
    };
    QAccessibleInterface* fair = day(21);
    QVERIFY(fair);
    QCOMPARE(fair->role(), QAccessible::Cell);
    QCOMPARE(fair->text(QAccessible::Name), QStringLiteral("Thursday, October 21, 1999"));
    QCOMPARE(fair->text(QAccessible::Description),
             QStringLiteral("special day: Anniversary; Fair, tasks due: Call Ann; Wrap gift"));
    QCOMPARE(fair->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
             QStringLiteral("Thursday"));
    // Rows count from 0 without the header. Five empty cells and 20 earlier days come before the
    // 21st, and 25 / 7 gives row 3.
    QCOMPARE(fair->tableCellInterface()->rowIndex(), 3);
    QCOMPARE(day(20)->text(QAccessible::Description), QStringLiteral("today"));
    QVERIFY(day(20)->state().selected);
    QVERIFY(!fair->state().selected);
    QCOMPARE(day(5)->text(QAccessible::Description), QStringLiteral("diary entry"));
    QCOMPARE(day(6)->text(QAccessible::Description), QString());

    // Its action chooses the day, as a click does.
    QAccessibleActionInterface* action = day(25)->actionInterface();
    QVERIFY(action);
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.ws.SelectedDate, QDate(1999, 10, 25));
    QVERIFY(day(25)->state().selected);
    // The same interfaces serve the next month, with its own days.
    f.Click("SpeedButton3");
    // The month button keeps the day, so the 25th chosen above is now 25 November.
    QCOMPARE(day(25)->text(QAccessible::Name), QStringLiteral("Thursday, November 25, 1999"));
}

void TestCalendarPanel::hoverHintReachesTheStatusLine()
{
    Fixture f;
    f.panel->SelectPage(CalendarPanel::MonthlyPage);
    QTest::mouseMove(f.Grid(), f.CellOf(21));
    // The special days are separated by "\r\n" as in the source of the hint, while each task
    // follows after a plain "\n". The status line shows the same entries on one line, joined by
    // semicolons.
    QCOMPARE(f.Grid()->toolTip(), QStringLiteral("Anniversary\r\nFair\nCall Ann\nWrap gift"));
    QCOMPARE(f.window.text, QStringLiteral("Anniversary; Fair; Call Ann; Wrap gift"));
    // The selected day hints as any other day; the header leaves the hint as it was.
    QTest::mouseMove(f.Grid(), f.CellOf(20));
    // The 20th has no entries, so an empty tip must be sent, or the text of the 21st would stay in
    // the window.
    QCOMPARE(f.window.text, QString());
    QTest::mouseMove(f.Grid(), f.CellOf(21));
    // Moves back to the 21st first, so that there is a text for the header to leave alone.
    QTest::mouseMove(f.Grid(), f.Grid()->CellRect(2, 0).center());
    QCOMPARE(f.window.text, QStringLiteral("Anniversary; Fair; Call Ann; Wrap gift"));
}

void TestCalendarPanel::marksAtTheirPlaces_data()
{
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QRect>("place");  // in a 30 by 20 cell at (10, 10)
    // The cell covers x 10 to 39 and y 10 to 29. This place ends at 39 and 29, the lower right
    // corner.
    QTest::newRow("task") << true << 0 << QRect(30, 24, 10, 6);
    QTest::newRow("special day") << false << 1 << QRect(23, 10, 9, 9);
    QTest::newRow("diary") << false << 2 << QRect(30, 10, 9, 7);
    // Not just the two single pictures together: those places span x 23 to 38, 16 pixels, while at
    // least 17 must be painted here.
    QTest::newRow("both") << false << 3 << QRect(21, 10, 19, 9);
    QTest::newRow("nothing") << false << 0 << QRect();
}

void TestCalendarPanel::marksAtTheirPlaces()
{
    QFETCH(bool, tasks);
    QFETCH(int, mark);
    QFETCH(QRect, place);
    MonthDayInfo info;
    info.HasTasks = tasks;
    info.DayMark = mark;
    const QRect painted =
        PaintedArea([&](QPainter& p) { DrawDayMarks(p, QRect(10, 10, 30, 20), info); });
    // No place means that nothing may be painted at all, and the size checks below would say
    // nothing about that.
    if (place.isNull()) {
        QVERIFY(painted.isNull());
        return;
    }
    // Each picture stays inside its place and fills most of it.
    QVERIFY2(place.contains(painted), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(painted.x())
                                                     .arg(painted.y())
                                                     .arg(painted.width())
                                                     .arg(painted.height())));
    // Staying inside the place would also hold for a single dot, so the picture must come within
    // two pixels of its width and height.
    QVERIFY(painted.width() >= place.width() - 2 && painted.height() >= place.height() - 2);
}

void TestCalendarPanel::clockShowsTheTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("after midnight") << "en_US" << QTime(0, 5, 30) << "12:05 AM";
    // Seconds are cut off, not rounded: 59 of them still show 9:07.
    QTest::newRow("morning") << "en_US" << QTime(9, 7, 59) << "9:07 AM";
    QTest::newRow("noon") << "en_US" << QTime(12, 0) << "12:00 PM";
    QTest::newRow("afternoon") << "en_US" << QTime(15, 34, 31) << "3:34 PM";
    QTest::newRow("before midnight") << "en_US" << QTime(23, 59, 59) << "11:59 PM";
    // The locale's short time, as the list shows due times.
    QTest::newRow("German after midnight") << "de_DE" << QTime(0, 5, 30) << "00:05";
    QTest::newRow("German afternoon") << "de_DE" << QTime(15, 34, 31) << "15:34";
}

void TestCalendarPanel::clockShowsTheTime()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    Fixture f;
    // The panel is built under the US locale and the row's locale is set only around the call, so
    // the text must follow the default locale at that moment. It is put back at once, because the
    // other tests depend on it.
    QLocale::setDefault(QLocale(locale));
    f.panel->ShowClockTime(QDateTime(Today, time));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* clock = f.Get<QLabel>("Clock");
    QCOMPARE(clock->text(), shown);
    QCOMPARE(clock->toolTip(), QStringLiteral("Current time"));
    QCOMPARE(clock->statusTip(), QStringLiteral("Current time"));
    // A field of the strip in the window's own colours: selection colours read as selected
    // text.
    const QPalette desktop = QGuiApplication::palette();
    const QImage image = clock->grab().toImage();
    // Halfway across and close to the lower edge, where the label's background is expected rather
    // than a digit.
    const QPoint inside(clock->width() / 2, clock->height() - 4);
    QVERIFY(image.pixelColor(inside) != desktop.color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(clock->palette().color(QPalette::Active, clock->foregroundRole()),
             desktop.color(QPalette::Active, QPalette::WindowText));
}

QTEST_MAIN(TestCalendarPanel)
#include "test_calendar_panel.moc"
