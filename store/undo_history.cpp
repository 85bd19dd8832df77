#include "store/undo_history.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

UndoHistory::TableDiff::TableDiff()
{
    removed.ClearRows();
    added.ClearRows();
}

UndoHistory::UndoHistory(StringTable& tasks, StringTable& taskLog, int limit)
    : tasks(tasks)
    , taskLog(taskLog)
    , limit(limit < 1 ? 1 : limit)
{
    Agree();
}

void UndoHistory::Reset()
{
    undo.clear();
    redo.clear();
    Agree();
}

void UndoHistory::Agree()
{
    agreedTasks = tasks;
    agreedLog = taskLog;
}

namespace {
// The agreed table takes the step as the watched one did, which for a small step is cheaper
// than copying it whole. Rows read again from the file (the same text in other blocks) are
// taken over, so that the next comparison finds them by their blocks again.
void Follow(StringTable& agreed, const StringTable& watched, const UndoHistory::TableDiff& diff,
            bool forward)
{
    if (diff.textMatched || !UndoHistory::Apply(agreed, diff, forward))
        agreed = watched;
}
}  // namespace

void UndoHistory::Follow(const Step& step, bool forward)
{
    ::Follow(agreedTasks, tasks, step.tasks, forward);
    ::Follow(agreedLog, taskLog, step.taskLog, forward);
}

UndoHistory::TableDiff UndoHistory::Diff(const StringTable& older, const StringTable& newer)
{
    TableDiff d;
    const int n = older.RowCount();
    const int m = newer.RowCount();
    // Most commands touch a few neighbouring rows: the rows before and after them are the
    // same blocks and are passed over without reading their text.
    auto same = [&](int o, int r) {
        if (older.RowKey(o) == newer.RowKey(r))
            return true;
        const bool text = older.SameRow(o, newer, r);
        d.textMatched = d.textMatched || text;
        return text;
    };
    int first = 0;
    while (first < n && first < m && same(first, first))
        ++first;
    int tail = 0;
    while (tail < n - first && tail < m - first && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    const int oldEnd = n - tail;
    const int newEnd = m - tail;
    auto added = [&](int row) {
        d.addedAt.push_back(row);
        d.added.AppendSharedRow(newer, row, -1);
    };
    auto removed = [&](int row) {
        d.removedAt.push_back(row);
        d.removed.AppendSharedRow(older, row, -1);
    };
    if (first == oldEnd || first == newEnd) {
        for (int r = first; r < oldEnd; ++r)
            removed(r);
        for (int r = first; r < newEnd; ++r)
            added(r);
        return d;
    }
    // Between them (a purge, an import, a restore) the rows kept are found by their blocks, in
    // order; whatever is not matched was removed or added.
    struct Places {
        std::vector<int> rows;
        size_t next = 0;
    };
    std::unordered_map<const void*, Places> places;
    places.reserve(size_t(newEnd - first));
    for (int r = first; r < newEnd; ++r)
        places[newer.RowKey(r)].rows.push_back(r);
    int next = first;  // the first row of `newer` not matched or passed yet
    for (int r = first; r < oldEnd; ++r) {
        int match = -1;
        if (const auto it = places.find(older.RowKey(r)); it != places.end()) {
            Places& p = it->second;
            while (p.next < p.rows.size() && p.rows[p.next] < next)
                ++p.next;
            if (p.next < p.rows.size())
                match = p.rows[p.next++];
        }
        if (match < 0) {
            removed(r);
            continue;
        }
        for (; next < match; ++next)
            added(next);
        next = match + 1;
    }
    for (; next < newEnd; ++next)
        added(next);
    return d;
}

bool UndoHistory::Apply(StringTable& table, const TableDiff& diff, bool forward)
{
    if (diff.Empty())
        return true;
    const std::vector<int>& dropAt = forward ? diff.removedAt : diff.addedAt;
    const StringTable& dropRows = forward ? diff.removed : diff.added;
    const std::vector<int>& putAt = forward ? diff.addedAt : diff.removedAt;
    const StringTable& putRows = forward ? diff.added : diff.removed;
    const int rows = table.RowCount();
    for (size_t k = 0; k < dropAt.size(); ++k) {
        if (!table.SameRow(dropAt[k], dropRows, int(k)))
            return false;
    }
    const int kept = rows - int(dropAt.size());
    for (size_t k = 0; k < putAt.size(); ++k) {
        if (putAt[k] < 0 || putAt[k] > kept + int(k))
            return false;
    }
    // A few rows are taken out and put in where they are; a large step rebuilds the table in
    // one pass instead of moving the rows after each place again.
    if (kept > 0 && dropAt.size() + putAt.size() <= SmallStep) {
        for (size_t k = dropAt.size(); k-- > 0;)
            table.DeleteRow(dropAt[k]);
        for (size_t k = 0; k < putAt.size(); ++k)
            table.InsertSharedRow(putAt[k], putRows, int(k));
        return true;
    }
    StringTable out(table.DeclaredWidth());
    out.ClearRows();
    out.Reserve(rows - int(dropAt.size()) + int(putAt.size()));
    size_t drop = 0;
    size_t put = 0;
    auto putDue = [&] {
        while (put < putAt.size() && putAt[put] == out.RowCount()) {
            out.AppendSharedRow(putRows, int(put), -1);
            ++put;
        }
    };
    for (int r = 0; r < rows; ++r) {
        if (drop < dropAt.size() && dropAt[drop] == r) {
            ++drop;
            continue;
        }
        putDue();
        out.AppendSharedRow(table, r, table.Origin(r));
    }
    putDue();
    if (put != putAt.size() || out.RowCount() == 0)
        return false;
    out.SetCurrentRow(std::min(table.CurrentRow(), out.RowCount() - 1));
    table = std::move(out);
    return true;
}

bool UndoHistory::Record(int label)
{
    Step step;
    step.label = label;
    step.tasks = Diff(agreedTasks, tasks);
    step.taskLog = Diff(agreedLog, taskLog);
    Follow(step, true);
    if (step.tasks.Empty() && step.taskLog.Empty())
        return false;
    undo.push_back(std::move(step));
    while (int(undo.size()) > limit)
        undo.pop_front();
    redo.clear();
    return true;
}

void UndoHistory::Absorb()
{
    if (tasks.SameRows(agreedTasks) && taskLog.SameRows(agreedLog))
        return;
    redo.clear();
    if (!undo.empty()) {
        Step& last = undo.back();
        StringTable tasksBefore = agreedTasks;
        StringTable logBefore = agreedLog;
        if (Apply(tasksBefore, last.tasks, false) && Apply(logBefore, last.taskLog, false)) {
            last.tasks = Diff(tasksBefore, tasks);
            last.taskLog = Diff(logBefore, taskLog);
            if (last.tasks.Empty() && last.taskLog.Empty())
                undo.pop_back();
        } else {
            undo.clear();
        }
    }
    Agree();
}

UndoEffect UndoHistory::Move(std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    Absorb();
    if (from.empty())
        return {};
    Step& step = from.back();
    if (!Apply(tasks, step.tasks, forward)) {
        Reset();
        return {};
    }
    if (!Apply(taskLog, step.taskLog, forward)) {
        Apply(tasks, step.tasks, !forward);
        Reset();
        return {};
    }
    const UndoEffect effect{true, !step.tasks.Empty(), !step.taskLog.Empty(), step.label};
    Follow(step, forward);
    to.push_back(std::move(step));
    from.pop_back();
    return effect;
}

UndoEffect UndoHistory::Undo()
{
    return Move(undo, redo, false);
}

UndoEffect UndoHistory::Redo()
{
    return Move(redo, undo, true);
}
