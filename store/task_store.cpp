/*
 * Edits the task table through Change, which sends the signal pair around an edit given to it as a
 * function. The methods that take a row check it first, and the name edits first look for a
 * matching task, so a call with no target returns before any signal. Row numbers are checked or
 * found before aboutToChange() and mostly used after it, so its listeners must not move rows.
 */
#include "store/task_store.h"

#include "store/task_fields.h"

TaskStore::TaskStore(StringTable& tasks, QObject* parent)
    : QObject(parent)
    , tasks(tasks)
{
}

TaskChange TaskStore::Change(const std::function<TaskChange(StringTable&)>& edit)
{
    // Sent while the table still holds its old rows, the last chance for a listener to read them.
    Q_EMIT aboutToChange();
    TaskChange change;
    try {
        change = edit(tasks);
    } catch (...) {
        // Listeners that were told a change began are told it ended, whatever the edit left.
        Q_EMIT changed(TaskChange{});
        throw;
    }
    Q_EMIT changed(change);
    return change;
}

void TaskStore::Add(const QStringList& cells)
{
    Change([&cells](StringTable& t) {
        t.InsertRow(0);
        t.SetRow(0, cells);
        return TaskChange{TaskChangeKind::Added, 0, false};
    });
}

bool TaskStore::Replace(int row, const QStringList& cells)
{
    if (!IsRow(row))
        return false;
    Change([row, &cells](StringTable& t) {
        // The UID is read before the delete below, while `row` still names the edited task; a list
        // too short to reach the spare field counts as bringing none.
        QStringList moved = cells;
        if (moved.size() <= Col(TaskField::Spare) || moved[Col(TaskField::Spare)].isEmpty()) {
            const QString uid = t.Cell(TaskField::Spare, row);
            if (!uid.isEmpty()) {
                while (moved.size() <= Col(TaskField::Spare))
                    moved.append(QString());
                moved[Col(TaskField::Spare)] = uid;
            }
        }
        // Deleting comes first: an insert at 0 would push the task at 3 down to 4, and deleting 3
        // would then hit its neighbour.
        t.DeleteRow(row);
        t.InsertRow(0);
        t.SetRow(0, moved);
        TaskChange change{TaskChangeKind::Edited, 0, false};
        // The change names row 0, so the place the task left has to travel separately.
        change.fromRow = row;
        return change;
    });
    return true;
}

bool TaskStore::Delete(int row)
{
    if (!IsRow(row))
        return false;
    Change([row](StringTable& t) {
        t.DeleteRow(row);
        return TaskChange{TaskChangeKind::Deleted, row, false};
    });
    return true;
}

bool TaskStore::SetCompletion(int row, bool completed)
{
    if (!IsRow(row))
        return false;
    Change([row, completed](StringTable& t) {
        t.SetCell(TaskField::Completion, row,
                  completed ? QString::fromLatin1(CompletedText) : QStringLiteral("0"));
        return TaskChange{TaskChangeKind::Completion, row, false};
    });
    return true;
}

bool TaskStore::Roll(int row, const QString& dueCell)
{
    if (!IsRow(row))
        return false;
    Change([row, &dueCell](StringTable& t) {
        t.SetCell(TaskField::Due, row, dueCell);
        return TaskChange{TaskChangeKind::RolledOver, row, false};
    });
    return true;
}

bool TaskStore::SetCells(int row, const std::vector<std::pair<TaskField, QString>>& cells)
{
    if (!IsRow(row))
        return false;
    Change([row, &cells](StringTable& t) {
        for (const auto& [field, text] : cells)
            t.SetCell(field, row, text);
        return TaskChange{TaskChangeKind::Changed, row, false};
    });
    return true;
}

namespace {
// The rows whose `field` reads exactly `name`, none for an empty name.
std::vector<int> RowsNamed(const StringTable& t, TaskField field, const QString& name)
{
    std::vector<int> named;
    if (name.isEmpty())
        return named;
    const QByteArray utf8 = name.toUtf8();
    const QUtf8StringView wanted(utf8.constData(), utf8.size());
    for (int r = 0; r < t.RowCount(); ++r) {
        if (t.CellView(field, r) == wanted)
            named.push_back(r);
    }
    return named;
}

// Drops `named` (ascending) in one pass: deleting row by row would be quadratic. `trackedRow`
// follows, -1 when its task goes.
void DropRows(StringTable& t, const std::vector<int>& named, int* trackedRow)
{
    std::vector<int> keep;
    keep.reserve(size_t(t.RowCount()) - named.size());
    int newTracked = -1;
    auto next = named.begin();
    for (int r = 0; r < t.RowCount(); ++r) {
        // With rows 0 to 4 and `named` 1 and 3, `keep` becomes 0, 2, 4: a tracked 4 turns into 2,
        // a tracked 3 into -1.
        if (next != named.end() && *next == r) {
            ++next;
            continue;
        }
        if (trackedRow && r == *trackedRow)
            newTracked = int(keep.size());
        keep.push_back(r);
    }
    // Written even when nothing is dropped, so a row outside the table also becomes -1.
    if (trackedRow)
        *trackedRow = newTracked;
    if (!named.empty())
        t.SelectRows(keep);
}

// One edit on `t`; the number of tasks it renamed or deleted.
int ApplyNameEdit(StringTable& t, const NameEdit& edit, int* trackedRow)
{
    const std::vector<int> named = RowsNamed(t, edit.field, edit.name);
    if (edit.newName.isEmpty()) {
        DropRows(t, named, trackedRow);
    } else {
        for (const int r : named)
            t.SetCell(edit.field, r, edit.newName);
    }
    return int(named.size());
}
}  // namespace

int TaskStore::RenameNames(TaskField field, const QString& oldName, const QString& newName)
{
    const std::vector<int> named = RowsNamed(tasks, field, oldName);
    if (named.empty())
        return 0;
    // An empty `newName` clears the field here; it deletes the tasks only by way of
    // ApplyNameEdits.
    Change([&](StringTable& t) {
        for (const int r : named)
            t.SetCell(field, r, newName);
        return TaskChange{TaskChangeKind::NamesChanged, -1, false};
    });
    return int(named.size());
}

int TaskStore::DeleteNamed(TaskField field, const QString& name, int* trackedRow)
{
    return ApplyNameEdits({NameEdit{field, name, QString()}}, trackedRow);
}

int TaskStore::ApplyNameEdits(const std::vector<NameEdit>& edits, int* trackedRow)
{
    // Nothing is announced when no task carries a name: the table would not move.
    bool any = false;
    // Checking against the starting table is enough: the first edit to take effect must match a
    // name that is there already.
    for (const NameEdit& edit : edits)
        any = any || !RowsNamed(tasks, edit.field, edit.name).empty();
    if (!any) {
        if (trackedRow && !IsRow(*trackedRow))
            *trackedRow = -1;
        return 0;
    }
    int count = 0;
    Change([&](StringTable& t) {
        // Each edit searches the table its predecessors left, so A to B followed by B to C turns A
        // into C, and such a task counts twice.
        for (const NameEdit& edit : edits)
            count += ApplyNameEdit(t, edit, trackedRow);
        return TaskChange{TaskChangeKind::NamesChanged, -1, false};
    });
    return count;
}

void TaskStore::ReplaceAll(StringTable replacement, int label)
{
    Change([&replacement, label](StringTable& t) {
        // Assigned into the same object, so references to the table stay valid, though row numbers
        // held by callers may now mean other tasks.
        t = std::move(replacement);
        return TaskChange{TaskChangeKind::TasksReplaced, -1, false, label};
    });
}
