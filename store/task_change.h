#pragma once

// What a task command changed, so that the window runs the follow-up steps for that kind in one
// place (list rebuild, save, calendar marks, alarm scan, tray icon, autosize).
enum class TaskChangeKind {
    None,           // nothing changed: no follow-up
    Added,          // a new task at row 0 (the task dialog, the alarm dialog's copy)
    Edited,         // a task changed through the task dialog
    EditCancelled,  // the task dialog was left with Cancel (names may have been edited)
    Deleted,
    Completion,      // checked or unchecked
    RolledOver,      // due date moved (roll-over, snooze)
    Changed,         // one task's fields changed in place (an alarm action)
    NamesChanged,    // the options dialog renamed or deleted projects or assignees in tasks
    OptionsChanged,  // the options dialog closed without changing tasks
    TasksReplaced,   // many rows at once: purge, restore, import
};

struct TaskChange {
    TaskChangeKind kind = TaskChangeKind::None;
    int row = -1;            // the task-table row acted on, when one
    bool moveToTop = false;  // the rebuilt list shows row 0 first (new or edited task)
    int label = 0;           // what the undo step is called, when the kind does not tell it
    int fromRow = -1;        // the row an edited task held before it moved to row 0
    bool saved = false;      // the tasks file holds the change already (written with the log)
};
