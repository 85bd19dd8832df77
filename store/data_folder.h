#pragma once

class Workspace;

// What happens when the dataset folder is missing at a load or save. The program shows the
// data folder dialog until the folder is back; the command-line companion cannot wait.
enum class FolderState {
    Ready,      // the folder exists: go on
    Abandoned,  // the user opened another dataset (or nobody can wait): write nothing
};

class DataFolderCheck {
public:
    virtual ~DataFolderCheck() = default;
    // Called while Workspace::DataPath does not exist; returns when it does or when the
    // pending operation must be abandoned.
    virtual FolderState WaitForFolder(Workspace& workspace) = 0;
    // A switch to another dataset was chosen while waiting; the waiting work was abandoned.
    virtual bool SwitchPending() const { return false; }
};

// Returns Ready when the dataset folder exists, otherwise asks the workspace's folder check.
// Without one, a missing folder abandons the operation.
FolderState CheckDataFolder(Workspace& workspace);
