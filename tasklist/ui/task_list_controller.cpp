/*
 * Ties the task list's menu commands to the functions that change the view, and keeps the list,
 * notes box, attachment box, panels and menu checks in step with the outcome. A command changes
 * the workspace and returns a ViewCommandEffect, which ApplyViewEffect carries out. Refreshes end
 * in ShowTasks, which updates the list in place or rebuilds it and records the state it was shown
 * in, for the next call to compare with. Row numbers are rows of Work().view, so they lose their
 * meaning once the view is rebuilt; notes are therefore committed before a refresh.
 */
#include "tasklist/ui/task_list_controller.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "editing/ui/attachment_box.h"
#include "editing/ui/notes_box.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/data_files.h"
#include "store/task_change.h"
#include "store/task_fields.h"
#include "store/task_store.h"
#include "store/workspace.h"
#include "tasklist/ui/filter_dialog.h"
#include "tasklist/ui/sort_dialog.h"
#include "tasklist/ui/task_list_view.h"
#include "tasklist/view_builder.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <utility>
#include <vector>

TaskListController::TaskListController(WindowContext& context, const TaskListWidgets& widgets,
                                       QObject* parent)
    : QObject(parent)
    , context(context)
    , w(widgets)
{
    ConnectCommands();
    // Just the number of changes is kept. ShowTasks compares it with the number at the last
    // showing to see whether exactly one change came in between.
    connect(&context.Work().taskStore, &TaskStore::aboutToChange, this, [this] { ++storeChanges; });
}

Workspace& TaskListController::Work() const
{
    return context.Work();
}

QAction* TaskListController::Command(CommandId id) const
{
    return context.Commands().Find(id);
}

void TaskListController::ConnectCommands()
{
    // The name menus allow no check at all: a stored or custom filter matches no item.
    auto nameGroup = [this](QAction* all, QAction* without) {
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(all);
        group->addAction(without);
        all->setChecked(true);
        return group;
    };
    QAction* allProjects = Command(cmd::AllProjects);
    QAction* noProject = Command(cmd::NoProject);
    QAction* allAssignees = Command(cmd::AllAssignees);
    QAction* noAssignee = Command(cmd::NoAssignee);
    projectGroup = nameGroup(allProjects, noProject);
    assigneeGroup = nameGroup(allAssignees, noAssignee);

    auto* deadlineGroup = new QActionGroup(this);
    for (const CommandId id : {cmd::DeadlineAll, cmd::DeadlineNoDueDate, cmd::DeadlineToday,
                               cmd::DeadlineTomorrow, cmd::DeadlineThisWeek, cmd::DeadlineNextWeek,
                               cmd::DeadlineThisMonth, cmd::DeadlineRecurring}) {
        QAction* item = Command(id);
        // The size before the append is the item's index: DeadlineAll gets 0, DeadlineToday 2 and
        // DeadlineRecurring 7. ChooseDeadline receives this number and deadlineCheck indexes the
        // same list, so the order of the ids above must not change on its own.
        const int choice = int(deadlineItems.size());
        deadlineItems.append(item);
        deadlineGroup->addAction(item);
        context.Commands().On(id, this,
                              [this, choice] { ApplyViewEffect(ChooseDeadline(Work(), choice)); });
    }

    CommandRegistry& commands = context.Commands();
    commands.On(cmd::AllProjects, this, [this] { ApplyViewEffect(ShowAllProjects(Work())); });
    commands.On(cmd::NoProject, this, [this] { ApplyViewEffect(ShowTasksWithoutProject(Work())); });
    commands.On(cmd::AllAssignees, this, [this] { ApplyViewEffect(ShowAllAssignees(Work())); });
    commands.On(cmd::NoAssignee, this,
                [this] { ApplyViewEffect(ShowTasksWithoutAssignee(Work())); });
    commands.On(cmd::ShowAllTasks, this, &TaskListController::showAllTasks);
    commands.On(cmd::ShowCompleted, this, &TaskListController::toggleShowCompleted);
    commands.On(cmd::Filter, this, &TaskListController::openFilter);
    commands.On(cmd::ThreeLevelSort, this, &TaskListController::toggleThreeLevelSort);
    commands.On(cmd::SortSetup, this, &TaskListController::openSortSetup);
    commands.On(cmd::AutosizeColumns, this, &TaskListController::autosizeColumns);

    TaskListView* list = w.list;
    connect(list, &TaskListView::HeaderClicked, this,
            [this](ColumnKind kind) { ApplyViewEffect(SortByHeader(Work(), kind)); });
    connect(list, &TaskListView::CurrentRowChanged, this, &TaskListController::followCurrentRow);
    connect(list, &TaskListView::ColumnsResized, this, &TaskListController::UpdateAttachmentBox);
}

// Brings one name menu into line with the filter. setChecked emits toggled but not triggered, so
// checking a per-name item here does not run its command again.
void TaskListController::ApplyNameMenuCheck(QActionGroup* group, QAction* all, QAction* without,
                                            const NameMenuCheck& check)
{
    switch (check.kind) {
    case NameMenuCheck::Kind::Unchanged:
        return;
    case NameMenuCheck::Kind::None:
        for (QAction* a : group->actions())
            a->setChecked(false);
        return;
    case NameMenuCheck::Kind::All:
        all->setChecked(true);
        return;
    case NameMenuCheck::Kind::Without:
        without->setChecked(true);
        return;
    case NameMenuCheck::Kind::Name:
        for (QAction* a : group->actions()) {
            // The two fixed items are skipped, so a project or assignee whose name equals one of
            // their captions still finds its own item. If no item has the name, the checks stay as
            // they were.
            if (a != all && a != without && a->text() == check.name) {
                a->setChecked(true);
                return;
            }
        }
        return;
    }
}

void TaskListController::ApplyViewEffect(const ViewCommandEffect& effect)
{
    // The refresh comes before the selection because it replaces the rows; a row selected earlier
    // would be lost to the row the refresh makes current.
    if (effect.refresh)
        RefreshView(false);
    if (effect.selectRow >= 0)
        w.list->SelectRow(effect.selectRow);
    // A panel text that is not set leaves the label alone, while one that is set but empty clears
    // it.
    if (effect.projectPanel)
        w.projectPanel->setText(*effect.projectPanel);
    if (effect.assigneePanel)
        w.assigneePanel->setText(*effect.assigneePanel);
    ApplyNameMenuCheck(projectGroup, Command(cmd::AllProjects), Command(cmd::NoProject),
                       effect.projectCheck);
    ApplyNameMenuCheck(assigneeGroup, Command(cmd::AllAssignees), Command(cmd::NoAssignee),
                       effect.assigneeCheck);
    // A negative number means the deadline menu keeps its check; the upper bound keeps the index
    // inside the list.
    if (effect.deadlineCheck >= 0 && effect.deadlineCheck < deadlineItems.size())
        deadlineItems[effect.deadlineCheck]->setChecked(true);
    if (effect.showCompleted) {
        // Kept as a member, not just applied, so that Retranslate can put the same state back
        // after a language change. It must be stored first, as Retranslate reads it.
        completedLook = effect.showCompleted;
        Retranslate();
    }
    if (effect.autosize)
        autosizeColumns();
    if (effect.headerRepaint)
        w.list->RepaintHeader();
}

void TaskListController::Retranslate()
{
    // The header's captions are the language's too.
    w.list->RepaintHeader();
    // The form's translation puts back its own caption; the item must keep showing the state.
    if (!completedLook)
        return;
    QAction* item = Command(cmd::ShowCompleted);
    if (completedLook->menuHint)
        item->setStatusTip(MessageText(completedLook->menuHint));
    if (completedLook->menuCaption)
        item->setText(MessageText(completedLook->menuCaption));
}

void TaskListController::RefreshView(bool moveNewTaskToTop)
{
    // The notes box still belongs to the current row of the old view. Committed after the rebuild,
    // its row number could point to another task, and the box would already have been refilled.
    CommitNotes();
    ShowChangedTasks(moveNewTaskToTop);
}

void TaskListController::ShowChangedTasks(bool moveNewTaskToTop)
{
    // Without a TaskChange there is nothing to update in place from, so this path leads to a full
    // rebuild.
    ShowTasks(moveNewTaskToTop, nullptr);
}

void TaskListController::ShowChangedTasks(const TaskChange& change)
{
    ShowTasks(change.moveToTop, &change);
}

// Compares the filter and order with the copies taken at the last showing. A new field that
// affects which rows appear or their order has to be compared here too, or an in-place update
// could run on a list built under other settings.
bool TaskListController::ViewStateUnchanged() const
{
    const FilterState& f = Work().Filter;
    const SortState& s = Work().Sort;
    return f.ProjectFilter == shownFilter.ProjectFilter &&
           f.AssigneeFilter == shownFilter.AssigneeFilter &&
           f.DeadlineLimit == shownFilter.DeadlineLimit &&
           f.ShowChecked == shownFilter.ShowChecked && s.SortColumn == shownSort.SortColumn &&
           s.SortAscending == shownSort.SortAscending && s.AdvancedSort == shownSort.AdvancedSort &&
           std::equal(s.Keys, s.Keys + 3, shownSort.Keys) &&
           std::equal(s.Ascending, s.Ascending + 3, shownSort.Ascending);
}

void TaskListController::ShowTasks(bool moveNewTaskToTop, const TaskChange* change)
{
    // A TaskChange describes a single change. If the list was shown at count 7, count 8 allows an
    // in-place update, but at 9 an earlier change would be left out of the list, so it is rebuilt.
    const bool inPlace =
        change && viewSorted && storeChanges == shownChanges + 1 && ViewStateUnchanged();
    ViewRebuild rebuild;
    bool updated = false;
    const int row = w.list->RebuildAndShow([&] {
        std::optional<ViewRebuild> update;
        if (inPlace)
            update = UpdateViewInPlace(Work(), *change, w.list->Measure());
        updated = update.has_value();
        // UpdateViewInPlace may decline by returning nothing, even when the conditions above hold;
        // the full rebuild then takes over.
        rebuild = update ? *update : RebuildView(Work(), moveNewTaskToTop, w.list->Measure());
        return rebuild;
    });
    // Recorded after either path, so the next call measures from what is on screen now.
    shownChanges = storeChanges;
    // A row moved out of its sorted place, as with a new task put on top, makes the next change
    // rebuild the whole list.
    viewSorted = rebuild.movedRow < 0;
    shownFilter = Work().Filter;
    shownSort = Work().Sort;
    // A removed row from an earlier update must not outlive this showing, or SelectTask would
    // shift its row for a removal that the list no longer reflects.
    removedViewRow.reset();
    if (updated)
        removedViewRow = rebuild.removedRow;
    ShowTaskNotes(w.notes, Work().view, row);
    UpdateAttachmentBox();
    w.countPanel->setText(TaskCountText(rebuild.taskCount));
}

int TaskListController::CurrentViewRow() const
{
    return w.list->CurrentRow();
}

// Runs when the list reports a new current row. It uses the row from the signal and passes its own
// hint for the attachment box, where UpdateAttachmentBox relies on the default.
void TaskListController::followCurrentRow(int row)
{
    ShowTaskNotes(w.notes, Work().view, row);
    ::UpdateAttachmentBox(w.attachment, Work().view, row, msg::AttachedFileHintSelected);
}

void TaskListController::UpdateAttachmentBox()
{
    ::UpdateAttachmentBox(w.attachment, Work().view, CurrentViewRow());
}

void TaskListController::ShowSelectedNotes()
{
    ShowTaskNotes(w.notes, Work().view, CurrentViewRow());
}

void TaskListController::CommitNotes()
{
    // NotesStored goes out only when CommitNotesBox returns true, so listeners are not told of
    // commits that report nothing stored.
    if (CommitNotesBox(Work(), CurrentViewRow(), w.notes))
        Q_EMIT NotesStored();
}

void TaskListController::SelectFirstRow()
{
    w.list->SelectRow(0);
    ShowSelectedNotes();
}

QStringList TaskListController::CurrentTaskCells() const
{
    const StringTable& view = Work().view;
    const int row = CurrentViewRow();
    // The empty list is also a valid argument for SelectTask, which then searches for nothing and
    // goes by the former row.
    if (row < 0 || row >= view.RowCount())
        return {};
    QStringList cells;
    for (int f = 0; f < TaskTableColumns; ++f)
        cells.append(view.Cell(f, row));
    return cells;
}

void TaskListController::SelectTask(const QStringList& cells, int formerRow)
{
    const StringTable& view = Work().view;
    // Taking the value also clears it, so it serves one selection only; a later call searches by
    // cells again. A value that is present but negative means the update took no row out.
    if (const std::optional<int> removed = std::exchange(removedViewRow, std::nullopt)) {
        // The list was updated in place: the rows after the one taken out moved up by one.
        const int row = *removed >= 0 && formerRow > *removed ? formerRow - 1 : formerRow;
        // With row 3 taken out, former row 7 becomes 6. Former row 3 stays 3, which now shows the
        // task that followed the removed one.
        w.list->SelectRow(std::clamp(row, 0, view.RowCount() - 1));
        ShowSelectedNotes();
        return;
    }
    // Compared as stored bytes: decoding every row's cells took most of a deletion's time in a
    // large list. The cells came decoded from valid stored text, so their UTF-8 is those bytes.
    std::vector<QByteArray> stored;
    stored.reserve(size_t(cells.size()));
    for (const QString& cell : cells)
        stored.push_back(cell.toUtf8());
    int row = -1;
    // The search ends at the first match, so among identical tasks the topmost wins. The test for
    // empty cells is needed because a comparison of no cells would count row 0 as equal.
    for (int r = 0; r < view.RowCount() && row < 0 && !cells.isEmpty(); ++r) {
        // A sorted view's rows lie all over memory: each is asked for ahead of its turn.
        view.Prefetch(r + 16, false);
        view.Prefetch(r + 8, true);
        bool same = true;
        // The cells were gathered in column order by CurrentTaskCells, so index f means the same
        // column on both sides. The first difference ends the row.
        for (int f = 0; f < int(stored.size()) && same; ++f) {
            const QUtf8StringView cell = view.CellView(f, r);
            same = QByteArrayView(cell.data(), cell.size()) == stored[size_t(f)];
        }
        if (same)
            row = r;
    }
    w.list->SelectRow(row >= 0 ? row : std::clamp(formerRow, 0, view.RowCount() - 1));
    ShowSelectedNotes();
}

void TaskListController::RestoreColumnWidths()
{
    w.list->LoadColumnWidths();
    w.list->SetAutosizeOnResize(true);
}

void TaskListController::autosizeColumns()
{
    w.list->autosizeColumns();
}

void TaskListController::AutosizeIfOn()
{
    // The setting governs automatic calls only; the menu command goes straight to autosizeColumns
    // and works with it off.
    if (context.Store().Read(keys::Autosize))
        autosizeColumns();
}

void TaskListController::ApplyViewFont()
{
    w.list->ApplyViewFont();
}

void TaskListController::RebuildNameMenus()
{
    // The per-name items follow the fixed three of each menu; they come back unchecked.
    auto rebuild = [this](QMenu* menu, QActionGroup* group, const NameList& names,
                          ViewCommandEffect (*pick)(Workspace&, const QString&)) {
        // This is a copy of the menu's action list, so removing items inside the loop does not
        // shift the indexes. Index 3 is the first per-name item.
        const QList<QAction*> items = menu->actions();
        for (int i = 3; i < items.size(); ++i) {
            group->removeAction(items[i]);
            menu->removeAction(items[i]);
            // Deletion waits for the event loop, so an item whose triggered signal is still being
            // delivered stays valid until its handler has returned.
            items[i]->deleteLater();
        }
        for (const QString& name : names.Names()) {
            QAction* item = menu->addAction(name);
            item->setCheckable(true);
            group->addAction(item);
            // The name is captured by value because the reference into the name list ends with
            // this loop, long before the item is clicked.
            connect(item, &QAction::triggered, this,
                    [this, name, pick] { ApplyViewEffect(pick(Work(), name)); });
        }
    };
    // The lists are loaded first, since rebuild reads its names from the workspace.
    LoadProjects(Work());
    LoadAssignees(Work());
    rebuild(w.projectMenu, projectGroup, Work().Projects, &ShowProject);
    rebuild(w.assigneeMenu, assigneeGroup, Work().Assignees, &ShowAssignee);
}

void TaskListController::showAllTasks()
{
    ApplyViewEffect(ShowAllTasks(Work()));
}

void TaskListController::toggleShowCompleted()
{
    ApplyViewEffect(ToggleShowCompleted(Work()));
}

void TaskListController::openFilter()
{
    {
        FlagScope modal = context.ModalScope();
        FilterDialog dialog(context.Store(), Work().Projects.Names(), Work().Assignees.Names(),
                            context.Window());
        if (ExecModal(context.Runner(), dialog) == QDialog::Accepted)
            ApplyViewEffect(ApplyFilterChoice(Work(), dialog.Choice()));
    }
    // Done after Cancel as well, when no effect has been applied.
    w.list->RepaintHeader();
}

void TaskListController::toggleThreeLevelSort()
{
    ApplyViewEffect(PerformThreeLevelSort(Work(), context.Questions()));
}

void TaskListController::openSortSetup()
{
    // The choice is copied out of the dialog so that the dialog and the modal scope are both gone
    // before ApplySortSetup runs, which is given the prompts and may need to ask something itself.
    bool sort = false;
    ColumnKind keys[3] = {NoSortKey, NoSortKey, NoSortKey};
    bool ascending[3] = {};
    {
        FlagScope modal = context.ModalScope();
        SortDialog dialog(context.Store(), Work().Sort, context.Questions(), context.Window());
        sort = ExecModal(context.Runner(), dialog) == QDialog::Accepted;
        for (int i = 0; i < 3; ++i) {
            keys[i] = dialog.Keys()[i];
            ascending[i] = dialog.Ascending()[i];
        }
    }
    if (sort)
        ApplyViewEffect(ApplySortSetup(Work(), context.Questions(), keys, ascending));
}
