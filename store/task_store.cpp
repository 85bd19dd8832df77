#include "store/task_store.h"

#include "store/task_fields.h"

TaskStore::TaskStore(StringTable& tasks, QObject* parent)
    : QObject(parent)
    , tasks(tasks)
{
}

TaskChange TaskStore::Change(const std::function<TaskChange(StringTable&)>& edit)
{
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
        QStringList moved = cells;
        if (moved.size() <= TaskField::Spare || moved[TaskField::Spare].isEmpty()) {
            const QString uid = t.Cell(TaskField::Spare, row);
            if (!uid.isEmpty()) {
                while (moved.size() <= TaskField::Spare)
                    moved.append(QString());
                moved[TaskField::Spare] = uid;
            }
        }
        t.DeleteRow(row);
        t.InsertRow(0);
        t.SetRow(0, moved);
        TaskChange change{TaskChangeKind::Edited, 0, false};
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

bool TaskStore::SetCells(int row, const std::vector<std::pair<int, QString>>& cells)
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

int TaskStore::RenameNames(int field, const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty())
        return 0;
    std::vector<int> named;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (tasks.Cell(field, r) == oldName)
            named.push_back(r);
    }
    if (named.empty())
        return 0;
    Change([&](StringTable& t) {
        for (const int r : named)
            t.SetCell(field, r, newName);
        return TaskChange{TaskChangeKind::NamesChanged, -1, false};
    });
    return int(named.size());
}

int TaskStore::DeleteNamed(int field, const QString& name, int* trackedRow)
{
    if (name.isEmpty())
        return 0;
    // One pass over the table: deleting row by row would be quadratic.
    const QByteArray utf8 = name.toUtf8();
    const QUtf8StringView named(utf8.constData(), utf8.size());
    std::vector<int> keep;
    keep.reserve(size_t(tasks.RowCount()));
    int newTracked = -1;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (tasks.CellView(field, r) == named)
            continue;
        if (trackedRow && r == *trackedRow)
            newTracked = int(keep.size());
        keep.push_back(r);
    }
    const int deleted = tasks.RowCount() - int(keep.size());
    if (trackedRow)
        *trackedRow = newTracked;
    if (deleted == 0)
        return 0;
    Change([&keep](StringTable& t) {
        t.SelectRows(keep);
        return TaskChange{TaskChangeKind::NamesChanged, -1, false};
    });
    return deleted;
}

void TaskStore::ReplaceAll(StringTable replacement, int label)
{
    Change([&replacement, label](StringTable& t) {
        t = std::move(replacement);
        return TaskChange{TaskChangeKind::TasksReplaced, -1, false, label};
    });
}
