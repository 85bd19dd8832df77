#pragma once

#include "store/string_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Builds a file as FormatDelimited writes it, one field at a time, straight from UTF-8 cell
// bytes (no table in between).
class DelimitedWriter {
public:
    explicit DelimitedWriter(QChar separator, qsizetype reserve = 0);
    void Field(QByteArrayView utf8);
    // A stored cell of a table: its bytes as they are, unless they are not valid UTF-8.
    void Cell(const StringTable& table, int column, int row);
    void EndLine();
    QByteArray Take() { return std::move(out); }

private:
    QByteArray out;
    QByteArray separator;
    bool quotes;
    bool lineStart = true;
};

// Splits a file's text into rows: lines end at CR, LF or CR LF (a final line break adds no
// row), each cut at every separator. With quoting, a field that begins with a double quote
// runs to its closing quote ("" inside stands for one) and may hold separators and line
// breaks; a quote that never closes is read as an ordinary character.
QList<QStringList> ParseDelimited(QStringView text, QChar separator);

// A file's text as data files are read: UTF-8, else Windows-1252; a leading byte order mark
// is dropped.
QString DecodeExchangeBytes(const QByteArray& bytes);
