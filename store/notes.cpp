#include "store/notes.h"

QString EncodeNotes(const QStringList& lines)
{
    QString out;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 1;
    out.reserve(size);
    for (const QString& line : lines) {
        for (QChar c : line) {
            // CR and LF cannot occur in a line of a text box, but a cell must never carry them.
            if (c == u'\t' || c == u'\r' || c == u'\n')
                out += u' ';
            else
                out += c;
        }
        out += NotesLineEnd;
    }
    return out;
}

QString EncodeNotesText(const QString& plainText)
{
    // One pass: every line break (CR LF, CR, LF, paragraph separator) ends a line with ESC; a
    // final break adds no empty line; TABs become blanks.
    const qsizetype n = plainText.size();
    if (n == 0)
        return QString();
    QString out(n + 1, Qt::Uninitialized);
    QChar* dst = out.data();
    const QChar* src = plainText.constData();
    bool lastWasBreak = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c == u'\r' || c == u'\n' || c == 0x2029) {
            if (c == u'\r' && i + 1 < n && src[i + 1].unicode() == u'\n')
                ++i;
            *dst++ = NotesLineEnd;
            lastWasBreak = true;
            continue;
        }
        *dst++ = c == u'\t' ? QChar(u' ') : src[i];
        lastWasBreak = false;
    }
    if (!lastWasBreak)
        *dst++ = NotesLineEnd;
    out.truncate(dst - out.constData());
    return out;
}

QStringList DecodeNotes(QStringView cell)
{
    if (cell.isEmpty())
        return {};
    if (!cell.contains(NotesLineEnd))
        return {cell.toString()};
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype esc = cell.indexOf(NotesLineEnd, start);
        if (esc < 0)
            break;  // text after the last ESC is dropped
        lines.append(cell.mid(start, esc - start).toString());
        start = esc + 1;
    }
    return lines;
}

QString DecodeNotesText(QStringView cell)
{
    // The lines joined by line feeds: everything before the last ESC, each ESC a line break.
    const qsizetype last = cell.lastIndexOf(NotesLineEnd);
    if (last < 0)
        return cell.toString();
    QString text = cell.left(last).toString();
    text.replace(NotesLineEnd, u'\n');
    return text;
}
