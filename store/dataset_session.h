#pragma once

#include "platform/file_identity.h"
#include "store/dataset_write.h"
#include "store/datasets.h"
#include "store/workspace.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

class DataFolderCheck;
class Prompts;
class SettingsStore;
class TimeSource;

// The open dataset and everything that keeps it on disk: the workspace with its tables, the
// folder, name and lock, the files that could not be read, the state last written (behind
// "unsaved changes"), a switch chosen while a save waited, and the save failure told once.
// The window and the command-line companion both use it; it announces what happened and leaves
// the follow-up (views, menus) to them. Questions and messages go through `Prompts`.
class DatasetSession : public QObject {
    Q_OBJECT
public:
    DatasetSession(SettingsStore& store, const TimeSource& time, Prompts& prompts,
                   QObject* parent = nullptr);
    ~DatasetSession() override;

    Workspace& Work() { return workspace; }
    const Workspace& Work() const { return workspace; }
    Prompts& Questions() { return *prompts; }
    void SetPrompts(Prompts& p) { prompts = &p; }

    // How a missing folder is waited for (the window's data folder dialog); none gives up.
    void SetFolderCheck(DataFolderCheck* check);
    // A switch to another dataset was chosen while a load or save waited for the folder.
    bool SwitchPending() const;

    bool IsOpen() const { return !workspace.DataPath.isEmpty(); }
    bool HoldsLock() const;

    // -- The window's lifecycle --------------------------------------------------------------
    enum class OpenResult {
        Opened,   // the dataset is active and loaded
        InUse,    // its lock is held elsewhere: the previous dataset stays active
        Stopped,  // the edits of the dataset being left could not be saved, or a switch waits
    };
    // Leaves the active dataset (its unsaved edits saved first), takes the new lock before the
    // old one goes and loads the new dataset's tables. The task log is loaded separately.
    OpenResult Open(const DatasetEntry& entry);
    // Loads tasks, projects, assignees, diary and special days; announces Loaded(), then tells
    // what could not be read.
    void Load();
    // Loads the task log; tells what could not be read (unless a switch waits).
    bool LoadTaskLog();
    // The edits of the dataset being left, written to it when they differ from what was last
    // written. False when something could not be saved (told) or a switch waits.
    bool SaveBeforeLeave();
    // The close-time saves of the tasks and the diary. A failure asks Retry / Exit without
    // saving / Keep running; false means keep running.
    bool SaveAtClose();

    // -- Save points -------------------------------------------------------------------------
    // After a task command. A failure keeps the tasks in memory and is told once, until a save
    // succeeds again.
    bool SaveTasks();
    // Each failure of these is told.
    bool SaveDiary();
    bool SaveTaskLog();
    bool SaveSpecialDays();
    bool SaveNameLists();

    // The raw writes behind the save points: nothing told, the reason in `error`. Nothing is
    // written into a dataset whose lock this program does not hold.
    bool WriteTasks(QString* error);
    bool WriteDiary(QString* error);
    // Data files, by their save functions (SaveTaskLog, SaveSpecialDays ...), the same way;
    // several are written as one change (SaveTogether; a change finished only at the next
    // open is told).
    bool WriteTables(const SaveFunctions& saves, QString* error);
    // WriteTables as the write step the task log and restore commands take.
    DatasetWrite TableWriter();

    // -- One command of the command-line companion -------------------------------------------
    enum class Tables { Tasks = 1, Names = 2, Diary = 4, Special = 8, TaskLog = 16 };
    static constexpr int TasksAndNames = 3;
    static constexpr int AllTables = 31;
    // Read takes no lock (it works while the program has the dataset open); Snapshot reads it
    // as one state, under the lock shared with other readers; Write takes the lock.
    enum class Access { Read, Snapshot, Write };
    enum class CommandOpen { Ok, Unreadable, InUse };
    // Opens a folder for one command: with Write the lock is taken first (InUse only when
    // another program holds it, Unreadable with the reason when the folder or the lock file
    // cannot be written), with Snapshot the shared one (InUse when a writer keeps it longer
    // than SnapshotWaitMs); then the tables asked for are loaded.
    CommandOpen OpenForCommand(const QString& folder, Access access, int tables, QString* problem);
    static constexpr int SnapshotWaitMs = 5000;

Q_SIGNALS:
    // The tables of a dataset were loaded (or replaced): every view must follow.
    void Loaded();
    // Pending edits of the window's boxes must reach the tables now.
    void CommitPendingNotes();
    void StorePendingDiary();

private:
    bool WriteGuarded(QString* error, const SaveFunctions& saves, bool checkOtherWriter = false);
    bool SaveTold(std::initializer_list<SaveFunction> saves);
    bool EnsureLockForWrite(QString* error);
    bool ConfirmOverwriteOfChangedTasks();
    bool FolderMadeAgain() const;
    void WriteEveryTable(const SaveFunctions& written);
    void RememberSaved();
    void RememberTasks();
    void RememberDiary();
    void RememberTasksFile();
    QString LockProblem() const;
    void Report(const QStringList& problems);

    Workspace workspace;
    DatasetLock readLock;  // a Snapshot command's
    Prompts* prompts;
    StringTable tasksAsSaved;
    StringTable diaryAsSaved;
    bool keepsSaved = true;  // the two tables above hold the state last written
    FileIdentity tasksStamp;
    bool saveFailureTold = false;
};
