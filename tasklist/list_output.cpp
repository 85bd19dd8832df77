#include "tasklist/list_output.h"

#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_settings.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {
const char* const KindNames[ColumnKind::Count] = {"completed", "name",     "due", "project",
                                                  "priority",  "assignee", "time"};
const char* const DeadlineNames[8] = {"all",  "none",     "today", "tomorrow",
                                      "week", "nextweek", "month", "recurring"};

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

QString FormatTsv(const StringTable& view, int rows, bool withRow)
{
    QString out;
    out.reserve(qsizetype(rows) * 64);
    for (int r = 0; r < rows; ++r) {
        if (withRow)
            out += QString::number(view.Origin(r)) + u'\t';
        for (int f = 0; f < TaskTableColumns; ++f) {
            if (f > 0)
                out += u'\t';
            out += view.Cell(f, r);
        }
        out += u'\n';
    }
    return out;
}

QString FormatTable(const StringTable& view, int rows, bool withRow)
{
    const int kinds[] = {ColumnKind::Completed, ColumnKind::TaskName, ColumnKind::DueDate,
                         ColumnKind::Time,      ColumnKind::Project,  ColumnKind::Priority,
                         ColumnKind::Assign};
    QList<QStringList> lines;
    lines.reserve(rows + 1);
    QStringList header;
    if (withRow)
        header.append(QStringLiteral("Row"));
    for (int kind : kinds)
        header.append(ColumnCaption(kind));
    lines.append(header);
    DueTexts due;
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        if (withRow)
            line.append(QString::number(view.Origin(r)));
        const QString& dueCell = view.Cell(TaskField::Due, r);
        line << CompletionText(view.Cell(TaskField::Completion, r))
             << view.Cell(TaskField::TaskName, r) << due.Date(dueCell) << due.Time(dueCell)
             << view.Cell(TaskField::Project, r) << view.Cell(TaskField::Priority, r)
             << view.Cell(TaskField::Assignee, r);
        lines.append(line);
    }
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList& line : lines) {
        for (int c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    }
    qsizetype lineWidth = 0;
    for (qsizetype w : widths)
        lineWidth += w + 2;
    QString out;
    out.reserve(lines.size() * (lineWidth + 1));
    for (const QStringList& line : lines) {
        // Empty trailing columns would leave blanks at the end of the line.
        qsizetype last = line.size() - 1;
        while (last > 0 && line[last].isEmpty())
            --last;
        for (qsizetype c = 0; c <= last; ++c) {
            if (c > 0)
                out.append(QLatin1String("  "));
            out.append(line[c]);
            if (c < last)
                out.resize(out.size() + widths[c] - line[c].size(), u' ');
        }
        out.append(u'\n');
    }
    return out;
}
}  // namespace

int ColumnKindFromName(QStringView name)
{
    return IndexOfName(KindNames, name);
}

int DeadlineChoiceFromName(QStringView name)
{
    return IndexOfName(DeadlineNames, name);
}

bool ParseSortOption(QStringView option, int& kind, bool& ascending)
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
    return kind >= 0;
}

bool ParseThreeLevelOption(QStringView option, int keys[3], bool ascending[3], QString* error)
{
    const QList<QStringView> parts = option.split(u',');
    if (parts.size() > 3) {
        if (error)
            *error = QStringLiteral("at most three sort keys");
        return false;
    }
    int parsed[3] = {-1, -1, -1};
    bool up[3] = {true, true, true};
    for (int i = 0; i < int(parts.size()); ++i) {
        if (!ParseSortOption(parts[i], parsed[i], up[i])) {
            if (error)
                *error = QStringLiteral("unknown sort key ") + parts[i].toString();
            return false;
        }
        for (int j = 0; j < i; ++j) {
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
    LoadSortSettings(ws.Store(), s);
    if (options.savedView)
        LoadFilterSettings(ws.Store(), f, today);
    else
        f = FilterState{};
    if (options.hasProjects)
        f.ProjectFilter.Assign(options.projects);
    if (options.hasAssignees)
        f.AssigneeFilter.Assign(options.assignees);
    if (options.deadline >= 0) {
        f.DeadlineChoice = options.deadline;
        ApplyDeadlineChoice(f, options.deadline, today);
    }
    if (options.hideCompleted)
        f.ShowChecked = false;
    switch (options.order) {
    case ListOptions::Order::Stored:
        break;
    case ListOptions::Order::HeaderClick:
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

QString FormatTaskList(const Workspace& ws, const ListOptions& options)
{
    const StringTable& view = ws.MirrorGrid;
    const int rows = ViewTaskCount(view) == 0 ? 0 : view.RowCount();
    return options.format == ListOptions::Format::Table ? FormatTable(view, rows, options.withRow)
                                                        : FormatTsv(view, rows, options.withRow);
}

QString ListTasks(Workspace& ws, const ListOptions& options)
{
    ApplyListOptions(ws, options);
    RebuildView(ws, false);
    return FormatTaskList(ws, options);
}
