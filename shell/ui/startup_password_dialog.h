#pragma once

#include "base/ui/modal_runner.h"
#include "base/ui/widget_prompts.h"
#include "shell/password.h"

#include <QDialog>
#include <memory>

namespace Ui {
class StartupPasswordDialog;
}
class Prompts;
class SettingsStore;

// The start-up password prompt: it closes with OK only for the right password, and allows
// any number of tries; Cancel (or Esc) closes it with Cancel.
class StartupPasswordDialog : public QDialog {
    Q_OBJECT
public:
    StartupPasswordDialog(SettingsStore& store, Prompts& prompts, QString storedPassword,
                          QWidget* parent = nullptr);
    ~StartupPasswordDialog() override;

    // How the entered text matched (after OK): a match of the older stored form is rewritten
    // by the caller.
    PasswordMatch Match() const { return match; }
    QString EnteredText() const;

    void accept() override;
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::StartupPasswordDialog> ui;
    // Its boxes show over the prompt, which stays on top, not under it with the hidden window.
    PromptsOver prompts;
    QString storedPassword;
    PasswordMatch match = PasswordMatch::No;
};

// Asks for the password stored in "Other" / "Item0"; true when it was given. A value in the
// older stored form is rewritten in the hashed form at once.
bool ConfirmStartupPassword(SettingsStore& store, Prompts& prompts, const ModalRunner& runner,
                            QWidget* parent);
// Whether the prompt is due at start-up: protection on, unless it is asked at every activation
// and the program starts minimized (it is then asked at the first restore).
bool PasswordDueAtStart(const SettingsStore& store);
