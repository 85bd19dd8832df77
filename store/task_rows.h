#pragma once

#include "store/string_table.h"

// A text fit for one cell: TAB, CR and LF become blanks, as the files store every cell.
QString CleanCellText(QString text);

// A row whose fields 1 to 4 are all empty does not count as a task.
bool IsBlankTaskRow(const StringTable& table, int row);
// Deletes blank task rows, keeping at least one row.
void RemoveBlankRows(StringTable& table);

// Finds the task-table row equal to row `sourceRow` of `source` (normally the view table) in
// fields 0-4, 6 and 7 and makes it the current row of `mainGrid`. The row the view row was
// copied from wins when it still matches, so two tasks that differ only in notes, alarm or
// recurrence are told apart; otherwise the first match in table order. -1 when none matches.
int LocateTaskRow(StringTable& mainGrid, const StringTable& source, int sourceRow);
