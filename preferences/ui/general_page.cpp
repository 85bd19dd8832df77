/*
 * Edits the start-up, tray icon and password settings. Most controls keep their values until
 * SaveOptions, but setPassword writes the hash to the workspace's store as soon as its dialog is
 * accepted. CheckBox4 switches the protection: FollowProtection enables the password button and
 * the prompt choices with it, and SaveOptions empties the stored password when it is unticked.
 */
#include "preferences/ui/general_page.h"

#include "platform/autostart.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/password.h"
#include "shell/ui/set_password_dialog.h"
#include "store/workspace.h"
#include "ui_general_page.h"

GeneralPage::GeneralPage(NameEditContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::GeneralPage>())
    , context(context)
{
    ui->setupUi(this);
    // The two rows with std::nullopt stay as they are on SetDefaults.
    checks = {{ui->checkRunMin, keys::RunMinimized, false},
              {ui->chkStart, keys::RunWithWindows, false},
              {ui->cbAutoLog, keys::AutoLogCompleted, false},
              {ui->cbShowStar, keys::StarIcon, std::nullopt},
              {ui->CheckBox4, keys::MoreInfo, std::nullopt}};
    connect(ui->CheckBox4, &QCheckBox::toggled, this, &GeneralPage::FollowProtection);
    connect(ui->btnPassword, &QPushButton::clicked, this, &GeneralPage::setPassword);
}

GeneralPage::~GeneralPage() = default;

void GeneralPage::Retranslate()
{
    ui->retranslateUi(this);
}

void GeneralPage::LoadOptions(const SettingsStore& store)
{
    LoadChecks(checks, store);
    // Any style but the original icon shows the date, as an unreadable value does.
    (store.Read(keys::IconStyle) == 0 ? ui->rbOriginalIcon : ui->rbDateIcon)->setChecked(true);
    (store.Read(keys::EveryInfo) == 0 ? ui->rbPromptStartup : ui->rbPromptActivate)
        ->setChecked(true);
    // toggled fires only when the tick changes, so a box that already matched the store needs this
    // call to set the dependent controls.
    FollowProtection();
}

void GeneralPage::SaveOptions(SettingsStore& store)
{
    SaveChecks(checks, store);
    // Only 0 and 1 are written: a stored style of 5 loads as the date icon and is saved as 1.
    store.Write(keys::IconStyle, ui->rbOriginalIcon->isChecked() ? 0 : 1);
    store.Write(keys::EveryInfo, ui->rbPromptActivate->isChecked() ? 1 : 0);
    // Without protection no password stays stored.
    if (!ui->CheckBox4->isChecked())
        store.Write(keys::Item0, QString());
    // Called on each save, ticked or not; an unticked chkStart is passed on as an empty path.
    UpdateRunEntry(QString::fromLatin1(ProductName),
                   ui->chkStart->isChecked() ? ProgramFilePath() : QString());
}

void GeneralPage::SetDefaults()
{
    DefaultChecks(checks);
}

void GeneralPage::FollowProtection()
{
    const bool on = ui->CheckBox4->isChecked();
    ui->btnPassword->setEnabled(on);
    ui->rgPrompt->setEnabled(on);
}

void GeneralPage::setPassword()
{
    SettingsStore& store = context.ws.Store();
    SetPasswordDialog dialog(store, context.prompts, this);
    if (ExecModal(context.runDialog, dialog) == QDialog::Accepted)
        store.Write(keys::Item0, HashPassword(dialog.NewPassword()));
}
