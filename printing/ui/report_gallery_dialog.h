#pragma once

#include "base/ui/modal_runner.h"
#include "printing/page_format.h"
#include "printing/report_options.h"

#include <QDialog>
#include <QFont>
#include <QPageLayout>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class ReportGalleryDialog;
}
class Prompts;
class PrintProgress;
class QPrinter;
class SettingsStore;
class StringTable;
class TimeSource;
class PagePrinter;
class PrintProgressDialog;
class Workspace;

// What the report gallery works with; the caller keeps the printer for the whole run, so the
// choices of "Print setup..." stay.
struct ReportGalleryContext {
    ReportGalleryContext(Workspace& ws, SettingsStore& store, Prompts& prompts,
                         const TimeSource& time)
        : ws(ws)
        , store(store)
        , prompts(prompts)
        , time(time)
    {
    }
    Workspace& ws;
    SettingsStore& store;
    Prompts& prompts;
    const TimeSource& time;
    QWidget* parent = nullptr;
    QPrinter* printer = nullptr;  // a printer of the gallery's own when none
    ModalRunner runner;
    // Runs first: the diary and notes boxes store their pending edits.
    std::function<void()> storePendingEdits;
    // Runs after the gallery closed: the alarm scan.
    std::function<void()> afterClose;
    ReportKind report = ReportKind::ActiveTasks;
    // The log viewer's table, when it is the one printing; else built from the task log.
    const StringTable* logDisplay = nullptr;
};

// The report gallery: one of seven reports, its options, font, margins and page properties,
// then a preview or a print. It only reads the data.
class ReportGalleryDialog : public QDialog {
    Q_OBJECT
public:
    ReportGalleryDialog(const ReportGalleryContext& context, QWidget* parent = nullptr);
    ~ReportGalleryDialog() override;

    ReportOptions Options() const;
    QPrinter& Printer() const { return *printer; }
    // The progress window of printing; the gallery's own when none is given.
    void SetProgress(PrintProgress* progress) { this->progress = progress; }

    void selectReport();
    void chooseFont();
    void changeUnit();
    void resetMargins();
    void setUpPrinter();
    void preview();
    void print();
    void showHelp();
    void done(int result) override;

private:
    void SelectReport(ReportKind kind);
    void ShowFont();
    LengthUnit ChosenUnit() const;
    void SetMargins(double left, double right, double top, double bottom);
    void SaveSettings();
    // Whether the paper and margins leave room for the report; else the user is told why, and
    // a page layout just chosen is given back its `earlier` value.
    bool HasRoom(const std::optional<QPageLayout>& earlier = std::nullopt);
    // Lays the report out; false (and the user told why) when that failed.
    bool Build(PagePrinter& prn);
    PrintProgress* Progress();

    std::unique_ptr<Ui::ReportGalleryDialog> ui;
    ReportGalleryContext context;
    std::unique_ptr<QPrinter> ownPrinter;
    QPrinter* printer = nullptr;
    PrintProgress* progress = nullptr;
    std::unique_ptr<PrintProgressDialog> ownProgress;
    QFont font;
    LengthUnit shownUnit = LengthUnit::Inches;
};

// The print command of the main window and of the log viewer: stores the pending edits, shows
// the gallery and runs the alarm scan afterwards.
void RunReportGallery(const ReportGalleryContext& context);
