#pragma once

#include "store/string_table.h"

#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>

// The eight task fields an import can fill, in the order the wizard first lists them.
namespace ImportField {
inline constexpr int Done = 0;
inline constexpr int TaskName = 1;
inline constexpr int DueDate = 2;
inline constexpr int Project = 3;
inline constexpr int Assignee = 4;
inline constexpr int Priority = 5;
inline constexpr int AttachedFile = 6;
inline constexpr int Notes = 7;
inline constexpr int Count = 8;
}  // namespace ImportField

// The field of a name ("Done?", "Task name", ...), compared without regard to case; -1 when
// none has it.
int ImportFieldFromName(QStringView name);

// For each import field the file column paired with it, or -1.
using FieldColumnMap = std::array<int, ImportField::Count>;
FieldColumnMap UnpairedFieldColumnMap();
bool HasPairs(const FieldColumnMap& map);

// "Done?": a number with a full stop; below 1 it is a fraction and is multiplied by 100; then
// rounded to the nearest whole number, halves to the even one; no clamping. Anything else
// (and numbers too large to be a percentage of any kind) gives "0".
QString ConvertCompletion(QStringView cell);
// The conversions of file cells into task fields, with the date format read once.
class ImportConversion {
public:
    explicit ImportConversion(const QDate& today, const QLocale& locale = QLocale());
    ~ImportConversion();
    ImportConversion(const ImportConversion&) = delete;
    ImportConversion& operator=(const ImportConversion&) = delete;

    // The text an import field stores for a file cell. Text fields are copied, but cells never
    // carry a TAB or a line break into the task table (they would break the tasks file): notes
    // with line breaks are stored in the one-cell notes form, other line breaks and TABs become
    // blanks.
    QString Cell(int field, const QString& cell) const;
    // "Due date": the whole text as a date in the short date format (two-digit years within
    // fifty years of today), stored as its day number; anything else gives "100000".
    QString DueDate(QStringView cell) const;

    struct Pattern;  // the date format read for parsing

private:
    QString ParseDueDate(QStringView cell) const;

    QDate today;
    QLocale locale;
    QString format;
    std::unique_ptr<Pattern> pattern;
    mutable QHash<QString, QString> dueTexts;
};
QString ConvertDueDate(QStringView cell, const QDate& today, const QLocale& locale = QLocale());

// Whether task fields 1 to 4 of a row are all empty (a blank row, not a task).
bool IsBlankTaskFields(const QStringList& row);

// What an import added.
struct ImportCount {
    int rows = 0;   // rows inserted into the task table
    int tasks = 0;  // of them, the rows that are tasks (blank rows go at the next view rebuild)
};

// Adds one task per file row from `firstDataRow` (counted from 1) on, inserted at the top of
// `mainGrid` so that they stand there in reverse file order. Fields without a pair stay empty,
// as do alarm, recurrence and the spare field. Nothing happens without a pair or when the
// first data row lies past the end of the file.
ImportCount ImportRows(StringTable& mainGrid, const QList<QStringList>& fileRows, int firstDataRow,
                       const FieldColumnMap& map, const QDate& today,
                       const QLocale& locale = QLocale());

// Inserts `rows` in front of the table's rows, rows[0] becoming row 0, in one pass over the
// table; the new row 0 becomes the current row.
void InsertRowsAtTop(StringTable& table, const QList<QStringList>& rows);

// The rows of an import file's bytes split at `separator`.
QList<QStringList> ParseImportBytes(const QByteArray& bytes, QChar separator);
// The number of columns of the longest row.
int ImportColumnCount(const QList<QStringList>& rows);
