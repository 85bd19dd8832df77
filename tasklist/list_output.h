#pragma once

#include "store/workspace.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class Workspace;

// The options of the command line's `list`: the filters and the order of the view, and how the
// rows are printed. Options not given keep what the view would have without them.
struct ListOptions {
    bool savedView = false;  // start from the filters stored in the settings
    bool hasProjects = false;
    QStringList projects;  // an empty name: tasks without a project
    bool hasAssignees = false;
    QStringList assignees;
    int deadline = -1;  // 0..7, -1 = not given
    bool hideCompleted = false;

    enum class Order { Stored, HeaderClick, ThreeLevel };
    Order order = Order::Stored;
    ColumnKind sortColumn = ColumnKind::TaskName;
    bool sortAscending = true;
    ColumnKind keys[3] = {NoSortKey, NoSortKey, NoSortKey};
    bool ascending[3] = {true, true, true};

    // Tsv: the 11 stored cells, escaped; Raw: the same cells exactly as stored; Table: aligned
    // columns for people.
    enum class Format { Tsv, Raw, Table };
    Format format = Format::Tsv;
    bool withRow = false;  // the task-table row as a first column
};

// Names used on the command line: column kinds "completed name due project priority assignee
// time", deadline choices "all none today tomorrow week nextweek month recurring"; None and -1
// when unknown.
ColumnKind ColumnKindFromName(QStringView name);
int DeadlineChoiceFromName(QStringView name);
// "KIND" or "KIND:desc" (also "KIND:asc").
bool ParseSortOption(QStringView option, ColumnKind& kind, bool& ascending);
// One to three sort specs joined by commas; the keys left out are none. False, with the
// reason, for an unknown kind or a kind given twice.
bool ParseThreeLevelOption(QStringView option, ColumnKind keys[3], bool ascending[3],
                           QString* error);

// Sets the workspace's filter and order as the options ask: the stored order unless one is
// given; the stored filters with `savedView`, else every task; then the filter options.
void ApplyListOptions(Workspace& ws, const ListOptions& options);
// The rows of the built view as UTF-8 text, one line per task ended by LF; nothing for the blank
// row of an empty view. Task data never reaches a terminal as control characters: TSV writes
// the notes' line end (ESC) as \n, a backslash as \\ and any other control character as \xHH;
// the table shows line ends as " ⏎ " and drops other control characters; raw gives the cells
// exactly as stored, for scripts that want them.
QByteArray FormatTaskList(const Workspace& ws, const ListOptions& options);
// One cell as the TSV rows write it, its control characters escaped.
QByteArray EscapedCellText(const QString& cell);
// ApplyListOptions, the view rebuild of the main window, FormatTaskList.
QByteArray ListTasks(Workspace& ws, const ListOptions& options);
// The same, handed to `sink` a piece at a time as it is made.
void ListTasks(Workspace& ws, const ListOptions& options,
               const std::function<void(QByteArrayView)>& sink);
