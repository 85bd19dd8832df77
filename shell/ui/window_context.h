#pragma once

#include "base/ui/modal_runner.h"
#include "shell/ui/flag_scope.h"
#include "store/dataset_session.h"
#include "store/task_change.h"

class CommandRegistry;
class Prompts;
class QWidget;
class SettingsStore;
class TimeSource;

// What the main window offers the controllers of the subsystems it composes: the dataset
// session with its tables, the settings, the clock, the questions, the commands by id, how
// modal dialogs run, and the one follow-up path after a change of tasks.
class WindowContext {
public:
    virtual ~WindowContext() = default;

    virtual DatasetSession& Session() = 0;
    Workspace& Work() { return Session().Work(); }
    virtual SettingsStore& Store() = 0;
    virtual const TimeSource& Time() const = 0;
    virtual Prompts& Questions() = 0;
    virtual CommandRegistry& Commands() = 0;
    // The main window: the parent of every dialog a controller opens.
    virtual QWidget* Window() = 0;
    // How modal dialogs run (tests answer them through it); run them inside a ModalScope.
    virtual const ModalRunner& Runner() const = 0;
    // ModalDialogOpen is set while the returned scope lives.
    [[nodiscard]] virtual FlagScope ModalScope() = 0;
    virtual bool ModalDialogOpen() const = 0;

    // Stores the notes box's pending text into its task (before every command).
    virtual void CommitNotes() = 0;
    // The list's current row.
    virtual int CurrentViewRow() const = 0;
    // Runs the follow-up steps of a change of tasks, in their order, in one place. The window
    // runs it for every change the task store announces; a controller calls it only for what
    // the store does not see (a dialog left with Cancel, options that changed the look).
    virtual void AfterTaskChange(const TaskChange& change) = 0;
    // After a change of the task log alone (the viewer's commands), named `label` for undo.
    virtual void AfterLogChange(int label) = 0;
    // Rebuilds the list from the tables, nothing saved (a dialog that changed no task).
    virtual void RefreshView() = 0;
};
