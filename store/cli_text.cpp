#include "store/cli_text.h"

#include "store/notes.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr unsigned char StoredNotesLineEnd = 0x1B;  // NotesLineEnd as stored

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

// Whether a byte starts what WriteCliEscaped escapes: a C0 control, a backslash, DEL, or the first
// byte of a C1 control (C2 80..C2 9F in UTF-8).
bool MayEscape(unsigned char c)
{
    return c < 0x20 || c == '\\' || c == 0x7F || c == 0xC2;
}

// Writes the escape of the control character at p[0] (with the byte after it, when it is one of
// two, at p[1] and `more` the bytes left after p[0]); returns where the output ended, and moves
// `taken` past the bytes it stood for. Plain bytes give nullptr.
char* WriteEscape(char* out, const unsigned char* p, qsizetype more, bool tabsPass,
                  qsizetype& taken)
{
    static const char Hex[] = "0123456789ABCDEF";
    const unsigned char c = p[0];
    unsigned code = c;
    if (c == 0xC2) {
        // Within a row a TAB after it starts the next cell: that cell's first byte is its own.
        if (more == 0 || p[1] >= 0xA0 || (tabsPass && p[1] == '\t'))
            return nullptr;
        code = p[1];
    } else if (c == '\t' && tabsPass) {
        return nullptr;
    }
    *out++ = '\\';
    if (c == StoredNotesLineEnd) {
        *out++ = 'n';
    } else if (c == '\\') {
        *out++ = '\\';
    } else {
        *out++ = 'x';
        *out++ = Hex[code >> 4];
        *out++ = Hex[code & 0xF];
    }
    taken = code != c ? 2 : 1;
    return out;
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

// Plain text is copied as it is, sixteen bytes at a time.
char* WriteCliEscaped(char* out, const char* text, qsizetype n, bool tabsPass)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(0x1F);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i c1Lead = _mm_set1_epi8(char(0xC2));
    const __m128i tab = _mm_set1_epi8(tabsPass ? '\t' : char(0xFF));
#endif
    for (;;) {
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            const __m128i control = _mm_andnot_si128(
                _mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(_mm_min_epu8(v, highestControl), v));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi8(v, backslash)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, c1Lead)));
            const auto mask = unsigned(_mm_movemask_epi8(special));
            if (mask == 0) {
                i += 16;
                out += 16;
                continue;
            }
            const int k = __builtin_ctz(mask);
            i += k;
            out += k;
            break;
        }
#endif
        if (i >= n)
            return out;
        if (MayEscape(p[i])) {
            qsizetype taken = 0;
            if (char* end = WriteEscape(out, p + i, n - i - 1, tabsPass, taken)) {
                out = end;
                i += taken;
                continue;
            }
        }
        *out++ = char(p[i++]);
    }
}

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
