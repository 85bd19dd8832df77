/*
 * Turns the window's filter and sort commands into changes of the workspace's Filter and Sort, and
 * describes the visible consequences in a ViewCommandEffect instead of touching widgets. The
 * project and assignee commands go through SetProjects and SetAssignees, which replace the whole
 * name list and start from FilterEffect. A deadline that comes from a caller is stored only after
 * DeadlineLimitFor has accepted it. Fields left at their defaults tell the window to leave that
 * part alone, so an empty effect changes nothing on screen.
 */
#include "tasklist/view_commands.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/filter_choice.h"
#include "tasklist/view_builder.h"

namespace {
using Kind = NameMenuCheck::Kind;

NameMenuCheck Check(Kind kind, const QString& name = QString())
{
    return NameMenuCheck{kind, name};
}

// The commands that end with "autosize if on; header repaint".
ViewCommandEffect FilterEffect(const Workspace& ws)
{
    ViewCommandEffect e;
    e.refresh = true;
    e.autosize = ws.Store().Read(keys::Autosize);
    e.headerRepaint = true;
    return e;
}

// An empty `names` means no filtering by project, while a list holding one empty name selects the
// tasks without a project. SetAssignees follows the same convention.
ViewCommandEffect SetProjects(Workspace& ws, const QStringList& names, Kind kind,
                              const QString& panel)
{
    ws.Filter.ProjectFilter.Assign(names);
    ViewCommandEffect e = FilterEffect(ws);
    e.projectPanel = panel;
    e.projectCheck = Check(kind, kind == Kind::Name ? names.value(0) : QString());
    return e;
}

ViewCommandEffect SetAssignees(Workspace& ws, const QStringList& names, Kind kind,
                               const QString& panel)
{
    ws.Filter.AssigneeFilter.Assign(names);
    ViewCommandEffect e = FilterEffect(ws);
    e.assigneePanel = panel;
    e.assigneeCheck = Check(kind, kind == Kind::Name ? names.value(0) : QString());
    return e;
}

ShowCompletedLook Look(int image, int buttonHint, int menuHint, int menuCaption)
{
    return ShowCompletedLook{image, buttonHint, menuHint, menuCaption};
}

// The picture follows the current state and the texts offer the opposite action: with completed
// tasks shown, picture 17 goes with the Hide texts; with them hidden, picture 23 goes with the
// Show texts.
constexpr int ShownImage = 17;
constexpr int HiddenImage = 23;
}  // namespace

ViewCommandEffect ShowAllProjects(Workspace& ws)
{
    return SetProjects(ws, {}, Kind::All, MessageText(msg::ProjectsAll3));
}

ViewCommandEffect ShowTasksWithoutProject(Workspace& ws)
{
    return SetProjects(ws, {QString()}, Kind::Without, MessageText(msg::ProjectsNone));
}

ViewCommandEffect ShowProject(Workspace& ws, const QString& name)
{
    return SetProjects(ws, {name}, Kind::Name, name);
}

ViewCommandEffect ShowAllAssignees(Workspace& ws)
{
    return SetAssignees(ws, {}, Kind::All, MessageText(msg::AssigneeAll3));
}

ViewCommandEffect ShowTasksWithoutAssignee(Workspace& ws)
{
    return SetAssignees(ws, {QString()}, Kind::Without, MessageText(msg::AssigneeNone));
}

ViewCommandEffect ShowAssignee(Workspace& ws, const QString& name)
{
    ViewCommandEffect e = SetAssignees(ws, {name}, Kind::Name, name);
    // The selection moves to the first row, and the list's current row with it, so that the
    // highlighted task and the task the commands act on stay the same one.
    e.selectRow = 0;
    return e;
}

ViewCommandEffect ChooseDeadline(Workspace& ws, int choice)
{
    // A choice outside 0..7 has the limit -1 and returns before the filter is touched. Choice 8,
    // for example, neither refreshes the view nor moves the menu check.
    if (DeadlineLimitFor(choice, ws.Time().Today()) < 0)
        return {};
    // The choice and the limit derived from it must change together: SaveViewSettings stores only
    // the choice, and the limit is worked out again from it at the next load.
    ws.Filter.DeadlineChoice = choice;
    ApplyDeadlineChoice(ws.Filter, choice, ws.Time().Today());
    ViewCommandEffect e = FilterEffect(ws);
    e.deadlineCheck = choice;
    return e;
}

ViewCommandEffect ShowAllTasks(Workspace& ws)
{
    FilterState& f = ws.Filter;
    f.ProjectFilter.Clear();
    f.AssigneeFilter.Clear();
    f.DeadlineChoice = 0;
    ApplyDeadlineChoice(f, 0, ws.Time().Today());
    ViewCommandEffect e = FilterEffect(ws);
    e.projectCheck = Check(Kind::All);
    e.assigneeCheck = Check(Kind::All);
    e.deadlineCheck = 0;
    // This test has to come before ShowChecked is set below, or the old state would be lost and
    // the button would keep its Show look. If completed tasks were already shown, the look stays
    // unset.
    if (!f.ShowChecked)
        e.showCompleted = Look(ShownImage, msg::HideCompletedToolbar, msg::HideCompletedHint2,
                               msg::HideCompletedCaption2);
    f.ShowChecked = true;
    e.projectPanel = MessageText(msg::ProjectsAll2);
    e.assigneePanel = MessageText(msg::AssigneeAll2);
    return e;
}

ViewCommandEffect ToggleShowCompleted(Workspace& ws)
{
    FilterState& f = ws.Filter;
    // Flipped first, because the look chosen below describes the new state.
    f.ShowChecked = !f.ShowChecked;
    ViewCommandEffect e;
    e.refresh = true;
    e.showCompleted = f.ShowChecked ? Look(ShownImage, msg::HideCompletedToolbar3,
                                           msg::HideCompletedHint3, msg::HideCompletedCaption3)
                                    : Look(HiddenImage, msg::ShowCompletedToolbar2,
                                           msg::ShowCompletedHint2, msg::ShowCompletedCaption2);
    return e;
}

ViewCommandEffect ApplyFilterChoice(Workspace& ws, const FilterChoice& choice)
{
    FilterState& f = ws.Filter;
    ViewCommandEffect e;
    // No name checked with "Don't care" off leaves the tasks without a name.
    auto names = [](bool dontCare, const QStringList& checked) {
        // With "Don't care" on, checked names are ignored and the list is empty, which filters
        // nothing. With it off, {A, B} is used as it is, and {} becomes a list of one empty name,
        // since an empty list would show every task.
        if (dontCare)
            return QStringList();
        return checked.isEmpty() ? QStringList{QString()} : checked;
    };
    f.ProjectFilter.Assign(names(choice.projectDontCare, choice.checkedProjects));
    e.projectPanel = MessageText(choice.projectDontCare ? msg::ProjectsAll : msg::ProjectsCustom);
    f.AssigneeFilter.Assign(names(choice.assigneeDontCare, choice.checkedAssignees));
    e.assigneePanel = MessageText(choice.assigneeDontCare ? msg::AssigneeAll : msg::AssigneeCustom);
    // Kind::None clears the radio group, where the default Kind::Unchanged would leave the
    // previous item checked. The dialog can pick several names, which no single item stands for.
    e.projectCheck = Check(Kind::None);
    e.assigneeCheck = Check(Kind::None);
    // An invalid deadline is skipped by itself: the earlier choice, limit and menu check stay,
    // while the name filters set above still apply.
    if (DeadlineLimitFor(choice.deadline, ws.Time().Today()) >= 0) {
        f.DeadlineChoice = choice.deadline;
        ApplyDeadlineChoice(f, choice.deadline, ws.Time().Today());
        e.deadlineCheck = choice.deadline;
    }
    e.refresh = true;
    e.autosize = ws.Store().Read(keys::Autosize);
    e.headerRepaint = true;
    return e;
}

ViewCommandEffect SortByHeader(Workspace& ws, ColumnKind kind)
{
    SortState& s = ws.Sort;
    s.AdvancedSort = false;
    // The comparison needs the old SortColumn, so it must run before the next assignment. After an
    // ascending sort by TaskName, another click on TaskName gives descending, and a click on
    // Project gives ascending.
    s.SortAscending = kind == s.SortColumn ? !s.SortAscending : true;
    s.SortColumn = kind;
    ViewCommandEffect e;
    e.refresh = true;
    e.selectRow = 0;
    e.headerRepaint = true;
    return e;
}

ViewCommandEffect PerformThreeLevelSort(Workspace& ws, Prompts& prompts)
{
    // Only the first key is required, because SortThreeLevel stops at the first level that is not
    // a column kind. Returning the empty effect leaves the view as it stands.
    if (ws.Sort.Keys[0] == NoSortKey) {
        prompts.Tell(BoxKind::Error,
                     MessageText(msg::NoPrimaryKey) + u'\n' + MessageText(msg::ChoosePrimaryKey));
        return {};
    }
    ws.Sort.AdvancedSort = true;
    ViewCommandEffect e;
    e.refresh = true;
    e.headerRepaint = true;
    return e;
}

ViewCommandEffect ApplySortSetup(Workspace& ws, Prompts& prompts, const ColumnKind keys[3],
                                 const bool ascending[3])
{
    // Both arrays must hold three elements; the 3 in the parameter types is not checked by the
    // language. The keys are copied first because PerformThreeLevelSort reads them from the
    // workspace.
    for (int level = 0; level < 3; ++level) {
        ws.Sort.Keys[level] = keys[level];
        ws.Sort.Ascending[level] = ascending[level];
    }
    ws.Sort.AdvancedSort = true;
    return PerformThreeLevelSort(ws, prompts);
}

ViewCommandEffect StartupViewEffect(const Workspace& ws)
{
    const FilterState& f = ws.Filter;
    ViewCommandEffect e;
    e.projectPanel =
        MessageText(f.ProjectFilter.IsEmpty() ? msg::ProjectsAll : msg::ProjectsCustom);
    e.assigneePanel =
        MessageText(f.AssigneeFilter.IsEmpty() ? msg::AssigneeAll : msg::AssigneeCustom);
    // A stored filter checks "All" only when it is empty. Otherwise no item is checked, even if
    // the list holds a single name, and the panel shows the custom text.
    e.projectCheck = Check(f.ProjectFilter.IsEmpty() ? Kind::All : Kind::None);
    e.assigneeCheck = Check(f.AssigneeFilter.IsEmpty() ? Kind::All : Kind::None);
    e.deadlineCheck = f.DeadlineChoice;
    e.showCompleted = f.ShowChecked
                          ? Look(ShownImage, 0, msg::HideCompletedHint, msg::HideCompletedCaption)
                          : Look(HiddenImage, msg::ShowCompletedToolbar, msg::ShowCompletedHint,
                                 msg::ShowCompletedCaption);
    return e;
}

// The number follows the message text directly, without a separator or digit grouping: 1234 tasks
// end in "1234".
QString TaskCountText(int taskCount)
{
    return MessageText(msg::TaskCount) + QString::number(taskCount);
}
