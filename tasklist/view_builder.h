#pragma once

#include <QString>
#include <functional>

class Workspace;
struct FilterState;
class QDate;

// Measures a text in the list's font, for the column widths; empty when nothing measures.
using TextMeasure = std::function<int(const QString&)>;

// The result of one rebuild of the view table.
struct ViewRebuild {
    int taskCount = 0;  // tasks in the view (0 for the blank row of an empty view)
    int movedRow = -1;  // the view row moved to the top by MoveNewTaskToTop, or -1
};

// The core of RefreshView: filters MainGrid into MirrorGrid, sorts it by the workspace's sort
// state, and, when `moveNewTaskToTop`, moves the view row of task-table row 0 to the top.
ViewRebuild RebuildView(Workspace& ws, bool moveNewTaskToTop, const TextMeasure& measure = {});

// Sets DeadlineLimit for a deadline choice 0..7; other values leave it unchanged.
void ApplyDeadlineChoice(FilterState& filter, int choice, const QDate& today);
