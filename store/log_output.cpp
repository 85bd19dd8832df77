/*
 * Renders the task log as text for the command line and turns an entry number into a table row.
 * Both go through IsListed, so the blank row of an empty log is neither printed nor addressable.
 */
#include "store/log_output.h"

#include "store/cli_text.h"
#include "store/string_table.h"
#include "store/task_log.h"

namespace {
// The lone empty line of an empty log is no entry.
bool IsListed(const StringTable& log, int row)
{
    return !IsEmptyLogRow(log, row);
}
}  // namespace

QString FormatTaskLog(const StringTable& log, LogListFormat format)
{
    QList<QStringList> lines;
    if (format == LogListFormat::Table) {
        QStringList heading;
        for (int c = 0; c < LogViewColumns; ++c)
            heading.append(LogViewHeading(c));
        lines.append(heading);
    }
    for (int r = 1; r < log.RowCount(); ++r) {
        if (!IsListed(log, r))
            continue;
        QStringList line;
        for (int c = 0; c < LogViewColumns; ++c)
            line.append(EscapeCliCell(LogViewText(log, c, r)));
        lines.append(line);
    }
    // The heading is already in the list, so a size of 1 means no entries.
    if (format == LogListFormat::Table)
        return lines.size() > 1 ? AlignColumns(lines) : QString();
    QString out;
    for (const QStringList& line : lines)
        out += line.join(u'\t') + u'\n';
    return out;
}

int LogRowOfEntry(const StringTable& log, int entry)
{
    // Entry numbers are row numbers: with RowCount() 4, entries 1 to 3 can exist, while 0 and 4
    // give -1.
    return entry >= 1 && entry < log.RowCount() && IsListed(log, entry) ? entry : -1;
}
