#pragma once

#include <QString>

#include <functional>

class Workspace;

// How a command writes one data file of the open dataset. The program and the command line
// write through their dataset session, which makes sure it holds the lock; none calls the file's
// save function directly. False with the reason in `error`.
using SaveFunction = bool (*)(Workspace&, QString*);
using DatasetWrite = std::function<bool(SaveFunction save, QString* error)>;

inline bool WriteDataFile(Workspace& ws, const DatasetWrite& write, SaveFunction save,
                          QString* error)
{
    return write ? write(save, error) : save(ws, error);
}

class Prompts;
// The tasks file after a command: `save` when given (the caller's told save), else SaveTasks
// with a failure told (message 900).
bool SaveTasksAfterCommand(Workspace& ws, Prompts& prompts, const std::function<bool()>& save);
