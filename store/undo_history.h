#pragma once

#include "store/string_table.h"

#include <deque>
#include <vector>

// What an undo or a redo changed: the tables to save and show again, and the step's label.
struct UndoEffect {
    bool done = false;  // a step was applied
    bool tasks = false;
    bool taskLog = false;
    int label = 0;
};

// The undo and redo steps of the task table and the task log for one open dataset. It keeps
// the tables as they were last agreed on (copies share the rows' text, so they cost a pointer a
// row) and, told that a change happened, keeps what differs as a step: the rows removed and
// added, with their places, of each table. Undo() and Redo() apply a step backwards or forwards
// to the tables it watches.
//
// A change the history was not told of (blank log rows dropped by the viewer, the log read
// again) belongs to the step before it, so that every step still fits the tables it is applied
// to.
class UndoHistory {
public:
    static constexpr int DefaultLimit = 200;

    UndoHistory(StringTable& tasks, StringTable& taskLog, int limit = DefaultLimit);

    // The tables as they are now are the agreed state; every step goes (another dataset, or
    // the same one read again).
    void Reset();
    // The tables changed by a command labelled `label` (a message id): the difference from the
    // agreed state becomes a step, the redo steps go. False when nothing differs.
    bool Record(int label);

    bool CanUndo() const { return !undo.empty(); }
    bool CanRedo() const { return !redo.empty(); }
    int UndoLabel() const { return undo.empty() ? 0 : undo.back().label; }
    int RedoLabel() const { return redo.empty() ? 0 : redo.back().label; }
    int UndoCount() const { return int(undo.size()); }
    int RedoCount() const { return int(redo.size()); }

    UndoEffect Undo();
    UndoEffect Redo();

    // The rows one table lost and gained between two states: the positions of the removed
    // rows in the older table and of the added rows in the newer one, both ascending, and the
    // rows themselves (sharing their text).
    struct TableDiff {
        std::vector<int> removedAt;
        StringTable removed;
        std::vector<int> addedAt;
        StringTable added;
        // Rows taken as kept hold the same text in other blocks (the file was read again).
        bool textMatched = false;

        TableDiff();
        bool Empty() const { return removedAt.empty() && addedAt.empty(); }
    };
    static TableDiff Diff(const StringTable& older, const StringTable& newer);
    // Turns `table` from the older state of `diff` into the newer one (forward) or back. False,
    // with the table unchanged, when the table does not hold the rows the step expects.
    static bool Apply(StringTable& table, const TableDiff& diff, bool forward);

private:
    struct Step {
        int label = 0;
        TableDiff tasks;
        TableDiff taskLog;
    };
    // Folds a change made since the agreed state into the last step (or into the agreed
    // state when there is none); the redo steps go then.
    void Absorb();
    UndoEffect Move(std::deque<Step>& from, std::deque<Step>& to, bool forward);
    void Agree();
    void Follow(const Step& step, bool forward);
    static constexpr size_t SmallStep = 64;

    StringTable& tasks;
    StringTable& taskLog;
    int limit;
    StringTable agreedTasks;
    StringTable agreedLog;
    std::deque<Step> undo;
    std::deque<Step> redo;
};
