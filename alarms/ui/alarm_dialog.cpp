#include "alarms/ui/alarm_dialog.h"

#include "alarms/snoozed_alarms.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "base/ui/icons.h"
#include "base/ui/open_with_shell.h"
#include "editing/task_commands.h"
#include "platform/time_source.h"
#include "platform/ui/alarm_sound.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/workspace.h"
#include "ui_alarm_dialog.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

AlarmDialog::AlarmDialog(Workspace& ws, Prompts& prompts, AlarmSound& sound, SnoozedAlarms& snoozes,
                         QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AlarmDialog>())
    , ws(ws)
    , prompts(prompts, this)
    , sound(sound)
    , snoozes(snoozes)
{
    ui->setupUi(this);
    // The close box snoozes, as Esc does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // It comes up while the user may be typing elsewhere: it takes neither the focus nor a
    // stray Space or Enter.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    TranslateForm(this, [this] { ui->retranslateUi(this); });

    ui->imgAlarm->setPixmap(
        Icons::Themed(QStringLiteral("appointment-soon"), QStringLiteral("alarm")).pixmap(32, 32));
    QAction* run = ui->cbAttach->addAction(
        QIcon::fromTheme(QStringLiteral("document-open"),
                         style()->standardIcon(QStyle::SP_DialogOpenButton)),
        QLineEdit::TrailingPosition);
    run->setObjectName(QStringLiteral("actRunAttach"));
    run->setText(MessageText(msg::AlarmOpenAttachment));  // the picture alone names nothing
    run->setToolTip(ui->cbAttach->toolTip());

    connect(ui->btnSnooze, &QPushButton::clicked, this, &AlarmDialog::snooze);
    connect(ui->btnRollover, &QPushButton::clicked, this, &AlarmDialog::rollOver);
    connect(ui->btnComplete, &QPushButton::clicked, this, &AlarmDialog::checkTask);
    connect(ui->btnEdit, &QPushButton::clicked, this, &AlarmDialog::editAlarmTask);
    connect(ui->btnDelete, &QPushButton::clicked, this, &AlarmDialog::deleteAlarmTask);
    connect(ui->btnDisable, &QPushButton::clicked, this, &AlarmDialog::disableAlarm);
    connect(ui->btnHelp, &QPushButton::clicked, this, &AlarmDialog::showHelp);
    connect(run, &QAction::triggered, this, &AlarmDialog::runAttachment);
    connect(ui->cbAlarmOptions, &QComboBox::activated, this, &AlarmDialog::stopSound);

    // Centred on the screen unless the placement record puts it elsewhere when it shows.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::AlarmForm));

    ui->cbAttach->installEventFilter(this);
    if (ws.Store().Read(keys::AlarmsEnabled))
        sound.Play(ws.Store().Read(keys::AlarmsSoundFile), ws.Store().Read(keys::AlarmsRepeat));
}

AlarmDialog::~AlarmDialog()
{
    sound.Stop();
}

void AlarmDialog::Fill(int row)
{
    const StringTable& tasks = ws.tasks;
    task = AlarmTask(tasks, row);
    datasetFolder = ws.DataPath;
    setWindowTitle(windowTitle() + u' ' +
                   QLocale().toString(ws.Time().Now().time(), LongTimeFormat()));
    ui->lblTaskName->setText(tasks.Cell(TaskField::TaskName, row));
    ui->lblDateTime->setText(AlarmDueText(tasks, row));
    ui->lblProject->setText(tasks.Cell(TaskField::Project, row));
    ui->lblAssignee->setText(tasks.Cell(TaskField::Assignee, row));
    ui->cbAttach->setText(tasks.Cell(TaskField::Attachment, row));
    for (QLineEdit* box :
         {ui->lblTaskName, ui->lblDateTime, ui->lblProject, ui->lblAssignee, ui->cbAttach})
        box->setCursorPosition(0);
    ui->btnRollover->setEnabled(TaskRecord(tasks, row).recurs());
    const SnoozeChoice snooze = SnoozeDefaults(tasks.Cell(TaskField::Alarm, row));
    ui->spinAlarm->setValue(snooze.amount);
    ui->cbAlarmOptions->setCurrentIndex(snooze.unit);
}

void AlarmDialog::SetTaskCommands(RowCommand edit, DeleteCommand remove)
{
    editTask = std::move(edit);
    deleteTask = std::move(remove);
}

QString AlarmDialog::TaskName() const
{
    return ui->lblTaskName->text();
}

QString AlarmDialog::DueText() const
{
    return ui->lblDateTime->text();
}

void AlarmDialog::Act(AlarmAction action, const std::function<bool(int row)>& change)
{
    sound.Stop();
    outcome.action = action;
    // The windows these open must not be hidden behind the dialog.
    if (action == AlarmAction::Edit || action == AlarmAction::Delete ||
        action == AlarmAction::RollOver)
        LeaveTopLayer();
    outcome.row = ws.DataPath == datasetFolder ? task.Locate(ws.tasks) : -1;
    if (outcome.row >= 0) {
        // Dealt with: the snooze ends, found by the cells the task has before the change.
        if (action != AlarmAction::Snooze && snoozes.Clear(ws.tasks, outcome.row))
            snoozes.Save();
        outcome.tasksChanged = change(outcome.row);
    }
    finishing = true;
    accept();
}

void AlarmDialog::LeaveTopLayer()
{
    // On the native window only: changing the widget's flags would hide the dialog, and
    // hiding ends its modal loop.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, false);
}

void AlarmDialog::snooze()
{
    const int unit = ui->cbAlarmOptions->currentIndex();
    if (unit < 0) {
        // The dialog stays for a unit to be chosen: closed, it would come back at once.
        sound.Stop();
        prompts.Tell(BoxKind::Error, MessageText(msg::NoSnoozeUnit));
        return;
    }
    Act(AlarmAction::Snooze, [this, unit](int row) {
        snoozes.Snooze(ws.tasks, row, SnoozeUntil(ws.Time().Now(), ui->spinAlarm->value(), unit));
        QString error;
        if (!snoozes.Save(&error))
            prompts.Tell(BoxKind::Error, MessageText(msg::SnoozeNotSaved) + error);
        return false;  // the task stays as it is
    });
}

bool AlarmDialog::ChangeTask(TaskChangeKind kind, int row, const std::function<bool()>& change)
{
    // Announced by the task store like every change of tasks.
    bool changed = false;
    ws.taskStore.Change([&](StringTable&) {
        changed = change();
        return changed ? TaskChange{kind, row, false} : TaskChange{};
    });
    return changed;
}

void AlarmDialog::rollOver()
{
    Act(AlarmAction::RollOver, [this](int row) {
        return ChangeTask(TaskChangeKind::RolledOver, row,
                          [&] { return RollOverAlarmTask(ws.tasks, row, ws.Time().Now()); });
    });
}

void AlarmDialog::checkTask()
{
    // Checking, as in the list: with roll-over on check, a recurring task moves on.
    Act(AlarmAction::Check, [this](int row) {
        return ChangeTask(TaskChangeKind::Completion, row, [&] {
            CheckTask(ws, row);
            return true;
        });
    });
}

void AlarmDialog::disableAlarm()
{
    Act(AlarmAction::Disable, [this](int row) {
        return ChangeTask(TaskChangeKind::Changed, row, [&] {
            DisableTaskAlarm(ws.tasks, row);
            return true;
        });
    });
}

// Edit and delete are the window's task commands, which do their own follow-up.
void AlarmDialog::editAlarmTask()
{
    Act(AlarmAction::Edit, [this](int row) {
        if (editTask)
            editTask(row);
        return false;
    });
}

void AlarmDialog::deleteAlarmTask()
{
    Act(AlarmAction::Delete, [this](int row) {
        if (deleteTask)
            deleteTask(row, prompts);
        return false;
    });
}

void AlarmDialog::showHelp()
{
    sound.Stop();
    Help::ShowTopic(QStringLiteral("alarm"));
}

void AlarmDialog::runAttachment()
{
    sound.Stop();
    OpenWithShell(ui->cbAttach->text(), prompts);
}

void AlarmDialog::stopSound()
{
    sound.Stop();
}

void AlarmDialog::reject()
{
    // A snooze delays the reminder only: dismissing the alarm must not change the task.
    if (!finishing)
        snooze();
}

void AlarmDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // On a field that no key acts on, not on a button: the user may have been typing.
    ui->lblTaskName->setFocus();
}

bool AlarmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->cbAttach && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runAttachment();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int RunAlarmDialog(QDialog& dialog)
{
    if (QApplication::activeModalWidget())
        return dialog.exec();
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec(QEventLoop::DialogExec);
    return dialog.result();
}
