#pragma once

#include "base/prompts.h"

#include <QDialog>
#include <memory>

namespace Ui {
class ConfirmDialog;
}
class SettingsStore;

// The yes/no question that the user can switch off for good. Enter and Esc answer No; the
// close box counts as No and leaves the question on.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(SettingsStore& store, QWidget* parent = nullptr);
    ~ConfirmDialog() override;

    void SetQuestion(const QString& text);
    void SetConfirmTarget(const ConfirmKey& key);
    bool AskAgain() const { return askAgain; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void answerYes();
    void answerNo();

    std::unique_ptr<Ui::ConfirmDialog> ui;
    SettingsStore& store;
    ConfirmKey target{"Confirmations", "", true};
    bool askAgain = true;
};
