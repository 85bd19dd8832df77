#pragma once

#include "base/ui/modal_runner.h"
#include "editing/ui/task_dialog.h"

class Prompts;
class Workspace;

// The task dialog's Setup button: the options dialog on its projects page, over the task
// dialog. Its renames and deletions go through the task store as it closes; the edited row and
// the chosen names follow them.
TaskSetupRunner OptionsSetupRunner(Workspace& ws, Prompts& prompts, const ModalRunner& runner = {});
