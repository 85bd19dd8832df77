/*
 * Holds the steps that the gallery and the preview share when printing: testing for an empty
 * document, asking for the target and running the print with its messages. AskPrintTarget leaves
 * the user's choices in the QPrinter, and PrintDocument reads copies and collation back from
 * there, so the dialog has to come first.
 */
#include "printing/ui/print_run.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "printing/page_printer.h"

#include <QPrintDialog>
#include <QPrinter>

bool IsEmptyDocument(const PagePrinter& document)
{
    return document.PageCount() == 0 || !document.HasBodyText();
}

PrintOutcome PrintDocument(PagePrinter& document, Prompts& prompts, PrintProgress* progress,
                           int cancelledMessage, int emptyMessage)
{
    if (IsEmptyDocument(document)) {
        prompts.Tell(BoxKind::Information, MessageText(emptyMessage));
        return PrintOutcome::Empty;
    }
    try {
        if (QPrinter* printer = document.Printer()) {
            document.Copies = printer->copyCount();
            document.Collate = printer->collateCopies();
        }
        if (document.Print(progress))
            return PrintOutcome::Printed;
        // Print gives false for a cancelled run; failures arrive as exceptions and end below as
        // Failed.
        prompts.Tell(BoxKind::Information, MessageText(cancelledMessage));
        return PrintOutcome::Cancelled;
    } catch (const PagePrinterError& e) {
        prompts.Tell(BoxKind::Error, MessageText(msg::ReportNotPrinted) + e.Message());
    } catch (const std::exception& e) {
        prompts.Tell(BoxKind::Error,
                     MessageText(msg::ReportNotPrinted) + QString::fromLocal8Bit(e.what()));
    }
    return PrintOutcome::Failed;
}

void OfferPrintChoices(QPrintDialog& dialog, int pageCount)
{
    constexpr int AnyPage = 9999;
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A document of 12 pages offers 1 to 12; a count of 0 offers 1 to 9999.
    dialog.setMinMax(1, pageCount > 0 ? pageCount : AnyPage);
}

bool AskPrintTarget(QPrinter& printer, QWidget* parent, const ModalRunner& runner,
                    bool keepPageLayout, int pageCount)
{
    // Copied before the dialog can change the printer, and put back below even when the user
    // cancels.
    const QPageLayout laidOut = printer.pageLayout();
    QPrintDialog dialog(&printer, parent);
    OfferPrintChoices(dialog, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, !keepPageLayout);
    const bool accepted = ExecModal(runner, dialog) == QDialog::Accepted;
    // Choosing another printer brings that printer's default paper along.
    if (keepPageLayout)
        printer.setPageLayout(laidOut);
    // An accepted dialog is not enough for a PDF: without a file name there is no target, and the
    // answer is false.
    return accepted &&
           (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty());
}
