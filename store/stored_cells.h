#pragma once

#include "store/string_table.h"

#include <QUtf8StringView>

#include <span>
#include <string>
#include <vector>

// Appends a row made of stored cells of other rows without decoding them: one block for the
// row. A cell that holds a separator (only cells set by code can) goes the decoded way, so the
// table still writes it as a blank.
inline void AppendStoredCells(StringTable& table, std::span<const QUtf8StringView> cells)
{
    std::string text;
    std::vector<uint32_t> ends;
    ends.reserve(cells.size());
    for (const QUtf8StringView cell : cells) {
        const std::string_view bytes(cell.data(), size_t(cell.size()));
        if (bytes.find_first_of("\t\r\n") != std::string_view::npos) {
            QStringList decoded;
            for (const QUtf8StringView c : cells)
                decoded.append(DecodeStoredText(c));
            table.AppendRow(decoded);
            return;
        }
        if (!ends.empty())
            text += '\t';
        text += bytes;
        ends.push_back(uint32_t(text.size()));
    }
    table.AppendStoredRow(text.data(), uint32_t(text.size()), ends.data(), uint32_t(ends.size()));
}

// Whether a stored cell is exactly an ASCII text.
inline bool StoredIs(QUtf8StringView cell, const char* text)
{
    return std::string_view(cell.data(), size_t(cell.size())) == text;
}
