#pragma once

#include "store/task_fields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// Rows given as decoded cells, with the task-table row a view row came from (tests, small
// tables).
struct StringTableRow {
    QStringList cells;
    int origin = -1;
};

// A table of text cells addressed as (column, row). It never has fewer than one row; cells
// outside the written area read as empty and may be written at any column, also beyond the
// declared width, which only decides how many cells per row are saved and loaded.
//
// A row is one block of UTF-8 text (its cells joined by TAB) with the end of each cell, shared
// between tables: copying rows into a view table or reordering them copies no text. Cell()
// decodes a cell into a QString; CellView() reads the stored bytes without copying them. A
// view stays valid until that row is written, replaced or removed. Not for use from several
// threads at once.
//
// Rows appended in stored form (AppendStoredRow) are carved out of large pieces of memory
// owned together, not allocated one by one; rows read from a file may leave their text in the
// file's bytes (ShareStoredBytes), which they keep alive.
class StringTable {
public:
    explicit StringTable(int declaredWidth = 0);
    StringTable(const StringTable& other);
    StringTable(StringTable&& other) noexcept;
    StringTable& operator=(const StringTable& other);
    StringTable& operator=(StringTable&& other) noexcept;
    ~StringTable();

    class Block;
    class Pool;

    int RowCount() const { return int(rows.size()); }
    void SetRowCount(int count);
    int DeclaredWidth() const { return width; }
    void SetDeclaredWidth(int columns) { width = columns < 0 ? 0 : columns; }

    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // A task table's cells by field.
    QString Cell(TaskField field, int row) const { return Cell(Col(field), row); }
    void SetCell(TaskField field, int row, const QString& text) { SetCell(Col(field), row, text); }
    QUtf8StringView CellView(TaskField field, int row) const { return CellView(Col(field), row); }
    // The stored UTF-8 bytes of a cell (empty outside the written area).
    QUtf8StringView CellView(int column, int row) const
    {
        if (row < 0 || row >= int(rows.size()) || column < 0)
            return {};
        const Block* b = rows[size_t(row)].block;
        if (!b || uint32_t(column) >= b->cells)
            return {};
        const std::string_view text = b->CellText(uint32_t(column));
        return QUtf8StringView(text.data(), qsizetype(text.size()));
    }
    // The number of cells stored for a row (may be below or above the declared width).
    int CellCount(int row) const
    {
        const Block* b = ValidRow(row) ? rows[size_t(row)].block : nullptr;
        return b ? int(b->cells) : 0;
    }
    // Whether every stored cell of a row is empty.
    bool RowIsEmpty(int row) const;
    // All stored cells of a row, decoded.
    QStringList Row(int row) const;
    void SetRow(int row, const QStringList& cells);

    void InsertRow(int index);
    void DeleteRow(int index);
    void MoveRow(int from, int to);
    void SwapRows(int a, int b);
    void Clear();                   // empties every cell, row count unchanged
    void DeleteColumn(int column);  // cells right of it move one to the left
    // Drops the cells of every row at and beyond `columns`.
    void LimitCells(int columns);

    int CurrentRow() const { return current; }
    void SetCurrentRow(int row);

    // The task-table row a view row was copied from, or -1 (kept by copies into a view table).
    int Origin(int row) const;
    void SetOrigin(int row, int origin)
    {
        if (ValidRow(row))
            rows[size_t(row)].origin = origin;
    }

    // Replaces the whole content at once; an empty list leaves one empty row.
    void Assign(const QList<QStringList>& newRows);
    void ReplaceRows(const QList<StringTableRow>& newRows);
    // Leaves no row at all, for a table about to be built by the Append calls; until one
    // adds a row, only RowCount() and SetRowCount() may be used.
    void ClearRows();
    void Reserve(int rowCount) { rows.reserve(size_t(rowCount < 0 ? 0 : rowCount)); }
    void AppendRow(const QStringList& cells, int origin = -1);
    // Appends row `row` of `source` without copying its text, remembering `origin`.
    void AppendSharedRow(const StringTable& source, int row, int origin);
    // Inserts row `row` of `source` before row `index` without copying its text.
    void InsertSharedRow(int index, const StringTable& source, int row);
    // Appends a row from stored form: `text` is the cells joined by TAB (valid UTF-8) and
    // ends[i] the offset where cell i ends; at most `maxCells` cells are kept. Lines whose
    // cells are all empty share one block.
    void AppendStoredRow(const char* text, uint32_t size, const uint32_t* ends, uint32_t cells,
                         uint32_t maxCells = UINT32_MAX);
    // Rows appended from now on whose text lies inside [bytes, bytes + size) point into those
    // bytes instead of copying them; `keeper` owns the bytes and is kept as long as such a row
    // lives. The bytes must never change.
    void ShareStoredBytes(std::shared_ptr<const void> keeper, const char* bytes, size_t size);
    // Keeps only the given rows, in the given order (each index at most once); the rows
    // keep their origins. SelectRows(order) with a permutation reorders the table.
    void SelectRows(std::span<const int> order);

    // Whether both tables hold the same rows with the same stored cells (origins aside).
    bool SameRows(const StringTable& other) const;
    // Whether row `row` holds the same stored cells as row `otherRow` of `other`: the same
    // block at once, else the same bytes.
    bool SameRow(int row, const StringTable& other, int otherRow) const;
    // What tells a row's stored text apart without reading it: rows with the same key hold the
    // same cells (the key of a block shared by copies of a table). Only for comparing.
    const void* RowKey(int row) const { return ValidRow(row) ? rows[size_t(row)].block : nullptr; }

    // Appends the stored text of a row to `out`, cut or padded with empty cells to `columns`
    // cells; TAB, CR and LF inside a cell are written as blanks. For the data file writers.
    void AppendRowText(QByteArray& out, int row, int columns) const;
    // The stored text of a row's first `columns` cells (fewer when it has fewer) as they are
    // joined by TAB; `breaks` tells whether a cell itself holds a TAB, CR or LF (only cells set
    // by code can), so that the text does not split back into the same cells.
    std::string_view RowText(int row, int columns, bool* breaks = nullptr) const
    {
        const Block* b = ValidRow(row) ? rows[size_t(row)].block : nullptr;
        const uint32_t keep = b && columns > 0 ? std::min(b->cells, uint32_t(columns)) : 0;
        if (breaks)
            *breaks = b && b->dirty;
        return keep ? std::string_view(b->Text(), b->Ends()[keep - 1]) : std::string_view();
    }
    // Asks for a row's memory ahead of its use, for walks in an order other than the table's
    // (a sorted view): its block (header and ends) now, its text once the block is in. Inlined
    // always: a call of it has no effect the optimizer can see, and would be dropped.
    __attribute__((always_inline)) void Prefetch(int row, bool text) const
    {
        if (!ValidRow(row))
            return;
        const Block* b = rows[size_t(row)].block;
        if (!b)
            return;
        const char* from = text ? b->Text() : reinterpret_cast<const char*>(b);
        const int lines = text ? 3 : 2;
        for (int i = 0; i < lines; ++i)
            __builtin_prefetch(from + ptrdiff_t(64) * i);
    }
    // The bytes of text all rows hold together (to size an output buffer).
    qsizetype StoredTextSize() const;

    // One row: this header and the end offset of every cell, then (unless it lies elsewhere)
    // the cells joined by TAB. Shared by reference count; never changed once made. A block of
    // a pool is freed with its pool, once the pool's last block goes.
    class Block {
    public:
        std::atomic<int> ref{1};
        uint32_t cells = 0;
        uint32_t size = 0;
        uint32_t dirty = 0;          // a cell holds TAB, CR or LF (only cells set by code can)
        const char* text = nullptr;  // after the ends, or in bytes the pool keeps
        Pool* pool = nullptr;

        const uint32_t* Ends() const { return reinterpret_cast<const uint32_t*>(this + 1); }
        uint32_t* Ends() { return reinterpret_cast<uint32_t*>(this + 1); }
        const char* Text() const { return text; }
        std::string_view CellText(uint32_t i) const
        {
            const uint32_t start = i == 0 ? 0 : Ends()[i - 1] + 1;
            return std::string_view(text + start, Ends()[i] - start);
        }

        // A block of its own with room for its text after the ends (OwnText).
        static Block* Make(uint32_t cells, uint32_t size);
        char* OwnText() { return reinterpret_cast<char*>(Ends() + cells); }
        static void Retain(Block* b)
        {
            if (b)
                b->ref.fetch_add(1, std::memory_order_relaxed);
        }
        static void Release(Block* b);
    };

private:
    struct Slot {
        Block* block = nullptr;  // null: a row without cells
        int origin = -1;
    };
    bool ValidRow(int row) const { return row >= 0 && row < int(rows.size()); }
    void SetBlock(Slot& slot, Block* block);
    void ReleaseAll();

    Pool* AppendPool();
    void LeavePool();

    std::vector<Slot> rows;
    int width = 0;
    int current = 0;
    Block* emptyLine = nullptr;  // the shared block of all-empty loaded lines, last width met
    Pool* pool = nullptr;        // where AppendStoredRow carves rows from
};

// Decodes stored UTF-8 text; a leading U+FEFF is kept (it is a character inside a cell).
QString DecodeStoredText(QUtf8StringView text);
