#include "shell/ui/startup_password_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "base/ui/icons.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "ui_startup_password_dialog.h"

#include <QApplication>

StartupPasswordDialog::StartupPasswordDialog(SettingsStore& store, Prompts& prompts,
                                             QString storedPassword, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::StartupPasswordDialog>())
    , prompts(prompts, this)
    , storedPassword(std::move(storedPassword))
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    // A dialog border without title-bar buttons, above every other window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    ui->Image1->setPixmap(Icons::Program().pixmap(48, 48));
    connect(ui->btnOK, &QPushButton::clicked, this, &StartupPasswordDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &StartupPasswordDialog::showHelp);
    move(100, 100);
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::StartupForm));
    ui->Edit1->setFocus();
}

StartupPasswordDialog::~StartupPasswordDialog() = default;

QString StartupPasswordDialog::EnteredText() const
{
    return ui->Edit1->text();
}

void StartupPasswordDialog::accept()
{
    match = VerifyPassword(EnteredText(), storedPassword);
    if (match == PasswordMatch::Yes || match == PasswordMatch::YesLegacy) {
        QDialog::accept();
        return;
    }
    // Another try cannot help with a damaged value: the message says how to remove it.
    prompts.Tell(BoxKind::Error,
                 MessageText(match == PasswordMatch::Damaged ? msg::StoredPasswordDamaged
                                                             : msg::WrongPassword));
    ui->Edit1->setFocus();
}

void StartupPasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // In front of whatever the user was doing: nothing else of the program is on screen yet.
    raise();
    activateWindow();
}

void StartupPasswordDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("startuppassword"));
}

bool ConfirmStartupPassword(SettingsStore& store, Prompts& prompts, const ModalRunner& runner,
                            QWidget* parent)
{
    // Not shown before it runs: shown first, it would not be modal, and a box opened over it
    // would leave it taking no clicks.
    StartupPasswordDialog dialog(store, prompts, store.Read(keys::Item0), parent);
    if (ExecModal(runner, dialog) != QDialog::Accepted)
        return false;
    // The older reversible form goes at the first successful entry.
    if (dialog.Match() == PasswordMatch::YesLegacy)
        store.Write(keys::Item0, HashPassword(dialog.EnteredText()));
    return true;
}

bool PasswordDueAtStart(const SettingsStore& store)
{
    return store.Read(keys::MoreInfo) &&
           !(store.Read(keys::EveryInfo) != 0 && store.Read(keys::RunMinimized));
}
