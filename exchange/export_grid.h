#pragma once

#include "store/string_table.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

// The nine columns an export can hold, in their fixed order in the file. Not a task field:
// two of them are made from the due field.
enum class ExportColumn {
    Done,
    TaskName,
    DueDate,
    Project,
    Priority,
    Notes,
    Attachments,
    Assignee,
    Time
};
inline constexpr int ExportColumnCount = 9;
// Every column, in the file's order.
QList<ExportColumn> AllExportColumns();

// The heading a column gets in the file ("Done?", "Task name", ...), whatever the language.
QString ExportColumnHeader(ExportColumn column);
// The column of a heading, compared without regard to case; none when no column has it.
std::optional<ExportColumn> ExportColumnFromHeader(QStringView header);

// The cell texts of the due date and the due time: the date in the short date format (with
// a four-digit year, so an import reads it back), empty without a due date; the time as
// hours and minutes of two digits each with the locale's time separator, empty at 00:00.
QString ExportDateText(QStringView due, const QLocale& locale = QLocale());
QString ExportTimeText(QStringView due, const QLocale& locale = QLocale());

// ExportGrid: the headings of the chosen columns in row 0, then one row per task of the view
// table in view order. The columns follow their fixed order whatever the order of `chosen`;
// unknown and repeated columns are ignored. A view without tasks gives the heading only.
StringTable BuildExportGrid(const StringTable& view, const QList<ExportColumn>& chosen,
                            const QLocale& locale = QLocale());
// The file FormatDelimited makes of that grid, byte for byte, written straight from the view
// (a large export has no time for a table in between).
QByteArray FormatExport(const StringTable& view, const QList<ExportColumn>& chosen, QChar separator,
                        const QLocale& locale = QLocale());
// The same bytes handed to `sink` a piece at a time.
void WriteExport(const StringTable& view, const QList<ExportColumn>& chosen, QChar separator,
                 const std::function<void(QByteArrayView)>& sink,
                 const QLocale& locale = QLocale());

// Whether fields 0 to 4 of a log row are all empty (a blank record).
bool IsBlankLogRow(const StringTable& log, int row);

// The task log as it is exported: its placeholder row 0, then every record; records whose
// fields 0 to 4 are all empty are left out, and a log without records gets one empty row.
StringTable LogExportTable(const StringTable& backGrid);

// The file types of the save dialog, in the order it lists them.
enum class ExportFileType { Tab, Csv, AllFiles, ICalendar };
// The separator of a delimited type (the type decides it, not the file's extension).
QChar SeparatorForType(ExportFileType type);
// The extension the type adds to a file name typed without one.
QString DefaultSuffixForType(ExportFileType type);

// Writes an export file at once and whole, as a file the user names (WriteUserFile), no more
// open than its data (`sourceMode`, -1 for none): on failure the old file, if any, is untouched
// and `error` says why.
bool WriteExportFile(const QString& path, const QByteArray& bytes, QString* error,
                     int sourceMode = -1);
