/*
 * Opens the alarm dialog on rows of a real task table, with a fixed clock, a fake sound and
 * recorded prompts, and checks what its buttons, keys and close box do. A test fills the dialog
 * from a row, acts on it, then reads the outcome, the table, the snoozes and the sound. Snoozes
 * are kept apart from the tasks, so several tests load them afresh from the data folder to see
 * what was saved. Edit and delete go to commands that just record the row, except in the test of
 * the boxes, where the real deletion runs.
 */
#include "alarms/snoozed_alarms.h"
#include "alarms/ui/alarm_dialog.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/help_window.h"
#include "base/ui/widget_prompts.h"
#include "editing/task_commands.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/alarms/fake_sound.h"
#include "tests/support/app_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/widget_helpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Lets a test table carry a function in a column, as dismissingSnoozes_data does; QTest stores
// column values by their registered meta type.
Q_DECLARE_METATYPE(std::function<void(AlarmDialog&)>)

namespace {
const QDate Today(2024, 3, 6);
// Expected snoozes and rolled-over dates count from this moment: a snooze of 10 minutes ends at
// 14:12:30.
const QDateTime Now(Today, QTime(14, 2, 30));

// Declare it before the dialog in a test: the dialog's commands capture the fixture, so the dialog
// has to be destroyed first.
struct Fixture : AppFixture {
    Workspace ws{store, clock};
    FakeSound sound;
    SnoozedAlarms snoozes;
    QList<int> edited;
    QList<int> deleted;

    explicit Fixture(const QList<QStringList>& rows)
    {
        clock.Set(Now);
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        ws.tasks.Assign(rows);
        snoozes.Load(ws.DataPath);
    }
    std::unique_ptr<AlarmDialog> Open(int row)
    {
        auto dialog = std::make_unique<AlarmDialog>(ws, prompts, sound, snoozes);
        dialog->Fill(row);
        // These commands only note the row they are given. The task stays in the table, so a test
        // can tell the dialog's own changes from those of a command.
        dialog->SetTaskCommands([this](int r) { edited.append(r); },
                                [this](int r, Prompts&) { deleted.append(r); });
        dialog->show();
        return dialog;
    }
};

// A click as the window system delivers it, so that a window a modal box blocks ignores it.
void ClickOnScreen(QWidget* button)
{
    // The window must have been shown before this call, since windowHandle() is null until the
    // native window exists. The button's centre is converted to window coordinates because the
    // event goes to the window, not to the button; click() would run the button's slots even
    // behind a modal box.
    QWidget* window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(window, button->rect().center()));
}

QStringList CallRow(const QString& alarm = QStringLiteral(" 15=0"), int recurrence = 1)
{
    // Due on 2024-03-03 at 9:00, three days before the fixture's today, and daily by default. The
    // alarm cell holds an amount padded to three places, an equals sign and a unit index: " 15=0"
    // fills the dialog with 15 and index 0.
    QStringList row = AlarmTaskRow(QStringLiteral("Call the garage"),
                                   QDateTime(Today.addDays(-3), QTime(9, 0)), alarm, recurrence);
    row[Col(TaskField::Project)] = QStringLiteral("Car");
    row[Col(TaskField::Assignee)] = QStringLiteral("Ann");
    row[Col(TaskField::Notes)] = QStringLiteral("ask for the bill\x1b");
    return row;
}
}  // namespace

class TestAlarmDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheTask();
    void prefills_data();
    void prefills();
    void actions_data();
    void actions();
    void dismissingSnoozes_data();
    void dismissingSnoozes();
    void strayKeysDoNothing();
    void snoozeWithoutAUnitAsksForOne();
    void boxesStandOverTheDialog();
    void soundStopsWhileTheDialogStays();
    void actsOnTheTaskWhereverItMoved();
};

void TestAlarmDialog::showsTheTask()
{
    Fixture f({CallRow()});
    f.ws.tasks.SetCell(TaskField::Attachment, 0, QStringLiteral("/home/ann/bill.pdf"));
    auto dialog = f.Open(0);
    // The title carries the fixture's 14:02:30, so the dialog must take the time from the
    // workspace clock rather than from the system.
    QCOMPARE(dialog->windowTitle(),
             QStringLiteral("Tasklane Alarm ") + QLocale().toString(Now.time(), LongTimeFormat()));
    QCOMPARE(FindWidget<QLineEdit>(dialog.get(), "lblTaskName")->text(),
             QStringLiteral("Call the garage"));
    QVERIFY(FindWidget<QLineEdit>(dialog.get(), "lblDateTime")
                ->text()
                .endsWith(QStringLiteral(",  daily")));
    QCOMPARE(FindWidget<QLineEdit>(dialog.get(), "lblProject")->text(), QStringLiteral("Car"));
    QCOMPARE(FindWidget<QLineEdit>(dialog.get(), "lblAssignee")->text(), QStringLiteral("Ann"));
    QCOMPARE(FindWidget<QLineEdit>(dialog.get(), "cbAttach")->text(),
             QStringLiteral("/home/ann/bill.pdf"));
    QVERIFY(FindWidget<QLineEdit>(dialog.get(), "cbAttach")->isReadOnly());
    // Focus starts on a text field, not on a button, where a stray Space would press it.
    QCOMPARE(dialog->focusWidget(), FindWidget<QLineEdit>(dialog.get(), "lblTaskName"));
    // One entry: the sound was started once. With repeating switched on, prefills expects the
    // entry to end in " (loop)".
    QCOMPARE(f.sound.plays, QStringList{QString()});

    // A close box, which snoozes, and above every window.
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);

    // Follows the focus chain once round. The chain is a ring that also holds widgets Tab skips
    // and Qt's inner ones, such as the line edit inside a spin box, whose names start with "qt_";
    // both kinds are left out.
    QStringList order;
    QWidget* w = FindWidget<QWidget>(dialog.get(), "lblTaskName");
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith(QLatin1String("qt_")))
            order.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w && w != FindWidget<QWidget>(dialog.get(), "lblTaskName"));
    const QStringList expected{"lblTaskName", "lblDateTime", "lblProject", "lblAssignee",
                               "cbAttach",    "btnSnooze",   "spinAlarm",  "cbAlarmOptions",
                               "btnRollover", "btnComplete", "btnEdit",    "btnDelete",
                               "btnDisable",  "btnHelp"};
    QCOMPARE(order.mid(0, expected.size()), expected);
}

void TestAlarmDialog::prefills_data()
{
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<int>("recurrence");
    QTest::addColumn<bool>("enabled");  // "Enable alarms"
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("canRollOver");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("plays");
    // A lead of 0 is offered as a snooze of 1, with its unit kept.
    QTest::newRow("snoozed before: lead 0")
        << "  0=0" << 1 << true << false << true << 1 << 0 << QStringList{""};
    // Recurrence 0 leaves no next date to move to, so the roll-over button is disabled.
    QTest::newRow("once cannot roll over")
        << "  2=3" << 0 << true << false << false << 2 << 3 << QStringList{""};
    // Unit 9 is not among the choices: the box shows no selection (-1), while the amount 3 is
    // still taken over.
    QTest::newRow("unknown unit, looping sound")
        << "  3=9" << 10 << true << true << true << 3 << -1 << QStringList{" (loop)"};
    // With alarms switched off the dialog still opens and fills in, but plays nothing, even though
    // repeating is on.
    QTest::newRow("switched off: silent")
        << " 15=0" << 4 << false << true << true << 15 << 0 << QStringList{};
}

void TestAlarmDialog::prefills()
{
    QFETCH(QString, alarm);
    QFETCH(int, recurrence);
    QFETCH(bool, enabled);
    QFETCH(bool, repeat);
    QFETCH(bool, canRollOver);
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(QStringList, plays);
    Fixture f({CallRow(alarm, recurrence)});
    // Both settings are written before Open, because the sound is started while the dialog opens.
    f.store.Write(keys::AlarmsEnabled, enabled);
    f.store.Write(keys::AlarmsRepeat, repeat);
    auto dialog = f.Open(0);
    QCOMPARE(FindWidget<QPushButton>(dialog.get(), "btnRollover")->isEnabled(), canRollOver);
    QCOMPARE(FindWidget<QSpinBox>(dialog.get(), "spinAlarm")->value(), amount);
    QCOMPARE(FindWidget<QComboBox>(dialog.get(), "cbAlarmOptions")->currentIndex(), unit);
    QCOMPARE(f.sound.plays, plays);
}

void TestAlarmDialog::actions_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("row");  // the task row afterwards
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QList<int>>("edited");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<bool>("rollOverOnCheck");

    const QStringList task = CallRow();
    // A single daily step from 2024-03-03 would land in the past again. The date moves on until it
    // lies ahead: today's 9:00 is already over at 14:02:30, so the result is 2024-03-07 at 9:00.
    const QString tomorrow = DueCell(QDateTime(Today.addDays(1), QTime(9, 0)));
    // A snooze delays the reminder and leaves the task alone.
    QTest::newRow("snooze 10 minutes") << QByteArray("btnSnooze") << int(AlarmAction::Snooze)
                                       << task << false << QList<int>{} << QList<int>{} << false;
    QTest::newRow("roll over three days late")
        << QByteArray("btnRollover") << int(AlarmAction::RollOver)
        << With(task, Col(TaskField::Due), tomorrow) << true << QList<int>{} << QList<int>{}
        << false;
    QTest::newRow("check") << QByteArray("btnComplete") << int(AlarmAction::Check)
                           << With(task, Col(TaskField::Completion), "100") << true << QList<int>{}
                           << QList<int>{} << false;
    // Checking, as in the list: the recurring task moves to its next date.
    QTest::newRow("check, rolling over on check")
        << QByteArray("btnComplete") << int(AlarmAction::Check)
        << With(task, Col(TaskField::Due), tomorrow) << true << QList<int>{} << QList<int>{}
        << true;
    // Disabling empties the alarm cell of the task; its due date and completion stay.
    QTest::newRow("disable") << QByteArray("btnDisable") << int(AlarmAction::Disable)
                             << With(task, Col(TaskField::Alarm), "") << true << QList<int>{}
                             << QList<int>{} << false;
    // For edit and delete the dialog passes on the row and changes nothing itself, so the row is
    // expected unchanged and tasksChanged false.
    QTest::newRow("edit") << QByteArray("btnEdit") << int(AlarmAction::Edit) << task << false
                          << QList<int>{1} << QList<int>{} << false;
    QTest::newRow("delete") << QByteArray("btnDelete") << int(AlarmAction::Delete) << task << false
                            << QList<int>{} << QList<int>{1} << false;
}

void TestAlarmDialog::actions()
{
    QFETCH(QByteArray, button);
    QFETCH(int, action);
    QFETCH(QStringList, row);
    QFETCH(bool, changed);
    QFETCH(QList<int>, edited);
    QFETCH(QList<int>, deleted);
    QFETCH(bool, rollOverOnCheck);
    // The same row stands above and below the task, so an action that hits a neighbour shows up.
    // The task is in row 1 so that a row number left at 0 would not pass.
    const QStringList other = AlarmTaskRow(QStringLiteral("other"), Now, QStringLiteral("  0=0"));
    Fixture f({other, CallRow(), other});
    f.store.Write(keys::RollOverOnCheck, rollOverOnCheck);
    // Snoozed once before: snoozing again moves the snooze, any other action ends it.
    f.snoozes.Snooze(f.ws.tasks, 1, Now.addSecs(-60));
    auto dialog = f.Open(1);
    // Differs from the 15 in the alarm cell, which proves that the snooze uses what the dialog
    // shows and not what the task stores.
    FindWidget<QSpinBox>(dialog.get(), "spinAlarm")->setValue(10);
    FindWidget<QComboBox>(dialog.get(), "cbAlarmOptions")->setCurrentIndex(0);
    QVERIFY(f.sound.playing);

    FindWidget<QPushButton>(dialog.get(), button.constData())->click();
    QVERIFY(!f.sound.playing);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(int(dialog->Outcome().action), action);
    QCOMPARE(dialog->Outcome().row, 1);
    QCOMPARE(dialog->Outcome().tasksChanged, changed);
    QCOMPARE(f.ws.tasks.Row(1), row);
    QCOMPARE(f.ws.tasks.Row(0), other);
    QCOMPARE(f.ws.tasks.Row(2), other);
    QCOMPARE(f.edited, edited);
    QCOMPARE(f.deleted, deleted);
    QVERIFY(f.prompts.messages.isEmpty());

    const bool snoozed = action == int(AlarmAction::Snooze);
    // Loaded into a new object, so that this checks the saved snoozes; the count in memory must
    // agree with them.
    SnoozedAlarms saved;
    saved.Load(f.ws.DataPath);
    // The earlier snooze was for 14:01:30. Snoozing again replaces it, so the count stays 1
    // instead of growing to 2; the other actions bring it to 0.
    QCOMPARE(saved.Count(), snoozed ? 1 : 0);
    QCOMPARE(f.snoozes.Count(), saved.Count());
    if (snoozed)
        QCOMPARE(saved.Find(f.ws.tasks, 1), Now.addSecs(10 * 60));
}

void TestAlarmDialog::dismissingSnoozes_data()
{
    QTest::addColumn<std::function<void(AlarmDialog&)>>("dismiss");
    // The key goes to the spin box, as when the user is typing there; the spin box does not use
    // Escape, so it travels up to the dialog.
    QTest::newRow("escape") << std::function<void(AlarmDialog&)>([](AlarmDialog& d) {
        QTest::keyClick(FindWidget<QSpinBox>(&d, "spinAlarm"), Qt::Key_Escape);
    });
    QTest::newRow("close box") << std::function<void(AlarmDialog&)>(
        [](AlarmDialog& d) { d.close(); });
}

void TestAlarmDialog::dismissingSnoozes()
{
    // By the dialog's snooze time; the task stays as it is and no task dialog opens.
    QFETCH(std::function<void(AlarmDialog&)>, dismiss);
    const QStringList task = CallRow();
    Fixture f({task});
    auto dialog = f.Open(0);
    FindWidget<QSpinBox>(dialog.get(), "spinAlarm")->setValue(10);
    dismiss(*dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!f.sound.playing);
    QCOMPARE(int(dialog->Outcome().action), int(AlarmAction::Snooze));
    QVERIFY(!dialog->Outcome().tasksChanged);
    QCOMPARE(f.ws.tasks.Row(0), task);
    QVERIFY(f.edited.isEmpty());
    SnoozedAlarms saved;
    saved.Load(f.ws.DataPath);
    // 14:12:30, from the 10 set in the dialog and the minutes preselected by the task's unit 0.
    QCOMPARE(saved.Find(f.ws.tasks, 0), Now.addSecs(10 * 60));
}

void TestAlarmDialog::strayKeysDoNothing()
{
    // Keys meant for the window the user was typing in, arriving as the dialog appears.
    const QStringList task = CallRow();
    Fixture f({task});
    auto dialog = f.Open(0);
    QVERIFY(dialog->testAttribute(Qt::WA_ShowWithoutActivating));
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter would then press
    // one of them. A button added to the dialog needs this switched off too.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
    // Sent to the dialog and to its focus widget, since keys can arrive at either.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(dialog.get(), key);
        QTest::keyClick(dialog->focusWidget(), key);
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(int(dialog->Outcome().action), int(AlarmAction::None));
    QCOMPARE(f.ws.tasks.Row(0), task);
    QCOMPARE(f.snoozes.Count(), 0);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestAlarmDialog::snoozeWithoutAUnitAsksForOne()
{
    // Closed, the alarm would come back at once without a unit again: the dialog stays.
    const QStringList task = CallRow(QStringLiteral("  5=7"));
    // Unit 7 is unknown, so no unit is selected, while the amount 5 is kept.
    Fixture f({task});
    auto dialog = f.Open(0);
    QComboBox* units = FindWidget<QComboBox>(dialog.get(), "cbAlarmOptions");
    QCOMPARE(units->currentIndex(), -1);
    FindWidget<QPushButton>(dialog.get(), "btnSnooze")->click();
    // The click stops the sound even though the snooze is refused.
    QVERIFY(!f.sound.playing);
    // Escape snoozes as well, so it meets the same refusal and gives the second of the two
    // messages.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(f.prompts.messages, (QStringList{MessageText(745), MessageText(745)}));
    QCOMPARE(f.prompts.kinds.value(0), BoxKind::Error);
    QVERIFY(dialog->isVisible());
    QCOMPARE(int(dialog->Outcome().action), int(AlarmAction::None));
    QCOMPARE(f.snoozes.Count(), 0);

    // Index 1 stands for hours: 5 of them from 14:02:30 end at 19:02:30.
    units->setCurrentIndex(1);
    FindWidget<QPushButton>(dialog.get(), "btnSnooze")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.snoozes.Find(f.ws.tasks, 0), Now.addSecs(5 * 3600));
    QCOMPARE(f.ws.tasks.Row(0), task);
}

void TestAlarmDialog::boxesStandOverTheDialog()
{
    // No snooze unit, and an attachment the desktop's opener fails on.
    Fixture f({CallRow(QStringLiteral("  5=7"))});
    f.ws.tasks.SetCell(TaskField::Attachment, 0, QStringLiteral("/home/ann/bill.pdf"));
    const QString bin = f.env.MakeFolder(QStringLiteral("bin"));
    TestEnv::WriteFile(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\nexit 4\n");
    QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // PATH names only this folder, so the real opener cannot be found and run. The script itself
    // needs no PATH, as its first line gives the shell's full path.
    const ScopedEnv path("PATH", QFile::encodeName(bin));

    QWidget window;  // the main window, whose boxes the program shows otherwise
    window.show();
    // These prompts belong to the main window. The boxes must still appear over the alarm dialog,
    // which is the point of the test.
    WidgetPrompts boxes(f.store, &window);
    AlarmDialog dialog(f.ws, boxes, f.sound, f.snoozes, &window);
    dialog.Fill(0);
    // Uses the prompts the dialog hands in, not the ones above: through them the deletion's
    // question gets the dialog as its parent.
    dialog.SetTaskCommands({}, [&](int row, Prompts& prompts) { DeleteTask(f.ws, prompts, row); });
    dialog.show();

    // Each box as it comes: over the dialog, on top while the dialog is, the dialog waiting for
    // it (a click on it does nothing).
    struct Box {
        QString text;
        bool overTheDialog = false;
        bool onTop = false;
        bool dialogWaited = false;
    };
    QList<Box> seen;
    // A modal box keeps the click that opened it from returning, so the test cannot answer it in
    // sequence. The timer goes on firing in the box's own event loop and answers from there.
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, [&] {
        // Nothing to do while no box is up, or while the modal widget is the alarm dialog itself.
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box == &dialog)
            return;
        Box b;
        // Checks the widget parent and also the native window's transient parent, which is what
        // the window manager uses to keep the box above the dialog.
        b.overTheDialog = box->parentWidget() == &dialog && box->windowHandle() &&
                          box->windowHandle()->transientParent() == dialog.windowHandle();
        b.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Tries to press Disable behind the box. The outcome is compared with its value just
        // before, so the check holds whatever action is already under way.
        const AlarmAction before = dialog.Outcome().action;
        ClickOnScreen(FindWidget<QPushButton>(&dialog, "btnDisable"));
        b.dialogWaited = dialog.isVisible() && dialog.Outcome().action == before;
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            b.text = message->text();
            message->button(QMessageBox::Ok)->click();
        } else {
            // The deletion's question is not a message box. It is turned down, so the task remains
            // in the table.
            b.text = QStringLiteral("confirmation");
            box->reject();
        }
        seen.append(b);
    });
    answer.start();

    FindWidget<QPushButton>(&dialog, "btnSnooze")->click();
    // No waiting needed: click() returns only after the box has been answered.
    QCOMPARE(seen.size(), 1);
    FindWidget<QAction>(&dialog, "actRunAttach")->trigger();
    // The opener is a separate process whose failure is reported later, so this one has to be
    // waited for.
    QTRY_COMPARE(seen.size(), 2);
    // It answers again; the deletion's question comes over it too, once it has left the top.
    QVERIFY(dialog.isVisible());
    ClickOnScreen(FindWidget<QPushButton>(&dialog, "btnDelete"));
    QCOMPARE(seen.size(), 3);
    const QStringList texts{MessageText(745),
                            MessageText(msg::DesktopCannotOpen) +
                                QStringLiteral("\n/home/ann/bill.pdf"),
                            QStringLiteral("confirmation")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(seen[i].text, texts[i]);
        QVERIFY(seen[i].overTheDialog);
        // The first two boxes share the dialog's place above all windows; the deletion's question,
        // the third, does not.
        QCOMPARE(seen[i].onTop, i < 2);
        QVERIFY(seen[i].dialogWaited);
    }
    // Refusing the deletion does not bring the dialog back: it closes with the outcome Delete, and
    // the task is still there.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(dialog.Outcome().action), int(AlarmAction::Delete));
    QCOMPARE(f.ws.tasks.RowCount(), 1);
}

void TestAlarmDialog::soundStopsWhileTheDialogStays()
{
    Fixture f({CallRow()});
    auto dialog = f.Open(0);
    const auto stays = [&](const std::function<void()>& act) {
        // Set again for each step, as the step before has already stopped the sound.
        f.sound.playing = true;
        act();
        QVERIFY(!f.sound.playing);
        QVERIFY(dialog->isVisible());
    };
    stays([&] { FindWidget<QPushButton>(dialog.get(), "btnHelp")->click(); });
    QVERIFY(Help::Window());
    QCOMPARE(Help::Window()->CurrentTopic(), QStringLiteral("alarm"));
    Help::Window()->close();

    // An empty attachment box: the run button and the Enter key say there is nothing to open.
    stays([&] { FindWidget<QAction>(dialog.get(), "actRunAttach")->trigger(); });
    stays(
        [&] { QTest::keyClick(FindWidget<QLineEdit>(dialog.get(), "cbAttach"), Qt::Key_Return); });
    QCOMPARE(f.prompts.messages, (QStringList{MessageText(188), MessageText(188)}));

    stays([&] {
        QComboBox* units = FindWidget<QComboBox>(dialog.get(), "cbAlarmOptions");
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user, so the signal is sent by hand.
        units->setCurrentIndex(2);
        Q_EMIT units->activated(2);
    });
    // None of these steps counts as an answer to the alarm.
    QCOMPARE(int(dialog->Outcome().action), int(AlarmAction::None));
}

void TestAlarmDialog::actsOnTheTaskWhereverItMoved()
{
    const QStringList task = CallRow();
    Fixture f({AlarmTaskRow(QStringLiteral("first"), Now, QStringLiteral("  0=0")), task});
    auto dialog = f.Open(1);
    // Meanwhile a task was added above it.
    f.ws.tasks.InsertRow(0);
    // The task opened from row 1 is now in row 2, and "first" has taken row 1. The dialog has to
    // follow the task, not the number it was filled with.
    f.ws.tasks.SetRow(0, AlarmTaskRow(QStringLiteral("new"), Now, QString()));
    FindWidget<QPushButton>(dialog.get(), "btnComplete")->click();
    QCOMPARE(dialog->Outcome().row, 2);
    QCOMPARE(f.ws.tasks.Cell(TaskField::Completion, 2), QStringLiteral("100"));
    QCOMPARE(f.ws.tasks.Cell(TaskField::Completion, 1), QStringLiteral("0"));

    // Gone meanwhile: the action does nothing, the dialog still closes.
    auto again = f.Open(1);
    // Removes "first", the task this dialog shows. "Call the garage" moves up into row 1, so a
    // dialog that trusted its old number would delete the wrong task. It reports row -1 instead
    // and does not call the delete command.
    f.ws.tasks.DeleteRow(1);
    const StringTable before = f.ws.tasks;
    FindWidget<QPushButton>(again.get(), "btnDelete")->click();
    QCOMPARE(again->Outcome().row, -1);
    QVERIFY(f.deleted.isEmpty());
    QCOMPARE(f.ws.tasks.RowCount(), before.RowCount());
    QVERIFY(!again->isVisible());
}

QTEST_MAIN(TestAlarmDialog)
#include "test_alarm_dialog.moc"
