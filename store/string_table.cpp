/*
 * Stores rows of differing length and hides the gaps: reads outside them give an empty cell, and
 * writes lengthen the table or row as needed. Methods that can shrink the table restore at least
 * one row and pull the current row back inside it. The current row is a plain number, so it does
 * not follow its row when others are moved, sorted or deleted before it.
 */
#include "store/string_table.h"

#include <utility>

namespace {
// Cell and Row return references, so their empty results need objects that outlive the call.
const QString EmptyCell;
const QStringList EmptyRow;
}  // namespace

StringTable::StringTable(int declaredWidth)
    : width(declaredWidth < 0 ? 0 : declaredWidth)
{
    rows.resize(1);
}

void StringTable::SetRowCount(int count)
{
    rows.resize(count < 1 ? 1 : count);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

const QString& StringTable::Cell(int column, int row) const
{
    if (!ValidRow(row) || column < 0)
        return EmptyCell;
    const QStringList& cells = rows[row].cells;
    return column < cells.size() ? cells[column] : EmptyCell;
}

void StringTable::SetCell(int column, int row, const QString& text)
{
    if (column < 0 || row < 0)
        return;
    if (row >= int(rows.size()))
        rows.resize(row + 1);
    QStringList& cells = rows[row].cells;
    if (column >= cells.size()) {
        // An absent cell already reads as empty, so the row is not lengthened for it; a missing
        // row has been added by now all the same.
        if (text.isEmpty())
            return;
        cells.resize(column + 1);
    }
    cells[column] = text;
}

const QStringList& StringTable::Row(int row) const
{
    return ValidRow(row) ? rows[row].cells : EmptyRow;
}

void StringTable::SetRow(int row, QStringList cells)
{
    if (row < 0)
        return;
    if (row >= int(rows.size()))
        rows.resize(row + 1);
    rows[row].cells = std::move(cells);
}

void StringTable::InsertRow(int index)
{
    if (index < 0)
        index = 0;
    if (index > int(rows.size()))
        index = int(rows.size());
    // An index equal to the row count appends; the new row becomes the current one.
    rows.insert(index, RowData{});
    current = index;
}

void StringTable::DeleteRow(int index)
{
    if (!ValidRow(index))
        return;
    if (rows.size() == 1) {
        // The only row is emptied instead of removed, which also resets its origin to -1.
        rows[0] = RowData{};
        return;
    }
    rows.remove(index);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

void StringTable::MoveRow(int from, int to)
{
    if (!ValidRow(from) || !ValidRow(to) || from == to)
        return;
    rows.move(from, to);
}

void StringTable::SwapRows(int a, int b)
{
    if (ValidRow(a) && ValidRow(b) && a != b)
        rows.swapItemsAt(a, b);
}

void StringTable::Clear()
{
    for (RowData& r : rows)
        r = RowData{};
}

void StringTable::DeleteColumn(int column)
{
    if (column < 0)
        return;
    for (RowData& r : rows) {
        if (column < r.cells.size())
            r.cells.removeAt(column);
    }
}

void StringTable::SetCurrentRow(int row)
{
    if (ValidRow(row))
        current = row;
}

int StringTable::Origin(int row) const
{
    return ValidRow(row) ? rows[row].origin : -1;
}

void StringTable::SetOrigin(int row, int origin)
{
    if (ValidRow(row))
        rows[row].origin = origin;
}

void StringTable::Assign(QList<QStringList> newRows)
{
    rows.clear();
    rows.reserve(newRows.size() ? newRows.size() : 1);
    for (QStringList& cells : newRows)
        rows.append(RowData{std::move(cells), -1});
    if (rows.isEmpty())
        rows.resize(1);
    current = 0;
}

void StringTable::AppendRow(QStringList cells, int origin)
{
    // Adds behind the existing rows, so on a newly built table the first appended row is row 1,
    // after the initial empty one.
    rows.append(RowData{std::move(cells), origin});
}

void StringTable::ReplaceRows(QList<StringTableRow> newRows)
{
    rows = std::move(newRows);
    if (rows.isEmpty())
        rows.resize(1);
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
}

void StringTable::PermuteRows(const QList<int>& order)
{
    if (order.size() != rows.size())
        return;
    QList<RowData> sorted;
    sorted.reserve(rows.size());
    // Rows A, B, C with order 2, 0, 1 become C, A, B, each with its origin. A repeated index would
    // find cells already moved away, hence the need for a permutation.
    for (int from : order)
        sorted.append(std::move(rows[from]));
    rows = std::move(sorted);
}
