#pragma once

#include "store/string_table.h"
#include "store/task_change.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Holds the task table and is the one way it changes while the program runs: every change goes
// through a method here, announced by aboutToChange() before the table moves and by
// changed() after it, so that models, controllers, the history and the sync follow the table
// without being called one by one. Each method emits exactly one pair, or none when it refuses
// the change before touching anything (a row out of range, a name no task carries).
// Loading a dataset fills the table outside the store; the session's Loaded tells about that.
// A rename of the name in `field` to `newName`, or with an empty `newName` the deletion of
// the tasks that carry it: what the options dialog hands back for its project and assignee
// lists.
struct NameEdit {
    TaskField field;
    QString name;
    QString newName;

    bool operator==(const NameEdit&) const = default;
};

class TaskStore : public QObject {
    Q_OBJECT
public:
    // `tasks` is the table the store watches over (Workspace::tasks); it outlives the store.
    explicit TaskStore(StringTable& tasks, QObject* parent = nullptr);

    const StringTable& Tasks() const { return tasks; }
    int RowCount() const { return tasks.RowCount(); }
    bool IsRow(int row) const { return row >= 0 && row < tasks.RowCount(); }

    // A new task becomes row 0 (Added).
    void Add(const QStringList& cells);
    // The edited task leaves `row` and becomes row 0, as the task dialog writes it; its UID
    // (the spare field) stays when `cells` brings none (Edited, row 0).
    bool Replace(int row, const QStringList& cells);
    // Deleted, row.
    bool Delete(int row);
    // Checked ("100") or unchecked ("0") (Completion, row).
    bool SetCompletion(int row, bool completed);
    // The due cell moved to its next occurrence (RolledOver, row).
    bool Roll(int row, const QString& dueCell);
    // Some of a task's fields changed in place, each (field, text) (Changed, row).
    bool SetCells(int row, const std::vector<std::pair<TaskField, QString>>& cells);
    // Every task whose `field` reads exactly `oldName` takes `newName`; an empty old name
    // matches nothing. The number of tasks changed; NamesChanged when some were.
    int RenameNames(TaskField field, const QString& oldName, const QString& newName);
    // The tasks whose `field` reads exactly `name` are deleted (one pass); `trackedRow`, a row
    // the caller keeps, follows the deletion (-1 when that task itself goes). The number
    // deleted; NamesChanged when some were.
    int DeleteNamed(TaskField field, const QString& name, int* trackedRow = nullptr);
    // The edits in their order, as one change (NamesChanged, or None when no task carried a
    // name); `trackedRow` follows the deletions as in DeleteNamed. The number of tasks renamed
    // or deleted.
    int ApplyNameEdits(const std::vector<NameEdit>& edits, int* trackedRow = nullptr);
    // Many rows at once: purge, restore, import (TasksReplaced).
    // `label` names the undo step when the kind does not tell it.
    void ReplaceAll(StringTable replacement, int label = 0);

    // The way for a change the methods above do not name: `edit` changes the table given and
    // says what it changed; a TaskChange of kind None tells the listeners that nothing did,
    // and so does an edit that throws (its exception goes on to the caller). A change may wait
    // on the user between the two signals (a dialog that asks before it changes anything).
    TaskChange Change(const std::function<TaskChange(StringTable&)>& edit);

Q_SIGNALS:
    void aboutToChange();
    void changed(const TaskChange& change);

private:
    StringTable& tasks;
};
