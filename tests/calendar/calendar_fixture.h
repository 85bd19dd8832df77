/*
 * Fills string tables from literal rows, so that a calendar test can state its diary, special days
 * or tasks in one expression. Rows go in top to bottom, and a short row leaves its remaining cells
 * as Clear left them.
 */
#pragma once

// Tables for the calendar tests, written cell by cell.

#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_fields.h"

#include <QDate>
#include <QList>
#include <QStringList>

inline void FillTable(StringTable& table, const QList<QStringList>& rows)
{
    // An empty list still gives one row, which Clear then blanks.
    table.SetRowCount(rows.isEmpty() ? 1 : int(rows.size()));
    table.Clear();
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[r].size()); ++c)
            table.SetCell(c, r, rows[r][c]);
    }
}

inline StringTable TableOf(int width, const QList<QStringList>& rows)
{
    StringTable table(width);
    FillTable(table, rows);
    return table;
}

// A diary row as the program stores it.
inline QStringList DiaryRow(const QDate& date, const QString& text)
{
    return {QString::number(date.year()), QString::number(date.month()),
            QString::number(date.day()), EncodeNotesText(text)};
}

inline const QStringList DiaryPlaceholder{"1", "1", "1", ""};
