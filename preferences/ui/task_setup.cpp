/*
 * Builds the callback behind the task dialog's Setup: it runs the options dialog, applies the name
 * edits to the tasks and returns the row and names the task dialog goes on with.
 */
#include "preferences/ui/task_setup.h"

#include "preferences/ui/options_dialog.h"
#include "store/task_fields.h"
#include "store/workspace.h"

TaskSetupRunner OptionsSetupRunner(Workspace& ws, Prompts& prompts, const ModalRunner& runner)
{
    // `ws` and `prompts` are captured by reference and must outlive the callback; `runner` is
    // copied.
    return [&ws, &prompts, runner](QWidget& dialog, const TaskSetupState& before) {
        OptionsDialog options(ws, prompts, &dialog);
        options.SetDialogRunner(runner);
        options.ShowPage(QStringLiteral("tsProject"));
        ExecModal(runner, options);
        // The edited row follows the deletions, or is gone with its task.
        int editedRow = before.editedRow;
        ws.taskStore.ApplyNameEdits(options.NameEdits(), &editedRow);
        // A negative row comes back as -1, whatever ApplyNameEdits left in `editedRow`.
        return TaskSetupState{before.editedRow < 0 ? -1 : editedRow,
                              options.CurrentName(TaskField::Project, before.project),
                              options.CurrentName(TaskField::Assignee, before.assignee)};
    };
}
