#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class StringTable;

// Reading the common format of the table files: one row per line, cells split at every TAB, no
// quoting; CR, LF or CR LF end a line; a final line break adds no row; an empty file is one
// empty row. Each line is decoded on its own: a line that is valid UTF-8 is UTF-8, any other
// line Windows-1252 (files made on Windows), so one stray byte spoils no other line. A byte
// order mark at the start of a UTF-8 first line is no text.

// Replaces `table`'s rows by the lines of `bytes`. With `dropEmptyLines`, empty lines after the
// first one make no row (the tasks file, whose blank rows are removed anyway). Rows read from
// a QByteArray share its bytes rather than copying them (they keep the array alive).
void ReadTableBytes(QByteArrayView bytes, StringTable& table, bool dropEmptyLines = false);
void ReadTableBytes(const QByteArray& bytes, StringTable& table, bool dropEmptyLines = false);
// Bytes that `keeper` owns (a mapped file): the rows keep it, their text stays in the bytes.
void ReadTableBytes(QByteArrayView bytes, std::shared_ptr<const void> keeper, StringTable& table,
                    bool dropEmptyLines = false);
// The decoded lines, TABs kept (the name list files); empty lines included.
QStringList ReadTextLines(QByteArrayView bytes);
