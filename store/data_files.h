#pragma once

#include "platform/dataset_lock.h"
#include "store/data_formats.h"
#include "store/string_table.h"
#include "store/table_format.h"
#include "store/text_codec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class NameList;
class Prompts;
class Workspace;

// While one lives, the loads of this thread map large data files instead of reading them in,
// for a command that ends soon after. The rows then show what another program might write into
// the file in place (this program only ever replaces files whole) for as long as they live.
class MappedLoads {
public:
    MappedLoads();
    ~MappedLoads();
    MappedLoads(const MappedLoads&) = delete;
    MappedLoads& operator=(const MappedLoads&) = delete;
};

// A whole file, or false with the reason and the path (msg::FileUnreadable).
bool ReadFileBytes(const QString& path, QByteArray& bytes, QString* error = nullptr);
bool ReadTableFile(const QString& path, StringTable& table, QString* error = nullptr);

// The data files of a dataset, in the order moves and removals process them.
namespace DataFile {
inline constexpr const char* Assignees = "assignees.tln";
inline constexpr const char* Diary = "diary.tln";
inline constexpr const char* Projects = "projects.tln";
inline constexpr const char* Special = "special.tln";
inline constexpr const char* TaskLog = "tasklog.tln";
inline constexpr const char* Tasks = "tasks.tln";
}  // namespace DataFile
QStringList DatasetFiles();
// Where a change of several data files is recorded until all of them are in place.
inline constexpr const char* ChangeJournal = "tlanepro.jnl";

// Loads and saves of the active dataset (Workspace::DataPath). Each begins with
// CheckDataFolder; a load creates a missing file first. Old formats are converted, telling
// the user through `prompts` (msg::OldTasksFile to msg::TaskNotConverted, msg::OldTaskLog to
// msg::TaskLogNotConverted); before a file of the dataset is converted, the original is kept beside
// it as "<name>.bak-<yyyy-MM-dd>". A tasks file that is of no known format is reported and never
// overwritten. A save returns false, with the reason in `error`, when the file could not be written
// (the old file then stays intact) or the operation was abandoned; the tables in memory are never
// changed by a failed save.
bool LoadTasks(Workspace& ws, Prompts& prompts, const QString& fileName = QString(),
               QString* error = nullptr);
bool SaveTasks(Workspace& ws, QString* error = nullptr);
bool LoadTaskLog(Workspace& ws, Prompts& prompts, QString* error = nullptr);
bool SaveTaskLog(Workspace& ws, QString* error = nullptr);
bool LoadDiary(Workspace& ws, QString* error = nullptr);
bool SaveDiary(Workspace& ws, QString* error = nullptr);
bool LoadSpecialDays(Workspace& ws, QString* error = nullptr);
bool SaveSpecialDays(Workspace& ws, QString* error = nullptr);
bool LoadProjects(Workspace& ws, QString* error = nullptr);
bool SaveProjects(Workspace& ws, QString* error = nullptr);
bool LoadAssignees(Workspace& ws, QString* error = nullptr);
bool SaveAssignees(Workspace& ws, QString* error = nullptr);
// The bytes the save of data file `fileName` writes (of the tables in memory).
QByteArray DataFileBytes(const Workspace& ws, const char* fileName);
// Writes the files of these save functions as one change: all of them or none, after a crash
// too (a change interrupted by one is finished when the lock is next taken). One save is just
// that save. A change that is made but could not be put in place whole yet is finished when
// the lock is next taken: true then, with `notice` (when given) saying so.
bool SaveTogether(Workspace& ws, const QList<bool (*)(Workspace&, QString*)>& saves,
                  QString* error = nullptr, QString* notice = nullptr);
// What a program killed in the middle of such a change left in a dataset's or a backup's
// folder: the change finished, the leftovers of its data files gone.
void FinishInterruptedWork(const QString& folder);
// Name list files outside the workspace's lists (the options dialog writes its own copies).
bool ReadNameListFile(const QString& path, NameList& list, QString* error = nullptr);
bool WriteNameListFile(const QString& path, const QStringList& names, QString* error = nullptr);

// The path of a data file of the active dataset.
QString DataFilePath(const Workspace& ws, const char* fileName);

// Drops diary rows without text, keeping at least one row (before the diary is saved at exit).
void DropEmptyDiaryRows(StringTable& diary);

// Takes the lock of the dataset in `folder` into `lock`, then finishes what a killed program left
// unfinished there (see SaveTogether) and removes its leftovers: whatever takes a dataset's lock
// first meets its files whole.
bool OpenFolderLock(DatasetLock& lock, const QString& folder);
// Takes the lock of the active dataset (CheckDataFolder first). A lock already held on that
// folder's lock file is kept; otherwise the new lock is taken before the old one is released,
// so a refused lock leaves the previous one in place. A refusal says whether the dataset is
// in use elsewhere or cannot be written at all (with the system's reason). A new lock first
// finishes what a killed program left unfinished (see SaveTogether) and removes its leftovers.
bool OpenDatasetLock(Workspace& ws, DatasetLock::Error* why = nullptr, QString* reason = nullptr);
// Takes the lock of the active dataset shared with other readers into `lock`, so that the
// dataset is read as one state: waits up to `waitMs` while a writer holds it, then gives up
// (InUse). A dataset this program cannot lock at all (a read-only folder without a lock file)
// is read as it is.
bool OpenDatasetForReading(Workspace& ws, DatasetLock& lock, int waitMs,
                           DatasetLock::Error* why = nullptr);
// True when the workspace holds the lock of the folder it names.
bool HoldsDatasetLock(const Workspace& ws);
