#pragma once

#include "shell/command_ids.h"
#include "store/workspace.h"
#include "tasklist/view_commands.h"

#include <QList>
#include <QObject>

#include <optional>

class NameList;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class TaskListView;
class WindowContext;
class Workspace;
struct TaskChange;

// The widgets of the main window that show the task list and the selected task.
struct TaskListWidgets {
    TaskListView* list = nullptr;
    QPlainTextEdit* notes = nullptr;
    QLineEdit* attachment = nullptr;
    QLabel* countPanel = nullptr;
    QLabel* projectPanel = nullptr;
    QLabel* assigneePanel = nullptr;
    QMenu* projectMenu = nullptr;
    QMenu* assigneeMenu = nullptr;
};

// The task list's commands (Project, Assign, Deadline and View menus), the view rebuild and the
// selection, with the notes and attachments boxes that follow the selected task.
class TaskListController : public QObject {
    Q_OBJECT
public:
    TaskListController(WindowContext& context, const TaskListWidgets& widgets,
                       QObject* parent = nullptr);

    // The single rebuild of the list after any change of tasks, filter or order.
    void RefreshView(bool moveNewTaskToTop);
    // RefreshView once the notes box has been committed (after a change of tasks).
    void ShowChangedTasks(bool moveNewTaskToTop);
    // The same after a change through the task store: a change of one task updates the list
    // in place when the list is still what the last rebuild made.
    void ShowChangedTasks(const TaskChange& change);
    void RebuildNameMenus();
    // After a command: list row 0 current and its notes in the notes box.
    void SelectFirstRow();
    // The cells of the task at the list's current row, to find it again after a rebuild.
    QStringList CurrentTaskCells() const;
    // Makes current the first row showing exactly that task; when it is gone, the row that took
    // its place (the last row when it was the last).
    void SelectTask(const QStringList& cells, int formerRow);
    void UpdateAttachmentBox();
    void ShowSelectedNotes();
    void CommitNotes();
    int CurrentViewRow() const;
    void RestoreColumnWidths();
    void autosizeColumns();
    void AutosizeIfOn();
    void ApplyViewFont();
    // The View menu's texts that follow the state (after a language change).
    void Retranslate();

    void followCurrentRow(int row);
    void showAllTasks();
    void toggleShowCompleted();
    void openFilter();
    void toggleThreeLevelSort();
    void openSortSetup();
    void ApplyViewEffect(const ViewCommandEffect& effect);

Q_SIGNALS:
    // The notes box's text went into its task.
    void NotesStored();

private:
    void ConnectCommands();
    void ApplyNameMenuCheck(QActionGroup* group, QAction* all, QAction* without,
                            const NameMenuCheck& check);
    QAction* Command(CommandId id) const;
    Workspace& Work() const;
    void ShowTasks(bool moveNewTaskToTop, const TaskChange* change);
    bool ViewStateUnchanged() const;

    WindowContext& context;
    TaskListWidgets w;
    QActionGroup* projectGroup = nullptr;
    QActionGroup* assigneeGroup = nullptr;
    QList<QAction*> deadlineItems;                   // by deadline choice 0..7
    std::optional<ShowCompletedLook> completedLook;  // what the View menu item shows now
    // What an in-place update of the list relies on: the store changed once since the list
    // was last shown, the list is in its sorted order, the filter and order are those it was
    // built with.
    quint64 storeChanges = 0;
    quint64 shownChanges = 0;
    bool viewSorted = false;
    FilterState shownFilter;
    SortState shownSort;
    std::optional<int> removedViewRow;  // taken out by the last in-place update
};
