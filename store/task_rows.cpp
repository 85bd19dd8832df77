#include "store/task_rows.h"

#include "store/task_fields.h"

#include <vector>

namespace {
constexpr TaskField IdentityFields[] = {
    TaskField::Completion, TaskField::TaskName,   TaskField::Due,     TaskField::Project,
    TaskField::Priority,   TaskField::Attachment, TaskField::Assignee};

bool SameTask(const StringTable& a, int rowA, const StringTable& b, int rowB)
{
    for (const TaskField f : IdentityFields) {
        if (a.CellView(f, rowA) != b.CellView(f, rowB))
            return false;
    }
    return true;
}
}  // namespace

QString CleanCellText(QString text)
{
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

bool IsBlankTaskRow(const StringTable& table, int row)
{
    for (int f = Col(TaskField::TaskName); f <= Col(TaskField::Priority); ++f) {
        if (!table.CellView(f, row).isEmpty())
            return false;
    }
    return true;
}

void RemoveBlankRows(StringTable& table)
{
    // Collect the survivors in one pass; deleting row by row would be quadratic.
    std::vector<int> keep;
    keep.reserve(size_t(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        if (!IsBlankTaskRow(table, r))
            keep.push_back(r);
    }
    if (keep.size() == size_t(table.RowCount()))
        return;
    // The last remaining row is never deleted: the walk stops at the final row.
    if (keep.empty())
        keep.push_back(table.RowCount() - 1);
    table.SelectRows(keep);
}

int LocateTaskRow(StringTable& mainGrid, const StringTable& source, int sourceRow)
{
    // The blank row of an empty view is no task and must not match the blank task-table row.
    if (sourceRow < 0 || sourceRow >= source.RowCount() || IsBlankTaskRow(source, sourceRow))
        return -1;
    const int origin = source.Origin(sourceRow);
    if (origin >= 0 && origin < mainGrid.RowCount() &&
        SameTask(mainGrid, origin, source, sourceRow)) {
        mainGrid.SetCurrentRow(origin);
        return origin;
    }
    for (int r = 0; r < mainGrid.RowCount(); ++r) {
        if (SameTask(mainGrid, r, source, sourceRow)) {
            mainGrid.SetCurrentRow(r);
            return r;
        }
    }
    return -1;
}
