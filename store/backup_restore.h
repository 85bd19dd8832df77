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

// Why `folder` takes no backup: it holds a dataset's lock file, or it is the folder of a
// dataset of the database manager or of the open one (a backup would replace that dataset's
// files); empty when it may.
QString BackupFolderProblem(const Workspace& ws, const QString& folder);
// Writes the six files from the tables in memory into `folder` (made when missing) in the
// formats of a dataset, each no more open than the data file it copies, under the rules for
// files the user names, as one change (WriteUserFiles): a failed or killed backup leaves the
// older set whole. A table that stands in for an unreadable data file is left out (an older
// copy in `folder` stays) while the others are written; false then too, `error` naming each
// file left out. A folder BackupFolderProblem refuses is left alone.
bool WriteBackupFiles(Workspace& ws, const QString& folder, QString* error = nullptr);

enum class BackupResult { Written, Declined, Failed };
// The backup command once the folder is chosen: asks Yes/No (msg::BackupExists, msg::ReplaceBackup)
// when the folder already holds a backup file, No writing nothing; msg::BackupFinished after
// writing or No, msg::BackupError on a failure. Pending edits of the notes and diary boxes must be
// stored first.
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
    bool failed = false;  // msg::RestoreError was shown; nothing was restored
    bool Any() const { return tasks || log || diary || special || projects || assignees; }
};
// The restore command once the folder is chosen. No backup file: msg::NoBackupFiles,
// msg::ChooseBackupFolder. Otherwise the mode given, or asked (msg::ConfirmReplaceData,
// msg::ReplaceOrMerge: Yes replaces, No merges, Cancel restores nothing and shows
// msg::NothingRestored); then every backup file is read, in order, and the tables it changes are
// written to the dataset through `write` as one change, the tasks file with them; the tasks change
// through the workspace's task store (TasksReplaced), announced before msg::RestoreFinished; a
// backup set killed while it was written is completed first.
// msg::RestoreFinished closes every case without an error. A backup file that cannot be read, or a
// tasks file or task log of no known format (an empty one included), or a failed write shows
// msg::RestoreError with the reason: nothing of the dataset is changed then.
RestoreOutcome RestoreData(Workspace& ws, Prompts& prompts, const QString& folder,
                           std::optional<RestoreMode> mode = std::nullopt,
                           const DatasetWrite& write = {});

// Appends, in order, each row of `source` whose first `fields` fields equal those of no row of
// `destination` (exact text; rows appended by this merge count too), copying those fields, or
// the first `copied` when more. Returns the number of rows appended.
int MergeTable(StringTable& destination, const StringTable& source, int fields, int copied = 0);
// Adds the names the list lacks (it stays sorted, unique without regard to case).
int MergeList(NameList& list, const QStringList& names);
