#pragma once

#include "store/string_table.h"

#include <QString>

class PagePrinter;
class Workspace;
struct ReportOptions;

// The look of every report: header with title and page number, footer with the date and time
// the document was started, rules above and below the text area, one and a half line spacing.
void ApplyReportPreset(PagePrinter& prn);

// The report's settings on the page printer: orientation, unit, margins, title, fonts, grid
// lines and word wrap.
void SetUpReport(PagePrinter& prn, const ReportOptions& options);

// Why the paper and margins the page printer is set up with leave no room for the report: its
// columns, a heading and one row on each page, the header and footer lines in their bands.
// Empty when there is room.
QString ReportRoomProblem(const PagePrinter& prn, const ReportOptions& options);

// Lays the chosen report out on a page printer set up for it: the whole document.
// `logDisplay` is the log viewer's table (heading row first); without one it is built from the
// task log as the viewer would show it. The data are only read.
void LayOutReport(PagePrinter& prn, const ReportOptions& options, const Workspace& ws,
                  const StringTable* logDisplay = nullptr);

// All three: the settings, the room check (PagePrinterError with the reason when there is none)
// and the layout.
void BuildReport(PagePrinter& prn, const ReportOptions& options, const Workspace& ws,
                 const StringTable* logDisplay = nullptr);

// The task log as the log viewer shows it: row 0 the headings, then one row per log record
// (row n for record n) with the dates as display texts.
StringTable LogDisplayTable(const StringTable& backGrid);

// A date and time as the reports print them: the short date, then the long time unless the
// moment is exactly midnight; empty for "no due date" and unreadable text.
QString ReportDateText(QStringView dayNumber);
