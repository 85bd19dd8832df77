#include "exchange/exchange_commands.h"

#include "exchange/delimited.h"
#include "exchange/export_grid.h"
#include "exchange/icalendar.h"
#include "platform/atomic_file.h"
#include "platform/time_source.h"
#include "store/workspace.h"

#include <QFile>

namespace {
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// A file column given by its number or by its heading in line 1 (exact, else ignoring case).
int FindColumn(QStringView column, const QList<QStringList>& rows)
{
    bool number = false;
    const int index = column.toInt(&number);
    if (number)
        return index >= 0 && index < ImportColumnCount(rows) ? index : -1;
    const QStringList headings = rows.value(0);
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int c = 0; c < headings.size(); ++c) {
            if (QStringView(headings[c]).trimmed().compare(column, cs) == 0)
                return c;
        }
    }
    return -1;
}
}  // namespace

bool ParseExportColumns(QStringView text, QList<int>& columns, QString* error)
{
    columns.clear();
    for (QStringView name : text.split(u',', Qt::SkipEmptyParts)) {
        const int column = ExportColumnFromHeader(name);
        if (column < 0)
            return Fail(error, QStringLiteral("unknown column \"") + name.trimmed().toString() +
                                   QStringLiteral("\""));
        columns.append(column);
    }
    if (columns.isEmpty())
        return Fail(error, QStringLiteral("no column given"));
    return true;
}

QByteArray ExportBytes(const Workspace& ws, const ExportOptions& options,
                       CalendarExportCount* notKept)
{
    if (notKept)
        *notKept = CalendarExportCount();
    if (options.log) {
        const StringTable log = LogExportTable(ws.BackGrid);
        return options.calendar ? LogToICalendar(log, ws.Time().Now())
                                : FormatDelimited(log, LogTableColumns, options.separator);
    }
    if (options.calendar)
        return TasksToICalendar(ws.MirrorGrid, ws.Time().Now(), notKept);
    QList<int> columns = options.columns;
    if (columns.isEmpty()) {
        for (int c = 0; c < ExportColumn::Count; ++c)
            columns.append(c);
    }
    return FormatExport(ws.MirrorGrid, columns, options.separator);
}

bool ParseFieldMap(QStringView text, const QList<QStringList>& rows, FieldColumnMap& map,
                   QString* error)
{
    map = UnpairedFieldColumnMap();
    for (QStringView pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.lastIndexOf(u'=');
        if (eq < 0)
            return Fail(error, QStringLiteral("a pair needs COLUMN=FIELD: ") + pair.toString());
        const QStringView column = pair.left(eq).trimmed();
        const QStringView field = pair.mid(eq + 1).trimmed();
        const int f = ImportFieldFromName(field);
        if (f < 0)
            return Fail(error, QStringLiteral("unknown field \"") + field.toString() +
                                   QStringLiteral("\""));
        const int c = FindColumn(column, rows);
        if (c < 0)
            return Fail(error, QStringLiteral("the file has no column \"") + column.toString() +
                                   QStringLiteral("\""));
        map[size_t(f)] = c;
    }
    if (!HasPairs(map))
        return Fail(error, QStringLiteral("no pair given"));
    return true;
}

std::optional<FileImport> ImportFile(Workspace& ws, const QString& path,
                                     const ImportOptions& options, QString* error)
{
    FileImport result;
    {
        // A calendar is read one to-do at a time, never whole.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && IsICalendarFile(path, file.peek(64))) {
            result.calendar = true;
            result.calendarImport = ImportICalendarFile(ws.MainGrid, file);
            const CalendarReadCount& read = result.calendarImport.read;
            if (!read.problem.isEmpty()) {
                Fail(error, read.problem);
                return std::nullopt;
            }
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
    }
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, error))
        return std::nullopt;
    const QList<QStringList> rows = ParseImportBytes(bytes, options.separator);
    FieldColumnMap map;
    if (!ParseFieldMap(options.map, rows, map, error))
        return std::nullopt;
    result.count = ImportRows(ws.MainGrid, rows, options.firstRow, map, ws.Time().Today());
    return result;
}
