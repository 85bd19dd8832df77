#include "store/table_format.h"

#include "store/output_buffer.h"
#include "store/string_table.h"

#include <algorithm>
#include <string_view>

namespace {
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");

void WriteRows(const StringTable& table, int width, int formatNumber, OutputBuffer& out)
{
    width = std::max(width, 1);
    if (formatNumber >= 0) {
        const QByteArray number = QByteArray::number(formatNumber);
        out.Append(number.constData(), number.size());
        char* at = out.Room(width + 1);
        std::fill(at, at + width - 1, '\t');
        out.Commit(std::copy_n("\r\n", 2, at + width - 1));
    } else if (table.RowText(0, 1).starts_with(std::string_view(Bom.constData(), 3))) {
        // A reader drops a byte order mark at the start of a file; a first cell that begins
        // with that character keeps it behind a mark of its own.
        out.Append(Bom.constData(), Bom.size());
    }
    QByteArray scratch;
    for (int r = 0; r < table.RowCount(); ++r) {
        bool breaks = false;
        const std::string_view text = table.RowText(r, width, &breaks);
        if (breaks) {
            // A cell set by code may hold a separator, which is written as a blank.
            scratch.clear();
            table.AppendRowText(scratch, r, width);
            out.Append(scratch.constData(), scratch.size());
            continue;
        }
        const int kept = std::min(table.CellCount(r), width);
        const int tabs = width - 1 - std::max(kept - 1, 0);
        char* at = out.Room(qsizetype(text.size()) + tabs + 2);
        at = std::copy(text.begin(), text.end(), at);
        at = std::fill_n(at, tabs, '\t');
        out.Commit(std::copy_n("\r\n", 2, at));
    }
}
}  // namespace

QByteArray FormatTableBytes(const StringTable& table, int width, int formatNumber)
{
    // Every row's text, a TAB for each empty cell it lacks and the line end at most.
    const qsizetype bound =
        table.StoredTextSize() + qsizetype(table.RowCount() + 1) * (std::max(width, 1) + 2) + 16;
    OutputBuffer out(bound);
    WriteRows(table, width, formatNumber, out);
    return out.Take();
}

void WriteTableBytes(const StringTable& table, int width, int formatNumber,
                     const std::function<void(QByteArrayView)>& sink)
{
    OutputBuffer out(0, &sink);
    WriteRows(table, width, formatNumber, out);
    out.Take();
}

QByteArray FormatNameListBytes(const QStringList& names)
{
    QByteArray out;
    for (const QString& name : names) {
        QByteArray line = name.toUtf8();
        std::replace_if(
            line.begin(), line.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; },
            ' ');
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}
