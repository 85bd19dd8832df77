/*
 * Moves the defaults for new tasks and two behaviour switches between the form and the store.
 * Edits are kept in the form's widgets alone. The three due date radio buttons together stand for
 * one DueDateChoice, which LoadOptions spreads over them and SaveOptions reads back.
 */
#include "preferences/ui/editing_page.h"

#include "editing/task_entry.h"
#include "preferences/option_rules.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "ui_editing_page.h"

EditingPage::EditingPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::EditingPage>())
{
    ui->setupUi(this);
}

EditingPage::~EditingPage() = default;

void EditingPage::Retranslate()
{
    ui->retranslateUi(this);
}

void EditingPage::LoadOptions(const SettingsStore& store)
{
    // A stored index the list does not have selects the empty priority, as a new task shows it.
    ui->cbPriority->setCurrentIndex(std::max(0, DefaultPriorityIndex(store)));
    switch (ReadDueDateChoice(store)) {
    case DueDateChoice::Today:
        ui->rbToday->setChecked(true);
        break;
    case DueDateChoice::DaysLater:
        ui->rbDatePlus->setChecked(true);
        break;
    case DueDateChoice::None:
        ui->rbNoDate->setChecked(true);
        break;
    }
    ui->edDatePlus->setValue(store.Read(keys::DefaultDueDatePlus));
    ui->cbMoveToTop->setChecked(store.Read(keys::MoveToTop, false));
    ui->cbRollOverOnCheck->setChecked(store.Read(keys::RollOverOnCheck));
}

void EditingPage::SaveOptions(SettingsStore& store)
{
    store.Write(keys::DefaultPriority, ui->cbPriority->currentIndex());
    // With neither rbToday nor rbDatePlus ticked the result is None, so rbNoDate itself is not
    // asked.
    const DueDateChoice due = ui->rbToday->isChecked()      ? DueDateChoice::Today
                              : ui->rbDatePlus->isChecked() ? DueDateChoice::DaysLater
                                                            : DueDateChoice::None;
    // The enumerator's number is what gets stored, so renumbering DueDateChoice would change the
    // meaning of saved settings.
    store.Write(keys::DefaultDueDate, int(due));
    // Written for every choice, so the day count survives while another due date is selected.
    store.Write(keys::DefaultDueDatePlus, ui->edDatePlus->value());
    store.Write(keys::MoveToTop, ui->cbMoveToTop->isChecked());
    store.Write(keys::RollOverOnCheck, ui->cbRollOverOnCheck->isChecked());
}

void EditingPage::SetDefaults()
{
    // Indexes count from 0, so this is the second entry. The day count in edDatePlus keeps its
    // value.
    ui->cbPriority->setCurrentIndex(1);
    ui->rbToday->setChecked(true);
    ui->cbMoveToTop->setChecked(false);
    ui->cbRollOverOnCheck->setChecked(false);
}
