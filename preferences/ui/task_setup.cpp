#include "preferences/ui/task_setup.h"

#include "preferences/ui/options_dialog.h"
#include "store/task_fields.h"

TaskSetupRunner OptionsSetupRunner(Workspace& ws, Prompts& prompts, const ModalRunner& runner)
{
    return [&ws, &prompts, runner](QWidget& dialog, const TaskSetupState& before) {
        OptionsDialog options(ws, prompts, &dialog);
        options.SetDialogRunner(runner);
        options.ShowPage(QStringLiteral("tsProject"));
        options.SetTrackedRow(before.editedRow);
        ExecModal(runner, options);
        return TaskSetupState{before.editedRow < 0 ? -1 : options.TrackedRow(),
                              options.CurrentName(TaskField::Project, before.project),
                              options.CurrentName(TaskField::Assignee, before.assignee)};
    };
}
