/*
 * Drives five check boxes from one table of box, key and default, which the constructor fills and
 * the load, save and reset methods pass to the shared helpers.
 */
#include "preferences/ui/confirmations_page.h"

#include "ui_confirmations_page.h"

ConfirmationsPage::ConfirmationsPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ConfirmationsPage>())
{
    ui->setupUi(this);
    // Built after setupUi, which creates the boxes the rows point to. On reset only the exit
    // question ends up off.
    checks = {{ui->cbAskExit, keys::ConfirmExit, false},
              {ui->cbAskTaskDeletion, keys::ConfirmTaskDeletion, true},
              {ui->cbAskDataCleanup, keys::ConfirmDataCleanup, true},
              {ui->cbAskSpecialDeletion, keys::ConfirmSpecialDeletion, true},
              {ui->cbAskSpecialChange, keys::ConfirmSpecialChange, true}};
}

ConfirmationsPage::~ConfirmationsPage() = default;

void ConfirmationsPage::Retranslate()
{
    ui->retranslateUi(this);
}

void ConfirmationsPage::LoadOptions(const SettingsStore& store)
{
    LoadChecks(checks, store);
}

void ConfirmationsPage::SaveOptions(SettingsStore& store)
{
    SaveChecks(checks, store);
}

void ConfirmationsPage::SetDefaults()
{
    DefaultChecks(checks);
}
