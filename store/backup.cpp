/*
 * Runs the clean-up dialog: the user picks which tasks to purge, confirms, and PurgeToLog does the
 * work through the write function given at construction. Its result is kept in outcome before the
 * dialog closes.
 */
#include "store/backup.h"

#include "calendar/calendar_dates.h"
#include "editing/date_texts.h"
#include "platform/time_source.h"
#include "settings/form_placement.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/workspace.h"
#include "ui_backup.h"

#include <QCalendarWidget>

TfmBackup::TfmBackup(Workspace& ws, Prompts& prompts, DatasetWrite write, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmBackup>())
    , ws(ws)
    , prompts(prompts)
    , write(std::move(write))
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    adjustSize();
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::CleanUpForm));
    ui->pckDate->setDisplayFormat(ShortDateFormat());
    // Set before dateChanged is connected below; otherwise filling in today's date would already
    // switch the choice to purging by date.
    ui->pckDate->setDate(ws.Time().Today());
    ui->pckDate->calendarWidget()->setFirstDayOfWeek(
        WeekStartDay(ws.Store().Read(keys::WeekStart)));
    // Choosing a date means the date choice.
    connect(ui->pckDate, &QDateEdit::dateChanged, this, [this] { ui->rdDate->setChecked(true); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfmBackup::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmBackup::btnHelpClick);
}

TfmBackup::~TfmBackup() = default;

PurgeMode TfmBackup::Mode() const
{
    // Completed tasks are the fallback when neither of the other two choices is checked.
    if (ui->rbAll->isChecked())
        return PurgeMode::All;
    if (ui->rdDate->isChecked())
        return PurgeMode::DueBefore;
    return PurgeMode::Completed;
}

QDate TfmBackup::Date() const
{
    return ui->pckDate->date();
}

void TfmBackup::btnOKClick()
{
    const QString question =
        MessageText(msg::ConfirmPurge) + u'\n' + MessageText(msg::PurgeRemoves);
    // A refused confirmation leaves the dialog open with its choices intact, and nothing is
    // purged.
    if (!ConfirmAction(ws.Store(), prompts, keys::ConfirmDataCleanup, question))
        return;
    outcome = PurgeToLog(ws, prompts, Mode(), Date(), write);
    // Closes with Accepted whatever the purge returned, so Accepted alone does not tell how it
    // went.
    accept();
}

void TfmBackup::btnHelpClick()
{
    Help::ShowTopic(QStringLiteral("cleanup"));
}
