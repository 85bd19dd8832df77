/*
 * An empty std::function tests false, and SaveTogether then does the save.
 */
#include "store/dataset_write.h"

#include "store/data_files.h"

bool WriteDataFiles(Workspace& ws, const DatasetWrite& write, const SaveFunctions& saves,
                    QString* error)
{
    return write ? write(saves, error) : SaveTogether(ws, saves, error);
}
