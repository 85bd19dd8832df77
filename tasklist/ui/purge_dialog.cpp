/*
 * Asks which tasks a purge should take and closes with that choice only after the user has
 * confirmed. The constructor presets the date box from the workspace's clock and wires the
 * buttons. accept() puts the question, and the caller then reads Mode() and Date(), as no task is
 * touched here.
 */
#include "tasklist/ui/purge_dialog.h"

#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/workspace.h"
#include "ui_purge_dialog.h"

#include <QCalendarWidget>

PurgeDialog::PurgeDialog(Workspace& ws, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PurgeDialog>())
    , ws(ws)
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    adjustSize();
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::CleanUpForm));
    ui->pckDate->setDisplayFormat(ShortDateFormat());
    // Set before dateChanged is connected below, so presetting today's date does not itself check
    // the date choice.
    ui->pckDate->setDate(ws.Time().Today());
    ui->pckDate->calendarWidget()->setFirstDayOfWeek(
        WeekStartDay(ws.Store().Read(keys::WeekStart)));
    // Choosing a date means the date choice.
    connect(ui->pckDate, &QDateEdit::dateChanged, this, [this] { ui->rdDate->setChecked(true); });
    connect(ui->btnOK, &QPushButton::clicked, this, &PurgeDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &PurgeDialog::showHelp);
}

PurgeDialog::~PurgeDialog() = default;

PurgeMode PurgeDialog::Mode() const
{
    if (ui->rbAll->isChecked())
        return PurgeMode::All;
    // With neither rbAll nor rdDate checked the answer is Completed, so that mode needs no test of
    // its own.
    if (ui->rdDate->isChecked())
        return PurgeMode::DueBefore;
    return PurgeMode::Completed;
}

QDate PurgeDialog::Date() const
{
    return ui->pckDate->date();
}

void PurgeDialog::accept()
{
    const QString question =
        MessageText(msg::ConfirmPurge) + u'\n' + MessageText(msg::PurgeRemoves);
    // Returning before QDialog::accept leaves the dialog open, with the user's choices still in
    // place.
    if (!ConfirmAction(ws.Store(), prompts, keys::ConfirmDataCleanup, question))
        return;
    QDialog::accept();
}

void PurgeDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("cleanup"));
}
