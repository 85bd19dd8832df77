#pragma once

#include "store/column_kind.h"
#include "store/day_number.h"
#include "store/name_list.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/task_store.h"

#include "platform/dataset_lock.h"

#include <QDate>
#include <QSet>
#include <QString>

class DataFolderCheck;
class SettingsStore;
class TablePrefetch;
class TimeSource;

// The view's filter: which tasks the list shows.
struct FilterState {
    NameList ProjectFilter;   // empty = every project; [""] = only tasks without one
    NameList AssigneeFilter;  // the same for assignees
    int DeadlineChoice = 0;   // 0..7
    double DeadlineLimit = AllDates;
    bool ShowChecked = true;
};

// The view's order: the header-click sort or the three-level sort.
struct SortState {
    ColumnKind SortColumn = ColumnKind::TaskName;
    bool SortAscending = true;
    bool AdvancedSort = true;
    ColumnKind Keys[3] = {ColumnKind::Project, ColumnKind::Priority,
                          ColumnKind::DueDate};  // NoSortKey for none
    bool Ascending[3] = {true, true, true};
};

// What the main window owns for the whole run: the tables, the name lists, the filter and sort
// state and the active dataset. Dialogs are handed the parts they edit.
class Workspace {
public:
    Workspace(SettingsStore& store, const TimeSource& time);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    SettingsStore& Store() const { return store; }
    const TimeSource& Time() const { return time; }

    StringTable tasks{TaskTableColumns};
    // The task commands change `tasks` through it, and whoever follows the tasks listens to it.
    TaskStore taskStore{tasks};
    StringTable view{MirrorDeclaredWidth};
    StringTable taskLog{LogTableColumns};
    StringTable diary{DiaryTableColumns};
    StringTable specialDays{SpecialTableColumns};
    NameList Projects;
    NameList Assignees;
    FilterState Filter;
    SortState Sort;

    // The active dataset: its folder, its name and its lock.
    QString DataPath;
    QString DatasetName;
    DatasetLock Lock;
    // Asked when DataPath is missing at a load or save; none means the operation is abandoned.
    DataFolderCheck* FolderCheck = nullptr;
    // Data files of the active dataset that exist but could not be read: they are never
    // overwritten with the empty tables that stand in for them.
    QSet<QString> UnreadableFiles;
    // The start-up tasks file read ahead on a worker, handed in for the first load, which uses
    // it up.
    TablePrefetch* ReadAhead = nullptr;
    // The dataset has a sync account: a task gets its UID when it is added.
    bool GiveTaskUids = false;

    QDate SelectedDate;
    QDate LastSeenDate;
    int LogRowToShow = -1;

    // View building (the task list).
    int SelectedViewRow = 0;
    bool ViewRefreshing = false;
    int DueTextWidth = 0;
    int TimeTextWidth = 0;

private:
    SettingsStore& store;
    const TimeSource& time;
};
