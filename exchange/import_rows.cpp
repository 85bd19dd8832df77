#include "exchange/import_rows.h"

#include "store/text_codec.h"

#include "editing/date_texts.h"
#include "exchange/delimited.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr std::array<const char*, ImportField::Count> Names = {
    "Done?", "Task name", "Due date", "Project", "Assignee", "Priority", "Attached file", "Notes"};

constexpr std::array<int, ImportField::Count> TaskColumns = {
    TaskField::Completion, TaskField::TaskName, TaskField::Due,        TaskField::Project,
    TaskField::Assignee,   TaskField::Priority, TaskField::Attachment, TaskField::Notes};

}  // namespace

// A numeric short date format: the order of day, month and year and the texts between them.
struct ImportConversion::Pattern {
    bool numeric = false;
    QString order;           // "dMy", "Mdy", "ydM", ...
    QStringList separators;  // before the 2nd and 3rd field and after the 3rd, blanks removed
};

namespace {
using DatePattern = ImportConversion::Pattern;

QString WithoutBlanks(QStringView text)
{
    QString out;
    for (QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

DatePattern ReadDatePattern(const QString& format)
{
    DatePattern p;
    QString literal;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || !c.isLetter()) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        const qsizetype run = j - i;
        const bool numericField = (c == u'd' && run <= 2) || (c == u'M' && run <= 2) || c == u'y';
        if (!numericField || p.order.contains(c))
            return DatePattern{};
        if (!p.order.isEmpty())
            p.separators.append(WithoutBlanks(literal));
        literal.clear();
        p.order += c;
        i = j;
    }
    p.separators.append(WithoutBlanks(literal));
    p.numeric = p.order.size() == 3 && !p.separators[0].isEmpty() && !p.separators[1].isEmpty();
    return p;
}

// Two-digit years fall within fifty years before and after today's year.
int WindowYear(int year, const QDate& today)
{
    const int threshold = today.year() - 50;
    year += threshold / 100 * 100;
    if (year < threshold)
        year += 100;
    return year;
}

QDate ParseNumericDate(QStringView text, const DatePattern& p, const QDate& today)
{
    // The text must be: three groups of digits with the pattern's separators between them
    // (blanks around them allowed) and at most the pattern's closing text after them.
    QStringView t = text.trimmed();
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int field = 0; field < 3; ++field) {
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            if (++digits[field] > 4)
                return QDate();
            values[field] = values[field] * 10 + (t[i].unicode() - u'0');
            ++i;
        }
        if (digits[field] == 0)
            return QDate();
        qsizetype end = i;
        while (end < t.size() && !(t[end].isDigit() && t[end].unicode() < 128))
            ++end;
        if (WithoutBlanks(t.mid(i, end - i)) != p.separators[field] && !(field == 2 && end == i))
            return QDate();
        i = end;
    }
    if (i != t.size())
        return QDate();
    int day = 0, month = 0, year = 0;
    for (int field = 0; field < 3; ++field) {
        const QChar kind = p.order[field];
        if (kind == u'y') {
            if (digits[field] == 3)
                return QDate();
            year = digits[field] <= 2 ? WindowYear(values[field], today) : values[field];
        } else if (digits[field] > 2)
            return QDate();
        else if (kind == u'd')
            day = values[field];
        else
            month = values[field];
    }
    return QDate(year, month, day);
}

bool IsBreak(QChar c)
{
    return c == u'\t' || c == u'\r' || c == u'\n';
}

// The cell itself (shared, not copied) when it holds no TAB or line break.
QString WithoutBreaks(const QString& cell)
{
    if (std::none_of(cell.cbegin(), cell.cend(), IsBreak))
        return cell;
    QString text = cell;
    for (QChar& c : text) {
        if (IsBreak(c))
            c = u' ';
    }
    return text;
}

bool HasLineBreak(QStringView cell)
{
    return cell.contains(u'\n') || cell.contains(u'\r');
}

}  // namespace

bool IsBlankTaskFields(const QStringList& row)
{
    for (int f = TaskField::TaskName; f <= TaskField::Priority && f < row.size(); ++f) {
        if (!row[f].isEmpty())
            return false;
    }
    return true;
}

int ImportFieldFromName(QStringView name)
{
    for (int f = 0; f < ImportField::Count; ++f) {
        if (name.trimmed().compare(QLatin1String(Names[size_t(f)]), Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

FieldColumnMap UnpairedFieldColumnMap()
{
    FieldColumnMap map;
    map.fill(-1);
    return map;
}

bool HasPairs(const FieldColumnMap& map)
{
    return std::any_of(map.begin(), map.end(), [](int column) { return column >= 0; });
}

QString ConvertCompletion(QStringView cell)
{
    double value = 0;
    if (!ParseDayNumber(cell, value) || !std::isfinite(value))
        return QStringLiteral("0");
    if (value < 1)
        value *= 100;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (std::fabs(rounded) > double(std::numeric_limits<int>::max()))
        return QStringLiteral("0");
    // The usual percentages share one text each, as a loaded tasks file does.
    static const QStringList percents = [] {
        QStringList texts;
        for (int p = 0; p <= 100; ++p)
            texts.append(QString::number(p));
        return texts;
    }();
    const int percent = int(rounded);
    return percent >= 0 && percent <= 100 ? percents[percent] : QString::number(percent);
}

ImportConversion::ImportConversion(const QDate& today, const QLocale& locale)
    : today(today)
    , locale(locale)
    , format(ShortDateFormat(locale))
    , pattern(std::make_unique<Pattern>(ReadDatePattern(format)))
{
}

ImportConversion::~ImportConversion() = default;

QString ImportConversion::DueDate(QStringView cell) const
{
    // A file has far fewer dates than rows.
    const auto known = dueTexts.constFind(cell.toString());
    if (known != dueTexts.cend())
        return *known;
    QString due = ParseDueDate(cell);
    dueTexts.insert(cell.toString(), due);
    return due;
}

QString ImportConversion::ParseDueDate(QStringView cell) const
{
    QDate date;
    if (pattern->numeric)
        date = ParseNumericDate(cell, *pattern, today);
    else
        date = locale.toDate(cell.trimmed().toString(), format);
    if (!date.isValid())
        return QStringLiteral("100000");
    const double day = DateToDay(date);
    if (WholeDay(day) >= NoDueDay)
        return QStringLiteral("100000");
    return FormatDayNumber(day);
}

QString ImportConversion::Cell(int field, const QString& cell) const
{
    switch (field) {
    case ImportField::Done:
        return ConvertCompletion(cell);
    case ImportField::DueDate:
        return DueDate(cell);
    case ImportField::Notes:
        if (HasLineBreak(cell))
            return EncodeNotesText(cell);
        return WithoutBreaks(cell);
    default:
        return WithoutBreaks(cell);
    }
}

QString ConvertDueDate(QStringView cell, const QDate& today, const QLocale& locale)
{
    return ImportConversion(today, locale).DueDate(cell);
}

ImportCount ImportRows(StringTable& mainGrid, const QList<QStringList>& fileRows, int firstDataRow,
                       const FieldColumnMap& map, const QDate& today, const QLocale& locale)
{
    ImportCount count;
    const qsizetype first = std::max(0, firstDataRow - 1);
    if (!HasPairs(map) || first >= fileRows.size())
        return count;
    const ImportConversion conversion(today, locale);
    QList<QStringList> rows;
    rows.reserve(fileRows.size() - first);
    for (qsizetype r = fileRows.size() - 1; r >= first; --r) {
        const QStringList& cells = fileRows[r];
        QStringList task(TaskTableColumns);
        for (int f = 0; f < ImportField::Count; ++f) {
            const int column = map[size_t(f)];
            if (column < 0)
                continue;
            if (column < cells.size())
                task[TaskColumns[size_t(f)]] = conversion.Cell(f, cells[column]);
            else
                task[TaskColumns[size_t(f)]] = conversion.Cell(f, QString());
        }
        if (!IsBlankTaskFields(task))
            ++count.tasks;
        rows.append(std::move(task));
    }
    count.rows = int(rows.size());
    InsertRowsAtTop(mainGrid, rows);
    return count;
}

void InsertRowsAtTop(StringTable& table, const QList<QStringList>& rows)
{
    const int old = table.RowCount();
    const int added = int(rows.size());
    if (added == 0)
        return;
    // Append the new rows, then rotate them to the front with three reversals: every row is
    // swapped about twice, where inserting one at a time would move the whole table each time.
    table.SetRowCount(old + added);
    for (int i = 0; i < added; ++i) {
        // From the last cell on, so that a row grows once.
        const QStringList& cells = rows[i];
        for (int c = int(cells.size()) - 1; c >= 0; --c) {
            if (!cells[c].isEmpty())
                table.SetCell(c, old + i, cells[c]);
        }
    }
    auto reverse = [&table](int from, int to) {  // the rows [from, to)
        for (--to; from < to; ++from, --to)
            table.SwapRows(from, to);
    };
    reverse(0, old + added);
    reverse(0, added);
    reverse(added, old + added);
    table.SetCurrentRow(0);
}

QList<QStringList> ParseImportBytes(const QByteArray& bytes, QChar separator)
{
    // TAB files split as data files do, with their reader made for large files.
    if (separator == TabSeparator) {
        StringTable table;
        ReadTableBytes(bytes, table);
        QList<QStringList> rows;
        rows.reserve(table.RowCount());
        for (int r = 0; r < table.RowCount(); ++r)
            rows.append(table.Row(r));
        if (rows.size() == 1 && (rows[0].isEmpty() || rows[0] == QStringList{QString()}))
            rows.clear();
        return rows;
    }
    return ParseDelimited(DecodeExchangeBytes(bytes), separator);
}

int ImportColumnCount(const QList<QStringList>& rows)
{
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    return int(columns);
}
