#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Texts of the command line's output meant for people.

// One stored cell on one output line: the notes' line end (ESC) as "\n", a backslash as "\\",
// any other control character as "\xHH", so every line is one record.
QString EscapeCliCell(QStringView cell);
// Rows as aligned columns, two blanks apart, without blanks at the line ends.
QString AlignColumns(const QList<QStringList>& lines);
