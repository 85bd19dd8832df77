#include "store/table_format.h"

#include "store/string_table.h"

#include <algorithm>

namespace {
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");
}  // namespace

QByteArray FormatTableBytes(const StringTable& table, int width, int formatNumber)
{
    width = std::max(width, 1);
    QByteArray out;
    out.reserve(table.StoredTextSize() + qsizetype(table.RowCount() + 1) * (width + 2) + 8);
    if (formatNumber >= 0) {
        out.append(QByteArray::number(formatNumber));
        out.append(width - 1, '\t');
        out.append("\r\n", 2);
    }
    for (int r = 0; r < table.RowCount(); ++r)
        table.AppendRowText(out, r, width);
    // A reader drops a byte order mark at the start of a file; a first cell that begins with
    // that character keeps it behind a mark of its own.
    if (out.startsWith(Bom))
        out.prepend(Bom);
    return out;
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
