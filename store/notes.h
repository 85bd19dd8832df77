#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Multi-line texts stored in one cell: each line followed by ESC (27), TABs turned to blanks.
inline constexpr QChar NotesLineEnd = QChar(27);

QString EncodeNotes(const QStringList& lines);
QString EncodeNotesText(const QString& plainText);

QStringList DecodeNotes(QStringView cell);
// The decoded lines joined with line feeds, as a text box shows them.
QString DecodeNotesText(QStringView cell);
