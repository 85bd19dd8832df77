#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class StringTable;

// The diary table (Workspace::diary): one row per date with a note, new rows at the top, the first
// row of a date wins.

// The first row whose year, month and day read as that date; -1 when none. Rows whose date
// fields cannot be read are passed over, so a damaged row hides nothing below it.
int FindDiaryRow(const StringTable& diary, const QDate& date);
// The note of a date as a text box shows it (lines joined by LF); empty when there is none.
QString LoadDiaryText(const StringTable& diary, const QDate& date);
// Files a text box's text under a date: an existing row takes the text (and goes when the text
// is empty); otherwise a non-empty text gets a new row at the top. True when the table changed.
bool StoreDiaryText(StringTable& diary, const QDate& date, const QString& boxText);
// StoreDiaryText, then rows without text are dropped (keeping one row). True when the table
// changed.
bool FlushDiary(StringTable& diary, const QDate& date, const QString& boxText);

// The notes found for their dates (the first row of each date, rows with text only) between two
// dates inclusive (an invalid date leaves that end open), in date order.
struct DiaryNote {
    QDate date;
    int row = -1;
};
QList<DiaryNote> ListDiaryNotes(const StringTable& diary, const QDate& from, const QDate& to);
// The first line of a stored note.
QString FirstDiaryLine(const StringTable& diary, int row);
// The command line's lines: ListDiaryNotes as the date (YYYY-MM-DD), a TAB and the note's first
// line with its control characters escaped (EscapeCliCell).
QStringList DiaryListLines(const StringTable& diary, const QDate& from, const QDate& to);
// The note of a date as one line of the command line: its lines escaped and joined by "\n";
// empty when there is none.
QString DiaryNoteLine(const StringTable& diary, const QDate& date);
