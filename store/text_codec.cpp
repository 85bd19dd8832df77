#include "store/text_codec.h"

#include "store/string_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Windows-1252 at 0x80..0x9F; the five unassigned bytes map to the C1 controls, as Windows does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252Char(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b);
}

bool Continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (strict: no overlong forms, surrogates or code
// points past U+10FFFF, as Qt's decoder), or 0.
size_t Utf8Length(const unsigned char* p, size_t left)
{
    const unsigned char b = p[0];
    if (b < 0xC2)
        return 0;
    if (b < 0xE0)
        return left >= 2 && Continuation(p[1]) ? 2 : 0;
    if (b < 0xF0) {
        if (left < 3 || !Continuation(p[1]) || !Continuation(p[2]))
            return 0;
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F))
            return 0;
        return 3;
    }
    if (b < 0xF5) {
        if (left < 4 || !Continuation(p[1]) || !Continuation(p[2]) || !Continuation(p[3]))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

#if defined(__SSE2__)
// Up to the next byte that ends a line or begins a UTF-8 sequence, sixteen bytes at a time;
// the TABs passed on the way go into `ends` (offsets from `lineStart`). Stops at that byte, or
// where fewer than sixteen bytes are left.
size_t SkipPlain(const unsigned char* p, size_t i, size_t n, size_t lineStart,
                 std::vector<uint32_t>& ends)
{
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto tabs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
        // The high bit of a byte above 127 is its own mark.
        const auto stops = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), v)));
        const int stop = stops ? __builtin_ctz(stops) : 16;
        if (stop < 16)
            tabs &= (1u << stop) - 1;
        for (; tabs; tabs &= tabs - 1)
            ends.push_back(uint32_t(i + size_t(__builtin_ctz(tabs)) - lineStart));
        i += size_t(stop);
        if (stop < 16)
            break;
    }
    return i;
}
#else
size_t SkipPlain(const unsigned char*, size_t i, size_t, size_t, std::vector<uint32_t>&)
{
    return i;
}
#endif

// One pass over the bytes: line ends, TABs and UTF-8 validity together. `onLine` gets each
// line with the end offset of every cell (none for an empty line) and whether it is UTF-8.
template <typename OnLine> void ScanLines(const char* text, size_t n, OnLine onLine)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::vector<uint32_t> ends;
    ends.reserve(16);
    size_t lineStart = 0;
    bool utf8 = true;
    size_t i = 0;
    while (i < n) {
        i = SkipPlain(p, i, n, lineStart, ends);
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c >= 0x80) {
            const size_t len = Utf8Length(p + i, n - i);
            if (len == 0)
                utf8 = false;
            i += len ? len : 1;
        } else if (c == '\t') {
            ends.push_back(uint32_t(i - lineStart));
            ++i;
        } else if (c == '\r' || c == '\n') {
            // An empty line is a row of no stored cells, which reads as empty.
            if (!ends.empty() || i > lineStart)
                ends.push_back(uint32_t(i - lineStart));
            onLine(text + lineStart, uint32_t(i - lineStart), ends, utf8);
            ends.clear();
            utf8 = true;
            i += c == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
            lineStart = i;
        } else {
            ++i;
        }
    }
    if (lineStart < n || !ends.empty()) {
        ends.push_back(uint32_t(n - lineStart));
        onLine(text + lineStart, uint32_t(n - lineStart), ends, utf8);
    }
}

void AppendCp1252AsUtf8(std::vector<char>& out, const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = Cp1252Char(static_cast<unsigned char>(p[i]));
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
}

// A Windows-1252 line in the stored form: its cells turned into UTF-8, with their new ends.
class Cp1252Line {
public:
    void Convert(const char* line, const std::vector<uint32_t>& ends)
    {
        text.clear();
        newEnds.clear();
        uint32_t start = 0;
        for (size_t c = 0; c < ends.size(); ++c) {
            if (c > 0)
                text.push_back('\t');
            AppendCp1252AsUtf8(text, line + start, ends[c] - start);
            newEnds.push_back(uint32_t(text.size()));
            start = ends[c] + 1;
        }
    }
    std::vector<char> text;
    std::vector<uint32_t> newEnds;
};

bool StartsWithBom(const char* p, size_t n)
{
    return n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0;
}

// The bytes without a leading byte order mark when their first line is UTF-8.
QByteArrayView WithoutBom(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const auto n = size_t(bytes.size());
    if (!StartsWithBom(p, n))
        return bytes;
    size_t lineEnd = 0;
    while (lineEnd < n && p[lineEnd] != '\r' && p[lineEnd] != '\n')
        ++lineEnd;
    bool utf8 = true;
    ScanLines(p, lineEnd,
              [&utf8](const char*, uint32_t, const std::vector<uint32_t>&, bool v) { utf8 = v; });
    return utf8 ? bytes.sliced(3) : bytes;
}

QString DecodeCp1252(const char* p, size_t n)
{
    QString text(qsizetype(n), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (size_t i = 0; i < n; ++i)
        out[i] = Cp1252Char(static_cast<unsigned char>(p[i]));
    return text;
}
}  // namespace

namespace {
// The rows of `bytes`; with a `keeper` that owns them, the rows keep their text there.
void ReadRows(QByteArrayView bytes, StringTable& table, bool dropEmptyLines,
              std::shared_ptr<const void> keeper)
{
    const QByteArrayView text = WithoutBom(bytes);
    StringTable read(table.DeclaredWidth());
    read.ClearRows();
    read.Reserve(int(std::min<qsizetype>(text.size() / 64 + 1, 1 << 24)));
    if (keeper)
        read.ShareStoredBytes(std::move(keeper), text.data(), size_t(text.size()));
    Cp1252Line windows;
    ScanLines(text.data(), size_t(text.size()),
              [&](const char* line, uint32_t size, const std::vector<uint32_t>& ends, bool utf8) {
                  if (dropEmptyLines && ends.empty() && read.RowCount() > 0)
                      return;
                  if (utf8) {
                      read.AppendStoredRow(line, size, ends.data(), uint32_t(ends.size()));
                      return;
                  }
                  windows.Convert(line, ends);
                  read.AppendStoredRow(windows.text.data(), uint32_t(windows.text.size()),
                                       windows.newEnds.data(), uint32_t(windows.newEnds.size()));
              });
    if (read.RowCount() == 0)
        read.SetRowCount(1);
    table = std::move(read);
}
}  // namespace

void ReadTableBytes(QByteArrayView bytes, StringTable& table, bool dropEmptyLines)
{
    ReadRows(bytes, table, dropEmptyLines, nullptr);
}

void ReadTableBytes(QByteArrayView bytes, std::shared_ptr<const void> keeper, StringTable& table,
                    bool dropEmptyLines)
{
    ReadRows(bytes, table, dropEmptyLines, std::move(keeper));
}

void ReadTableBytes(const QByteArray& bytes, StringTable& table, bool dropEmptyLines)
{
    QByteArray kept = bytes;
    // Bytes the array does not own (raw data) may go away: those rows copy their text.
    if (!kept.data_ptr().isMutable())
        return ReadRows(bytes, table, dropEmptyLines, nullptr);
    const QByteArrayView view(kept);
    ReadRows(view, table, dropEmptyLines, std::make_shared<const QByteArray>(std::move(kept)));
}

QStringList ReadTextLines(QByteArrayView bytes)
{
    const QByteArrayView text = WithoutBom(bytes);
    QStringList lines;
    ScanLines(text.data(), size_t(text.size()),
              [&](const char* line, uint32_t size, const std::vector<uint32_t>&, bool utf8) {
                  lines.append(utf8 ? DecodeStoredText(QUtf8StringView(line, size))
                                    : DecodeCp1252(line, size));
              });
    return lines;
}
