/*
 * Drives a real main window through its commands and checks what the shell makes of them: toolbar,
 * tray, minimizing, password prompts, options and language. Each test builds its own Fixture, sets
 * the tray flag and the stored settings that start should see, and only then calls Open. Modal
 * dialogs run inside the command that opens them, so their handlers are queued in the script
 * before the command is triggered. Results are read back from widgets, the shell controller, the
 * recorded prompts, and the data and settings files.
 */
#include "alarms/ui/alarm_controller.h"
#include "app/main_window.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/form_translation.h"
#include "calendar/ui/month_grid.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/password.h"
#include "shell/ui/shell_controller.h"
#include "shell/ui/toolbar.h"
#include "store/data_files.h"
#include "tasklist/ui/task_log_controller.h"
#include "tasklist/ui/task_log_dialog.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace {
// Joins a prepared dataset with a scripted answerer for modal dialogs and the window under test.
// No window exists until Open, which leaves room to change settings first.
struct Fixture : HomeDatasetFixture {
    DialogScript script;
    std::unique_ptr<MainWindow> window;
    bool tray = false;  // whether the desktop offers a tray

    Fixture()
    {
        Write(DataFile::Tasks,
              "300\t\t\t\t\t\t\t\t\t\t\r\n0\tSend cards\t46378.5\t\t\t\t\t\t\t0\t\r\n");
        Write(DataFile::Diary, "1\t1\t1\t\r\n");
        // The fixture's clock is on 22 December: a special day.
        Write(DataFile::Special, "Solstice\tM\t12\t22\t\t\r\n");
    }
    // The window goes first, while the script, the store and the prompts it was given still exist.
    ~Fixture() { window.reset(); }
    // Builds, starts and shows the window as a program start would. A second call makes the new
    // window before the old one is destroyed, so a test of two starts resets the window in
    // between. A dataset that does not open only gives a warning, and the test runs on.
    MainWindow& Open()
    {
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        // Both hooks are set before Start and ShowAtStart, so a dialog or a tray check during
        // start already meets the test's answers. The tray flag is read at each call, not copied
        // here.
        window->SetModalRunner(script.Runner());
        Shell().SetTrayAvailability([this] { return tray; });
        if (!window->Start())
            qWarning("the dataset did not open");
        Shell().ShowAtStart();
        QCoreApplication::processEvents();
        return *window;
    }
    ShellController& Shell() const { return window->Shell(); }
    template <typename T> T* Get(const char* name) const
    {
        return FindWidget<T>(window.get(), name);
    }
    // Returns only when the command is through, including a modal dialog it opened and the script
    // closed. The id has to belong to a registered command, since the result of Find is used
    // directly.
    void Trigger(CommandId id) const { window->Commands().Find(id)->trigger(); }
    QStringList Buttons() const
    {
        QStringList names;
        for (const QAction* a : Shell().Toolbar()->ButtonActions())
            names.append(a->objectName());
        return names;
    }
    // Gives null for a command without a button on the bar. Tests that use the result directly
    // therefore ask for buttons of the default toolbar.
    QAction* Button(const char* name) const
    {
        for (QAction* a : Shell().Toolbar()->ButtonActions()) {
            if (a->objectName() == QLatin1String(name))
                return a;
        }
        return nullptr;
    }
    // Reads the flag of the window itself, so it can disagree with the check marks and the stored
    // setting if one of them is not kept up.
    bool OnTop() const { return window->windowFlags() & Qt::WindowStaysOnTopHint; }
    bool Checked(CommandId id) const { return window->Commands().Find(id)->isChecked(); }
};

// QIcon has no equality operator, so the pictures are compared pixel by pixel at 16 by 16.
bool SamePicture(const QIcon& a, const QIcon& b)
{
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}
}  // namespace

// Qt Test runs each slot as one test. A slot ending in _data fills the table for the slot of the
// same name, which then runs once for each row.
class TestShellWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartBuildsTheDefaultToolbar();
    void checkedButtonFollowsHiddenCompletedTasks();
    void unwritableOrderFileIsToldAndStartGoesOn();
    void laterStartKeepsTheOrderFileAndClearsLeftovers();
    void trayMenuAndTrayPicture();
    void withoutATrayMinimizingStaysInTheTaskbar();
    void hiddenInTheTrayAndBack();
    void stayOnTopFromBothMenus();
    void anOpenDialogComesBackWithTheWindow_data();
    void anOpenDialogComesBackWithTheWindow();
    void passwordAtEveryRestoreAfterAMinimizedStart();
    void minimizedStartTakesTheStoredPlaceAtTheFirstRestore_data();
    void minimizedStartTakesTheStoredPlaceAtTheFirstRestore();
    void optionsOkReachesTheWindow();
    void anotherLanguageReachesToolbarAndTrayMenu();
    void everyToolbarCommandIsReachable_data();
    void everyToolbarCommandIsReachable();
};

void TestShellWindow::firstStartBuildsTheDefaultToolbar()
{
    Fixture f;
    f.Open();
    QCOMPARE(f.Buttons(),
             QStringList({"btnCleanUp", "btnTaskLog", "btnPrint", "btnAdd", "btnRemove", "btnEdit",
                          "btnFilter", "btnAll", "btnShowChecked", "btnSortSetup", "btnSpecial",
                          "btnPreferences"}));
    // Start has written the order file, one line for each of the 38 toolbar positions, hidden ones
    // and separators included.
    QCOMPARE(TestEnv::ReadFile(ToolbarOrderFilePath()).count("\r\n"), 38);
    // Position 37 is the last of the 38. The default passed is the opposite of the expected value,
    // so a setting that was never written would fail here.
    QVERIFY(f.store.Read(keys::ToolbarButtons, 37, true) == false);
    QVERIFY(f.prompts.messages.isEmpty());
    // A button runs the command of its picture: Add opens the task dialog.
    f.script.Then([](QDialog& d) { d.reject(); });
    f.Button("btnAdd")->trigger();
    QCOMPARE(f.script.Titles(), QStringList{QStringLiteral("TfmTask")});
}

void TestShellWindow::checkedButtonFollowsHiddenCompletedTasks()
{
    Fixture f;
    f.store.Write(keys::ShowChecked, false);
    f.Open();
    QAction* checked = f.Button("btnShowChecked");
    // The message holds two texts parted by a bar sign, and the tooltip is the part before it.
    const QString hidden = MessageText(msg::ShowCompletedToolbar);
    QCOMPARE(checked->toolTip(), hidden.left(hidden.indexOf(u'|')));
    QVERIFY(SamePicture(checked->icon(), ToolbarPicture(ShowCompletedPicture)));
    // The pointer taken before the command is still used after it: tooltip and picture change on
    // the same action, and the button is not rebuilt.
    f.Trigger(cmd::ShowCompleted);  // completed tasks shown again
    QCOMPARE(checked->toolTip(), QStringLiteral("Hide completed"));
    QVERIFY(SamePicture(checked->icon(), ToolbarPicture(17)));
}

void TestShellWindow::unwritableOrderFileIsToldAndStartGoesOn()
{
    Fixture f;
    // A folder in the place of the file makes the write fail whatever rights the user has, which a
    // read-only file would not do for root.
    QVERIFY(QDir().mkpath(ToolbarOrderFilePath()));
    MainWindow& window = f.Open();
    QCOMPARE(f.prompts.messages.size(), 1);
    // Only the beginning is compared, which leaves room for details after the message.
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::ToolbarNotSetUp)));
    QVERIFY(window.isVisible());
    // The toolbar is built from the list in memory, so the failed write costs no buttons.
    QCOMPARE(f.Buttons().size(), 12);  // the defaults
}

void TestShellWindow::laterStartKeepsTheOrderFileAndClearsLeftovers()
{
    Fixture f;
    f.Open();
    // The first window has to be gone before the second start, as Open alone would let the two
    // overlap.
    f.window.reset();
    struct stat written {};
    QVERIFY(::stat(QFile::encodeName(ToolbarOrderFilePath()).constData(), &written) == 0);
    // A start killed while it wrote the order file left its copy behind.
    const QString leftover = ToolbarOrderFilePath() + QStringLiteral(".tmp-Ab12Cd");
    TestEnv::WriteFile(leftover, "File-Save data\r\n");
    f.Open();
    QVERIFY(!QFileInfo::exists(leftover));
    struct stat now {};
    QVERIFY(::stat(QFile::encodeName(ToolbarOrderFilePath()).constData(), &now) == 0);
    // The inode would change if the file were replaced through a renamed copy, and the time if it
    // were written again in place. Together they show that a later start leaves an existing order
    // file alone.
    QCOMPARE(now.st_ino, written.st_ino);
    QCOMPARE(now.st_mtim.tv_nsec, written.st_mtim.tv_nsec);
    QCOMPARE(f.Buttons().size(), 12);
}

void TestShellWindow::trayMenuAndTrayPicture()
{
    Fixture f;
    f.Open();
    QMenu* menu = f.Shell().TrayMenu();
    QStringList items;
    for (const QAction* a : menu->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    // The order, the separators and the shortcut marks are all part of the comparison, so moving
    // an item in the menu fails here too.
    QCOMPARE(items, QStringList({"&Restore", "Stay on &top", "&Enable alarms", "-", "&Help",
                                 "&About...", "-", "&Minimize", "E&xit"}));
    QCOMPARE(menu->defaultAction()->objectName(), QStringLiteral("miShow"));
    QVERIFY(f.Checked(cmd::TrayEnableAlarms));
    // The date icon with the star: today is a special day.
    QCOMPARE(f.Shell().TrayPictureNumber(), 33);
    QVERIFY(f.Shell().DateTracking());
    f.store.Write(keys::StarIcon, false);
    // The new setting takes effect through this call. Without the star the picture number is the
    // day of the month, 22; with icon style 0 as well it is 0, and the date no longer needs to be
    // followed.
    f.Shell().UpdateTrayIcon();
    QCOMPARE(f.Shell().TrayPictureNumber(), 22);
    f.store.Write(keys::IconStyle, 0);
    f.Shell().UpdateTrayIcon();
    QCOMPARE(f.Shell().TrayPictureNumber(), 0);
    QVERIFY(!f.Shell().DateTracking());
}

void TestShellWindow::withoutATrayMinimizingStaysInTheTaskbar()
{
    Fixture f;
    MainWindow& window = f.Open();
    // Typed text that nothing has saved yet. Minimizing has to write it to the diary file, which
    // is checked below.
    f.Get<QPlainTextEdit>("memoDiary")->setPlainText(QStringLiteral("went well"));
    f.Trigger(cmd::Minimize);
    QCoreApplication::processEvents();
    QVERIFY(window.isMinimized());
    QVERIFY(window.isVisible());  // still in the taskbar, never out of reach
    // HiddenInTray is true here although there is no tray and the window is in the taskbar: it
    // tells that the window was put away, not where to.
    QVERIFY(f.Shell().HiddenInTray());
    QVERIFY(f.Read(DataFile::Diary).contains("went well"));
    window.WakeUp();
    QVERIFY(!window.isMinimized());
    QVERIFY(!f.Shell().HiddenInTray());
}

void TestShellWindow::hiddenInTheTrayAndBack()
{
    Fixture f;
    f.tray = true;
    MainWindow& window = f.Open();
    f.Trigger(cmd::TrayMinimize);
    // Hiding can take some turns of the event loop, so it is waited for. Restoring has to be done
    // when the command returns and is checked at once.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(f.Shell().HiddenInTray());
    f.Trigger(cmd::TrayRestore);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QVERIFY(!f.Shell().HiddenInTray());
}

void TestShellWindow::stayOnTopFromBothMenus()
{
    Fixture f;
    f.tray = true;
    f.store.Write(keys::StayOnTop, true);
    MainWindow& window = f.Open();
    QVERIFY(f.OnTop());
    // Two commands, one in each menu, show the same state. Whichever is triggered, both check
    // marks and the window flag have to change together.
    QVERIFY(f.Checked(cmd::TrayStayOnTop) && f.Checked(cmd::StayOnTop));
    f.Trigger(cmd::StayOnTop);
    QVERIFY(!f.OnTop());
    QVERIFY(!f.Checked(cmd::TrayStayOnTop) && !f.Checked(cmd::StayOnTop));

    // From the tray while hidden: the window comes back first, then goes on top.
    f.Trigger(cmd::Minimize);
    QTRY_VERIFY(!window.isVisible());
    f.Trigger(cmd::TrayStayOnTop);
    QVERIFY(window.isVisible());
    QVERIFY(f.OnTop());
    QVERIFY(f.Checked(cmd::TrayStayOnTop) && f.Checked(cmd::StayOnTop));
    window.SaveSettings();
    QVERIFY(f.store.Read(keys::StayOnTop));
}

void TestShellWindow::anOpenDialogComesBackWithTheWindow_data()
{
    QTest::addColumn<bool>("password");  // asked at every restore from the tray
    // True restores through WakeUp, the call a second start leads to, instead of the tray command.
    QTest::addColumn<bool>("secondStart");
    QTest::newRow("the tray icon") << false << false;
    QTest::newRow("a second start") << false << true;
    QTest::newRow("the tray icon, the password first") << true << false;
}

// Everything happens inside one call: triggering Options runs the first handler, which hides and
// restores the window while the dialog is still open. With a password the restore opens a second
// dialog, whose handler runs nested in the first.
void TestShellWindow::anOpenDialogComesBackWithTheWindow()
{
    QFETCH(bool, password);
    QFETCH(bool, secondStart);
    Fixture f;
    f.tray = true;
    MainWindow& window = f.Open();
    // Stored after Open, so the start itself asks nothing and the first dialog the script meets is
    // the options dialog.
    if (password) {
        f.store.Write(keys::MoreInfo, true);
        f.store.Write(keys::EveryInfo, 1);
        f.store.Write(keys::Item0, HashPassword(QStringLiteral("secret")));
    }
    bool passwordAsked = false;
    f.script.Then([&](QDialog& options) {
        QVERIFY(window.ModalDialogOpen());
        f.Trigger(cmd::Minimize);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(options.isMinimized());
        // About from the tray still waits for the dialog.
        f.Trigger(cmd::TrayAbout);
        if (secondStart)
            window.WakeUp();
        else
            f.Trigger(cmd::TrayRestore);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(options.isVisible());
        QVERIFY(!options.isMinimized());
        QVERIFY(!f.Shell().HiddenInTray());
        // By the time the restore returns, the prompt has been answered, or was not needed at all.
        QCOMPARE(passwordAsked, password);
    });
    if (password) {
        // Queued second because handlers are used in the order the dialogs appear: options first,
        // then the prompt.
        f.script.Then([&](QDialog& prompt) {
            passwordAsked = true;
            // Asked again meanwhile: the prompt comes to the front, nothing is asked twice.
            f.Trigger(cmd::TrayRestore);
            // The window stays hidden until the password is accepted, also when the restore is
            // asked for a second time.
            QVERIFY(!window.isVisible());
            FindWidget<QLineEdit>(&prompt, "Edit1")->setText(QStringLiteral("secret"));
            FindWidget<QPushButton>(&prompt, "btnOK")->click();
        });
    }
    f.Trigger(cmd::Options);
    QVERIFY(f.script.Done());
    QCOMPARE(f.script.Titles().first(), QStringLiteral("TfmPreferences"));
    // Options and the prompt make 2, options alone 1. The About command and the repeated restore
    // add nothing.
    QCOMPARE(f.script.Shown(), password ? 2 : 1);
}

void TestShellWindow::passwordAtEveryRestoreAfterAMinimizedStart()
{
    Fixture f;
    f.tray = true;
    f.store.Write(keys::MoreInfo, true);
    f.store.Write(keys::EveryInfo, 1);
    f.store.Write(keys::RunMinimized, true);
    f.store.Write(keys::Item0, HashPassword(QStringLiteral("secret")));
    MainWindow& window = f.Open();
    QCOMPARE(f.script.Shown(), 0);  // not asked at a minimized start
    QVERIFY(!window.isVisible());

    f.script.Then([](QDialog& d) { d.reject(); });
    f.Trigger(cmd::TrayRestore);
    QVERIFY(!window.isVisible());  // Cancel: back to the tray
    QVERIFY(f.Shell().HiddenInTray());

    f.script.Then([&](QDialog& d) {
        QVERIFY(window.ModalDialogOpen());
        FindWidget<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("wrong"));
        FindWidget<QPushButton>(&d, "btnOK")->click();
        // A wrong password leaves the dialog open with its result still 0, so the same dialog can
        // take the right one next.
        QCOMPARE(d.result(), 0);
        FindWidget<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("secret"));
        FindWidget<QPushButton>(&d, "btnOK")->click();
    });
    f.Trigger(cmd::TrayRestore);
    QVERIFY(f.script.Done());
    // Exactly one message: the wrong try is told, while neither Cancel nor the right password says
    // anything.
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::WrongPassword)});
    QVERIFY(window.isVisible());
    QVERIFY(!f.Shell().HiddenInTray());

    // Not hidden: the wake-up only brings the window to the front, without asking.
    window.WakeUp();
    // The cancelled prompt was the first, and the one with the wrong and then the right password
    // the second. The wake-up adds none.
    QCOMPARE(f.script.Shown(), 2);
}

void TestShellWindow::minimizedStartTakesTheStoredPlaceAtTheFirstRestore_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("from the tray") << true;
    QTest::newRow("from the taskbar, without a tray") << false;
}

// A window that starts minimized has not been shown at its stored place yet, so the place has to
// wait for the first restore. The stored text is left, top, width and height, in the order QRect
// takes them.
void TestShellWindow::minimizedStartTakesTheStoredPlaceAtTheFirstRestore()
{
    QFETCH(bool, tray);
    Fixture f;
    f.tray = tray;
    f.store.Write(keys::RunMinimized, true);
    f.store.WriteString(QStringLiteral("Forms\\Position"), QStringLiteral("NormPos"),
                        QStringLiteral("130,90,610,430"));
    MainWindow& window = f.Open();
    if (tray) {
        QVERIFY(!window.isVisible());
        f.Trigger(cmd::TrayRestore);
    } else {
        QVERIFY(window.isMinimized());
        // As the taskbar brings it back.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        // The shell learns of this restore from the window's state change, not from a command, so
        // the result is waited for.
        QTRY_VERIFY(!f.Shell().HiddenInTray());
    }
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(130, 90, 610, 430));
    if (!tray)
        return;

    // Kept when the window goes back to the tray and comes again.
    window.setGeometry(150, 100, 620, 440);
    f.Trigger(cmd::TrayMinimize);
    QTRY_VERIFY(!window.isVisible());
    // The place is written when the window goes to the tray, before any closing or saving of
    // settings.
    QCOMPARE(
        f.store.ReadString(QStringLiteral("Forms\\Position"), QStringLiteral("NormPos"), QString()),
        QStringLiteral("150,100,620,440"));
    f.Trigger(cmd::TrayRestore);
    QCOMPARE(window.geometry(), QRect(150, 100, 620, 440));
}

void TestShellWindow::optionsOkReachesTheWindow()
{
    Fixture f;
    MainWindow& window = f.Open();
    // The handler changes one thing for each part that has to follow: the calendar, the alarms and
    // the toolbar. The checks after the command read those parts, not the settings.
    f.script.Then([](QDialog& d) {
        FindWidget<QComboBox>(&d, "cbWeek")->setCurrentIndex(1);  // Monday
        FindWidget<QCheckBox>(&d, "chkAlarms")->setChecked(false);
        FindWidget<QCheckBox>(&d, "cbToolbarCaptions")->setChecked(false);
        auto* list = FindWidget<QListWidget>(&d, "List");
        // Save is first in the list but hidden by default. Checked, it becomes the first button,
        // ahead of btnCleanUp.
        list->item(0)->setCheckState(Qt::Checked);  // Save
        FindWidget<QPushButton>(&d, "btnOK")->click();
    });
    f.Trigger(cmd::Options);
    QVERIFY(f.script.Done());
    QCOMPARE(f.Get<MonthGrid>("Calendar")->StartOfWeek(), 1);
    QVERIFY(!f.Checked(cmd::TrayEnableAlarms) && !f.Checked(cmd::EnableAlarms));
    QCOMPARE(f.Buttons().first(), QStringLiteral("btnSave"));
    QVERIFY(!window.Alarms().AlarmsEnabled());
}

void TestShellWindow::anotherLanguageReachesToolbarAndTrayMenu()
{
    Fixture f;
    MainWindow& window = f.Open();
    // Fetched before the language changes and read afterwards, so the texts have to be replaced on
    // the living widgets. The button is looked up under the viewer because its name alone is not
    // unique.
    auto* logHelp = FindWidget<QPushButton>(&window.TaskLog().Viewer(), "btnHelp");
    ApplyLanguage(f.language, QStringLiteral("Deutsch"));
    QCOMPARE(f.Button("btnAdd")->text(), QStringLiteral("Neu"));
    QCOMPARE(f.Button("btnRemove")->toolTip(), QStringLiteral("Aufgabe löschen"));
    QCOMPARE(window.Commands().Find(cmd::TrayRestore)->text(), QStringLiteral("&Wiederherstellen"));
    // The toolbar's "btnHelp" ("Hilfe") is not the task log viewer's, whichever form goes last.
    ApplyFormTexts(&window, f.language);
    QCOMPARE(logHelp->text(), QStringLiteral("&Hilfe"));
    // The names a screen reader reads follow too.
    auto* tasks = FindWidget<QWidget>(&window, "ViewGrid");
    auto* month = FindWidget<QWidget>(&window, "Calendar");
    QCOMPARE(tasks->accessibleName(), QStringLiteral("Aufgaben"));
    QCOMPARE(month->accessibleName(), QStringLiteral("Monat"));
    // Going back has to restore the built-in texts, although the widgets hold the German ones by
    // now.
    ApplyLanguage(f.language, QStringLiteral("Native"));
    QCOMPARE(f.Button("btnAdd")->text(), QStringLiteral("Add"));
    QCOMPARE(window.Commands().Find(cmd::TrayRestore)->text(), QStringLiteral("&Restore"));
    QCOMPARE(tasks->accessibleName(), QStringLiteral("Tasks"));
    QCOMPARE(month->accessibleName(), QStringLiteral("Month"));
}

void TestShellWindow::everyToolbarCommandIsReachable_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("width");
    QTest::newRow("the default size") << false << 625;
    QTest::newRow("narrow") << false << 300;
    QTest::newRow("wide") << false << 1400;
    QTest::newRow("wrapping, the default size") << true << 625;
    QTest::newRow("wrapping, narrow") << true << 300;
}

void TestShellWindow::everyToolbarCommandIsReachable()
{
    QFETCH(bool, wrap);
    QFETCH(int, width);
    Fixture f;
    // Written before Open, so the toolbar is built with the wrapping already chosen.
    f.store.Write(keys::ToolbarWrap, wrap);
    MainWindow& window = f.Open();
    window.resize(width, 400);
    // Positions are final only after the window is exposed and the pending layout events have run.
    // Measured earlier, buttons could still be at old places.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    MainToolbar* bar = f.Shell().Toolbar();
    const QRect inside = bar->contentsRect();
    // A button's geometry is relative to the bar, so it is compared with the bar's inner area. The
    // second test maps it to the window, as a bar wider than the window would hold buttons nobody
    // can see.
    auto shown = [&](const QWidget* w) {
        return w->isVisible() && inside.contains(w->geometry()) &&
               window.rect().contains(QRect(w->mapTo(&window, QPoint()), w->size()));
    };
    // Each command has its whole button on the bar, or a place in the overflow menu.
    const QList<QAction*> overflowed = bar->OverflowActions();
    QStringList lost;
    for (QAction* a : bar->ButtonActions()) {
        const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
        const auto button = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [a](QToolButton* b) { return b->defaultAction() == a; });
        const bool onBar = button != buttons.cend() && shown(*button);
        // The two must differ. Equal means either that the button is neither on the bar nor in the
        // menu, or that it is in both places, and both count as an error.
        if (onBar == overflowed.contains(a))
            lost.append(a->objectName());
    }
    QCOMPARE(lost, QStringList());
    // The overflow button shows exactly when it has something to offer, and has to fit on the bar
    // itself.
    QCOMPARE(shown(bar->OverflowButton()), !overflowed.isEmpty());
    if (wrap || width > 1000)
        QVERIFY(overflowed.isEmpty());
    if (overflowed.isEmpty())
        return;
    // The last command of the default order is the last one in the menu, so the overflow keeps the
    // toolbar's order.
    QCOMPARE(overflowed.last()->objectName(), QStringLiteral("btnPreferences"));
    // The menu offers them, and runs their commands.
    QMenu* menu = bar->OverflowButton()->menu();
    // The menu is filled when it is about to show. Sending that signal by hand fills it without
    // opening a popup that would wait for input.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QCOMPARE(menu->actions(), overflowed);
    f.script.Then([](QDialog& d) { d.reject(); });
    menu->actions().last()->trigger();
    QCOMPARE(f.script.Titles(), QStringList{QStringLiteral("TfmPreferences")});
}

// Creates a full QApplication, which the widgets need. The moc output is included below because
// the test class is defined in a source file, not a header.
QTEST_MAIN(TestShellWindow)
#include "test_shell_window.moc"
