#pragma once

#include "store/string_table.h"

#include <QList>
#include <QStringList>

#include <algorithm>

// Tables filled and read cell by cell, the way the program's own code reaches them.

// Replaces the table's rows by `rows` (an empty list leaves one empty row).
inline void SetRows(StringTable& table, const QList<QStringList>& rows)
{
    table.SetRowCount(1);
    table.Clear();
    table.SetRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            table.SetCell(c, r, rows[r][c]);
    }
}

// One field of every row from `from` on.
inline QStringList Column(const StringTable& table, int field, int from = 0)
{
    QStringList cells;
    for (int r = from; r < table.RowCount(); ++r)
        cells.append(table.Cell(field, r));
    return cells;
}

// The first `width` cells of a row.
inline QStringList Cells(const StringTable& table, int row, int width)
{
    QStringList cells;
    for (int c = 0; c < width; ++c)
        cells.append(table.Cell(c, row));
    return cells;
}
