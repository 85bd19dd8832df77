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
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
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
    QString out;
    for (const QStringList& line : lines) {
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
