#pragma once

#include "base/ui/modal_runner.h"
#include "editing/ui/task_dialog.h"

class Prompts;
class Workspace;

// The task dialog's Setup button: the options dialog on its projects page, over the task
// dialog. Renames and deletions change the workspace's task table at once; the edited row and
// the chosen names follow them.
TaskSetupRunner OptionsSetupRunner(Workspace& ws, Prompts& prompts, const ModalRunner& runner = {});
