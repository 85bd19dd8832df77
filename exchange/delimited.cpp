#include "exchange/delimited.h"

#include "store/text_codec.h"

#include "store/data_files.h"

namespace {
bool NeedsQuotes(QByteArrayView field, char separator)
{
    for (char c : field) {
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Reads the quoted field that starts at `i` (on its opening quote). Returns false, leaving
// `i` alone, when the quote never closes; `lastQuote` (the last quote of the text) makes that
// answer quick for a file full of lone quotes.
bool ReadQuotedField(QStringView text, qsizetype& i, QChar separator, qsizetype lastQuote,
                     QString& field)
{
    if (i >= lastQuote)
        return false;
    const qsizetype n = text.size();
    qsizetype j = i + 1;
    QString value;
    for (;;) {
        const qsizetype quote = text.indexOf(u'"', j);
        if (quote < 0)
            return false;
        value += text.mid(j, quote - j);
        if (quote + 1 < n && text[quote + 1] == u'"') {
            value += u'"';
            j = quote + 2;
            continue;
        }
        j = quote + 1;
        break;
    }
    // Text between the closing quote and the separator belongs to the field, as readers that
    // forgive stray quotes take it.
    qsizetype end = j;
    while (end < n && text[end] != separator && !IsLineEnd(text[end]))
        ++end;
    value += text.mid(j, end - j);
    field = std::move(value);
    i = end;
    return true;
}
}  // namespace

bool SeparatorQuotes(QChar separator)
{
    return separator == SemicolonSeparator;
}

DelimitedWriter::DelimitedWriter(QChar separator, qsizetype reserve)
    : separator(QString(separator).toUtf8())
    , quotes(SeparatorQuotes(separator))
{
    out.reserve(reserve);
}

void DelimitedWriter::Field(QByteArrayView utf8)
{
    if (!lineStart)
        out += separator;
    lineStart = false;
    // Only ";" quotes, so the test can run on bytes.
    if (!quotes || !NeedsQuotes(utf8, ';')) {
        out += utf8;
        return;
    }
    out += '"';
    for (char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void DelimitedWriter::Cell(const StringTable& table, int column, int row)
{
    const QUtf8StringView stored = table.CellView(column, row);
    const QByteArrayView bytes(stored.data(), stored.size());
    // Cells are kept as valid UTF-8; should one not be, write what decoding makes of it.
    if (bytes.isValidUtf8())
        Field(bytes);
    else
        Field(table.Cell(column, row).toUtf8());
}

void DelimitedWriter::EndLine()
{
    out += "\r\n";
    lineStart = true;
}

QByteArray FormatDelimited(const StringTable& table, int width, QChar separator)
{
    DelimitedWriter writer(separator, table.StoredTextSize() + qsizetype(table.RowCount()) * 2);
    for (int r = 0; r < table.RowCount(); ++r) {
        for (int c = 0; c < width; ++c)
            writer.Cell(table, c, r);
        writer.EndLine();
    }
    return writer.Take();
}

QList<QStringList> ParseDelimited(QStringView text, QChar separator)
{
    const bool quotes = SeparatorQuotes(separator);
    QList<QStringList> rows;
    QStringList row;
    const qsizetype n = text.size();
    const qsizetype lastQuote = quotes ? text.lastIndexOf(u'"') : -1;
    qsizetype i = 0;
    while (i < n) {
        // One field starts at i.
        QString field;
        if (!(quotes && text[i] == u'"' && ReadQuotedField(text, i, separator, lastQuote, field))) {
            qsizetype end = i;
            while (end < n && text[end] != separator && !IsLineEnd(text[end]))
                ++end;
            field = text.mid(i, end - i).toString();
            i = end;
        }
        row.append(std::move(field));
        if (i < n && text[i] == separator) {
            ++i;
            if (i == n || IsLineEnd(text[i]))
                row.append(QString());  // a trailing separator ends with an empty field
            else
                continue;
        }
        if (i < n) {  // a line end
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
        }
        rows.append(std::move(row));
        row = QStringList();
        // An empty line is a row with one empty field.
        while (i < n && IsLineEnd(text[i])) {
            rows.append(QStringList{QString()});
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
        }
    }
    return rows;
}

QString DecodeExchangeBytes(const QByteArray& bytes)
{
    // Each line decoded as data files are (UTF-8, else Windows-1252); the delimited reader
    // then sees plain line feeds.
    QString text = ReadTextLines(bytes).join(u'\n');
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}
