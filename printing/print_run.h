#pragma once

class Prompts;
class PrintProgress;
class TPagePrinter;

enum class PrintOutcome { Printed, Cancelled, Empty, Failed };

// Prints a built document on its printer with the copies and collation chosen there, and tells
// the user when the run was cancelled (`cancelledMessage`), the document is empty
// (`emptyMessage`) or the printer failed (with its reason). Nothing is thrown.
PrintOutcome PrintDocument(TPagePrinter& document, Prompts& prompts, PrintProgress* progress,
                           int cancelledMessage, int emptyMessage);
