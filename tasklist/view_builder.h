#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

class TimeSource;
struct TaskChange;
class Workspace;
class StringTable;
struct FilterState;
class QDate;

// Measures a text in the list's font, for the column widths; empty when nothing measures.
using TextMeasure = std::function<int(const QString&)>;

// The result of one rebuild of the view table.
struct ViewRebuild {
    int taskCount = 0;    // tasks in the view (0 for the blank row of an empty view)
    int movedRow = -1;    // the view row moved to the top by MoveNewTaskToTop, or -1
    int removedRow = -1;  // the view row an in-place update took out, or -1
};

// The core of RefreshView: filters the task table into the view table, sorts it by the workspace's
// sort state, and, when `moveNewTaskToTop`, moves the view row of task-table row 0 to the top.
ViewRebuild RebuildView(Workspace& ws, bool moveNewTaskToTop, const TextMeasure& measure = {});

// Brings the view up to date after the change of one task as RebuildView(ws, false, measure)
// would, without filtering and sorting every task again: the view row of a deleted task goes
// and the origins after it shift, a changed task's row is placed again. The view must be what
// a rebuild made before the change (and nothing else changed since). Returns the rebuild's
// result, or nothing, having changed nothing, when it cannot tell (another kind of change,
// small tables, a view that does not match the tasks).
std::optional<ViewRebuild> UpdateViewInPlace(Workspace& ws, const TaskChange& change,
                                             const TextMeasure& measure = {});

// The steps of a rebuild, for callers that need only one of them.
// Copies the tasks that pass the filter into the view table, in reverse task-table order, each view
// row remembering its task-table row; measures DueTextWidth and TimeTextWidth when `measure`.
void FilterTasks(Workspace& ws, const TextMeasure& measure = {});
// The same selection from any task table into any view table, leaving the tasks untouched
// (the reports filter into a table of their own).
void FilterTasks(const StringTable& tasks, const FilterState& filter, StringTable& into);
// Sorts the view table by the three-level sort or the header-click sort, whichever is in force.
void SortView(Workspace& ws);
// The number of tasks a view holds: its row count, but 0 for the blank row of an empty view.
int ViewTaskCount(const StringTable& view);
// Moves the first view row equal in fields 0-7 to task-table row 0 to the top and makes it
// current; returns the row it came from, or -1 when none matched.
int MoveNewTaskToTop(Workspace& ws);

// The limit a deadline choice 0..7 stands for, counted from `today`; -1 for other choices.
double DeadlineLimitFor(int choice, const QDate& today);
// Sets DeadlineLimit for a deadline choice 0..7; other values leave it unchanged.
void ApplyDeadlineChoice(FilterState& filter, int choice, const QDate& today);

// The date and the time of a Due cell in the user's short formats (the date with its four-digit
// year, as the main window shows every date); empty when the task has no due date (or no time
// of day) or the cell does not read as a number.
QString ShortDueDateText(QStringView due);
QString ShortDueTimeText(QStringView due);

// A due moment already past: a task due today without a time (its midnight) is overdue from the
// day's first minute; a task without a due date, or with an unreadable one, never is.
bool IsTaskOverdue(const QString& due, const TimeSource& time);
