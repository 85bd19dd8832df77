#include "tasklist/view_builder.h"

#include "base/date_texts.h"
#include "platform/time_source.h"
#include "store/day_number.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/task_rows.h"
#include "store/workspace.h"
#include "tasklist/view_sort.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {
constexpr double RecurringOnly = 0;
constexpr int WidthPadding = 6;

bool PassesDeadline(const StringTable& table, int row, double limit)
{
    if (limit == RecurringOnly)
        return TaskRecord(table, row).recurs();
    if (limit >= AllDates)
        return true;
    const int dueDay = WholeDay(TaskRecord(table, row).dueDay().value_or(NoDueDate));
    if (limit == NoDueDate)
        return dueDay >= NoDueDay;
    return dueDay <= limit;
}

// Whether cells name an entry of a list, each distinct text looked up once: projects and
// assignees repeat, and a name beyond ASCII is case-folded for each lookup. The cells must
// stay as they are while this lives.
class NameMatches {
public:
    explicit NameMatches(const NameList& list)
        : list(list)
    {
    }
    bool operator()(QUtf8StringView cell)
    {
        const std::string_view text(cell.data(), size_t(cell.size()));
        if (const auto it = known.find(text); it != known.end())
            return it->second;
        const bool in = list.Contains(cell);
        known.emplace(text, in);
        return in;
    }

private:
    const NameList& list;
    std::unordered_map<std::string_view, bool> known;
};

struct FilterMatch {
    explicit FilterMatch(const FilterState& filter)
        : filter(filter)
        , projects(filter.ProjectFilter)
        , assignees(filter.AssigneeFilter)
    {
    }
    const FilterState& filter;
    NameMatches projects;
    NameMatches assignees;
};

bool PassesFilter(FilterMatch& match, const StringTable& table, int row)
{
    const FilterState& filter = match.filter;
    if (!filter.ShowChecked && TaskRecord(table, row).completed())
        return false;
    if (!filter.ProjectFilter.IsEmpty() && !match.projects(table.CellView(TaskField::Project, row)))
        return false;
    if (!filter.AssigneeFilter.IsEmpty() &&
        !match.assignees(table.CellView(TaskField::Assignee, row)))
        return false;
    return PassesDeadline(table, row, filter.DeadlineLimit);
}

// The widest due-date and due-time texts of the view, each text measured once: a large list
// has far fewer distinct days and times than tasks.
class DueWidths {
public:
    explicit DueWidths(const TextMeasure& measure)
        : measure(measure)
    {
    }

    void Add(QUtf8StringView cell, int& dueWidth, int& timeWidth)
    {
        double due;
        if (!ParseDayNumber(cell, due))
            return;
        const int day = WholeDay(due);
        if (day != NoDueDay) {
            auto it = dates.constFind(day);
            if (it == dates.cend())
                it = dates.insert(day, measure(ShortDateText(DayToDate(due), locale)));
            dueWidth = std::max(dueWidth, *it + WidthPadding);
        }
        const QTime time = DayToTime(due);
        const int ms = time.msecsSinceStartOfDay();
        if (ms != 0) {
            auto it = times.constFind(ms);
            if (it == times.cend())
                it = times.insert(ms, measure(locale.toString(time, QLocale::ShortFormat)));
            timeWidth = std::max(timeWidth, *it + WidthPadding);
        }
    }

private:
    const TextMeasure& measure;
    QLocale locale;
    QString dateFormat = ShortDateFormat(locale);
    QHash<int, int> dates;
    QHash<int, int> times;
};

// Clears the flag whatever happens in between, so the list never stays blank.
class RefreshingFlag {
public:
    explicit RefreshingFlag(Workspace& ws)
        : ws(ws)
    {
        ws.ViewRefreshing = true;
    }
    ~RefreshingFlag() { ws.ViewRefreshing = false; }
    RefreshingFlag(const RefreshingFlag&) = delete;
    RefreshingFlag& operator=(const RefreshingFlag&) = delete;

private:
    Workspace& ws;
};
}  // namespace

void FilterTasks(Workspace& ws, const TextMeasure& measure)
{
    ws.DueTextWidth = 0;
    ws.TimeTextWidth = 0;
    RemoveBlankRows(ws.tasks);
    const StringTable& tasks = ws.tasks;
    StringTable& view = ws.view;
    const int current = view.CurrentRow();
    view.ClearRows();
    view.Reserve(tasks.RowCount());
    std::optional<DueWidths> widths;
    if (measure)
        widths.emplace(measure);
    // Each passing task goes in front of the ones before it: the view starts in reverse
    // task-table order, and the sort puts it in display order. The rows' text is shared.
    FilterMatch match(ws.Filter);
    for (int r = tasks.RowCount() - 1; r >= 0; --r) {
        if (!PassesFilter(match, tasks, r))
            continue;
        view.AppendSharedRow(tasks, r, r);
        if (widths)
            widths->Add(tasks.CellView(TaskField::Due, r), ws.DueTextWidth, ws.TimeTextWidth);
    }
    // The task table has no blank rows left, so neither has the view; only the blank row of an
    // empty task table can pass, and then it is the view's one row.
    if (view.RowCount() == 0)
        view.SetRowCount(1);
    view.SetCurrentRow(std::min(current, view.RowCount() - 1));
}

void FilterTasks(const StringTable& tasks, const FilterState& filter, StringTable& into)
{
    into.SetRowCount(1);
    into.Clear();
    int out = 0;
    FilterMatch match(filter);
    for (int r = tasks.RowCount() - 1; r >= 0; --r) {
        if (IsBlankTaskRow(tasks, r) || !PassesFilter(match, tasks, r))
            continue;
        if (out > 0)
            into.SetRowCount(out + 1);
        for (int f = 0; f < TaskTableColumns; ++f)
            into.SetCell(f, out, tasks.Cell(f, r));
        ++out;
    }
}

void SortView(Workspace& ws)
{
    const SortState& s = ws.Sort;
    if (s.AdvancedSort)
        SortThreeLevel(ws.view, s.Keys, s.Ascending);
    else
        SortSingleColumn(ws.view, s.SortColumn, s.SortAscending);
}

int ViewTaskCount(const StringTable& view)
{
    if (view.RowCount() > 1)
        return view.RowCount();
    // A row without name, due date, project and priority is no task, whatever else it holds.
    return IsBlankTaskRow(view, 0) ? 0 : 1;
}

int MoveNewTaskToTop(Workspace& ws)
{
    StringTable& view = ws.view;
    const StringTable& tasks = ws.tasks;
    if (IsBlankTaskRow(tasks, 0))
        return -1;  // no task to bring up
    for (int r = 0; r < view.RowCount(); ++r) {
        bool same = true;
        for (int f = Col(TaskField::Completion); f <= Col(TaskField::Assignee) && same; ++f)
            same = view.CellView(f, r) == tasks.CellView(f, 0);
        if (!same)
            continue;
        view.MoveRow(r, 0);
        view.SetCurrentRow(0);
        return r;
    }
    return -1;
}

ViewRebuild RebuildView(Workspace& ws, bool moveNewTaskToTop, const TextMeasure& measure)
{
    {
        RefreshingFlag refreshing(ws);
        FilterTasks(ws, measure);
        SortView(ws);
    }
    ViewRebuild result;
    result.taskCount = ViewTaskCount(ws.view);
    if (moveNewTaskToTop)
        result.movedRow = MoveNewTaskToTop(ws);
    return result;
}

double DeadlineLimitFor(int choice, const QDate& today)
{
    const double day = DateToDay(today);
    const int weekday = DayOfWeekSundayFirst(today);
    switch (choice) {
    case 0:
        return AllDates;
    case 1:
        return NoDueDate;
    case 2:
        return day;
    case 3:
        return day + 1;
    case 4:
        return day + 7 - weekday;  // the coming Saturday, today on a Saturday
    case 5:
        return day + 14 - weekday;
    case 6:
        return DateToDay(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
    case 7:
        return RecurringOnly;
    default:
        return -1;
    }
}

void ApplyDeadlineChoice(FilterState& filter, int choice, const QDate& today)
{
    const double limit = DeadlineLimitFor(choice, today);
    if (limit >= 0)
        filter.DeadlineLimit = limit;
}

QString ShortDueDateText(QStringView due)
{
    double value;
    if (!ParseDayNumber(due, value) || WholeDay(value) == NoDueDay)
        return QString();
    return ShortDateText(DayToDate(value));
}

bool IsTaskOverdue(const QString& due, const TimeSource& time)
{
    const double value = ParseDue(due);
    if (value >= NoDueDate)
        return false;
    return ChronologicalDay(value) < ChronologicalDay(DateTimeToDay(time.Now()));
}

QString ShortDueTimeText(QStringView due)
{
    double value;
    if (!ParseDayNumber(due, value))
        return QString();
    const QTime time = DayToTime(value);
    if (time.msecsSinceStartOfDay() == 0)
        return QString();
    return QLocale().toString(time, QLocale::ShortFormat);
}
