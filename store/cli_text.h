#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Texts of the command line's output meant for people.

// One stored cell on one output line: the notes' line end (ESC) as "\n", a backslash as "\\",
// any other control character (C0, DEL, C1) as "\xHH" as `list` writes them, so every line is
// one record and no cell can reach the terminal as a command.
QString EscapeCliCell(QStringView cell);
// The same on stored UTF-8 bytes, written to `out`, which has room for CliEscapedRoom(n) bytes;
// returns where the text ends. With `tabsPass`, `text` is a row of cells joined by TAB and the
// TABs stay.
char* WriteCliEscaped(char* out, const char* text, qsizetype n, bool tabsPass = false);
// Four bytes a byte at most, and sixteen more that may be written past the end.
inline qsizetype CliEscapedRoom(qsizetype n)
{
    return n * 4 + 16;
}
// Cells joined by `separator` (the TAB between the fields of a line, the "\" between a settings
// section and its subsection): each escaped as EscapeCliCell, the separators kept.
QString EscapeCliCells(QStringView text, QChar separator);
// A file's text for a terminal: each CR LF kept as the end of a line, the rest escaped as
// EscapeCliCells escapes it (every character when there is no separator).
QString EscapeCliLines(QStringView text, std::optional<QChar> separator);
// What EscapeCliCell escaped: "\n" gives the notes' line end, "\\" a backslash and "\xHH" the
// character U+00HH. Nothing when a backslash starts none of these.
std::optional<QString> UnescapeCliCell(QStringView text);
// Rows as aligned columns, two blanks apart, without blanks at the line ends.
QString AlignColumns(const QList<QStringList>& lines);
