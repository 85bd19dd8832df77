#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One stored row: its cells and, for rows copied into a view table, the source row.
struct StringTableRow {
    QStringList cells;
    int origin = -1;
};
Q_DECLARE_TYPEINFO(StringTableRow, Q_RELOCATABLE_TYPE);

// A table of text cells addressed as (column, row). It never has fewer than one row; cells
// outside the written area read as empty and may be written at any column, also beyond the
// declared width, which only decides how many cells per row are saved and loaded.
class StringTable {
public:
    explicit StringTable(int declaredWidth = 0);

    int RowCount() const { return int(rows.size()); }
    void SetRowCount(int count);
    int DeclaredWidth() const { return width; }
    void SetDeclaredWidth(int columns) { width = columns < 0 ? 0 : columns; }

    const QString& Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // All stored cells of a row (may be shorter or longer than the declared width).
    const QStringList& Row(int row) const;
    void SetRow(int row, QStringList cells);

    void InsertRow(int index);
    void DeleteRow(int index);
    void MoveRow(int from, int to);
    void SwapRows(int a, int b);
    void Clear();                   // empties every cell, row count unchanged
    void DeleteColumn(int column);  // cells right of it move one to the left

    int CurrentRow() const { return current; }
    void SetCurrentRow(int row);

    // The task-table row a view row was copied from, or -1 (kept by copies into a view table).
    int Origin(int row) const;
    void SetOrigin(int row, int origin);

    // Replaces the whole content at once (used by the loaders and the view builder).
    void Assign(QList<QStringList> newRows);
    void Reserve(int rowCount) { rows.reserve(rowCount); }
    void AppendRow(QStringList cells, int origin = -1);
    // Replaces every row; an empty list leaves one empty row.
    void ReplaceRows(QList<StringTableRow> newRows);
    // Reorders the rows: new row i is the old row order[i]; order must be a permutation.
    void PermuteRows(const QList<int>& order);

private:
    using RowData = StringTableRow;
    bool ValidRow(int row) const { return row >= 0 && row < int(rows.size()); }

    QList<RowData> rows;
    int width = 0;
    int current = 0;
};
