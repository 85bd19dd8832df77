/*
 * Applies the `list` options to a workspace's filter and sort order and prints the built view as
 * TAB-separated rows or an aligned table. ListTasks keeps the order the rest relies on: the
 * options go into ws.Filter and ws.Sort, RebuildView runs, and only then is ws.view read.
 * FormatTaskList does the last step alone, so it prints the view as it was last built. The name
 * parsers turn command-line words into the values that ListOptions carries.
 */
#include "tasklist/list_output.h"

#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/cli_text.h"
#include "store/day_number.h"
#include "store/output_buffer.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_settings.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
// A name's position is the number given to ColumnKindFromNumber, so "due" means 2; moving an entry
// changes what the word selects.
const char* const KindNames[ColumnKindCount] = {"completed", "name",     "due", "project",
                                                "priority",  "assignee", "time"};
// The position is the deadline choice itself: "week" gives 4.
const char* const DeadlineNames[8] = {"all",  "none",     "today", "tomorrow",
                                      "week", "nextweek", "month", "recurring"};

// The match is exact, case included: "Due" is not "due" and gives -1.
template <size_t N> int IndexOfName(const char* const (&names)[N], QStringView name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return int(i);
    }
    return -1;
}

QString CompletionText(const QString& completion)
{
    // No progress shows as a blank cell, whether stored as empty or as "0"; "50" becomes "50%".
    if (completion.isEmpty() || completion == QLatin1String("0"))
        return QString();
    return completion + u'%';
}

// Date and time texts of Due cells, formatted once per distinct value.
class DueTexts {
public:
    const QString& Date(const QString& due) { return Lookup(dates, due, ShortDueDateText); }
    const QString& Time(const QString& due) { return Lookup(times, due, ShortDueTimeText); }

private:
    // The reference points into the cache, and a later insert may move the entry, so the caller
    // has to copy the text at once, as FormatTable does.
    static const QString& Lookup(QHash<QString, QString>& cache, const QString& due,
                                 QString (*format)(QStringView))
    {
        auto it = cache.constFind(due);
        if (it == cache.cend())
            it = cache.insert(due, format(due));
        return *it;
    }
    QHash<QString, QString> dates;
    QHash<QString, QString> times;
};

constexpr char Esc = 0x1B;

bool IsControl(char32_t c)
{
    // Covers 0x00 to 0x1F, and 0x7F to 0x9F; 0xA0, the no-break space, passes.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

QByteArray FormatTsv(const StringTable& view, int rows, bool withRow, bool raw,
                     const std::function<void(QByteArrayView)>* sink)
{
    // Without a sink the whole text is gathered here, so the size starts from the stored text plus
    // 16 bytes a row.
    OutputBuffer out(sink ? 0 : view.StoredTextSize() + qsizetype(rows) * 16, sink);
    for (int r = 0; r < rows; ++r) {
        // A sorted view visits its rows all over memory: they are asked for ahead.
        view.Prefetch(r + 16, false);
        view.Prefetch(r + 8, true);
        bool breaks = false;
        const std::string_view text = view.RowText(r, TaskTableColumns, &breaks);
        // The row number, the escaped text and the TABs of the empty cells at the end.
        char* at = out.Room(CliEscapedRoom(qsizetype(text.size())) + TaskTableColumns + 16);
        if (withRow) {
            // A 32-bit number takes at most 11 characters, so 12 are enough; with its TAB and the
            // line's LF it stays within the 16 spare bytes requested above.
            at = std::to_chars(at, at + 12, view.Origin(r)).ptr;
            *at++ = '\t';
        }
        if (raw) {
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        } else if (!breaks) {
            // The row text still holds the TABs between its cells, and these must come out as
            // TABs, unlike those in the cell-by-cell branch below.
            at = WriteCliEscaped(at, text.data(), qsizetype(text.size()), true);
        } else {
            // A cell set by code may hold a TAB of its own, which is escaped like any control.
            for (int f = 0; f < view.CellCount(r) && f < TaskTableColumns; ++f) {
                if (f > 0)
                    *at++ = '\t';
                const QUtf8StringView cell = view.CellView(f, r);
                at = WriteCliEscaped(at, cell.data(), cell.size());
            }
        }
        const int kept = std::min(view.CellCount(r), TaskTableColumns);
        // Every line ends up with the same number of TABs. With 11 columns, a row of 3 cells has
        // written 2 and gets 8 more; a row of no cells gets all 10.
        const int tabs = TaskTableColumns - 1 - std::max(kept - 1, 0);
        std::memset(at, '\t', size_t(tabs));
        at += tabs;
        *at++ = '\n';
        // Room was asked for the worst case; `at` tells how much of it was really written.
        out.Commit(at);
    }
    return out.Take();
}

// A cell as the table shows it: line ends as a mark, no other control characters.
QString Shown(const QString& cell)
{
    QString shown;
    shown.reserve(cell.size());
    for (QChar c : cell) {
        // ESC is itself below 0x20, so it must be tested before IsControl or the line ends would
        // vanish.
        if (c.unicode() == char16_t(Esc))
            shown.append(QStringLiteral(" \u23CE "));
        else if (!IsControl(c.unicode()))
            shown.append(c);
    }
    return shown;
}

QByteArray FormatTable(const StringTable& view, int rows, bool withRow)
{
    // This order must match the cells appended for each row below, or captions and values part
    // ways. Two of the columns, date and time, come from the one Due cell.
    const ColumnKind kinds[] = {ColumnKind::Completed, ColumnKind::TaskName, ColumnKind::DueDate,
                                ColumnKind::Time,      ColumnKind::Project,  ColumnKind::Priority,
                                ColumnKind::Assign};
    QList<QStringList> lines;
    lines.reserve(rows + 1);
    QStringList header;
    if (withRow)
        header.append(QStringLiteral("Row"));
    for (ColumnKind kind : kinds)
        header.append(ColumnCaption(kind));
    lines.append(header);
    DueTexts due;
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        if (withRow)
            line.append(QString::number(view.Origin(r)));
        const QString& dueCell = view.Cell(TaskField::Due, r);
        line << Shown(CompletionText(view.Cell(TaskField::Completion, r)))
             << Shown(view.Cell(TaskField::TaskName, r)) << due.Date(dueCell) << due.Time(dueCell)
             << Shown(view.Cell(TaskField::Project, r)) << Shown(view.Cell(TaskField::Priority, r))
             << Shown(view.Cell(TaskField::Assignee, r));
        lines.append(line);
    }
    // The lines are collected first because a column's width depends on all of its cells.
    return AlignColumns(lines).toUtf8();
}
}  // namespace

ColumnKind ColumnKindFromName(QStringView name)
{
    // An unknown name arrives as -1, has no kind and so becomes None.
    return ColumnKindFromNumber(IndexOfName(KindNames, name)).value_or(ColumnKind::None);
}

int DeadlineChoiceFromName(QStringView name)
{
    return IndexOfName(DeadlineNames, name);
}

// "due:desc" gives the kind of "due" with ascending false, and plain "due" leaves it true. "due:"
// fails, since an empty direction is neither word. The outputs count only when the result is true,
// because ascending is set before anything is checked.
bool ParseSortOption(QStringView option, ColumnKind& kind, bool& ascending)
{
    QStringView name = option;
    ascending = true;
    const qsizetype colon = option.indexOf(u':');
    if (colon >= 0) {
        name = option.left(colon);
        const QStringView direction = option.mid(colon + 1);
        if (direction == QLatin1String("desc"))
            ascending = false;
        else if (direction != QLatin1String("asc"))
            return false;
    }
    kind = ColumnKindFromName(name);
    return IsColumnKind(kind);
}

bool ParseThreeLevelOption(QStringView option, ColumnKind keys[3], bool ascending[3],
                           QString* error)
{
    // Empty parts are kept, so "due," has a second, empty key and is refused as unknown.
    const QList<QStringView> parts = option.split(u',');
    if (parts.size() > 3) {
        if (error)
            *error = QStringLiteral("at most three sort keys");
        return false;
    }
    // Parsing goes into local arrays, so a failure at any key leaves the caller's arrays as they
    // were.
    ColumnKind parsed[3] = {NoSortKey, NoSortKey, NoSortKey};
    bool up[3] = {true, true, true};
    for (int i = 0; i < int(parts.size()); ++i) {
        if (!ParseSortOption(parts[i], parsed[i], up[i])) {
            if (error)
                *error = QStringLiteral("unknown sort key ") + parts[i].toString();
            return false;
        }
        for (int j = 0; j < i; ++j) {
            // Only the kinds are compared: "due,due:desc" is refused although the directions
            // differ.
            if (parsed[j] == parsed[i]) {
                if (error)
                    *error = QStringLiteral("the same sort key is given twice");
                return false;
            }
        }
    }
    std::copy(parsed, parsed + 3, keys);
    std::copy(up, up + 3, ascending);
    return true;
}

void ApplyListOptions(Workspace& ws, const ListOptions& options)
{
    const QDate today = ws.Time().Today();
    FilterState& f = ws.Filter;
    SortState& s = ws.Sort;
    // Loaded whatever the options say, since Order::Stored below changes nothing and relies on it.
    LoadSortSettings(ws.Store(), s);
    if (options.savedView)
        LoadFilterSettings(ws.Store(), f, today);
    else
        f = FilterState{};
    if (options.hasProjects)
        f.ProjectFilter.Assign(options.projects);
    if (options.hasAssignees)
        f.AssigneeFilter.Assign(options.assignees);
    // Given options come after the load or reset above, so they override it. 0 is a real choice
    // and is applied; only a negative value leaves the deadline alone.
    if (options.deadline >= 0) {
        f.DeadlineChoice = options.deadline;
        ApplyDeadlineChoice(f, options.deadline, today);
    }
    // This can only hide completed tasks; without the option, ShowChecked stays as loaded or
    // reset.
    if (options.hideCompleted)
        f.ShowChecked = false;
    switch (options.order) {
    case ListOptions::Order::Stored:
        break;
    case ListOptions::Order::HeaderClick:
        // The stored settings may have the three-level sort switched on, so each given order sets
        // this flag explicitly.
        s.AdvancedSort = false;
        s.SortColumn = options.sortColumn;
        s.SortAscending = options.sortAscending;
        break;
    case ListOptions::Order::ThreeLevel:
        s.AdvancedSort = true;
        std::copy(options.keys, options.keys + 3, s.Keys);
        std::copy(options.ascending, options.ascending + 3, s.Ascending);
        break;
    }
}

QByteArray EscapedCellText(const QString& cell)
{
    const QByteArray utf8 = cell.toUtf8();
    QByteArray out(CliEscapedRoom(utf8.size()), Qt::Uninitialized);
    // The array is made for the worst case, then cut to the distance the writer advanced.
    out.truncate(WriteCliEscaped(out.data(), utf8.constData(), utf8.size()) - out.data());
    return out;
}

namespace {
QByteArray WriteTaskList(const Workspace& ws, const ListOptions& options,
                         const std::function<void(QByteArrayView)>* sink)
{
    const StringTable& view = ws.view;
    // A view without tasks can still have its blank row, so RowCount alone would print one line
    // too many. The table format then prints just its header.
    const int rows = ViewTaskCount(view) == 0 ? 0 : view.RowCount();
    if (options.format == ListOptions::Format::Table) {
        // The table reaches a sink as one piece, unlike the TSV and raw rows, and the returned
        // array is then empty.
        QByteArray table = FormatTable(view, rows, options.withRow);
        if (!sink)
            return table;
        (*sink)(table);
        return QByteArray();
    }
    return FormatTsv(view, rows, options.withRow, options.format == ListOptions::Format::Raw, sink);
}
}  // namespace

QByteArray FormatTaskList(const Workspace& ws, const ListOptions& options)
{
    return WriteTaskList(ws, options, nullptr);
}

QByteArray ListTasks(Workspace& ws, const ListOptions& options)
{
    ApplyListOptions(ws, options);
    RebuildView(ws, false);
    return FormatTaskList(ws, options);
}

void ListTasks(Workspace& ws, const ListOptions& options,
               const std::function<void(QByteArrayView)>& sink)
{
    ApplyListOptions(ws, options);
    RebuildView(ws, false);
    // The result is dropped because the text has already gone to the sink, which is used only
    // during this call.
    WriteTaskList(ws, options, &sink);
}
