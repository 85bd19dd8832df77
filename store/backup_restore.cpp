#include "store/backup_restore.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/dataset_lock.h"
#include "platform/file_identity.h"
#include "platform/paths.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/name_list.h"
#include "store/output_files.h"
#include "store/row_filter.h"
#include "store/stored_cells.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {
const char* const BackupOrder[] = {DataFile::Tasks,   DataFile::TaskLog,  DataFile::Diary,
                                   DataFile::Special, DataFile::Projects, DataFile::Assignees};

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString Path(const QString& folder, const char* name)
{
    return JoinPath(folder, QString::fromLatin1(name));
}

// The same folder, also when named by another path (a link, a trailing slash).
bool SameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const FileIdentity x = IdentityOf(a);
    const FileIdentity y = IdentityOf(b);
    if (x.exists && y.exists)
        return x.device == y.device && x.inode == y.inode;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Diary rows without a date are dropped, at least one row stays.
void DropUndatedDiaryRows(StringTable& diary)
{
    KeepRows(diary, 0, [&diary](int r) {
        return !(diary.CellView(DiaryField::DiaryYear, r).isEmpty() &&
                 diary.CellView(DiaryField::DiaryMonth, r).isEmpty() &&
                 diary.CellView(DiaryField::DiaryDay, r).isEmpty());
    });
}

// The stored cells compare as the texts do: equal texts are equal bytes.
std::string_view Stored(const StringTable& table, int column, int row)
{
    const QUtf8StringView cell = table.CellView(column, row);
    return std::string_view(cell.data(), size_t(cell.size()));
}

size_t RowKey(const StringTable& table, int row, int fields)
{
    size_t h = 0;
    for (int f = 0; f < fields; ++f) {
        const std::string_view cell = Stored(table, f, row);
        h = qHash(QByteArrayView(cell.data(), qsizetype(cell.size())), h) + size_t(f);
    }
    return h;
}

bool SameFields(const StringTable& a, int rowA, const StringTable& b, int rowB, int fields)
{
    for (int f = 0; f < fields; ++f) {
        if (Stored(a, f, rowA) != Stored(b, f, rowB))
            return false;
    }
    return true;
}

// A tasks file or a task log always has its format line: one without any is damaged.
bool HasContent(const QByteArray& bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; });
}

QString Damaged(const QString& path)
{
    return MessageText(msg::BackupFileDamaged) + QDir::toNativeSeparators(path);
}

// A restore: every backup file is read first, then the tables it changes are replaced or merged
// and written as one change; a failure anywhere leaves every table as it was.
class Restore {
public:
    Restore(Workspace& ws, Prompts& prompts, RestoreMode mode)
        : ws(ws)
        , prompts(prompts)
        , merge(mode == RestoreMode::Merge)
    {
    }

    bool Read(const QString& path, QString* error)
    {
        const QString name = QFileInfo(path).fileName();
        if (name == QLatin1String(DataFile::Tasks))
            return ReadFormatted(path, TaskTableColumns, &ReadTasksBytes, tasks, error);
        if (name == QLatin1String(DataFile::TaskLog))
            return ReadFormatted(path, LogTableColumns, &ReadTaskLogBytes, log, error);
        if (name == QLatin1String(DataFile::Diary))
            return ReadTable(path, DiaryTableColumns, diary, error);
        if (name == QLatin1String(DataFile::Special))
            return ReadTable(path, SpecialTableColumns, special, error);
        return ReadNames(path, name == QLatin1String(DataFile::Projects) ? projects : assignees,
                         error);
    }

    bool ChangesTasks() const { return tasks.has_value(); }

    bool Apply(const DatasetWrite& write, RestoreOutcome& outcome, QString* error)
    {
        const Tables before(ws, *this);
        SaveFunctions saves;
        if (tasks) {
            if (merge)
                // A restored task keeps its UID (a repeated one is renewed at the next sync).
                MergeTable(ws.tasks, *tasks, Col(TaskField::Recurrence) + 1, TaskTableColumns);
            else
                Replace(ws.tasks, *tasks, DataFile::Tasks);
            RemoveBlankRows(ws.tasks);
            saves.append(&SaveTasks);
        }
        if (log) {
            if (!merge)
                log->InsertRow(0);  // the placeholder, as the loader puts it in front
            Take(ws.taskLog, *log, LogTableColumns, DataFile::TaskLog);
            saves.append(&SaveTaskLog);
        }
        if (diary) {
            Take(ws.diary, *diary, DiaryTableColumns, DataFile::Diary);
            DropUndatedDiaryRows(ws.diary);
            saves.append(&SaveDiary);
        }
        if (special) {
            Take(ws.specialDays, *special, SpecialTableColumns, DataFile::Special);
            saves.append(&SaveSpecialDays);
        }
        if (projects) {
            Take(ws.Projects, *projects, DataFile::Projects);
            saves.append(&SaveProjects);
        }
        if (assignees) {
            Take(ws.Assignees, *assignees, DataFile::Assignees);
            saves.append(&SaveAssignees);
        }
        if (!WriteDataFiles(ws, write, saves, error)) {
            before.PutBack(ws);
            return false;
        }
        outcome.tasks = tasks.has_value();
        outcome.log = log.has_value();
        outcome.diary = diary.has_value();
        outcome.special = special.has_value();
        outcome.projects = projects.has_value();
        outcome.assignees = assignees.has_value();
        return true;
    }

private:
    // The tables a restore is about to change, to put back when it cannot be written.
    template <typename T> static std::optional<T> CopyIf(bool changed, const T& table)
    {
        return changed ? std::optional<T>(table) : std::nullopt;
    }
    struct Tables {
        Tables(const Workspace& ws, const Restore& r)
            : tasks(CopyIf(r.tasks.has_value(), ws.tasks))
            , log(CopyIf(r.log.has_value(), ws.taskLog))
            , diary(CopyIf(r.diary.has_value(), ws.diary))
            , special(CopyIf(r.special.has_value(), ws.specialDays))
            , projects(CopyIf(r.projects.has_value(), ws.Projects))
            , assignees(CopyIf(r.assignees.has_value(), ws.Assignees))
            , unreadable(ws.UnreadableFiles)
        {
        }
        void PutBack(Workspace& ws) const
        {
            auto back = [](auto& table, const auto& copy) {
                if (copy)
                    table = *copy;
            };
            back(ws.tasks, tasks);
            back(ws.taskLog, log);
            back(ws.diary, diary);
            back(ws.specialDays, special);
            back(ws.Projects, projects);
            back(ws.Assignees, assignees);
            ws.UnreadableFiles = unreadable;
        }
        std::optional<StringTable> tasks, log, diary, special;
        std::optional<NameList> projects, assignees;
        QSet<QString> unreadable;
    };

    // The file read as the loader reads its own: an older backup converted first, its format
    // line no row. Neither a format line nor the old format: damaged, as it is on open.
    using Reader = TasksRead (*)(const QByteArray&, StringTable&, Prompts&);
    bool ReadFormatted(const QString& path, int width, Reader reader,
                       std::optional<StringTable>& into, QString* error)
    {
        QByteArray bytes;
        if (!ReadFileBytes(path, bytes, error))
            return false;
        StringTable table(width);
        if (!HasContent(bytes) || reader(bytes, table, prompts) == TasksRead::Unreadable) {
            SetError(error, Damaged(path));
            return false;
        }
        into = std::move(table);
        return true;
    }

    static bool ReadTable(const QString& path, int width, std::optional<StringTable>& into,
                          QString* error)
    {
        StringTable table(width);
        if (!ReadTableFile(path, table, error))
            return false;
        into = std::move(table);
        return true;
    }

    static bool ReadNames(const QString& path, std::optional<QStringList>& into, QString* error)
    {
        NameList names;
        if (!ReadNameListFile(path, names, error))
            return false;
        into = names.Names();
        return true;
    }

    // Replacing a table makes the data file writable again, even when it could not be read.
    void Replace(StringTable& table, const StringTable& backup, const char* file)
    {
        table = backup;
        ws.UnreadableFiles.remove(QString::fromLatin1(file));
    }

    // The backup's rows merged into the table, or the table replaced by them.
    void Take(StringTable& table, StringTable& backup, int fields, const char* file)
    {
        backup.SetDeclaredWidth(fields);
        if (merge)
            MergeTable(table, backup, fields);
        else
            Replace(table, backup, file);
    }

    void Take(NameList& list, const QStringList& backup, const char* file)
    {
        if (merge) {
            MergeList(list, backup);
        } else {
            list.Assign(backup);
            ws.UnreadableFiles.remove(QString::fromLatin1(file));
        }
    }

    Workspace& ws;
    Prompts& prompts;
    bool merge;
    std::optional<StringTable> tasks;
    std::optional<StringTable> log;
    std::optional<StringTable> diary;
    std::optional<StringTable> special;
    std::optional<QStringList> projects;
    std::optional<QStringList> assignees;
};

std::optional<RestoreMode> AskRestoreMode(Prompts& prompts)
{
    const QString text = MessageText(msg::ConfirmReplaceData) + QStringLiteral("\n\n") +
                         MessageText(msg::ReplaceOrMerge);
    switch (prompts.Ask(BoxKind::Confirmation, Buttons::YesNoCancel, text)) {
    case Answer::Yes:
        return RestoreMode::Replace;
    case Answer::No:
        return RestoreMode::Merge;
    default:
        return std::nullopt;
    }
}

QString WithReason(int message, const QString& reason)
{
    return reason.isEmpty() ? MessageText(message)
                            : MessageText(message) + QStringLiteral("\n\n") + reason;
}
}  // namespace

QStringList BackupFileNames()
{
    QStringList names;
    for (const char* name : BackupOrder)
        names.append(QString::fromLatin1(name));
    return names;
}

bool FindBackupFiles(const QString& folder, QStringList& files)
{
    files.clear();
    for (const char* name : BackupOrder) {
        const QString path = Path(folder, name);
        if (QFileInfo(path).isFile())
            files.append(path);
    }
    return !files.isEmpty();
}

QString BackupFolderProblem(const Workspace& ws, const QString& folder)
{
    // A folder holding a lock file is a dataset's, open or not; the manager's datasets and the
    // open one are known by their folders even before they hold one.
    const QString lockFile = JoinPath(folder, QString::fromLatin1(DatasetLock::FileName));
    bool dataset = QFileInfo(lockFile).exists() || QFileInfo(lockFile).isSymLink() ||
                   SameFolder(folder, ws.DataPath);
    const DatasetList datasets = LoadDatasetList(ws.Store());
    for (const DatasetEntry& entry : datasets)
        dataset = dataset || SameFolder(folder, entry.Folder);
    return dataset ? MessageText(msg::BackupIntoDataset) + QDir::toNativeSeparators(folder)
                   : QString();
}

bool WriteBackupFiles(Workspace& ws, const QString& folder, QString* error)
{
    const QString refused = BackupFolderProblem(ws, folder);
    if (!refused.isEmpty()) {
        SetError(error, refused);
        return false;
    }
    if (!MakeUserFolder(folder, error))
        return false;
    // A copy is no more open than its data file; a file the dataset lacks yet, than the rest.
    const int strictest = DataFilesMode(ws, DatasetFiles());
    // A table that stands in for an unreadable data file holds nothing of the user's; the other
    // files are still worth having, so they are written and each one left out is named. The
    // set is replaced whole: a restore never meets a mix of an older backup and this one.
    QStringList leftOut;
    QList<OutputFile> files;
    for (const char* name : BackupOrder) {
        if (ws.UnreadableFiles.contains(QString::fromLatin1(name))) {
            leftOut.append(MessageText(msg::FileKeptUnreadable) +
                           QDir::toNativeSeparators(DataFilePath(ws, name)));
            continue;
        }
        const int own = DataFilesMode(ws, {QString::fromLatin1(name)});
        files.append({Path(folder, name), DataFileBytes(ws, name), own >= 0 ? own : strictest});
    }
    if (!WriteUserFiles(folder, files, error))
        return false;
    if (leftOut.isEmpty())
        return true;
    SetError(error, leftOut.join(u'\n'));
    return false;
}

BackupResult BackupData(Workspace& ws, Prompts& prompts, const QString& folder)
{
    auto failed = [&prompts](const QString& error) {
        prompts.Tell(BoxKind::Error, WithReason(msg::BackupError, error));
        return BackupResult::Failed;
    };
    const QString refused = BackupFolderProblem(ws, folder);
    if (!refused.isEmpty())
        return failed(refused);
    QStringList present;
    if (FindBackupFiles(folder, present)) {
        const QString question =
            MessageText(msg::BackupExists) + u'\n' + MessageText(msg::ReplaceBackup);
        if (prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, question) != Answer::Yes) {
            prompts.Tell(BoxKind::Information, MessageText(msg::BackupFinished));
            return BackupResult::Declined;
        }
    }
    QString error;
    if (!WriteBackupFiles(ws, folder, &error))
        return failed(error);
    prompts.Tell(BoxKind::Information, MessageText(msg::BackupFinished));
    return BackupResult::Written;
}

RestoreOutcome RestoreData(Workspace& ws, Prompts& prompts, const QString& folder,
                           std::optional<RestoreMode> mode, const DatasetWrite& write)
{
    RestoreOutcome outcome;
    // A backup killed while it was put in place is completed first.
    FinishInterruptedWork(folder);
    QStringList files;
    if (!FindBackupFiles(folder, files)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::NoBackupFiles) + u'\n' +
                                         MessageText(msg::ChooseBackupFolder));
    } else {
        if (!mode)
            mode = AskRestoreMode(prompts);
        if (!mode) {
            prompts.Tell(BoxKind::Information, MessageText(msg::NothingRestored));
        } else {
            Restore restore(ws, prompts, *mode);
            QString error;
            const bool read = std::all_of(files.cbegin(), files.cend(), [&](const QString& path) {
                return restore.Read(path, &error);
            });
            bool applied = false;
            if (read && restore.ChangesTasks()) {
                // Restored tasks are one announced change; a failed write changed none.
                ws.taskStore.Change([&](StringTable&) {
                    applied = restore.Apply(write, outcome, &error);
                    TaskChange change{TaskChangeKind::TasksReplaced, -1, false, msg::UndoRestore};
                    change.saved = true;  // written with the other restored files
                    return applied ? change : TaskChange{};
                });
            } else if (read) {
                applied = restore.Apply(write, outcome, &error);
            }
            if (!applied) {
                outcome.failed = true;
                prompts.Tell(BoxKind::Error, WithReason(msg::RestoreError, error));
                return outcome;
            }
        }
    }
    prompts.Tell(BoxKind::Information, MessageText(msg::RestoreFinished));
    return outcome;
}

int MergeTable(StringTable& destination, const StringTable& source, int fields, int copied)
{
    // Rows already present are found by a hash of the compared fields; a pending row is kept as
    // -(its source row + 1) until all are appended at once.
    const int existing = destination.RowCount();
    QMultiHash<size_t, int> index;
    index.reserve(existing + source.RowCount());
    for (int r = 0; r < existing; ++r)
        index.insert(RowKey(destination, r, fields), r);
    QList<int> added;
    for (int r = 0; r < source.RowCount(); ++r) {
        const size_t key = RowKey(source, r, fields);
        bool present = false;
        for (auto it = index.constFind(key); it != index.cend() && it.key() == key; ++it) {
            const int at = it.value();
            present = at >= 0 ? SameFields(destination, at, source, r, fields)
                              : SameFields(source, -at - 1, source, r, fields);
            if (present)
                break;
        }
        if (present)
            continue;
        index.insert(key, -r - 1);
        added.append(r);
    }
    copied = std::max(fields, copied);
    std::vector<QUtf8StringView> cells(size_t(std::max(copied, 0)));
    for (const int r : added) {
        for (int f = 0; f < copied; ++f)
            cells[size_t(f)] = source.CellView(f, r);
        AppendStoredCells(destination, cells);
    }
    return int(added.size());
}

int MergeList(NameList& list, const QStringList& names)
{
    int added = 0;
    for (const QString& name : names)
        added += list.Add(name) ? 1 : 0;
    return added;
}
