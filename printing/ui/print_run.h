#pragma once

#include "base/ui/modal_runner.h"

class Prompts;
class QPrinter;
class QWidget;
class PrintProgress;
class QPrintDialog;
class PagePrinter;

enum class PrintOutcome { Printed, Cancelled, Empty, Failed };

// A document without pages or with nothing but headers and footers: nothing to print.
bool IsEmptyDocument(const PagePrinter& document);

// Prints a built document on its printer with the copies and collation chosen there, and tells
// the user when the run was cancelled (`cancelledMessage`), the document is empty
// (`emptyMessage`) or the printer failed (with its reason). Nothing is thrown.
PrintOutcome PrintDocument(PagePrinter& document, Prompts& prompts, PrintProgress* progress,
                           int cancelledMessage, int emptyMessage);

// The desktop's print dialog on the printer: the user chooses a printer or a PDF file, the
// copies and the pages. False when the user cancelled it or chose no file. With
// `keepPageLayout` (pages already laid out) the dialog offers no page setup, and the paper,
// orientation and margins stay as they were whatever printer was chosen, so the pages print as
// laid out.
bool AskPrintTarget(QPrinter& printer, QWidget* parent, const ModalRunner& runner,
                    bool keepPageLayout = false, int pageCount = 0);

// The print dialog's choices that a print run follows: print to file, and a page range within
// `pageCount` pages (any page while the document is not laid out yet, `pageCount` 0).
void OfferPrintChoices(QPrintDialog& dialog, int pageCount);
