#include "store/cli_text.h"

#include "store/notes.h"

#include <algorithm>

QString EscapeCliCell(QStringView cell)
{
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell) {
        if (c == NotesLineEnd)
            out += QLatin1String("\\n");
        else if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            // C1 controls too: a terminal may read U+009B as the start of a command.
            out += QLatin1String("\\x") +
                   QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            out += c;
    }
    return out;
}

QString AlignColumns(const QList<QStringList>& lines)
{
    QList<qsizetype> widths;
    for (const QStringList& line : lines) {
        if (widths.size() < line.size())
            widths.resize(line.size(), 0);
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    }
    qsizetype lineWidth = 0;
    for (qsizetype w : widths)
        lineWidth += w + 2;
    QString out;
    out.reserve(lines.size() * (lineWidth + 1));
    for (const QStringList& line : lines) {
        // Empty trailing columns would leave blanks at the end of the line.
        qsizetype last = line.size() - 1;
        while (last > 0 && line[last].isEmpty())
            --last;
        for (qsizetype c = 0; c <= last; ++c) {
            if (c > 0)
                out.append(QLatin1String("  "));
            out.append(line[c]);
            if (c < last)
                out.resize(out.size() + widths[c] - line[c].size(), u' ');
        }
        out.append(u'\n');
    }
    return out;
}
