#include "exchange/import_rows.h"

#include "base/date_texts.h"
#include "exchange/delimited.h"
#include "store/day_number.h"
#include "store/notes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
constexpr std::array<const char*, ImportFieldCount> Names = {
    "Done?", "Task name", "Due date", "Project", "Assignee", "Priority", "Attached file", "Notes"};

constexpr std::array<int, ImportFieldCount> TaskColumns = {
    Col(TaskField::Completion), Col(TaskField::TaskName), Col(TaskField::Due),
    Col(TaskField::Project),    Col(TaskField::Assignee), Col(TaskField::Priority),
    Col(TaskField::Attachment), Col(TaskField::Notes)};

// The import field of each of task fields 0 to 7, the ones an import fills.
constexpr std::array<ImportField, ImportFieldCount> FieldOfTask = [] {
    std::array<ImportField, ImportFieldCount> of{};
    for (int f = 0; f < ImportFieldCount; ++f)
        of[size_t(TaskColumns[size_t(f)])] = ImportField(f);
    return of;
}();

// Dates remembered at most; a column of free text paired with "Due date" would otherwise keep
// every text of the file.
constexpr size_t RememberedDates = 4096;

void (*importProbe)(int tasks) = nullptr;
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

bool IsBreak(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

void AppendWithoutBreaks(QUtf8StringView cell, QByteArray& out)
{
    const qsizetype from = out.size();
    out.append(cell.data(), cell.size());
    std::replace_if(out.begin() + from, out.end(), IsBreak, ' ');
}

bool HasLineBreak(QUtf8StringView cell)
{
    return std::any_of(cell.data(), cell.data() + cell.size(),
                       [](char c) { return c == '\r' || c == '\n'; });
}

// The percentage of a "Done?" cell read as a number (`ok` false when it is none).
int CompletionPercent(bool ok, double value)
{
    if (!ok || !std::isfinite(value))
        return 0;
    if (value < 1)
        value *= 100;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (std::fabs(rounded) > double(std::numeric_limits<int>::max()))
        return 0;
    return int(rounded);
}

}  // namespace

bool IsBlankTaskFields(const QStringList& row)
{
    for (int f = Col(TaskField::TaskName); f <= Col(TaskField::Priority) && f < row.size(); ++f) {
        if (!row[f].isEmpty())
            return false;
    }
    return true;
}

std::optional<ImportField> ImportFieldFromName(QStringView name)
{
    for (int f = 0; f < ImportFieldCount; ++f) {
        if (name.trimmed().compare(QLatin1String(Names[size_t(f)]), Qt::CaseInsensitive) == 0)
            return ImportField(f);
    }
    return std::nullopt;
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
    const bool ok = ParseDayNumber(cell, value);
    // The usual percentages share one text each, as a loaded tasks file does.
    static const QStringList percents = [] {
        QStringList texts;
        for (int p = 0; p <= 100; ++p)
            texts.append(QString::number(p));
        return texts;
    }();
    const int percent = CompletionPercent(ok, value);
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

const std::string& ImportConversion::DueText(QUtf8StringView cell) const
{
    dueKey.assign(cell.data(), size_t(cell.size()));
    auto known = dueTexts.find(dueKey);
    if (known == dueTexts.end()) {
        if (dueTexts.size() >= RememberedDates)
            dueTexts.clear();
        known = dueTexts.emplace(dueKey, ParseDueDate(DecodeStoredText(cell)).toStdString()).first;
    }
    return known->second;
}

QString ImportConversion::DueDate(QStringView cell) const
{
    const QByteArray utf8 = cell.toUtf8();
    return QString::fromStdString(DueText(QUtf8StringView(utf8)));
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

void ImportConversion::AppendCell(ImportField field, QUtf8StringView cell, QByteArray& out) const
{
    switch (field) {
    case ImportField::Done: {
        double value = 0;
        const bool ok = ParseDayNumber(cell, value);
        char digits[16];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, CompletionPercent(ok, value));
        out.append(digits, end.ptr - digits);
        return;
    }
    case ImportField::DueDate: {
        const std::string& due = DueText(cell);
        out.append(due.data(), qsizetype(due.size()));
        return;
    }
    case ImportField::Notes:
        if (HasLineBreak(cell)) {
            out += EncodeNotesText(DecodeStoredText(cell)).toUtf8();
            return;
        }
        break;
    default:
        break;
    }
    AppendWithoutBreaks(cell, out);
}

QString ImportConversion::Cell(ImportField field, const QString& cell) const
{
    const QByteArray utf8 = cell.toUtf8();
    QByteArray out;
    AppendCell(field, QUtf8StringView(utf8), out);
    return DecodeStoredText(QUtf8StringView(out));
}

QString ConvertDueDate(QStringView cell, const QDate& today, const QLocale& locale)
{
    return ImportConversion(today, locale).DueDate(cell);
}

void SetImportProbe(void (*probe)(int tasks))
{
    importProbe = probe;
}

ImportBuilder::ImportBuilder(const FieldColumnMap& map, const QDate& today, const QLocale& locale)
    : conversion(today, locale)
    , added(TaskTableColumns)
{
    columns.fill(-1);
    for (int f = 0; f < ImportFieldCount; ++f)
        columns[size_t(TaskColumns[size_t(f)])] = map[size_t(f)];
    added.ClearRows();
}

ImportBuilder::~ImportBuilder() = default;

void ImportBuilder::Add(std::span<const QUtf8StringView> cells)
{
    // Text in columns without a pair makes no task, as a blank line makes none.
    const bool pairedBlank = std::all_of(columns.begin(), columns.end(), [&cells](int column) {
        return column < 0 || column >= qsizetype(cells.size()) ||
               IsBlankRecord(cells.subspan(size_t(column), 1));
    });
    if (pairedBlank)
        return;
    if (importProbe)
        importProbe(count.rows);
    text.clear();
    ends.clear();
    uint32_t kept = 0;
    for (int t = 0; t < ImportFieldCount; ++t) {
        if (t > 0)
            text += '\t';
        const qsizetype start = text.size();
        const ImportField field = FieldOfTask[size_t(t)];
        const int column = columns[size_t(t)];
        if (column >= 0)
            conversion.AppendCell(
                field, column < qsizetype(cells.size()) ? cells[size_t(column)] : QUtf8StringView(),
                text);
        else if (field == ImportField::Done)
            text += '0';  // a task is not done unless the file says so
        ends.push_back(uint32_t(text.size()));
        if (text.size() > start)
            kept = uint32_t(t + 1);
    }
    // A row holds its cells up to the last one with text, as one set cell by cell does.
    added.AppendStoredRow(text.constData(), ends[kept - 1], ends.data(), kept);
    ++count.rows;
    auto empty = [this](int t) { return ends[size_t(t)] == ends[size_t(t) - 1] + 1; };
    if (!(empty(Col(TaskField::TaskName)) && empty(Col(TaskField::Due)) &&
          empty(Col(TaskField::Project)) && empty(Col(TaskField::Priority))))
        ++count.tasks;
}

ImportCount ImportBuilder::Finish(StringTable& mainGrid)
{
    const ImportCount done = count;
    if (done.rows == 0)
        return done;
    // The new rows share their text with the built ones; the table is replaced only when the
    // whole new order stands.
    StringTable merged(mainGrid.DeclaredWidth());
    merged.ClearRows();
    merged.Reserve(done.rows + mainGrid.RowCount());
    for (int r = done.rows - 1; r >= 0; --r)
        merged.AppendSharedRow(added, r, -1);
    for (int r = 0; r < mainGrid.RowCount(); ++r)
        merged.AppendSharedRow(mainGrid, r, mainGrid.Origin(r));
    merged.SetCurrentRow(0);
    // Nothing that can fail comes after this.
    mainGrid = std::move(merged);
    added.ClearRows();
    count = ImportCount();
    return done;
}

ImportCount ImportRows(StringTable& mainGrid, const StringTable& fileRows, int firstDataRow,
                       const FieldColumnMap& map, const QDate& today, const QLocale& locale)
{
    if (!HasPairs(map))
        return ImportCount();
    ImportBuilder builder(map, today, locale);
    std::vector<QUtf8StringView> cells;
    for (int r = std::max(0, firstDataRow - 1); r < fileRows.RowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < fileRows.CellCount(r); ++c)
            cells.push_back(fileRows.CellView(c, r));
        builder.Add(cells);
    }
    return builder.Finish(mainGrid);
}

void InsertRowsAtTop(StringTable& table, const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return;
    // A new table that shares the old rows' text, put in place only when it stands whole, so
    // that memory running out on the way changes nothing.
    StringTable merged(table.DeclaredWidth());
    merged.ClearRows();
    merged.Reserve(int(rows.size()) + table.RowCount());
    for (const QStringList& cells : rows) {
        // Up to the last cell with text, as a row set cell by cell holds them.
        qsizetype kept = cells.size();
        while (kept > 0 && cells[kept - 1].isEmpty())
            --kept;
        merged.AppendRow(kept == cells.size() ? cells : cells.first(kept));
    }
    for (int r = 0; r < table.RowCount(); ++r)
        merged.AppendSharedRow(table, r, table.Origin(r));
    merged.SetCurrentRow(0);
    table = std::move(merged);
}

bool ReadImportRows(QIODevice& file, QChar separator, StringTable& rows, QString* error)
{
    DelimitedReader reader(file, separator);
    StringTable read(0);
    read.ClearRows();
    QByteArray text;
    std::vector<uint32_t> ends;
    QStringList decoded;
    while (reader.Next()) {
        const std::span<const QUtf8StringView> cells = reader.Cells();
        text.clear();
        ends.clear();
        bool breaks = false;
        for (const QUtf8StringView cell : cells) {
            if (!ends.empty())
                text += '\t';
            text.append(cell.data(), cell.size());
            ends.push_back(uint32_t(text.size()));
            breaks = breaks || std::any_of(cell.data(), cell.data() + cell.size(), IsBreak);
        }
        if (!breaks) {
            read.AppendStoredRow(text.constData(), uint32_t(text.size()), ends.data(),
                                 uint32_t(ends.size()));
            continue;
        }
        // A quoted cell may hold a TAB or a line break: the table keeps it as set by code.
        decoded.clear();
        for (const QUtf8StringView cell : cells)
            decoded.append(DecodeStoredText(cell));
        read.AppendRow(decoded);
    }
    if (!reader.Error().isEmpty()) {
        if (error)
            *error = reader.Error();
        return false;
    }
    if (read.RowCount() == 0)
        read.SetRowCount(1);
    rows = std::move(read);
    return true;
}

int ImportColumnCount(const StringTable& rows)
{
    int columns = 0;
    for (int r = 0; r < rows.RowCount(); ++r)
        columns = std::max(columns, rows.CellCount(r));
    return columns;
}
