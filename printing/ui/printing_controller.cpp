/*
 * Connects the print command to the report gallery and lends the gallery what it needs from the
 * main window: stores, time, printer and the steps to run before and after. The gallery runs
 * modally inside openReportGallery, so the callbacks may capture `this` and the context may hold
 * references.
 */
#include "printing/ui/printing_controller.h"

#include "printing/ui/report_gallery_dialog.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"

#include <QPrinter>

PrintingController::PrintingController(WindowContext& context, std::function<void()> storeDiaryText,
                                       std::function<void()> scheduleNextAlarm, QObject* parent)
    : QObject(parent)
    , context(context)
    , storeDiaryText(std::move(storeDiaryText))
    , scheduleNextAlarm(std::move(scheduleNextAlarm))
{
    context.Commands().On(cmd::Print, this, [this] { openReportGallery(); });
}

// Defined here, where QPrinter is a complete type, as the unique_ptr in the header needs.
PrintingController::~PrintingController() = default;

QPrinter& PrintingController::Printer()
{
    // Made at the first print: setting up the printing system costs the start-up otherwise.
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void PrintingController::openReportGallery(ReportKind report, const StringTable* logDisplay)
{
    ReportGalleryContext gallery(context.Work(), context.Store(), context.Questions(),
                                 context.Time());
    gallery.parent = context.Window();
    gallery.printer = &Printer();
    // ModalDialogOpen is set while the gallery (and what it opens) is shown.
    gallery.runner = [this](QDialog& dialog) {
        // The scope object holds the flag until the dialog's run returns, on an exception too.
        FlagScope modal = context.ModalScope();
        return ExecModal(context.Runner(), dialog);
    };
    // Calling an empty std::function throws, hence the test; the notes are committed either way.
    gallery.storePendingEdits = [this] {
        if (storeDiaryText)
            storeDiaryText();
        context.CommitNotes();
    };
    gallery.afterClose = scheduleNextAlarm;
    gallery.report = report;
    gallery.logDisplay = logDisplay;
    RunReportGallery(gallery);
}
