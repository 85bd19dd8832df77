/*
 * Finds, stores and lists diary notes in a string table that holds the year, month, day and
 * encoded text in separate columns. Reading and storing both go through FindDiaryRow, so they
 * agree on which row belongs to a date. ListDiaryNotes applies the same first-row rule in a single
 * pass, and the command line texts are built on these lookups.
 */
#include "calendar/diary.h"

#include "store/cli_text.h"
#include "store/data_files.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_fields.h"

#include <QSet>

#include <algorithm>

namespace {
// True when the field reads as a decimal integer equal to `value`; an unreadable field never
// matches.
bool FieldIs(const StringTable& diary, int column, int row, int value)
{
    // Numbers are compared, not texts, so "05" matches 5. Without the flag, an unreadable field
    // would count as 0.
    bool ok = false;
    const int read = diary.Cell(column, row).toInt(&ok);
    return ok && read == value;
}
}  // namespace

int FindDiaryRow(const StringTable& diary, const QDate& date)
{
    for (int r = 0; r < diary.RowCount(); ++r) {
        if (FieldIs(diary, DiaryField::DiaryYear, r, date.year()) &&
            FieldIs(diary, DiaryField::DiaryMonth, r, date.month()) &&
            FieldIs(diary, DiaryField::DiaryDay, r, date.day()))
            return r;
    }
    return -1;
}

QString LoadDiaryText(const StringTable& diary, const QDate& date)
{
    const int row = FindDiaryRow(diary, date);
    return row < 0 ? QString() : DecodeNotesText(diary.Cell(DiaryField::DiaryText, row));
}

bool StoreDiaryText(StringTable& diary, const QDate& date, const QString& boxText)
{
    const QString text = EncodeNotesText(boxText);
    const int row = FindDiaryRow(diary, date);
    if (row >= 0) {
        // An emptied note removes its row instead of leaving a blank one.
        if (text.isEmpty()) {
            diary.DeleteRow(row);
            return true;
        }
        // Both sides are in stored form, so saving an unedited note reports no change.
        if (diary.Cell(DiaryField::DiaryText, row) == text)
            return false;
        diary.SetCell(DiaryField::DiaryText, row, text);
        return true;
    }
    if (text.isEmpty())
        return false;
    // This moves the existing rows down, so row numbers taken earlier, such as DiaryNote::row, no
    // longer fit.
    diary.InsertRow(0);
    diary.SetCell(DiaryField::DiaryYear, 0, QString::number(date.year()));
    diary.SetCell(DiaryField::DiaryMonth, 0, QString::number(date.month()));
    diary.SetCell(DiaryField::DiaryDay, 0, QString::number(date.day()));
    diary.SetCell(DiaryField::DiaryText, 0, text);
    return true;
}

bool FlushDiary(StringTable& diary, const QDate& date, const QString& boxText)
{
    bool changed = StoreDiaryText(diary, date, boxText);
    // Counted after the store, so the comparison below sees only the dropped rows: 5 rows becoming
    // 3 reports a change even when the note itself stayed the same.
    const int rows = diary.RowCount();
    DropEmptyDiaryRows(diary);
    return changed || diary.RowCount() != rows;
}

QList<DiaryNote> ListDiaryNotes(const StringTable& diary, const QDate& from, const QDate& to)
{
    QList<DiaryNote> notes;
    QSet<QDate> seen;
    for (int r = 0; r < diary.RowCount(); ++r) {
        bool okY = false, okM = false, okD = false;
        const QDate date(diary.Cell(DiaryField::DiaryYear, r).toInt(&okY),
                         diary.Cell(DiaryField::DiaryMonth, r).toInt(&okM),
                         diary.Cell(DiaryField::DiaryDay, r).toInt(&okD));
        if (!okY || !okM || !okD || !date.isValid() || seen.contains(date))
            continue;
        // A later row of the same date is never found: only the first one is listed.
        seen.insert(date);
        // The date is already marked as seen here, so a first row without text still hides a later
        // row with text, just as FindDiaryRow would stop at the empty one.
        if (diary.Cell(DiaryField::DiaryText, r).isEmpty() || (from.isValid() && date < from) ||
            (to.isValid() && date > to))
            continue;
        notes.append({date, r});
    }
    // Each date occurs once in the list, so there are no ties whose order could vary.
    std::sort(notes.begin(), notes.end(),
              [](const DiaryNote& a, const DiaryNote& b) { return a.date < b.date; });
    return notes;
}

QString FirstDiaryLine(const StringTable& diary, int row)
{
    const QStringList lines = DecodeNotes(diary.Cell(DiaryField::DiaryText, row));
    // A note may decode to no lines, and first() must not be called on an empty list.
    return lines.isEmpty() ? QString() : lines.first();
}

QStringList DiaryListLines(const StringTable& diary, const QDate& from, const QDate& to)
{
    QStringList lines;
    for (const DiaryNote& note : ListDiaryNotes(diary, from, to))
        lines.append(note.date.toString(Qt::ISODate) + u'\t' +
                     EscapeCliCell(FirstDiaryLine(diary, note.row)));
    return lines;
}

QString DiaryNoteLine(const StringTable& diary, const QDate& date)
{
    const int row = FindDiaryRow(diary, date);
    if (row < 0)
        return QString();
    // Without the ESC after the last line, which would show as a trailing "\n".
    const QStringList lines = DecodeNotes(diary.Cell(DiaryField::DiaryText, row));
    return EscapeCliCell(lines.join(NotesLineEnd));
}
