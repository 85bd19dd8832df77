/*
 * Lets the user choose a new password after proving the old one. The constructor enables the
 * old-password field only if one is stored, and btnOKClick() relies on that state to decide
 * whether to verify it. Nothing is stored here: after acceptance the caller fetches the text with
 * NewPassword().
 */
#include "shell/setpwd.h"

#include "settings/form_placement.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/password.h"
#include "shell/prompts.h"
#include "ui_setpwd.h"

#include <QScreen>

TfmSetPassword::TfmSetPassword(SettingsStore& store, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmSetPassword>())
    , store(store)
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfmSetPassword::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmSetPassword::btnHelpClick);
    // Without a stored password there is no old one to give.
    const bool hasPassword = !store.Read(keys::Item0).isEmpty();
    ui->edOld->setEnabled(hasPassword);
    if (!hasPassword) {
        QPalette p = ui->edOld->palette();
        // Gives the disabled field the window's background, so it looks unavailable.
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        ui->edOld->setPalette(p);
    }
    (hasPassword ? ui->edOld : ui->edNew)->setFocus();
    // The size has to be settled before centring, which uses rect(): on a 1920 by 1040 area at the
    // origin, a 300 by 200 dialog moves to 810, 420.
    adjustSize();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::PasswordForm));
}

TfmSetPassword::~TfmSetPassword() = default;

QString TfmSetPassword::NewPassword() const
{
    return ui->edNew->text();
}

void TfmSetPassword::btnOKClick()
{
    // Zero stands for no problem, so the message numbers used below must not be zero. The first
    // failing test decides the message, and the dialog stays open for another try.
    int problem = 0;
    const PasswordMatch old = ui->edOld->isEnabled()
                                  ? VerifyPassword(ui->edOld->text(), store.Read(keys::Item0))
                                  : PasswordMatch::Yes;
    // A damaged value gets its own message, because no entry could ever match it and "wrong
    // password" would mislead.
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
        return;
    }
    accept();
}

void TfmSetPassword::btnHelpClick()
{
    Help::ShowTopic(QStringLiteral("setpassword"));
}
