#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class WaitDialog;
}

// "Preparing report. Please wait..." while a report is laid out; stays on top and cannot be
// closed by the user.
class WaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit WaitDialog(QWidget* parent = nullptr);
    ~WaitDialog() override;
    // Shows the window and lets it paint before the work starts.
    void ShowNow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::WaitDialog> ui;
};
