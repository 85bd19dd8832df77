#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfmSetPassword;
}
class Prompts;
class SettingsStore;

// Setting a new password: the old one (when one is stored), the new one twice. On OK the
// caller stores HashPassword(NewPassword()) at once.
class TfmSetPassword : public QDialog {
    Q_OBJECT
public:
    TfmSetPassword(SettingsStore& store, Prompts& prompts, QWidget* parent = nullptr);
    ~TfmSetPassword() override;

    QString NewPassword() const;

    void btnOKClick();
    void btnHelpClick();

private:
    std::unique_ptr<Ui::TfmSetPassword> ui;
    SettingsStore& store;
    Prompts& prompts;
};
