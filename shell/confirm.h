#pragma once

#include "shell/prompts.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfmConfirm;
}
class SettingsStore;

// The yes/no question that the user can switch off for good. Enter and Esc answer No; the
// close box counts as No and leaves the question on.
class TfmConfirm : public QDialog {
    Q_OBJECT
public:
    TfmConfirm(SettingsStore& store, QWidget* parent = nullptr);
    ~TfmConfirm() override;

    void SetQuestion(const QString& text);
    void SetConfirmTarget(const ConfirmKey& key);
    bool AskAgain() const { return askAgain; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void btnYesClick();
    void btnNoClick();

    std::unique_ptr<Ui::TfmConfirm> ui;
    SettingsStore& store;
    ConfirmKey target{"Confirmations", "", true};
    bool askAgain = true;
};
