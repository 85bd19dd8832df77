/*
 * Every load and save asks here first; an empty DataPath counts as a missing folder.
 */
#include "store/data_folder.h"

#include "store/workspace.h"

#include <QFileInfo>

FolderState CheckDataFolder(Workspace& workspace)
{
    if (!workspace.DataPath.isEmpty() && QFileInfo(workspace.DataPath).isDir())
        return FolderState::Ready;
    if (!workspace.FolderCheck)
        return FolderState::Abandoned;
    return workspace.FolderCheck->WaitForFolder(workspace);
}
