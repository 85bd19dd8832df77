/*
 * Drives a whole main window with key presses, clicks and commands, and checks that the calendar
 * panel, the diary, the special days and the task list keep in step. A test builds a Fixture,
 * writes the settings it needs and only then calls Open, because the window takes them up as it
 * starts. Results are read back from the widgets, from the window's data in memory and from the
 * bytes of the data files. Time comes from the fixture's clock, so today stays 22 December 2026
 * until a test moves it.
 */
#include "alarms/alarm_clock.h"
#include "alarms/ui/alarm_controller.h"
#include "app/main_window.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "calendar/diary.h"
#include "calendar/ui/calendar_controller.h"
#include "calendar/ui/calendar_panel.h"
#include "calendar/ui/month_grid.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/task_change.h"
#include "tasklist/ui/task_list_model.h"
#include "tasklist/ui/task_list_view.h"
#include "tests/calendar/calendar_widgets.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {
const QDate Today(2026, 12, 22);  // the fixture's clock

// The data is laid out around Today: one open task due then, a diary without notes and one special
// day three days later. script is declared before window, so it outlives the window that was given
// its runner.
struct Fixture : HomeDatasetFixture {
    DialogScript script;
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        // The default locale belongs to the whole process. Setting it here undoes what an earlier
        // test left behind and fixes the date and time texts compared below.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A due date is a count of days from 30 December 1899 with the time as its fraction: 46378
        // is 22 December 2026 and .5 is noon.
        Write(DataFile::Tasks,
              "300\t\t\t\t\t\t\t\t\t\t\r\n0\tSend cards\t46378.5\t\t\t\t\t\t\t0\t\r\n");
        Write(DataFile::Diary, "1\t1\t1\t\r\n");
        Write(DataFile::Special, "Christmas\tM\t12\t25\t\t\r\n");
    }
    ~Fixture() { window.reset(); }
    MainWindow& Open()
    {
        // On a second call the new window is constructed first, then the assignment destroys the
        // old one, and only then does Start run.
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        // QVERIFY returns without a value when it fails, which a function returning a reference
        // can't do, so trouble is only logged here.
        if (!window->Start())
            qWarning("the dataset did not open");
        window->resize(800, 500);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window did not show");
        return *window;
    }
    template <typename T> T* Get(const char* name) const
    {
        return RequireWidget<T>(window.get(), name);
    }
    void Trigger(CommandId id) const { window->Commands().Find(id)->trigger(); }
    CalendarPanel& Panel() const { return *window->Calendar().Panel(); }
};
}  // namespace

// Qt Test runs each private slot as a test, and one ending in _data first supplies the rows for
// its namesake. Each test builds its own Fixture, so no window or dataset carries over.
class TestCalendarWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelTogglesLeaveRoomForTheList();
    void firstShowAndExitKeepTheLayout();
    void noteIsOnDiskOnceFiledAndAfterARestart();
    void specialDaysEditorFromTheMenu();
    void taskChangesAndOptionsReachTheCalendar();
    void dayChangeFilesTheNoteUnderItsDay_data();
    void dayChangeFilesTheNoteUnderItsDay();
    void oneDateFormatInTheWindow_data();
    void oneDateFormatInTheWindow();
};

void TestCalendarWindow::panelTogglesLeaveRoomForTheList()
{
    Fixture f;
    // Taller than the 320 pixel window used further down, so showing the panel again has to shrink
    // it.
    f.store.Write(keys::MemoHeight, 400);
    f.Open();
    auto* bottom = f.Get<QWidget>("pExtra");
    auto* hide = f.Get<QToolButton>("btnHide");
    QCOMPARE(hide->toolTip(), MessageText(msg::HidePanel));
    f.Trigger(cmd::ShowBottomPanel);  // F4
    QVERIFY(bottom->isHidden());
    QVERIFY(!f.Get<QAction>("miExtra")->isChecked());
    QCOMPARE(hide->toolTip(), MessageText(msg::ShowPanel));

    // Shown again in a window too small for its height, the panel leaves 65 pixels above it.
    f.window->resize(800, 320);
    // Lets pending layout work from the resize finish, so that the click fits the panel to the new
    // height and not to the old one.
    QCoreApplication::processEvents();
    hide->click();
    QVERIFY(bottom->isVisible());
    QVERIFY(f.Get<QAction>("miExtra")->isChecked());
    QCOMPARE(hide->toolTip(), MessageText(msg::HidePanel));
    QCOMPARE(f.Get<QSplitter>("splitterMain")->sizes().value(0), 65);
    // Of 300 pixels, 65 stay above the panel and 235 are left, so a height of 100 fits and comes
    // back unchanged.
    QCOMPARE(CalendarController::FittedPanelHeight(100, 300), 100);

    f.Trigger(cmd::ShowCalendar);  // F6
    QVERIFY(f.Get<QWidget>("pnlCalendar")->isHidden());
    QVERIFY(!f.Get<QAction>("miShowcalendar")->isChecked());
    f.Trigger(cmd::ShowCalendar);
    QVERIFY(f.Get<QWidget>("pnlCalendar")->isVisible());
}

void TestCalendarWindow::firstShowAndExitKeepTheLayout()
{
    Fixture f;
    // These values differ from what the window would have to be told by hand, so the checks after
    // Open prove that the stored layout was applied.
    f.store.Write(keys::CalendarPage, 2);
    f.store.Write(keys::MemoVisible, false);
    f.store.Write(keys::VSplit, 240);
    f.Open();
    QCOMPARE(f.Get<QStackedWidget>("Notebook1")->currentIndex(), 2);
    QVERIFY(f.Get<QFrame>("pZodiak")->isHidden());
    QVERIFY(f.Get<QAction>("miMonthly")->isChecked());
    QVERIFY(f.Get<QWidget>("pExtra")->isHidden());
    QCOMPARE(f.Get<QToolButton>("btnHide")->toolTip(), MessageText(msg::ShowPanel));
    QCOMPARE(f.Get<QWidget>("pnlCalendar")->width(), 240);

    f.Trigger(cmd::DiaryPage);  // Shift+F2
    QCOMPARE(f.Get<QStackedWidget>("Notebook1")->currentIndex(), 1);
    QVERIFY(f.Get<QAction>("miDiary")->isChecked());
    // Closing is what writes the layout back, so the store is read only after it. The page has
    // changed from 2 to 1, while the hidden bottom panel and the width of 240 must come through
    // untouched.
    QVERIFY(f.window->close());
    QCOMPARE(f.store.Read(keys::CalendarPage), 1);
    QCOMPARE(f.store.Read(keys::MemoVisible), false);
    QCOMPARE(f.store.Read(keys::CalendarVisible), true);
    QCOMPARE(f.store.Read(keys::VSplit), 240);
}

void TestCalendarWindow::noteIsOnDiskOnceFiledAndAfterARestart()
{
    Fixture f;
    f.Open();
    f.Trigger(cmd::DiaryPage);
    QTest::keyClicks(f.Get<QPlainTextEdit>("memoDiary"), "Wrap presents");
    // Typing alone leaves the file as it was; the note is held in the editor until the date
    // changes.
    QVERIFY(!f.Read(DataFile::Diary).contains("Wrap"));
    f.Get<QToolButton>("btnNextDay")->click();
    // Filed when the date changed, and written at once.
    QVERIFY(f.Read(DataFile::Diary).startsWith("2026\t12\t22\tWrap presents\x1b\r\n"));
    f.Trigger(cmd::GoToToday);  // Ctrl+T
    QCOMPARE(f.window->Work().SelectedDate, Today);
    QVERIFY(f.window->close());

    // A new window on the same dataset and settings stands for the restart, so the text can only
    // come from what the first one saved.
    f.Open();
    QCOMPARE(f.Get<QPlainTextEdit>("memoDiary")->toPlainText(), QStringLiteral("Wrap presents"));
    QCOMPARE(f.Get<QStackedWidget>("Notebook1")->currentIndex(), 1);  // the page at exit
}

void TestCalendarWindow::specialDaysEditorFromTheMenu()
{
    Fixture f;
    MainWindow& window = f.Open();
    bool modalWhileOpen = false;
    // The step is queued before the command, because Trigger returns only once the modal editor
    // has closed.
    f.script.Then([&](QDialog& editor) {
        modalWhileOpen = window.ModalDialogOpen();
        Click(editor, "btnNew");  // today's month and day
        QTest::keyClicks(RequireWidget<QLineEdit>(&editor, "edDescription"), "Ann's birthday");
        Click(editor, "btnAdd");
        Click(editor, "btnClose");
    });
    f.Trigger(cmd::SpecialDays);  // F11
    QVERIFY(f.script.Done());
    QVERIFY(modalWhileOpen);
    QVERIFY(!window.ModalDialogOpen());
    // The new row comes before Christmas because the list is sorted by description. Its 12 and 22
    // were filled in by the New button from the fixture's date.
    QCOMPARE(f.Read(DataFile::Special),
             QByteArray("Ann's birthday\tM\t12\t22\t\t\r\nChristmas\tM\t12\t25\t\t\r\n"));
    // The panel follows at once: the day info and the month grid's mark.
    QCOMPARE(f.Get<QListWidget>("lbSpecial")->item(0)->text(), QStringLiteral("Ann's birthday"));
    QCOMPARE(f.Panel().Map().Day(22).DayMark, int(MonthDayInfo::Special));
    QCOMPARE(f.Panel().Map().Day(25).DayMark, int(MonthDayInfo::Special));

    // The pop-up menu, the day info list and the smart hint open the same editor.
    f.script.Then([](QDialog&) {});
    f.Panel().PopupMenu()->actions().first()->trigger();
    // Counts both openings: the one from the command above and this one.
    QCOMPARE(f.script.Shown(), 2);
}

void TestCalendarWindow::taskChangesAndOptionsReachTheCalendar()
{
    Fixture f;
    MainWindow& window = f.Open();
    QVERIFY(f.Panel().Map().Day(22).HasTasks);  // "Send cards", due today at noon
    // Writes straight into the task data: the first cell of "Send cards" goes from 0 to 100, which
    // makes it completed. The calendar learns of it through AfterTaskChange, so the call must
    // follow the edit.
    window.Work().tasks.SetCell(0, 0, QStringLiteral("100"));
    window.AfterTaskChange({TaskChangeKind::Completion, 0, false});
    QVERIFY(!f.Panel().Map().Day(22).HasTasks);

    f.store.Write(keys::WeekStart, 1);
    // The row is -1 because a change of options concerns no single task.
    window.AfterTaskChange({TaskChangeKind::OptionsChanged, -1, false});
    QCOMPARE(f.Get<MonthGrid>("Calendar")->StartOfWeek(), 1);
    QCOMPARE(f.Get<MonthGrid>("Calendar")->CellText(0, 0), QStringLiteral("Mon"));
}

void TestCalendarWindow::dayChangeFilesTheNoteUnderItsDay_data()
{
    QTest::addColumn<bool>("ticked");  // by the clock's tick, else by a system time change
    QTest::newRow("midnight tick") << true;
    QTest::newRow("time change") << false;
}

void TestCalendarWindow::dayChangeFilesTheNoteUnderItsDay()
{
    QFETCH(bool, ticked);
    Fixture f;
    MainWindow& window = f.Open();
    // Shown from the first paint on, before the clock's first tick.
    QCOMPARE(f.Get<QLabel>("Clock")->text(), QStringLiteral("9:30 AM"));
    // Two clocks are in play: this one ticks and updates the window, while f.clock supplies the
    // time it reads. Stopping the timer keeps a real tick from arriving between the steps.
    AlarmClock& clock = window.Alarms().Clock();
    clock.Stop();  // the test ticks it
    clock.Tick();
    QCOMPARE(f.Get<QLabel>("Clock")->text(), QStringLiteral("9:30 AM"));
    f.Trigger(cmd::DiaryPage);
    QTest::keyClicks(f.Get<QPlainTextEdit>("memoDiary"), "late");
    // Two seconds past midnight on 23 December. Nothing in the window has reacted yet; the branch
    // below decides what makes it notice.
    f.clock.Set(QDateTime(Today.addDays(1), QTime(0, 0, 2)));
    if (ticked)
        clock.Tick();
    else
        window.HandleTimeChange();
    QCOMPARE(window.Work().SelectedDate, Today.addDays(1));
    QCOMPARE(f.Get<QLabel>("lblDate")->text(), QStringLiteral("12/23/2026"));
    // The typed text must be filed under the old day before the selection moves on. In the other
    // order "late" would land on 23 December, and the editor would not be empty.
    QCOMPARE(LoadDiaryText(window.Work().diary, Today), QStringLiteral("late"));
    QCOMPARE(f.Get<QPlainTextEdit>("memoDiary")->toPlainText(), QString());
    QVERIFY(f.Read(DataFile::Diary).startsWith("2026\t12\t22\tlate\x1b"));
    if (ticked)
        QCOMPARE(f.Get<QLabel>("Clock")->text(), QStringLiteral("12:00 AM"));
}

void TestCalendarWindow::oneDateFormatInTheWindow_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    // Both rows expect a four-digit year, though the short formats of these locales have two
    // digits.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringLiteral("12/22/2026");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << QStringLiteral("22.12.2026");
}

void TestCalendarWindow::oneDateFormatInTheWindow()
{
    // The list's due date, the calendar's heading and the date the notes menu inserts read the
    // same for the same day.
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    Fixture f;
    // Must come after the Fixture, whose constructor sets the US locale, and before Open, so that
    // the window builds its texts with the row's locale.
    QLocale::setDefault(locale);
    MainWindow& window = f.Open();
    auto* list = f.Get<TaskListView>("ViewGrid");
    const int due = list->ColumnMap().ColumnOf(ColumnKind::DueDate);
    QVERIFY(due > 0);
    QCOMPARE(list->ListModel()->data(list->ListModel()->index(0, due)).toString(), shown);
    QCOMPARE(window.Work().SelectedDate, Today);
    QCOMPARE(f.Get<QLabel>("lblDate")->text(), shown);
    QCOMPARE(DateInsertText(f.clock.Now()), shown);
    // A failed check returns before this line; the next Fixture sets the locale again in any case.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QTEST_MAIN(TestCalendarWindow)
#include "test_calendar_window.moc"
