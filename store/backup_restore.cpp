#include "store/backup_restore.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/data_files.h"
#include "store/name_list.h"
#include "store/row_filter.h"
#include "store/stored_cells.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>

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

QByteArray BackupBytes(const Workspace& ws, const char* name)
{
    const QString file = QString::fromLatin1(name);
    if (file == QLatin1String(DataFile::Tasks))
        return FormatTasksBytes(ws.MainGrid);
    if (file == QLatin1String(DataFile::TaskLog))
        return FormatTaskLogBytes(ws.BackGrid);
    if (file == QLatin1String(DataFile::Diary))
        return FormatTableBytes(ws.gridDiary, DiaryTableColumns);
    return FormatTableBytes(ws.gridSpecial, SpecialTableColumns);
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

// One file of a restore: replaced or merged into its table, the table written at once.
class RestoreStep {
public:
    RestoreStep(Workspace& ws, Prompts& prompts, RestoreMode mode, const DatasetWrite& write)
        : ws(ws)
        , prompts(prompts)
        , merge(mode == RestoreMode::Merge)
        , write(write)
    {
    }

    bool Run(const QString& path, RestoreOutcome& outcome, QString* error)
    {
        const QString name = QFileInfo(path).fileName();
        if (name == QLatin1String(DataFile::Tasks))
            return outcome.tasks = Tasks(path, error);
        if (name == QLatin1String(DataFile::TaskLog))
            return outcome.log = TaskLog(path, error);
        if (name == QLatin1String(DataFile::Diary))
            return outcome.diary = Diary(path, error);
        if (name == QLatin1String(DataFile::Special))
            return outcome.special = Special(path, error);
        if (name == QLatin1String(DataFile::Projects))
            return outcome.projects = Names(path, ws.Projects, DataFile::Projects, error);
        return outcome.assignees = Names(path, ws.Assignees, DataFile::Assignees, error);
    }

private:
    // Replacing a table makes the data file writable again, even when it could not be read.
    void Replaced(const char* file) { ws.UnreadableFiles.remove(QString::fromLatin1(file)); }

    bool Tasks(const QString& path, QString* error)
    {
        if (merge) {
            QByteArray bytes;
            if (!ReadWholeFile(path, bytes, error))
                return false;
            // Read as the loader reads it: an older backup is converted first, and its format
            // line is no task.
            StringTable backup(TaskTableColumns);
            ReadTasksBytes(bytes, backup, prompts);
            // A restored task keeps its UID (a repeated one is renewed at the next sync).
            MergeTable(ws.MainGrid, backup, TaskField::Recurrence + 1, TaskTableColumns);
        } else if (LoadTasks(ws, prompts, path, error)) {
            Replaced(DataFile::Tasks);
        } else {
            return false;
        }
        RemoveBlankRows(ws.MainGrid);
        return true;
    }

    bool TaskLog(const QString& path, QString* error)
    {
        QByteArray bytes;
        if (!ReadWholeFile(path, bytes, error))
            return false;
        StringTable backup(LogTableColumns);
        ReadTaskLogBytes(bytes, backup, prompts);
        if (!merge)
            backup.InsertRow(0);  // the placeholder, as the loader puts it in front
        Take(ws.BackGrid, backup, LogTableColumns, DataFile::TaskLog);
        return Save(&SaveTaskLog, error);
    }

    bool Diary(const QString& path, QString* error)
    {
        StringTable backup(DiaryTableColumns);
        if (!ReadTableFile(path, backup, error))
            return false;
        Take(ws.gridDiary, backup, DiaryTableColumns, DataFile::Diary);
        DropUndatedDiaryRows(ws.gridDiary);
        return Save(&SaveDiary, error);
    }

    bool Special(const QString& path, QString* error)
    {
        StringTable backup(SpecialTableColumns);
        if (!ReadTableFile(path, backup, error))
            return false;
        Take(ws.gridSpecial, backup, SpecialTableColumns, DataFile::Special);
        return Save(&SaveSpecialDays, error);
    }

    // The backup's rows merged into the table, or the table replaced by them.
    void Take(StringTable& table, StringTable& backup, int fields, const char* file)
    {
        backup.SetDeclaredWidth(fields);
        if (merge) {
            MergeTable(table, backup, fields);
        } else {
            table = backup;
            Replaced(file);
        }
    }

    bool Names(const QString& path, NameList& list, const char* file, QString* error)
    {
        NameList backup;
        if (!ReadNameListFile(path, backup, error))
            return false;
        if (merge) {
            MergeList(list, backup.Names());
        } else {
            list.Assign(backup.Names());
            Replaced(file);
        }
        const bool projects = QLatin1String(file) == QLatin1String(DataFile::Projects);
        return Save(projects ? &SaveProjects : &SaveAssignees, error);
    }

    bool Save(SaveFunction save, QString* error) { return WriteDataFile(ws, write, save, error); }

    Workspace& ws;
    Prompts& prompts;
    bool merge;
    const DatasetWrite& write;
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

bool WriteBackupFiles(Workspace& ws, const QString& folder, QString* error)
{
    // A table that stands in for an unreadable data file holds nothing of the user's; the other
    // files are still worth having, so they are written and each one left out is named.
    QStringList leftOut;
    for (const char* name : BackupOrder) {
        const QString path = Path(folder, name);
        if (ws.UnreadableFiles.contains(QString::fromLatin1(name))) {
            leftOut.append(MessageText(msg::FileKeptUnreadable) +
                           QDir::toNativeSeparators(DataFilePath(ws, name)));
            continue;
        }
        bool written;
        const QLatin1String file(name);
        if (file == QLatin1String(DataFile::Projects))
            written = WriteNameListFile(path, ws.Projects.Names(), error);
        else if (file == QLatin1String(DataFile::Assignees))
            written = WriteNameListFile(path, ws.Assignees.Names(), error);
        else
            written = WriteFileAtomically(path, BackupBytes(ws, name), error);
        if (!written)
            return false;
    }
    if (leftOut.isEmpty())
        return true;
    SetError(error, leftOut.join(u'\n'));
    return false;
}

BackupResult BackupData(Workspace& ws, Prompts& prompts, const QString& folder)
{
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
    if (!WriteBackupFiles(ws, folder, &error)) {
        prompts.Tell(BoxKind::Error, WithReason(msg::BackupError, error));
        return BackupResult::Failed;
    }
    prompts.Tell(BoxKind::Information, MessageText(msg::BackupFinished));
    return BackupResult::Written;
}

RestoreOutcome RestoreData(Workspace& ws, Prompts& prompts, const QString& folder,
                           std::optional<RestoreMode> mode, const std::function<bool()>& saveTasks,
                           const DatasetWrite& write)
{
    RestoreOutcome outcome;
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
            RestoreStep step(ws, prompts, *mode, write);
            QString error;
            for (const QString& path : files) {
                if (!step.Run(path, outcome, &error)) {
                    outcome.failed = true;
                    break;
                }
            }
            // The restored tasks reach the dataset now, not only at the next save point.
            if (outcome.tasks)
                SaveTasksAfterCommand(ws, prompts, saveTasks);
            if (outcome.failed) {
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
