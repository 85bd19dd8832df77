#include "store/cli_text.h"

#include "store/notes.h"

#include <algorithm>

namespace {
bool IsControl(char16_t c)
{
    // C1 controls too: a terminal may read U+009B as the start of a command.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

void AppendEscaped(QString& out, QChar c)
{
    if (c == NotesLineEnd)
        out += QLatin1String("\\n");
    else if (c == u'\\')
        out += QLatin1String("\\\\");
    else if (IsControl(c.unicode()))
        out += QLatin1String("\\x") +
               QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
    else
        out += c;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
}  // namespace

QString EscapeCliCell(QStringView cell)
{
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell)
        AppendEscaped(out, c);
    return out;
}

QString EscapeCliCells(QStringView text, QChar separator)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == separator)
            out += c;
        else
            AppendEscaped(out, c);
    }
    return out;
}

QString EscapeCliLines(QStringView text, std::optional<QChar> separator)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += QLatin1String("\r\n");
            ++i;
        } else if (separator && c == *separator) {
            out += c;
        } else {
            AppendEscaped(out, c);
        }
    }
    return out;
}

std::optional<QString> UnescapeCliCell(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (next == u'n') {
            out += NotesLineEnd;
            ++i;
        } else if (next == u'\\') {
            out += u'\\';
            ++i;
        } else if (next == u'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
                   HexDigit(text[i + 3]) >= 0) {
            out += QChar(char16_t(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
            i += 3;
        } else {
            // A lone backslash is no escape of ours; guessing what it meant could change the text.
            return std::nullopt;
        }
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
