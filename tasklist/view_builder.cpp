#include "tasklist/view_builder.h"

#include "base/date_texts.h"
#include "platform/time_source.h"
#include "store/day_number.h"
#include "store/task_change.h"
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

std::optional<ViewRebuild> UpdateViewInPlace(Workspace& ws, const TaskChange& change,
                                             const TextMeasure& measure)
{
    using K = TaskChangeKind;
    StringTable& view = ws.view;
    const StringTable& tasks = ws.tasks;
    const int taskRows = tasks.RowCount();
    // Small tables rebuild at once; an empty view's blank row has no task behind it.
    if (change.moveToTop || taskRows < 2 || view.RowCount() < 2)
        return std::nullopt;
    int gone = -1;    // the old task-table row whose view row goes, if it has one
    int placed = -1;  // the task-table row placed again
    int shiftFrom = 0;
    int shiftTo = -1;  // old origins in [shiftFrom, shiftTo] move by `shift`
    int shift = 0;
    switch (change.kind) {
    case K::Deleted:
        gone = change.row;
        shiftFrom = change.row + 1;
        shiftTo = taskRows;
        shift = -1;
        break;
    case K::Completion:
    case K::RolledOver:
    case K::Changed:
        gone = placed = change.row;
        break;
    case K::Edited:
        if (change.row != 0 || change.fromRow < 0)
            return std::nullopt;
        gone = change.fromRow;
        placed = 0;
        shiftFrom = 0;
        shiftTo = change.fromRow - 1;
        shift = 1;
        break;
    default:
        return std::nullopt;
    }
    if (gone < 0 || gone > taskRows || (placed >= 0 && placed >= taskRows))
        return std::nullopt;
    // A rebuild drops blank task rows from the table: that is no change of one row.
    if (placed >= 0 && IsBlankTaskRow(tasks, placed))
        return std::nullopt;
    auto newOrigin = [&](int origin) {
        return origin >= shiftFrom && origin <= shiftTo ? origin + shift : origin;
    };
    // Every other row must still show its task as the table now holds it.
    int goneRow = -1;
    for (int r = 0; r < view.RowCount(); ++r) {
        const int origin = view.Origin(r);
        if (origin == gone && goneRow < 0) {
            goneRow = r;
            continue;
        }
        const int now = newOrigin(origin);
        if (origin < 0 || now < 0 || now >= taskRows || view.RowKey(r) != tasks.RowKey(now))
            return std::nullopt;
    }

    RefreshingFlag refreshing(ws);
    const int current = view.CurrentRow();
    FilterMatch match(ws.Filter);
    const bool placedPasses = placed >= 0 && PassesFilter(match, tasks, placed);
    bool remeasure = false;
    if (goneRow >= 0) {
        // A task placed again with the same due text leaves the widths as they were.
        const bool sameDue = placedPasses && view.CellView(TaskField::Due, goneRow) ==
                                                 tasks.CellView(TaskField::Due, placed);
        if (measure && !sameDue) {
            int due = 0;
            int time = 0;
            DueWidths(measure).Add(view.CellView(TaskField::Due, goneRow), due, time);
            // The widest text leaving may leave a narrower widest one behind.
            remeasure =
                (due > 0 && due >= ws.DueTextWidth) || (time > 0 && time >= ws.TimeTextWidth);
        }
        view.DeleteRow(goneRow);
    }
    if (shift != 0) {
        for (int r = 0; r < view.RowCount(); ++r)
            view.SetOrigin(r, newOrigin(view.Origin(r)));
    }
    if (placedPasses) {
        const SortState& s = ws.Sort;
        const ViewRowOrder order(s.AdvancedSort, s.SortColumn, s.SortAscending, s.Keys,
                                 s.Ascending);
        // The first row that comes after the placed one.
        int low = 0;
        int high = view.RowCount();
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (order.Compare(view, mid, view.Origin(mid), tasks, placed, placed) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        view.InsertSharedRow(low, tasks, placed);
        view.SetOrigin(low, placed);
        if (measure && !remeasure)
            DueWidths(measure).Add(tasks.CellView(TaskField::Due, placed), ws.DueTextWidth,
                                   ws.TimeTextWidth);
    }
    if (!measure) {
        ws.DueTextWidth = 0;
        ws.TimeTextWidth = 0;
    } else if (remeasure) {
        // No row is wider than the widest text that left: the widths stay as soon as another
        // row is found that is as wide (the usual case, most dates being as wide as each other).
        const int oldDue = ws.DueTextWidth;
        const int oldTime = ws.TimeTextWidth;
        bool dueFound = oldDue == 0;
        bool timeFound = oldTime == 0;
        int due = 0;
        int time = 0;
        DueWidths widths(measure);
        for (int r = 0; r < view.RowCount() && !(dueFound && timeFound); ++r) {
            int rowDue = 0;
            int rowTime = 0;
            widths.Add(view.CellView(TaskField::Due, r), rowDue, rowTime);
            dueFound = dueFound || rowDue >= oldDue;
            timeFound = timeFound || rowTime >= oldTime;
            due = std::max(due, rowDue);
            time = std::max(time, rowTime);
        }
        ws.DueTextWidth = dueFound ? std::max(oldDue, due) : due;
        ws.TimeTextWidth = timeFound ? std::max(oldTime, time) : time;
        // The task placed again may be wider than anything before; the scan may have stopped
        // short of it.
        if (placedPasses)
            widths.Add(tasks.CellView(TaskField::Due, placed), ws.DueTextWidth, ws.TimeTextWidth);
    }
    view.SetCurrentRow(std::min(current, view.RowCount() - 1));
    ViewRebuild result;
    result.taskCount = ViewTaskCount(view);
    result.removedRow = goneRow;
    return result;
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
