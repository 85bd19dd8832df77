#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Texts of the command line's output meant for people.

// One stored cell on one output line: the notes' line end (ESC) as "\n", a backslash as "\\",
// any other control character (C0, DEL, C1) as "\xHH" as `list` writes them, so every line is
// one record and no cell can reach the terminal as a command.
QString EscapeCliCell(QStringView cell);
// Rows as aligned columns, two blanks apart, without blanks at the line ends.
QString AlignColumns(const QList<QStringList>& lines);
