#pragma once

#include "store/string_table.h"
#include "store/task_fields.h"

#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QByteArray>
#include <QUtf8StringView>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class QIODevice;

// The eight task fields an import can fill, in the order the wizard first lists them.
// Not a task field: the numbering is the wizard's.
enum class ImportField {
    Done,
    TaskName,
    DueDate,
    Project,
    Assignee,
    Priority,
    AttachedFile,
    Notes
};
inline constexpr int ImportFieldCount = 8;

// The field of a name ("Done?", "Task name", ...), compared without regard to case; none when
// no field has it.
std::optional<ImportField> ImportFieldFromName(QStringView name);

// For each import field the file column paired with it, or -1; by field or by its place in
// the wizard's list.
struct FieldColumnMap : std::array<int, ImportFieldCount> {
    using std::array<int, ImportFieldCount>::operator[];
    int& operator[](ImportField field) { return at(size_t(field)); }
    int operator[](ImportField field) const { return at(size_t(field)); }
};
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
    QString Cell(ImportField field, const QString& cell) const;
    // The same for a cell in UTF-8, appended to `out` in UTF-8.
    void AppendCell(ImportField field, QUtf8StringView cell, QByteArray& out) const;
    // "Due date": the whole text as a date in the short date format (two-digit years within
    // fifty years of today), stored as its day number; anything else gives "100000".
    QString DueDate(QStringView cell) const;

    struct Pattern;  // the date format read for parsing

private:
    QString ParseDueDate(QStringView cell) const;
    const std::string& DueText(QUtf8StringView cell) const;

    QDate today;
    QLocale locale;
    QString format;
    std::unique_ptr<Pattern> pattern;
    // A file has far fewer dates than rows.
    mutable std::unordered_map<std::string, std::string> dueTexts;
    mutable std::string dueKey;
};
QString ConvertDueDate(QStringView cell, const QDate& today, const QLocale& locale = QLocale());

// Whether task fields 1 to 4 of a row are all empty (a blank row, not a task).
bool IsBlankTaskFields(const QStringList& row);

// What an import added.
struct ImportCount {
    int rows = 0;   // rows inserted into the task table
    int tasks = 0;  // of them, the rows that are tasks (blank rows go at the next view rebuild)
};

// Builds the tasks of an import one file record at a time, apart from the task table, which
// Finish() changes in one step: a failure on the way (memory running out, a map that turns out
// not to fit the file) leaves the table as it was. Fields without a pair stay empty, but for
// the completion, which is "0"; alarm, recurrence and the spare field stay empty too.
class ImportBuilder {
public:
    ImportBuilder(const FieldColumnMap& map, const QDate& today, const QLocale& locale = QLocale());
    ~ImportBuilder();
    ImportBuilder(const ImportBuilder&) = delete;
    ImportBuilder& operator=(const ImportBuilder&) = delete;

    // Adds the task of one record; a blank line adds none.
    void Add(std::span<const QUtf8StringView> cells);
    // Inserts the tasks at the top of `mainGrid`, the last one added first; the new row 0
    // becomes the current row. The builder is empty afterwards.
    ImportCount Finish(StringTable& mainGrid);

private:
    ImportConversion conversion;
    std::array<int, TaskTableColumns> columns;  // per task field the file column, or -1
    StringTable added;
    ImportCount count;
    QByteArray text;
    std::vector<uint32_t> ends;
};

// Tests stand for an allocation that fails in the middle of an import with this: when set, it
// is called with the number of tasks built so far before each further one, and may throw
// std::bad_alloc. The program never sets it.
void SetImportProbe(void (*probe)(int tasks));

// Adds one task per file row from `firstDataRow` (counted from 1) on, inserted at the top of
// `mainGrid` so that they stand there in reverse file order; blank lines make no task. Nothing
// happens without a pair or when the first data row lies past the end of the file.
ImportCount ImportRows(StringTable& mainGrid, const StringTable& fileRows, int firstDataRow,
                       const FieldColumnMap& map, const QDate& today,
                       const QLocale& locale = QLocale());

// Inserts `rows` in front of the table's rows, rows[0] becoming row 0, in one pass over the
// table; the new row 0 becomes the current row. A failure on the way leaves the table as it
// was.
void InsertRowsAtTop(StringTable& table, const QList<QStringList>& rows);

// Replaces `rows` by the records of an import file, one row each (a record's cells may hold
// separators and line breaks). False, with the reason, when the file cannot be read.
bool ReadImportRows(QIODevice& file, QChar separator, StringTable& rows, QString* error);
// The number of columns of the longest row.
int ImportColumnCount(const StringTable& rows);
