#pragma once

#include "shell/modal_runner.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TfmPreview;
}
class Prompts;
class PrintProgress;
class SettingsStore;
class TPagePrinter;
class TPagePreview;
class TPPPrnPrgDlg;

// The print preview of a built report: zoom, page through and print it.
class TfmPreview : public QDialog {
    Q_OBJECT
public:
    TfmPreview(TPagePrinter& document, SettingsStore& store, Prompts& prompts,
               QWidget* parent = nullptr);
    ~TfmPreview() override;

    TPagePreview* View() const;
    // The progress window of printing; the preview's own when none is given.
    void SetProgress(PrintProgress* progress) { this->progress = progress; }
    // How the print dialog runs when the pages still need a place to go.
    void SetRunner(ModalRunner runner) { this->runner = std::move(runner); }

    void btnPrintClick();
    void btnPrevPageClick();
    void btnNextPageClick();
    void ZoomListClick(int index);
    void ZoomTimerTimer();
    void ZoomListEnter();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyZoomEntry(int index);
    void SelectZoomEntry(int index);
    void ShowPageIndicator(int before, int between);

    std::unique_ptr<Ui::TfmPreview> ui;
    TPagePrinter& document;
    Prompts& prompts;
    QTimer zoomTimer;
    PrintProgress* progress = nullptr;
    std::unique_ptr<TPPPrnPrgDlg> ownProgress;
    ModalRunner runner;
    bool shown = false;
};
