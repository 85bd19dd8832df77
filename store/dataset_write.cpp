#include "store/dataset_write.h"

#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/data_files.h"

bool SaveTasksAfterCommand(Workspace& ws, Prompts& prompts, const std::function<bool()>& save)
{
    if (save)
        return save();
    QString error;
    if (SaveTasks(ws, &error))
        return true;
    prompts.Tell(BoxKind::Error, MessageText(msg::TasksNotSaved) + QStringLiteral("\n\n") + error);
    return false;
}
