#pragma once

#include "store/string_table.h"

// Keeps, in order, the rows from `from` on for which `keep(row)` holds (rows before `from`
// always stay), in one pass of swaps: deleting row by row would be quadratic. A table left
// without rows keeps one empty row.
template <typename Keep> void KeepRows(StringTable& table, int from, Keep keep)
{
    int write = from;
    for (int r = from; r < table.RowCount(); ++r) {
        if (!keep(r))
            continue;
        if (write != r)
            table.SwapRows(write, r);
        ++write;
    }
    if (write == 0) {
        table.SetRowCount(1);
        table.Clear();
    } else {
        table.SetRowCount(write);
    }
}
