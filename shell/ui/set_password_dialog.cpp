/*
 * Asks for a new password and checks the input before the dialog may close with OK. The
 * constructor decides from the stored value whether the old password is needed, and accept follows
 * that decision. Nothing is stored here: the caller reads NewPassword after acceptance.
 */
#include "shell/ui/set_password_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "shell/password.h"
#include "ui_set_password_dialog.h"

#include <QScreen>

SetPasswordDialog::SetPasswordDialog(SettingsStore& store, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SetPasswordDialog>())
    , store(store)
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    connect(ui->btnOK, &QPushButton::clicked, this, &SetPasswordDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &SetPasswordDialog::showHelp);
    // Without a stored password there is no old one to give.
    const bool hasPassword = !store.Read(keys::Item0).isEmpty();
    // This enabled state is also what accept reads to decide whether to verify the old password.
    ui->edOld->setEnabled(hasPassword);
    if (!hasPassword) {
        QPalette p = ui->edOld->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        ui->edOld->setPalette(p);
    }
    (hasPassword ? ui->edOld : ui->edNew)->setFocus();
    adjustSize();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::PasswordForm));
}

SetPasswordDialog::~SetPasswordDialog() = default;

QString SetPasswordDialog::NewPassword() const
{
    return ui->edNew->text();
}

// Closes the dialog only when every check passes; problem stays 0 until one fails.
void SetPasswordDialog::accept()
{
    int problem = 0;
    const PasswordMatch old = ui->edOld->isEnabled()
                                  ? VerifyPassword(ui->edOld->text(), store.Read(keys::Item0))
                                  : PasswordMatch::Yes;
    // The first failure decides the message, so the old password is judged before the new one.
    // With a correct old password, "abcd" and a different confirmation report PasswordTooShort,
    // not PasswordsDiffer.
    if (old == PasswordMatch::Damaged)
        problem = msg::StoredPasswordDamagedInSetup;
    else if (old == PasswordMatch::No)
        problem = msg::OldPasswordWrong;
    else if (ui->edNew->text().size() < 5)
        problem = msg::PasswordTooShort;
    else if (ui->edNew->text() != ui->edConfirm->text())
        problem = msg::PasswordsDiffer;
    if (problem) {
        prompts.Tell(BoxKind::Error, MessageText(problem));
        // Returning without the base accept keeps the dialog open with its entries, so the user
        // can correct them.
        return;
    }
    QDialog::accept();
}

void SetPasswordDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("setpassword"));
}
