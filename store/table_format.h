#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <functional>

class StringTable;

// Writing the common format of the table files: UTF-8, cells joined by TAB, every line ended
// by CR LF, every row written with exactly `width` cells (at least one). A cell that holds a
// TAB, CR or LF has it written as a blank, so that it cannot break its row apart.

// The rows of a table, after a format line when `formatNumber` is not negative.
QByteArray FormatTableBytes(const StringTable& table, int width, int formatNumber = -1);
// The same bytes handed to `sink` a piece at a time, for a table too large to hold twice.
void WriteTableBytes(const StringTable& table, int width, int formatNumber,
                     const std::function<void(QByteArrayView)>& sink);
// One name per line (the name list files).
QByteArray FormatNameListBytes(const QStringList& names);
