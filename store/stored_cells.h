#pragma once

#include "store/string_table.h"

#include <QUtf8StringView>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

// Appends a row made of stored cells of other rows without decoding them: one block for the
// row. A cell that holds a separator (only cells set by code can) goes the decoded way, so the
// table still writes it as a blank.
inline void AppendStoredCells(StringTable& table, std::span<const QUtf8StringView> cells)
{
    // Kept from row to row: one row after another is appended this way.
    thread_local std::string text;
    thread_local std::vector<uint32_t> ends;
    text.clear();
    ends.clear();
    for (const QUtf8StringView cell : cells) {
        const char* p = cell.data();
        if (std::any_of(p, p + cell.size(),
                        [](char c) { return c == '\t' || c == '\r' || c == '\n'; })) {
            QStringList decoded;
            for (const QUtf8StringView c : cells)
                decoded.append(DecodeStoredText(c));
            table.AppendRow(decoded);
            return;
        }
        if (!ends.empty())
            text += '\t';
        text.append(p, size_t(cell.size()));
        ends.push_back(uint32_t(text.size()));
    }
    table.AppendStoredRow(text.data(), uint32_t(text.size()), ends.data(), uint32_t(ends.size()));
}

// Whether a stored cell is exactly an ASCII text.
inline bool StoredIs(QUtf8StringView cell, const char* text)
{
    return std::string_view(cell.data(), size_t(cell.size())) == text;
}
