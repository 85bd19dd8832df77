#pragma once

#include "printing/page_printer.h"

#include <QDialog>

#include <memory>

namespace Ui {
class PrintProgressDialog;
}

// The progress window of a print run: shown without blocking while the pages go out; its
// Cancel button stops the run before the next page.
class PrintProgressDialog : public QDialog, public PrintProgress {
    Q_OBJECT
public:
    explicit PrintProgressDialog(QWidget* parent = nullptr);
    ~PrintProgressDialog() override;

    void Start(const QString& caption, const QString& status, int steps, bool showCancel) override;
    bool CancelRequested() override;
    void Step(int done, const QString& pageText) override;
    void Finish() override;

    void cancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::PrintProgressDialog> ui;
    bool cancelled = false;
};
