#pragma once

#include "store/task_change.h"
#include "store/undo_history.h"

#include <QObject>

class WindowContext;

// Edit › Undo and Redo over the changes of tasks and of the task log made in this window for
// the open dataset. Each undo or redo is written to disk and shown as any change is.
class UndoController : public QObject {
    Q_OBJECT
public:
    explicit UndoController(WindowContext& context, QObject* parent = nullptr);

    // A dataset was opened or its tables read again: nothing to undo.
    void Reset();
    // The tables changed by a command named `label` (a message id).
    void Record(int label);
    // The name of the step a change of tasks makes (0: none, the items' plain texts).
    static int LabelOf(const TaskChange& change);
    // The items' texts and states follow the steps there are.
    void UpdateActions();

    const UndoHistory& History() const { return history; }

    void undo();
    void redo();

private:
    void Apply(bool forward);

    WindowContext& context;
    UndoHistory history;
};
