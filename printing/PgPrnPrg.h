#pragma once

#include "printing/PagePrnt.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TPPPrnPrgDlg;
}

// The progress window of a print run: shown without blocking while the pages go out; its
// Cancel button stops the run before the next page.
class TPPPrnPrgDlg : public QDialog, public PrintProgress {
    Q_OBJECT
public:
    explicit TPPPrnPrgDlg(QWidget* parent = nullptr);
    ~TPPPrnPrgDlg() override;

    void Start(const QString& caption, const QString& status, int steps, bool showCancel) override;
    bool CancelRequested() override;
    void Step(int done, const QString& pageText) override;
    void Finish() override;

    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TPPPrnPrgDlg> ui;
    bool cancelled = false;
};
