#pragma once

#include "store/string_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUtf8StringView>

#include <functional>
#include <span>
#include <utility>
#include <vector>

class QIODevice;

// Export and import files: one record per line, fields joined by one separator, CR LF after
// every line, UTF-8. A semicolon file quotes the fields that would otherwise break it (a ";",
// a double quote or a line break; RFC 4180 with ";" as separator); every other field, and
// every field of a TAB file, is written unchanged.
inline constexpr QChar TabSeparator = u'\t';
inline constexpr QChar SemicolonSeparator = u';';

// Whether files with this separator quote their fields.
bool SeparatorQuotes(QChar separator);

// The first `width` cells of every row of `table`.
QByteArray FormatDelimited(const StringTable& table, int width, QChar separator);

// Whether bytes are valid UTF-8; plain ASCII, the common case, is passed eight bytes at a time.
bool IsValidUtf8(QByteArrayView bytes);

// Builds a file as FormatDelimited writes it, one field at a time, straight from UTF-8 cell
// bytes (no table in between).
class DelimitedWriter {
public:
    explicit DelimitedWriter(QChar separator, qsizetype reserve = 0);
    // The bytes go to `sink` (which must outlive the writer) a large piece at a time instead;
    // Take() hands it the rest.
    DelimitedWriter(QChar separator, const std::function<void(QByteArrayView)>& sink);
    void Field(QByteArrayView utf8);
    // Field() of each, then EndLine(): a whole record with one look at the room left.
    void Record(std::span<const QByteArrayView> fields);
    // A stored cell of a table: its bytes as they are, unless they are not valid UTF-8.
    void Cell(const StringTable& table, int column, int row);
    void EndLine();
    QByteArray Take();

private:
    // Written through a pointer: appending to the array piece by piece costs more than the
    // text itself.
    char* Room(qsizetype n);
    QByteArray out;
    qsizetype used = 0;
    const std::function<void(QByteArrayView)>* sink = nullptr;
    QByteArray separator;
    bool quotes;
    bool lineStart = true;
};

// Reads a delimited file one record at a time, a block of the file at a time, so that a file
// of any size needs no more memory than its longest line. A byte order mark decides the
// encoding of the whole file (UTF-8, UTF-16 little- or big-endian); without one each line is
// read as data files are (UTF-8, else Windows-1252). Lines end at CR, LF or CR LF and a final
// line break adds no record; each record is cut at every separator. With quoting, a field that
// begins with a double quote runs to its closing quote ("" inside stands for one) and may hold
// separators and line breaks, which it holds as line feeds; a quote that does not close within
// MaxLineBytes is read as an ordinary character. A longer line stops the reading with an error.
class DelimitedReader {
public:
    static constexpr qsizetype MaxLineBytes = qsizetype(64) << 20;
    static constexpr qsizetype BlockBytes = qsizetype(1) << 20;  // what one read asks for

    // Tests choose smaller blocks and lines to reach their edges with small files.
    DelimitedReader(QIODevice& device, QChar separator, qsizetype blockBytes = BlockBytes,
                    qsizetype maxLineBytes = MaxLineBytes);
    ~DelimitedReader();
    DelimitedReader(const DelimitedReader&) = delete;
    DelimitedReader& operator=(const DelimitedReader&) = delete;

    // Reads the next record; false at the end of the file or when it cannot be read further
    // (Error() then says why).
    bool Next();
    // The cells of the record read last, in UTF-8; valid until the next call of Next(). An
    // empty line has none.
    std::span<const QUtf8StringView> Cells() const { return cells; }
    const QString& Error() const { return error; }

private:
    enum class Encoding { Lines, Utf8, Utf16Le, Utf16Be };
    void Start();
    bool Fill();
    void AppendUtf16(const char* bytes, qsizetype n);
    void AppendCodePoint(char32_t c);
    bool NextLine(QByteArrayView& line);
    QByteArrayView Decoded(QByteArrayView bytes);
    bool SplitLine(QByteArrayView line);
    bool ReadQuotedRecord(QByteArrayView line);
    qsizetype ClosingQuote(qsizetype open);
    qsizetype FieldEnd(qsizetype from) const;

    QIODevice& device;
    char separator;
    bool quotes;
    qsizetype blockBytes;
    qsizetype maxLineBytes;
    bool started = false;
    bool deviceEnd = false;
    Encoding encoding = Encoding::Lines;
    QByteArray raw;  // bytes from the file (UTF-16 already in UTF-8); from rawAt unread
    qsizetype rawAt = 0;
    qsizetype searched = 0;  // bytes after rawAt known to hold no line end
    QByteArray block;        // one read of a UTF-16 file
    int oddByte = -1;        // a UTF-16 code unit cut in two by the end of a block
    char16_t highSurrogate = 0;
    QByteArray decoded;  // the line read last when it was not UTF-8
    QByteArray ahead;    // lines read ahead for a quote that did not close, each ended by LF
    qsizetype aheadAt = 0;
    QByteArray joined;  // the lines of a record with a quoted field, joined by LF
    QByteArray values;  // that record's cells
    std::vector<QUtf8StringView> cells;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    QString error;
    qsizetype lineNumber = 0;
};

// Whether a record holds nothing but blanks: an empty line, or blanks and separators only.
bool IsBlankRecord(std::span<const QUtf8StringView> cells);

// Every record of a whole file at once (small files).
QList<QStringList> ParseDelimited(QByteArrayView bytes, QChar separator);
