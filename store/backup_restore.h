#pragma once

#include "store/dataset_write.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class NameList;
class Prompts;
class StringTable;
class Workspace;

// The six data files of a backup set, in the order backup and restore handle them: tasks, task
// log, diary, special days, projects, assignees.
QStringList BackupFileNames();
// The paths of those of the six files that exist in `folder`, in that order; true when any.
bool FindBackupFiles(const QString& folder, QStringList& files);

// Writes the six files from the tables in memory into `folder`, each atomically and in the
// formats of a dataset; a failed write stops it (the files written before stay). A table that
// stands in for an unreadable data file is left out (an older copy in `folder` stays) while
// the others are written; false then too, `error` naming each file left out.
bool WriteBackupFiles(Workspace& ws, const QString& folder, QString* error = nullptr);

enum class BackupResult { Written, Declined, Failed };
// The backup command once the folder is chosen: asks Yes/No (251, 252) when the folder already
// holds a backup file, No writing nothing; message 253 after writing or No, 254 on a failure.
// Pending edits of the notes and diary boxes must be stored first.
BackupResult BackupData(Workspace& ws, Prompts& prompts, const QString& folder);

enum class RestoreMode { Replace, Merge };
// What a restore changed, for the views that must follow.
struct RestoreOutcome {
    bool tasks = false;
    bool log = false;
    bool diary = false;
    bool special = false;
    bool projects = false;
    bool assignees = false;
    bool failed = false;  // message 264 was shown; the later files were not handled
    bool Any() const { return tasks || log || diary || special || projects || assignees; }
};
// The restore command once the folder is chosen. No backup file: 261, 262. Otherwise the mode
// given, or asked (258, 259: Yes replaces, No merges, Cancel restores nothing and shows 260);
// then every backup file in order, each table written to the dataset at once through `write`,
// the tasks file last through `saveTasks` (empty: SaveTasks, a failure told with 900). Message
// 263 closes every case without an error; an error shows 264 and ends the restore there.
RestoreOutcome RestoreData(Workspace& ws, Prompts& prompts, const QString& folder,
                           std::optional<RestoreMode> mode = std::nullopt,
                           const std::function<bool()>& saveTasks = {},
                           const DatasetWrite& write = {});

// Appends, in order, each row of `source` whose first `fields` fields equal those of no row of
// `destination` (exact text; rows appended by this merge count too), copying those fields, or
// the first `copied` when more. Returns the number of rows appended.
int MergeTable(StringTable& destination, const StringTable& source, int fields, int copied = 0);
// Adds the names the list lacks (it stays sorted, unique without regard to case).
int MergeList(NameList& list, const QStringList& names);
