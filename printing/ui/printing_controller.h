#pragma once

#include "printing/report_options.h"

#include <QObject>

#include <functional>
#include <memory>

class QPrinter;
class StringTable;
class WindowContext;

// The printing commands of the main window: "Print..." opens the report gallery. The printer
// is made at the first print and lives as long as the window, so "Print setup..." choices hold
// for the whole run.
class PrintingController : public QObject {
    Q_OBJECT
public:
    // `storeDiaryText` and `scheduleNextAlarm` are the window's steps before and after.
    PrintingController(WindowContext& context, std::function<void()> storeDiaryText,
                       std::function<void()> scheduleNextAlarm, QObject* parent = nullptr);
    ~PrintingController() override;

    // The main window's openReportGallery; the log viewer's "Print..." passes its table.
    void openReportGallery(ReportKind report = ReportKind::ActiveTasks,
                           const StringTable* logDisplay = nullptr);
    QPrinter& Printer();

private:
    WindowContext& context;
    std::function<void()> storeDiaryText;
    std::function<void()> scheduleNextAlarm;
    std::unique_ptr<QPrinter> printer;
};
