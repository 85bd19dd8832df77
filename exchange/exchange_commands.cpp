/*
 * Carries out exports and imports by steering the format code from parsed options. An export first
 * chooses log or tasks, then calendar or delimited text, and returns the bytes whole or hands them
 * to a sink. An import peeks at the file to tell a calendar from delimited text. Delimited records
 * collect in a builder and reach the task table only in its last call, after the column map has
 * been checked a second time against the widest line.
 */
#include "exchange/exchange_commands.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/delimited.h"
#include "exchange/export_grid.h"
#include "exchange/icalendar.h"
#include "platform/time_source.h"
#include "store/workspace.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <new>

namespace {
bool Fail(QString* error, const QString& reason)
{
    // A caller that does not want the reason passes null. The false result lets a bool function
    // fail in one return statement.
    if (error)
        *error = reason;
    return false;
}

// A file column given by its number or by its heading in line 1 (exact, else ignoring case).
int FindColumn(QStringView column, const QStringList& headings, int columnCount)
{
    bool number = false;
    const int index = column.toInt(&number);
    // Text that reads as a number is never looked up as a heading, so a column headed 2024 must be
    // given by its position.
    if (number)
        return index >= 0 && index < columnCount ? index : -1;
    // The exact pass covers all headings before case is ignored: with headings "name" and "Name",
    // the text "Name" gives 1, not 0. Of equal headings the leftmost wins.
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int c = 0; c < headings.size(); ++c) {
            if (QStringView(headings[c]).trimmed().compare(column, cs) == 0)
                return c;
        }
    }
    return -1;
}

// The columns an export writes: those chosen, or every one.
QList<ExportColumn> ExportedColumns(const ExportOptions& options)
{
    return options.columns.isEmpty() ? AllExportColumns() : options.columns;
}
}  // namespace

bool ParseExportColumns(QStringView text, QList<ExportColumn>& columns, QString* error)
{
    columns.clear();
    for (QStringView name : text.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<ExportColumn> column = ExportColumnFromHeader(name);
        if (!column)
            return Fail(error, QStringLiteral("unknown column \"") + name.trimmed().toString() +
                                   QStringLiteral("\""));
        columns.append(*column);
    }
    if (columns.isEmpty())
        return Fail(error, QStringLiteral("no column given"));
    return true;
}

QByteArray ExportBytes(const Workspace& ws, const ExportOptions& options,
                       CalendarExportCount* notKept)
{
    // Cleared first, since only a calendar of tasks fills it in; the other exports report zero.
    if (notKept)
        *notKept = CalendarExportCount();
    if (options.log) {
        const StringTable log = LogExportTable(ws.taskLog);
        return options.calendar ? LogToICalendar(log, ws.Time().Now())
                                : FormatDelimited(log, LogTableColumns, options.separator);
    }
    if (options.calendar)
        return TasksToICalendar(ws.view, ws.Time().Now(), notKept);
    return FormatExport(ws.view, ExportedColumns(options), options.separator);
}

void WriteExport(const Workspace& ws, const ExportOptions& options,
                 const std::function<void(QByteArrayView)>& sink, CalendarExportCount* notKept)
{
    if (notKept)
        *notKept = CalendarExportCount();
    if (options.log) {
        sink(ExportBytes(ws, options, notKept));  // a log is small
    } else if (options.calendar) {
        WriteTasksICalendar(
            ws.view, ws.Time().Now(), [&sink](const QByteArray& piece) { sink(piece); }, notKept);
    } else {
        WriteExport(ws.view, ExportedColumns(options), options.separator, sink);
    }
}

bool ParseFieldMap(QStringView text, const QList<QStringList>& rows, FieldColumnMap& map,
                   QString* error)
{
    int columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    return ParseFieldMap(text, rows.value(0), columns, map, error);
}

bool ParseFieldMap(QStringView text, const QStringList& headings, int columnCount,
                   FieldColumnMap& map, QString* error)
{
    map = UnpairedFieldColumnMap();
    for (QStringView pair : text.split(u',', Qt::SkipEmptyParts)) {
        // The last equals sign splits the pair, so a heading may hold one: "a=b=Notes" gives
        // column "a=b" and field "Notes". A heading with a comma can only be given by number.
        const qsizetype eq = pair.lastIndexOf(u'=');
        if (eq < 0)
            return Fail(error, QStringLiteral("a pair needs COLUMN=FIELD: ") + pair.toString());
        const QStringView column = pair.left(eq).trimmed();
        const QStringView field = pair.mid(eq + 1).trimmed();
        const std::optional<ImportField> f = ImportFieldFromName(field);
        if (!f)
            return Fail(error, QStringLiteral("unknown field \"") + field.toString() +
                                   QStringLiteral("\""));
        const int c = FindColumn(column, headings, columnCount);
        if (c < 0)
            return Fail(error, QStringLiteral("the file has no column \"") + column.toString() +
                                   QStringLiteral("\""));
        // A field named twice keeps its last column, and one column may serve several fields.
        map[*f] = c;
    }
    if (!HasPairs(map))
        return Fail(error, QStringLiteral("no pair given"));
    return true;
}

std::optional<ImportCount> ImportDelimited(StringTable& mainGrid, QIODevice& file,
                                           const ImportOptions& options, const QDate& today,
                                           QString* error)
{
    DelimitedReader reader(file, options.separator);
    bool more = reader.Next();
    // Next() is false for an empty file too; only the error text tells a failure from the end.
    if (!more && !reader.Error().isEmpty()) {
        Fail(error, reader.Error());
        return std::nullopt;
    }
    QStringList headings;
    if (more) {
        // Copied out because the cells last only until Next() is called again.
        for (QUtf8StringView cell : reader.Cells())
            headings.append(DecodeStoredText(cell));
    }
    // Column numbers are checked once the widest line is known.
    constexpr int AnyColumn = std::numeric_limits<int>::max();
    FieldColumnMap map;
    if (!ParseFieldMap(options.map, headings, AnyColumn, map, error))
        return std::nullopt;
    ImportBuilder builder(map, today);
    int columns = 0;
    for (qsizetype record = 1; more; ++record) {
        columns = std::max(columns, int(reader.Cells().size()));
        // Records count from 1, so a firstRow of 2 skips a heading line. Skipped records still
        // count towards the widest line.
        if (record >= options.firstRow)
            builder.Add(reader.Cells());
        more = reader.Next();
    }
    if (!reader.Error().isEmpty()) {
        Fail(error, reader.Error());
        return std::nullopt;
    }
    // With the real width known, column 7 of a file at most five cells wide fails here. Text and
    // headings are the same as before, so a map that passes equals the one the builder got.
    if (!ParseFieldMap(options.map, headings, columns, map, error))
        return std::nullopt;
    return builder.Finish(mainGrid);
}

std::optional<FileImport> ImportFile(Workspace& ws, const QString& path,
                                     const ImportOptions& options, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, file.errorString());
        return std::nullopt;
    }
    FileImport result;
    try {
        // A calendar is read one to-do at a time, never whole.
        if (IsICalendarFile(path, file.peek(64))) {
            // peek() leaves the file position alone, so either reader starts at the first byte.
            result.calendar = true;
            result.calendarImport = ImportICalendarFile(ws.tasks, file);
            const CalendarReadCount& read = result.calendarImport.read;
            if (!read.problem.isEmpty()) {
                Fail(error, read.problem);
                return std::nullopt;
            }
            // A read error is reported before the check for a calendar, since a file cut short by
            // it could otherwise pass for one that holds none.
            if (file.error() != QFileDevice::NoError) {
                Fail(error, file.errorString());
                return std::nullopt;
            }
            if (!read.readable) {
                Fail(error, QStringLiteral("no calendar in ") + path);
                return std::nullopt;
            }
            result.count = result.calendarImport.added;
            return result;
        }
        std::optional<ImportCount> count =
            ImportDelimited(ws.tasks, file, options, ws.Time().Today(), error);
        if (!count)
            return std::nullopt;
        result.count = *count;
    } catch (const std::bad_alloc&) {
        Fail(error, MessageText(msg::ImportOutOfMemory));
        return std::nullopt;
    }
    return result;
}
