/*
 * Turns the chosen columns of the task view into a table or delimited text, and the log into a
 * table without its blank rows. The columns are first put in a fixed order; each row then goes
 * into a StringTable, or as UTF-8 views to a DelimitedWriter that fills an array or feeds a sink.
 * Most cells are copied as stored, while date and time texts come from the due cell through one
 * DueTexts, whose caches last for that export.
 */
#include "exchange/export_grid.h"

#include "base/date_texts.h"
#include "exchange/delimited.h"
#include "store/day_number.h"
#include "store/output_files.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "tasklist/view_builder.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>

namespace {
// Indexed by ExportColumn, as SourceField is, so both must follow the order of the enum. The same
// texts are matched when columns are chosen by name, so a new spelling changes what is accepted as
// well as what is written.
constexpr std::array<const char*, ExportColumnCount> Headers = {
    "Done?", "Task name",   "Due date", "Project", "Priority",
    "Notes", "Attachments", "Assignee", "Time"};

// The view field each column copies as stored; -1 for the two computed from the due field.
constexpr std::array<int, ExportColumnCount> SourceField = {
    Col(TaskField::Completion), Col(TaskField::TaskName), -1,
    Col(TaskField::Project),    Col(TaskField::Priority), Col(TaskField::Notes),
    Col(TaskField::Attachment), Col(TaskField::Assignee), -1};

// The separator the locale writes between hours and minutes.
QString TimeSeparator(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype hour = 0;
    while (hour < format.size() && format[hour] != u'h' && format[hour] != u'H')
        ++hour;
    if (hour < format.size()) {
        // For "H.mm" the hour is at 0, i stops at 1 and end at 2, which gives ".".
        qsizetype i = hour;
        while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
            ++i;
        qsizetype end = i;
        while (end < format.size() && format[end] != u'm' && !format[end].isLetter())
            ++end;
        // Adjacent fields as in "Hmm", or a letter in between as in "HH'h'mm", fall through to the
        // colon.
        if (end > i && end < format.size() && format[end] == u'm')
            return format.mid(i, end - i);
    }
    return QStringLiteral(":");
}

void AppendTwoDigits(QString& text, int value)
{
    text += QChar(u'0' + value / 10);
    text += QChar(u'0' + value % 10);
}

// The texts of due cells, with the locale's formats read once and each day formatted once:
// a large view has far fewer days than tasks.
class DueTexts {
public:
    explicit DueTexts(const QLocale& locale)
        : locale(locale)
        , dateFormat(ShortDateFormat(locale))
        , separator(TimeSeparator(locale))
    {
    }

    QString Date(QStringView due) { return DayText(ParseDue(due)); }
    QString Date(const TaskRecord& task)
    {
        const std::optional<double> day = task.dueDay();
        return day ? DayText(*day) : QString();
    }

    // The date text of a due day number as ParseDue gives it.
    QString DayText(double value)
    {
        // The whole day is the key, so due values that differ only in their time share one text.
        const int day = WholeDay(value);
        if (day == NoDueDay)
            return QString();
        auto known = days.constFind(day);
        if (known == days.cend())
            known = days.insert(day, locale.toString(DayToDate(value), dateFormat));
        return *known;
    }

    // The same texts in UTF-8, of a stored cell, for a file written straight from the view: the
    // cell read once, each day and each minute of the day formatted once.
    void Utf8(QUtf8StringView due, QByteArrayView& date, QByteArrayView& time)
    {
        // The views point into the caches. An entry is not replaced once made, so they hold as
        // long as this object, even when the hash grows: the byte arrays may move, their bytes do
        // not.
        date = {};
        time = {};
        double value = 0;
        qint64 day = 0, ms = 0;
        if (!ParseDayNumber(due, value) || !SplitDayNumber(value, day, ms) || day == NoDueDay)
            return;
        auto known = dayBytes.constFind(int(day));
        if (known == dayBytes.cend())
            known =
                dayBytes.insert(int(day), locale.toString(DayToDate(value), dateFormat).toUtf8());
        date = *known;
        // Midnight stands for a due day without a time, so only the date is given.
        if (ms == 0)
            return;
        // One slot a minute, empty until first used: 13:45:30 is 49,530,000 ms and gives slot 825,
        // which is 13 * 60 + 45. Seconds are dropped.
        QByteArray& minute = minuteBytes[size_t(ms / 60000)];
        if (minute.isEmpty())
            minute = TimeText(QTime::fromMSecsSinceStartOfDay(int(ms))).toUtf8();
        time = minute;
    }

    QString Time(QStringView due) const
    {
        double value = 0;
        if (!ParseDayNumber(due, value) || WholeDay(value) == NoDueDay)
            return QString();
        const QTime time = DayToTime(value);
        if (time.msecsSinceStartOfDay() == 0)
            return QString();
        return TimeText(time);
    }

private:
    QString TimeText(const QTime& time) const
    {
        QString text;
        text.reserve(4 + separator.size());
        AppendTwoDigits(text, time.hour());
        text += separator;
        AppendTwoDigits(text, time.minute());
        return text;
    }

    QLocale locale;
    QString dateFormat;
    QString separator;
    QHash<int, QString> days;
    QHash<int, QByteArray> dayBytes;
    std::array<QByteArray, size_t(24) * 60> minuteBytes;
};

// Sorts by enum value and drops unknown and repeated columns: Time, Done?, Time becomes Done?,
// Time. The result never exceeds ExportColumnCount, which the fixed arrays in WriteExportRows rely
// on.
QList<ExportColumn> ColumnsInOrder(const QList<ExportColumn>& chosen)
{
    QList<ExportColumn> columns;
    for (ExportColumn c : chosen) {
        if (int(c) >= 0 && int(c) < ExportColumnCount && !columns.contains(c))
            columns.append(c);
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

QString ExportCell(ExportColumn column, const StringTable& view, int row, DueTexts& due)
{
    // The two computed columns must be dealt with first, as their SourceField of -1 is no index
    // into the view.
    if (column == ExportColumn::DueDate)
        return due.Date(TaskRecord(view, row));
    if (column == ExportColumn::Time)
        return due.Time(view.Cell(TaskField::Due, row));
    return view.Cell(SourceField[size_t(column)], row);
}
}  // namespace

bool IsBlankLogRow(const StringTable& log, int row)
{
    // Counts on the log fields from TaskName to Logged being consecutive. A cell of spaces is
    // text, so its row is not blank.
    for (int f = LogField::TaskName; f <= LogField::Logged; ++f) {
        if (!log.Cell(f, row).isEmpty())
            return false;
    }
    return true;
}

QList<ExportColumn> AllExportColumns()
{
    QList<ExportColumn> columns;
    for (int c = 0; c < ExportColumnCount; ++c)
        columns.append(ExportColumn(c));
    return columns;
}

QString ExportColumnHeader(ExportColumn column)
{
    if (int(column) < 0 || int(column) >= ExportColumnCount)
        return QString();
    return QString::fromLatin1(Headers[size_t(column)]);
}

std::optional<ExportColumn> ExportColumnFromHeader(QStringView header)
{
    for (int c = 0; c < ExportColumnCount; ++c) {
        if (header.trimmed().compare(QLatin1String(Headers[size_t(c)]), Qt::CaseInsensitive) == 0)
            return ExportColumn(c);
    }
    return std::nullopt;
}

QString ExportDateText(QStringView due, const QLocale& locale)
{
    return DueTexts(locale).Date(due);
}

QString ExportTimeText(QStringView due, const QLocale& locale)
{
    return DueTexts(locale).Time(due);
}

StringTable BuildExportGrid(const StringTable& view, const QList<ExportColumn>& chosen,
                            const QLocale& locale)
{
    const QList<ExportColumn> columns = ColumnsInOrder(chosen);
    const int tasks = ViewTaskCount(view) == 0 ? 0 : view.RowCount();
    StringTable grid(int(columns.size()));
    // Row 0 holds the headings, so view row r lands in row r + 1 and a view without tasks still
    // gives one row.
    grid.SetRowCount(tasks + 1);
    DueTexts due(locale);
    for (int i = 0; i < columns.size(); ++i)
        grid.SetCell(i, 0, ExportColumnHeader(columns[i]));
    for (int r = 0; r < tasks; ++r) {
        // From the last cell on, so that a row grows once.
        for (int i = int(columns.size()) - 1; i >= 0; --i)
            grid.SetCell(i, r + 1, ExportCell(columns[i], view, r, due));
    }
    return grid;
}

namespace {
void WriteExportRows(const StringTable& view, const QList<ExportColumn>& chosen,
                     const QLocale& locale, DelimitedWriter& out)
{
    const QList<ExportColumn> columns = ColumnsInOrder(chosen);
    const int tasks = ViewTaskCount(view) == 0 ? 0 : view.RowCount();
    const bool dueColumns =
        columns.contains(ExportColumn::DueDate) || columns.contains(ExportColumn::Time);
    DueTexts due(locale);
    for (ExportColumn c : columns)
        out.Field(ExportColumnHeader(c).toUtf8());
    out.EndLine();
    std::array<QByteArrayView, ExportColumnCount> fields;
    // Owns the converted bytes that fields point to until Record() has run. Each position has its
    // own array, as one row can hold several such cells.
    std::array<QByteArray, ExportColumnCount> decoded;
    for (int r = 0; r < tasks; ++r) {
        // A sorted view visits its rows all over memory: they are asked for ahead.
        view.Prefetch(r + 16, false);
        view.Prefetch(r + 8, true);
        QByteArrayView date, time;
        if (dueColumns)
            due.Utf8(view.CellView(TaskField::Due, r), date, time);
        // Cells are kept as valid UTF-8 and written as stored, the row checked at once; should
        // a cell not be, it is written as decoding makes it.
        const std::string_view stored = view.RowText(r, view.CellCount(r));
        const bool valid = IsValidUtf8(QByteArrayView(stored.data(), qsizetype(stored.size())));
        size_t n = 0;
        for (ExportColumn c : columns) {
            if (c == ExportColumn::DueDate) {
                fields[n] = date;
            } else if (c == ExportColumn::Time) {
                fields[n] = time;
            } else {
                const QUtf8StringView cell = view.CellView(SourceField[size_t(c)], r);
                fields[n] = QByteArrayView(cell.data(), cell.size());
                // Cells are checked singly only in a row that failed as a whole, and only the bad
                // ones are converted.
                if (!valid && !IsValidUtf8(fields[n])) {
                    decoded[n] = view.Cell(SourceField[size_t(c)], r).toUtf8();
                    fields[n] = decoded[n];
                }
            }
            ++n;
        }
        out.Record(std::span<const QByteArrayView>(fields.data(), n));
    }
}
}  // namespace

QByteArray FormatExport(const StringTable& view, const QList<ExportColumn>& chosen, QChar separator,
                        const QLocale& locale)
{
    // The stored text is about the size of the file (dates and times are short).
    const int tasks = ViewTaskCount(view) == 0 ? 0 : view.RowCount();
    // A first guess at the size: 1,000 tasks with 50,000 bytes of text give 66,128. The cast comes
    // before the product so that it is computed in qsizetype, not int.
    DelimitedWriter out(separator, view.StoredTextSize() + qsizetype(tasks) * 16 + 128);
    WriteExportRows(view, chosen, locale, out);
    return out.Take();
}

void WriteExport(const StringTable& view, const QList<ExportColumn>& chosen, QChar separator,
                 const std::function<void(QByteArrayView)>& sink, const QLocale& locale)
{
    DelimitedWriter out(separator, sink);
    WriteExportRows(view, chosen, locale, out);
    // The returned array is not needed, but the call is: it hands the sink what the writer still
    // holds, without which the end of the file would be missing.
    out.Take();
}

StringTable LogExportTable(const StringTable& backGrid)
{
    StringTable table(LogTableColumns);
    // The next row to fill, which falls behind r once a blank row is skipped: if row 2 of rows 1
    // to 3 is blank, row 3 goes to 2 and out ends at 3.
    int out = 1;
    table.SetRowCount(std::max(2, backGrid.RowCount()));
    for (int f = 0; f < LogTableColumns; ++f)
        table.SetCell(f, 0, backGrid.Cell(f, 0));
    for (int r = 1; r < backGrid.RowCount(); ++r) {
        if (IsBlankLogRow(backGrid, r))
            continue;
        for (int f = 0; f < LogTableColumns; ++f)
            table.SetCell(f, out, backGrid.Cell(f, r));
        ++out;
    }
    // Cuts off the rows left over by skipping; out counts the heading row too. A log without
    // entries keeps one empty row under the headings.
    table.SetRowCount(std::max(2, out));
    return table;
}

QChar SeparatorForType(ExportFileType type)
{
    return type == ExportFileType::Csv ? QChar(u';') : QChar(u'\t');
}

QString DefaultSuffixForType(ExportFileType type)
{
    // Without a default label, a compiler can warn when a new type is missing here. AllFiles gets
    // the suffix of a TAB file, just as SeparatorForType gives it the TAB.
    switch (type) {
    case ExportFileType::Csv:
        return QStringLiteral("csv");
    case ExportFileType::ICalendar:
        return QStringLiteral("ics");
    case ExportFileType::Tab:
    case ExportFileType::AllFiles:
        break;
    }
    return QStringLiteral("txt");
}

bool WriteExportFile(const QString& path, const QByteArray& bytes, QString* error, int sourceMode)
{
    return WriteUserFile(path, bytes, sourceMode, error);
}
