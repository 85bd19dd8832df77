// The delimited import: byte order marks and encodings, line ends, quoting, reads cut into
// blocks of any size, and the tasks the import builds from the records.
//
// Input: one byte of choices (bit 0 the separator, bits 1 to 3 the block size), one byte that
// pairs file columns with task fields, then the file.
#include "exchange/delimited.h"
#include "exchange/exchange_commands.h"
#include "exchange/import_rows.h"
#include "fuzz/fuzz_support.h"
#include "store/day_number.h"
#include "store/task_fields.h"

#include <QBuffer>
#include <QLocale>
#include <QStringDecoder>

#include <array>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return 0;
}

namespace {
const QDate Today(2024, 6, 12);

// Whether every surrogate of the text belongs to a pair.
bool WholeCharacters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// The lines of a text, at CR, LF or CR LF; a final line break adds none.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString line;
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            pending = false;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    if (pending)
        lines.append(line);
    return lines;
}

// The decoded lines as the plainest reading gives them, or false when the reference cannot
// tell (a UTF-16 file with broken characters, which both readers replace in their own way).
bool ReferenceLines(const QByteArray& bytes, QStringList& lines)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(
            bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf16.decode(bytes.sliced(2));
        if (utf16.hasError() || bytes.size() % 2 != 0 || !WholeCharacters(text))
            return false;
        lines = SplitLines(text);
        return true;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = bom ? bytes.sliced(3) : bytes;
    // Lines split on bytes: CR and LF are single bytes in both encodings.
    QList<QByteArray> raw;
    QByteArray line;
    bool pending = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r' || c == '\n') {
            raw.append(line);
            line.clear();
            pending = false;
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    if (pending)
        raw.append(line);
    for (const QByteArray& l : raw) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(l);
        if (utf8.hasError() && !bom) {
            text = QString(l.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < l.size(); ++i)
                text[i] = Cp1252ToUnicode(static_cast<unsigned char>(l[i]));
        }
        lines.append(text);
    }
    return true;
}

// The records of the lines: cut at every separator; with quoting a field that starts with a
// quote runs to the quote that closes it ("" inside is one), over line feeds, when there is
// such a quote, and is plain text otherwise.
QList<QStringList> ReferenceRecords(const QStringList& lines, QChar separator, bool quotes)
{
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    QList<QStringList> records;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QStringList record;
        if (text[i] == u'\n') {
            records.append(record);
            ++i;
            continue;
        }
        for (;;) {
            QString field;
            qsizetype close = -1;
            if (quotes && text[i] == u'"') {
                for (qsizetype j = i + 1; j < n; ++j) {
                    if (text[j] != u'"')
                        continue;
                    if (j + 1 < n && text[j + 1] == u'"') {
                        ++j;
                        continue;
                    }
                    close = j;
                    break;
                }
            }
            if (close >= 0) {
                for (qsizetype j = i + 1; j < close; ++j) {
                    field += text[j];
                    if (text[j] == u'"')
                        ++j;
                }
                i = close + 1;
            }
            while (text[i] != separator && text[i] != u'\n')
                field += text[i++];
            record.append(field);
            if (text[i] == separator) {
                ++i;
                continue;
            }
            ++i;  // the line feed that ends the record
            break;
        }
        records.append(record);
    }
    return records;
}

QList<QStringList> ReadAll(const QByteArray& file, QChar separator, qsizetype block, QString& error)
{
    QByteArray data = file;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    DelimitedReader reader(buffer, separator, block);
    QList<QStringList> rows;
    while (reader.Next()) {
        QStringList row;
        for (QUtf8StringView cell : reader.Cells()) {
            Require(QByteArrayView(cell.data(), cell.size()).isValidUtf8(), "cells are UTF-8");
            row.append(DecodeStoredText(cell));
        }
        rows.append(row);
    }
    error = reader.Error();
    return rows;
}

bool IsNumberText(QUtf8StringView cell)
{
    double value = 0;
    return ParseDayNumber(cell, value);
}

// The tasks the import builds: cells that cannot break the tasks file, numbers where numbers
// belong, one task per line whose paired cells are not blank, the old tasks below the new ones
// as they were.
void CheckImport(const StringTable& fileRows, const FieldColumnMap& map, int firstRow)
{
    StringTable main(TaskTableColumns);
    main.Assign({{"0", "existing", "100000"}, {"100", "done", "45000"}});
    const StringTable before = main;
    const ImportCount count = ImportRows(main, fileRows, firstRow, map, Today);
    int expected = 0;
    for (int r = std::max(0, firstRow - 1); r < fileRows.RowCount(); ++r) {
        // Only the paired cells count: a record with text in unpaired columns alone is blank.
        QStringList cells;
        for (const int column : map) {
            if (column >= 0)
                cells.append(fileRows.Cell(column, r));
        }
        if (!std::all_of(cells.cbegin(), cells.cend(), [](const QString& c) {
                return std::all_of(c.cbegin(), c.cend(), [](QChar ch) {
                    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\v' ||
                           ch == u'\f';
                });
            }))
            ++expected;
    }
    Require(count.rows == (HasPairs(map) ? expected : 0),
            "one task per line whose paired cells are not blank");
    Require(main.RowCount() == before.RowCount() + count.rows, "the table grows by the tasks");
    for (int r = 0; r < count.rows; ++r) {
        for (int c = 0; c < main.CellCount(r); ++c) {
            const QUtf8StringView cell = main.CellView(c, r);
            Require(std::string_view(cell.data(), size_t(cell.size())).find_first_of("\t\r\n") ==
                        std::string_view::npos,
                    "no TAB or line break in a task's cell");
        }
        Require(IsNumberText(main.CellView(TaskField::Completion, r)), "a completion");
        const QUtf8StringView due = main.CellView(TaskField::Due, r);
        Require(map[ImportField::DueDate] < 0 ? due.isEmpty() : IsNumberText(due), "a due day");
        for (const TaskField f : {TaskField::Alarm, TaskField::Recurrence, TaskField::Spare})
            Require(main.CellView(f, r).isEmpty(), "fields an import leaves alone");
    }
    for (int r = 0; r < before.RowCount(); ++r) {
        for (int c = 0; c < TaskTableColumns; ++c)
            Require(main.CellView(c, count.rows + r) == before.CellView(c, r), "old tasks stay");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar separator = data[0] & 1 ? SemicolonSeparator : TabSeparator;
    static constexpr std::array<qsizetype, 8> Blocks = {1, 2, 3, 5, 8, 64, 4096, 1 << 20};
    const qsizetype block = Blocks[(data[0] >> 1) & 7];
    const QByteArray file = InputBytes(data + 2, size - 2);
    const QByteArrayView raw(reinterpret_cast<const char*>(data), qsizetype(size));
    Require(IsValidUtf8(raw) == raw.isValidUtf8(), "UTF-8 is told apart as Qt tells it");

    QString error;
    const QList<QStringList> rows = ReadAll(file, separator, block, error);
    Require(error.isEmpty(), "a small file reads to its end");
    Require(rows == ParseDelimited(file, separator), "blocks of any size read the same");
    QStringList lines;
    if (ReferenceLines(file, lines))
        Require(rows == ReferenceRecords(lines, separator, SeparatorQuotes(separator)),
                "records as the plain reading gives them");

    // The window reads the file into a table, the command line imports it as it reads; both
    // build the same tasks.
    StringTable fileRows;
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Require(ReadImportRows(buffer, separator, fileRows, &error), "the file reads into a table");
    FieldColumnMap map = UnpairedFieldColumnMap();
    QString pairs;
    for (int f = 0; f < ImportFieldCount; ++f) {
        // Two bits a field: unpaired, or one of the first three columns.
        const int column = (data[1] >> (f % 4 * 2) & 3) - 1;
        if (column >= 0 && (f < 4 || data[0] & 0x10)) {
            map[size_t(f)] = column;
            pairs += QString::number(column) + u'=' +
                     QString::fromLatin1(std::array{"Done?", "Task name", "Due date", "Project",
                                                    "Assignee", "Priority", "Attached file",
                                                    "Notes"}[size_t(f)]) +
                     u',';
        }
    }
    const int firstRow = data[0] >> 5;
    CheckImport(fileRows, map, std::max(firstRow, 1));

    ImportOptions options;
    options.separator = separator;
    options.firstRow = std::max(firstRow, 1);
    options.map = pairs;
    StringTable streamed(TaskTableColumns);
    StringTable fromTable(TaskTableColumns);
    buffer.seek(0);
    const std::optional<ImportCount> count =
        ImportDelimited(streamed, buffer, options, Today, &error);
    if (count) {
        // The streaming import checks its columns once it has read the whole file.
        Require(HasPairs(map) &&
                    ImportColumnCount(fileRows) > *std::max_element(map.begin(), map.end()),
                "a map that fits the file");
        ImportRows(fromTable, fileRows, options.firstRow, map, Today);
        Require(streamed.SameRows(fromTable), "both ways the same tasks");
    }
    return 0;
}
