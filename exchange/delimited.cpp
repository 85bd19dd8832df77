/*
 * Reads and writes tables as separated text, working in UTF-8 inside. The writer gathers fields in
 * one buffer, which it returns whole or passes on in pieces to a sink. The reader works in layers:
 * Fill reads blocks and turns UTF-16 into UTF-8, NextLine cuts lines and Next splits them into
 * cells. A line with a quoted field goes to ReadQuotedRecord, which may pull in further lines and
 * puts back those it did not need. Cells are views into the reader's buffers, so use or copy them
 * before the next call of Next.
 */
#include "exchange/delimited.h"

#include "store/text_codec.h"

#include "base/language.h"
#include "base/message_ids.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Only these four characters force quotes; spaces and empty fields are written bare.
bool NeedsQuotes(QByteArrayView field, char separator)
{
    for (char c : field) {
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// The first CR or LF in [from, n), or n; eight bytes at a time until one holds either.
qsizetype FindLineEnd(const char* p, qsizetype from, qsizetype n)
{
    constexpr uint64_t Ones = 0x0101010101010101ull;
    constexpr uint64_t Highs = 0x8080808080808080ull;
    qsizetype i = from;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t cr = w ^ (Ones * '\r');
        const uint64_t lf = w ^ (Ones * '\n');
        // The XOR turns a matching byte into 0, and (x - Ones) & ~x & Highs is nonzero exactly
        // when some byte of x is 0. A borrow may mark a neighbouring byte too, so this only tells
        // that the word holds a line end, not where.
        if ((((cr - Ones) & ~cr) | ((lf - Ones) & ~lf)) & Highs)
            break;
    }
    // Finds the exact byte in the word that stopped the loop above, and covers the last bytes when
    // fewer than eight remain.
    for (; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n')
            return i;
    }
    return n;
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Straight to the next byte past ASCII, sixteen bytes or eight at a time.
#if defined(__SSE2__)
        if (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int highs = _mm_movemask_epi8(v);
            if (highs == 0) {
                i += 16;
                continue;
            }
            // Bit k of the mask belongs to byte i + k, so the lowest set bit is the first byte
            // past ASCII: a mask of 0x0008 moves i on by 3.
            i += std::countr_zero(unsigned(highs));
        }
#endif
        if (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (!(w & 0x8080808080808080ull)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // As RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
        qsizetype length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // Only the second byte has these narrower limits. E0 80 80 fails because 80 is below
            // A0 and would be an overlong form; ED A0 80 fails because it would be the surrogate
            // U+D800.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length is tested first, so a sequence cut off at the end is refused before p[i + 1]
        // is read.
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (qsizetype k = 2; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Writer and reader both ask here, so they agree on whether a quote mark is syntax or plain text.
bool SeparatorQuotes(QChar separator)
{
    return separator == SemicolonSeparator;
}

DelimitedWriter::DelimitedWriter(QChar separator, qsizetype reserve)
    : out(std::max<qsizetype>(reserve, 64), Qt::Uninitialized)
    , separator(QString(separator).toUtf8())
    , quotes(SeparatorQuotes(separator))
{
}

// Keeps the sink's address only, so the function object must outlive its use by the writer. The
// buffer starts at 256 KiB (1 << 18 bytes).
DelimitedWriter::DelimitedWriter(QChar separator, const std::function<void(QByteArrayView)>& sink)
    : DelimitedWriter(separator, qsizetype(1) << 18)
{
    this->sink = &sink;
}

// Returns where the next n bytes go; the caller then moves used past what it really wrote. With a
// sink the buffer is emptied before it may grow, so it grows only for a piece larger than itself.
// The pointer holds until the next call, which may move the buffer.
char* DelimitedWriter::Room(qsizetype n)
{
    if (used + n > out.size()) {
        if (sink && used > 0) {
            (*sink)(QByteArrayView(out.constData(), used));
            used = 0;
        }
        if (used + n > out.size())
            out.resize(std::max(out.size() * 2, used + n));
    }
    return out.data() + used;
}

QByteArray DelimitedWriter::Take()
{
    // With a sink, this passes on what Room has not yet delivered, and the returned array is
    // empty.
    if (sink) {
        if (used > 0)
            (*sink)(QByteArrayView(out.constData(), used));
        used = 0;
        return QByteArray();
    }
    out.truncate(used);
    used = 0;
    return std::move(out);
}

void DelimitedWriter::Field(QByteArrayView utf8)
{
    // The separator, the field and its quotes, each quote inside doubled at most.
    char* at = Room(separator.size() + 2 * utf8.size() + 2);
    // lineStart decides, not the bytes written so far, so an empty first field is still followed
    // by a separator.
    if (!lineStart)
        at = std::copy(separator.cbegin(), separator.cend(), at);
    lineStart = false;
    // Only ";" quotes, so the test can run on bytes.
    if (!quotes || !NeedsQuotes(utf8, ';')) {
        at = std::copy(utf8.begin(), utf8.end(), at);
    } else {
        *at++ = '"';
        // The field a"b;c becomes "a""b;c".
        for (char c : utf8) {
            if (c == '"')
                *at++ = '"';
            *at++ = c;
        }
        *at++ = '"';
    }
    used = at - out.data();
}

void DelimitedWriter::Cell(const StringTable& table, int column, int row)
{
    const QUtf8StringView stored = table.CellView(column, row);
    const QByteArrayView bytes(stored.data(), stored.size());
    // Cells are kept as valid UTF-8; should one not be, write what decoding makes of it.
    if (IsValidUtf8(bytes))
        Field(bytes);
    else
        Field(table.Cell(column, row).toUtf8());
}

void DelimitedWriter::Record(std::span<const QByteArrayView> fields)
{
    // The fast path below writes one byte between fields and never quotes; anything else goes
    // field by field.
    if (quotes || separator.size() != 1) {
        for (QByteArrayView f : fields)
            Field(f);
        EndLine();
        return;
    }
    // Nothing is quoted: the fields, one separator before each but the line's first, CR LF.
    qsizetype n = qsizetype(fields.size()) + 2;
    for (QByteArrayView f : fields)
        n += f.size();
    char* at = Room(n);
    const char sep = separator[0];
    for (QByteArrayView f : fields) {
        if (!lineStart)
            *at++ = sep;
        lineStart = false;
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!f.isEmpty()) {
            std::memcpy(at, f.data(), size_t(f.size()));
            at += f.size();
        }
    }
    *at++ = '\r';
    *at++ = '\n';
    used = at - out.data();
    lineStart = true;
}

void DelimitedWriter::EndLine()
{
    char* at = Room(2);
    at[0] = '\r';
    at[1] = '\n';
    used += 2;
    lineStart = true;
}

QByteArray FormatDelimited(const StringTable& table, int width, QChar separator)
{
    // Only a starting size, with two bytes a row for CR LF; Room enlarges the buffer when
    // separators and quotes need more.
    DelimitedWriter writer(separator, table.StoredTextSize() + qsizetype(table.RowCount()) * 2);
    for (int r = 0; r < table.RowCount(); ++r) {
        for (int c = 0; c < width; ++c)
            writer.Cell(table, c, r);
        writer.EndLine();
    }
    return writer.Take();
}

// The block is at least one byte, because Fill takes a read of zero bytes for the end of the file.
DelimitedReader::DelimitedReader(QIODevice& device, QChar separator, qsizetype blockBytes,
                                 qsizetype maxLineBytes)
    : device(device)
    , separator(char(separator.toLatin1()))
    , quotes(SeparatorQuotes(separator))
    , blockBytes(std::max<qsizetype>(blockBytes, 1))
    , maxLineBytes(maxLineBytes)
{
}

DelimitedReader::~DelimitedReader() = default;

void DelimitedReader::Start()
{
    started = true;
    // A device may deliver less than was asked for, so reading goes on until the longest mark,
    // three bytes, can be recognised.
    while (raw.size() < 3 && !deviceEnd && Fill()) {
    }
    const QByteArrayView head(raw);
    if (head.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8;
        rawAt = 3;
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        encoding = head.startsWith("\xFF\xFE") ? Encoding::Utf16Le : Encoding::Utf16Be;
        // The bytes read so far are still UTF-16. They are taken out and put back as UTF-8, the
        // form in which NextLine searches raw.
        const QByteArray units = raw.sliced(2);
        raw.clear();
        AppendUtf16(units.constData(), units.size());
        // Fill will not run again after the end, so a cut-off character has to be closed off here.
        if (deviceEnd)
            AppendUtf16(nullptr, 0);
    }
}

// Returns false only when reading fails. The end of the file gives true with deviceEnd set, so
// NextLine makes another pass and can return a last line that has no line end.
bool DelimitedReader::Fill()
{
    // Only the line being read stays in front of the new bytes.
    if (rawAt > 0) {
        // searched counts from rawAt and so stays right when the bytes before it go, but views
        // into raw do not survive this.
        raw.remove(0, rawAt);
        rawAt = 0;
    }
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    QByteArray& into = utf16 ? block : raw;
    const qsizetype old = utf16 ? 0 : raw.size();
    into.resize(old + blockBytes);
    const qint64 got = device.read(into.data() + old, blockBytes);
    into.resize(old + std::max<qint64>(got, 0));
    if (got < 0) {
        error = device.errorString();
        deviceEnd = true;
        return false;
    }
    if (got == 0)
        deviceEnd = true;
    if (utf16)
        AppendUtf16(block.constData(), got);
    return true;
}

// Appends one character as UTF-8 of one to four bytes: U+20AC takes the three-byte branch and
// becomes E2 82 AC.
void DelimitedReader::AppendCodePoint(char32_t c)
{
    char out[4];
    int n = 0;
    if (c < 0x80) {
        out[n++] = char(c);
    } else if (c < 0x800) {
        out[n++] = char(0xC0 | (c >> 6));
        out[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out[n++] = char(0xE0 | (c >> 12));
        out[n++] = char(0x80 | ((c >> 6) & 0x3F));
        out[n++] = char(0x80 | (c & 0x3F));
    } else {
        out[n++] = char(0xF0 | (c >> 18));
        out[n++] = char(0x80 | ((c >> 12) & 0x3F));
        out[n++] = char(0x80 | ((c >> 6) & 0x3F));
        out[n++] = char(0x80 | (c & 0x3F));
    }
    raw.append(out, n);
}

// A block may end in the middle of a character, so oddByte keeps the first byte of a split unit
// and highSurrogate the first unit of a split pair until the next call. A call with n == 0 means
// the end of the file.
void DelimitedReader::AppendUtf16(const char* bytes, qsizetype n)
{
    constexpr char32_t Replacement = 0xFFFD;
    const bool little = encoding == Encoding::Utf16Le;
    auto unit = [&](unsigned char a, unsigned char b) {
        const auto u = char16_t(little ? (b << 8 | a) : (a << 8 | b));
        if (highSurrogate) {
            const char16_t high = std::exchange(highSurrogate, 0);
            if (u >= 0xDC00 && u <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
                AppendCodePoint(0x10000 + ((char32_t(high) - 0xD800) << 10) + (u - 0xDC00));
                return;
            }
            // The earlier high surrogate had no partner; the present unit is still handled below.
            AppendCodePoint(Replacement);
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            highSurrogate = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            AppendCodePoint(Replacement);
        else
            AppendCodePoint(u);
    };
    if (n == 0) {
        // The end of the file: what is cut off there is no character.
        if (std::exchange(highSurrogate, 0))
            AppendCodePoint(Replacement);
        if (std::exchange(oddByte, -1) >= 0)
            AppendCodePoint(Replacement);
        return;
    }
    // A unit takes three bytes at most and a pair four; the extra 8 cover what was carried over
    // from the block before.
    raw.reserve(raw.size() + n / 2 * 3 + 8);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    if (oddByte >= 0) {
        unit(static_cast<unsigned char>(std::exchange(oddByte, -1)), p[0]);
        i = 1;
    }
    for (; i + 1 < n; i += 2)
        unit(p[i], p[i + 1]);
    if (i < n)
        oddByte = p[i];
}

QByteArrayView DelimitedReader::Decoded(QByteArrayView bytes)
{
    // Valid bytes come back as a view of the input, repaired ones as a view of decoded, which the
    // next repair overwrites.
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be || bytes.isValidUtf8())
        return bytes;
    // With a byte order mark every line is UTF-8, a damaged sequence one replacement
    // character; without one the line is read as data files read it.
    if (encoding == Encoding::Utf8) {
        // Stateless makes a sequence cut off at the line's end a replacement character at once,
        // instead of holding it back for more input.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        decoded = QString(utf8.decode(bytes)).toUtf8();
    } else {
        decoded = ReadTextLines(bytes).value(0).toUtf8();
    }
    return decoded;
}

bool DelimitedReader::NextLine(QByteArrayView& line)
{
    // Lines given back by ReadQuotedRecord come first. They are decoded and counted already, and
    // each ends in a line feed, so indexOf finds one.
    if (aheadAt < ahead.size()) {
        const qsizetype end = ahead.indexOf('\n', aheadAt);
        line = QByteArrayView(ahead).sliced(aheadAt, end - aheadAt);
        aheadAt = end + 1;
        return true;
    }
    if (aheadAt > 0) {
        ahead.clear();
        aheadAt = 0;
    }
    if (!started)
        Start();
    for (;;) {
        const qsizetype n = raw.size();
        // The search goes on after the part already looked through, so a long line is not scanned
        // again from its start with each block.
        const qsizetype end = FindLineEnd(raw.constData(), rawAt + searched, n);
        // A CR at the end of what was read may be the first half of a CR LF.
        const bool complete = end < n && !(raw[end] == '\r' && end + 1 == n && !deviceEnd);
        if (complete || (deviceEnd && error.isEmpty())) {
            const qsizetype length = end - rawAt;
            // A final line end does not start another line: "a\r\nb\r\n" gives two lines. A blank
            // line in between has end < n and is returned as empty.
            if (length == 0 && end == n)
                return false;  // the end of the file
            if (length > maxLineBytes)
                break;
            const QByteArrayView bytes = QByteArrayView(raw).sliced(rawAt, length);
            const bool crLf = end + 1 < n && raw[end] == '\r' && raw[end + 1] == '\n';
            rawAt = end == n ? n : end + (crLf ? 2 : 1);
            searched = 0;
            ++lineNumber;
            line = Decoded(bytes);
            return true;
        }
        // For a CR that ends the data, end is its position, so it is looked at again together with
        // the next block.
        searched = end - rawAt;
        // Stops an endless line before yet more of it is read into memory.
        if (searched > maxLineBytes)
            break;
        if (!error.isEmpty() || !Fill())
            return false;
    }
    error = MessageText(msg::ImportLineTooLong) + QString::number(lineNumber + 1);
    return false;
}

qsizetype DelimitedReader::FieldEnd(qsizetype from) const
{
    const qsizetype n = joined.size();
    const char* p = joined.constData();
    // joined may hold several lines by now, and an unquoted part ends with its line.
    while (from < n && p[from] != separator && p[from] != '\n')
        ++from;
    return from;
}

// Splits a line with no quoted field straight into views, without copying. It gives up with false
// at the first field that starts with a quote; a quote further inside a field is plain text.
// "a;b;" gives three cells, the last one empty.
bool DelimitedReader::SplitLine(QByteArrayView line)
{
    const char* p = line.data();
    const qsizetype n = line.size();
    qsizetype at = 0;
    for (;;) {
        if (quotes && at < n && p[at] == '"')
            return false;
        const void* found = at < n ? std::memchr(p + at, separator, size_t(n - at)) : nullptr;
        const qsizetype end = found ? static_cast<const char*>(found) - p : n;
        cells.emplace_back(p + at, end - at);
        if (end == n)
            return true;
        at = end + 1;
    }
}

// Returns the position in joined of the quote that closes the one at open, adding lines to joined
// as needed. It returns -1 when the file ends or the size limit is passed first; a failure in
// NextLine also leaves its text in error, which the caller must test.
qsizetype DelimitedReader::ClosingQuote(qsizetype open)
{
    qsizetype from = open + 1;
    for (;;) {
        const qsizetype quote = joined.indexOf('"', from);
        if (quote >= 0) {
            // A quote that ends what was read is followed by a line feed or the file's end.
            if (quote + 1 < joined.size() && joined[quote + 1] == '"') {
                from = quote + 2;
                continue;
            }
            return quote;
        }
        from = joined.size();
        QByteArrayView line;
        if (joined.size() - open > maxLineBytes || !NextLine(line))
            return -1;
        // A line break inside a quoted field becomes a single line feed, whatever the file had
        // there.
        joined += '\n';
        joined += line;
    }
}

bool DelimitedReader::ReadQuotedRecord(QByteArrayView line)
{
    // The record is taken apart again from its start, in copies that later lines can join.
    cells.clear();
    // The copy must come before any further reading, as ClosingQuote calls NextLine, which may
    // overwrite the buffer that line points into.
    joined = line.toByteArray();
    values.clear();
    spans.clear();
    qsizetype at = 0;
    for (;;) {
        const qsizetype start = values.size();
        qsizetype close = -1;
        if (at < joined.size() && joined[at] == '"') {
            close = ClosingQuote(at);
            if (!error.isEmpty())
                return false;
        }
        // Without a closing quote, at stays on the opening one, and the field is then read as
        // plain text with that quote kept.
        if (close >= 0) {
            // For "a""b";c the closing quote is at 5: the loop adds a, one quote and b, and at
            // moves on to the separator at 6.
            for (qsizetype i = at + 1; i < close; ++i) {
                values += joined[i];
                if (joined[i] == '"')
                    ++i;  // the second quote of a pair
            }
            at = close + 1;
        }
        // Up to the separator: the whole field, or what follows its closing quote.
        const qsizetype end = FieldEnd(at);
        values.append(joined.constData() + at, end - at);
        // Offsets are kept because values may move as it grows; the views are made only after the
        // last field.
        spans.emplace_back(start, values.size() - start);
        at = end;
        if (at < joined.size() && joined[at] == separator) {
            ++at;
            continue;
        }
        break;
    }
    // Lines read ahead past the end of this record come again first.
    if (at < joined.size()) {
        // Happens when a quote was never closed. With "a, b and c on three lines, the record is
        // the first line alone, and b and c go in front of whatever ahead still holds.
        QByteArray rest = joined.sliced(at + 1);
        rest += '\n';
        rest += QByteArrayView(ahead).sliced(aheadAt);
        ahead = std::move(rest);
        aheadAt = 0;
    }
    for (const auto& [start, size] : spans)
        cells.emplace_back(values.constData() + start, size);
    return true;
}

bool DelimitedReader::Next()
{
    cells.clear();
    QByteArrayView line;
    // False stands for both the end of the file and a failure; error is empty only for the former.
    if (!NextLine(line))
        return false;
    // An empty line is a record with no cells rather than one empty cell, and IsBlankRecord is
    // true for it.
    if (line.isEmpty())
        return true;
    if (!SplitLine(line))
        return ReadQuotedRecord(line);
    return true;
}

bool IsBlankRecord(std::span<const QUtf8StringView> cells)
{
    // Bytes are compared one by one, so only ASCII white space counts as blank; a no-break space
    // does not.
    return std::all_of(cells.begin(), cells.end(), [](QUtf8StringView cell) {
        return std::all_of(cell.data(), cell.data() + cell.size(), IsBlankByte);
    });
}

QList<QStringList> ParseDelimited(QByteArrayView bytes, QChar separator)
{
    QByteArray data = bytes.toByteArray();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    DelimitedReader reader(buffer, separator);
    QList<QStringList> rows;
    while (reader.Next()) {
        QStringList row;
        // Each cell is turned into a string of its own here, before the next call of Next makes
        // the views invalid.
        for (QUtf8StringView cell : reader.Cells())
            row.append(DecodeStoredText(cell));
        rows.append(std::move(row));
    }
    return rows;
}
