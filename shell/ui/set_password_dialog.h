#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class SetPasswordDialog;
}
class Prompts;
class SettingsStore;

// Setting a new password: the old one (when one is stored), the new one twice. On OK the
// caller stores HashPassword(NewPassword()) at once.
class SetPasswordDialog : public QDialog {
    Q_OBJECT
public:
    SetPasswordDialog(SettingsStore& store, Prompts& prompts, QWidget* parent = nullptr);
    ~SetPasswordDialog() override;

    QString NewPassword() const;

    void accept() override;
    void showHelp();

private:
    std::unique_ptr<Ui::SetPasswordDialog> ui;
    SettingsStore& store;
    Prompts& prompts;
};
