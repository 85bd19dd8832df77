#pragma once

#include "store/column_kind.h"

#include <QString>

#include <optional>

class Prompts;
class Workspace;
struct FilterChoice;

// The filter and order commands of the main window. Each changes the workspace's filter or sort
// state and returns what the window must show; the window then applies it in this order:
//   1. when `refresh`: RefreshView(false), then UpdateAttachmentBox;
//   2. when `selectRow` >= 0: make that list row and view row current (followCurrentRow);
//   3. the status panels, the menu checks and the show-completed look that are set;
//   4. when `autosize`: autosizeColumns; when `headerRepaint`: repaint the header.

// Which item of a radio group of names (the Project or the Assign menu) is checked.
struct NameMenuCheck {
    enum class Kind { Unchanged, None, All, Without, Name };
    Kind kind = Kind::Unchanged;
    QString name;  // the checked name item for Kind::Name
};

// The look of the show-completed toolbar button and menu item; 0 leaves a part as it is.
struct ShowCompletedLook {
    int buttonImage = 0;  // toolbar picture index
    int buttonHint = 0;   // message ident of the button's hint ("tooltip|status")
    int menuHint = 0;     // message ident of the menu item's status hint
    int menuCaption = 0;  // message ident of the menu item's caption
};

struct ViewCommandEffect {
    bool refresh = false;
    int selectRow = -1;
    std::optional<QString> projectPanel;   // status panel 2
    std::optional<QString> assigneePanel;  // status panel 3
    NameMenuCheck projectCheck;
    NameMenuCheck assigneeCheck;
    int deadlineCheck = -1;  // the Deadline item (by tag) to check, -1 = unchanged
    std::optional<ShowCompletedLook> showCompleted;
    bool autosize = false;  // already decided by the "Autosize" setting
    bool headerRepaint = false;
};

// Project menu: "All projects", "Unassigned" and one item per project name.
ViewCommandEffect ShowAllProjects(Workspace& ws);
ViewCommandEffect ShowTasksWithoutProject(Workspace& ws);
ViewCommandEffect ShowProject(Workspace& ws, const QString& name);
// Assign menu: the same for assignees.
ViewCommandEffect ShowAllAssignees(Workspace& ws);
ViewCommandEffect ShowTasksWithoutAssignee(Workspace& ws);
ViewCommandEffect ShowAssignee(Workspace& ws, const QString& name);
// Deadline menu: one of the eight choices, counted from the workspace's today.
ViewCommandEffect ChooseDeadline(Workspace& ws, int choice);
// "Show all tasks": every filter off, completed tasks shown.
ViewCommandEffect ShowAllTasks(Workspace& ws);
// "Show completed" / "Hide completed".
ViewCommandEffect ToggleShowCompleted(Workspace& ws);
// The filter dialog closed with OK.
ViewCommandEffect ApplyFilterChoice(Workspace& ws, const FilterChoice& choice);

// A click on the header cell of a column kind: the header-click sort, ascending, or
// descending when the same kind is clicked again.
ViewCommandEffect SortByHeader(Workspace& ws, ColumnKind kind);
// "3-level sort": refused with an error box when there is no primary key.
ViewCommandEffect PerformThreeLevelSort(Workspace& ws, Prompts& prompts);
// The sort setup dialog closed with Sort: stores its keys, then performs the sort.
ViewCommandEffect ApplySortSetup(Workspace& ws, Prompts& prompts, const ColumnKind keys[3],
                                 const bool ascending[3]);

// The texts and checks the window shows at start-up for the stored filter (no refresh).
ViewCommandEffect StartupViewEffect(const Workspace& ws);

// Status panel 1.
QString TaskCountText(int taskCount);
