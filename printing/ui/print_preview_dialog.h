#pragma once

#include "base/ui/modal_runner.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class PrintPreviewDialog;
}
class Prompts;
class PrintProgress;
class SettingsStore;
class PagePrinter;
class PagePreview;
class PrintProgressDialog;

// The print preview of a built report: zoom, page through and print it.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    PrintPreviewDialog(PagePrinter& document, SettingsStore& store, Prompts& prompts,
                       QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    PagePreview* View() const;
    // The progress window of printing; the preview's own when none is given.
    void SetProgress(PrintProgress* progress) { this->progress = progress; }
    // How the print dialog runs when the pages still need a place to go.
    void SetRunner(ModalRunner runner) { this->runner = std::move(runner); }

    void print();
    void previousPage();
    void nextPage();
    void chooseZoom(int index);
    void showZoomPercent();
    void applyTypedZoom();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyZoomEntry(int index);
    void SelectZoomEntry(int index);
    void ShowPageIndicator(int before, int between);

    std::unique_ptr<Ui::PrintPreviewDialog> ui;
    PagePrinter& document;
    Prompts& prompts;
    QTimer zoomTimer;
    PrintProgress* progress = nullptr;
    std::unique_ptr<PrintProgressDialog> ownProgress;
    ModalRunner runner;
    bool shown = false;
};
