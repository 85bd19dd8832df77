#pragma once

#include "exchange/export_grid.h"
#include "exchange/icalendar.h"
#include "exchange/import_rows.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QDate;
class QIODevice;
class StringTable;
class Workspace;

// What the command line's `export` writes.
struct ExportOptions {
    bool log = false;             // the task log instead of the tasks of the view
    QList<ExportColumn> columns;  // in any order; empty means all of them
    QChar separator = u'\t';
    bool calendar = false;
};

// "Done?,Task name,...": the export columns by their headings. False, with the reason, for a
// name that is none of them.
bool ParseExportColumns(QStringView text, QList<ExportColumn>& columns, QString* error);

// The file an export writes: the tasks of the workspace's view table as it was last built,
// or its task log, as delimited text or as a calendar. `notKept` counts what a calendar leaves
// out (alarms and rules of tasks without a due date).
QByteArray ExportBytes(const Workspace& ws, const ExportOptions& options,
                       CalendarExportCount* notKept = nullptr);
// The same bytes handed to `sink` a piece at a time, for an export too large to hold whole.
void WriteExport(const Workspace& ws, const ExportOptions& options,
                 const std::function<void(QByteArrayView)>& sink,
                 CalendarExportCount* notKept = nullptr);

// What the command line's `import` reads.
struct ImportOptions {
    QChar separator = u'\t';
    int firstRow = 1;
    QString map;  // "COLUMN=FIELD,...", COLUMN a column number from 0 or a heading of line 1
};

// The pairs of a map text for a file's rows. False, with the reason, for a column or field
// that does not exist.
bool ParseFieldMap(QStringView text, const QList<QStringList>& rows, FieldColumnMap& map,
                   QString* error);
// The same for a file whose line 1 holds `headings` and whose longest line has `columnCount`
// cells.
bool ParseFieldMap(QStringView text, const QStringList& headings, int columnCount,
                   FieldColumnMap& map, QString* error);

// What an import of a file did.
struct FileImport {
    ImportCount count;  // the tasks added
    bool calendar = false;
    CalendarImport calendarImport;  // for a calendar: what was added, updated and not kept
};

// Imports a calendar (known by its name or its text) or a delimited file into the top of the
// task table. Nothing, with the reason, when the file cannot be read, holds no calendar, the
// map does not fit it or memory runs out; the table is then unchanged.
std::optional<FileImport> ImportFile(Workspace& ws, const QString& path,
                                     const ImportOptions& options, QString* error);
// The delimited part of it, on a file read from its current place to its end.
std::optional<ImportCount> ImportDelimited(StringTable& mainGrid, QIODevice& file,
                                           const ImportOptions& options, const QDate& today,
                                           QString* error);
