#include "store/data_files.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "store/data_folder.h"
#include "store/name_list.h"
#include "store/table_prefetch.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

namespace {
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString ProblemText(int message, const QString& path, const QString& reason = QString())
{
    QString text = MessageText(message) + QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        text += u'\n' + reason;
    return text;
}

bool FolderReady(Workspace& ws, QString* error)
{
    if (CheckDataFolder(ws) == FolderState::Ready)
        return true;
    SetError(error, ProblemText(msg::FolderMissing, ws.DataPath));
    return false;
}

// Loads of this thread map large files instead of reading them while a MappedLoads lives.
thread_local int mappedLoads = 0;
// Below this a file is read: a mapping costs more than copying so few bytes.
constexpr qint64 MapFrom = qint64(64) * 1024;

// The contents of a data file; a missing one is created with `initial` when this program holds
// the dataset's lock (otherwise it is only read as `initial`). Without the lock a change of
// several files may be half in place (its writer killed, or still at work): the file is read as
// finishing the change will leave it, so that the files read belong together. A mapped file's
// bytes are owned by `owner` (when asked for), which the rows read from them must keep.
bool ReadDataFile(Workspace& ws, const QString& path, const QByteArray& initial, bool mayCreate,
                  QByteArray& bytes, QString* error, std::shared_ptr<const void>* owner = nullptr)
{
    if (!HoldsDatasetLock(ws) && ReadPendingVersion(DataFilePath(ws, ChangeJournal), path, bytes))
        return true;
    if (!QFileInfo::exists(path)) {
        bytes = initial;
        if (mayCreate && HoldsDatasetLock(ws))
            WriteFileAtomically(path, initial);
        return true;
    }
    if (owner && mappedLoads > 0 && MapWholeFile(path, MapFrom, bytes, *owner))
        return true;
    return ReadFileBytes(path, bytes, error);
}

// Loads one data file of the dataset; `apply` fills the table and returns false, with the
// reason in `error`, when the bytes are not of the file's kind. An unreadable file is remembered
// so that it is never replaced by the empty stand-in table. `apply` gets the owner of mapped
// bytes (or none) with them.
template <typename Apply>
bool LoadDataFile(Workspace& ws, const char* name, const QByteArray& initial, QString* error,
                  Apply apply)
{
    if (!FolderReady(ws, error))
        return false;
    const QString file = QString::fromLatin1(name);
    QByteArray bytes;
    std::shared_ptr<const void> owner;
    if (!ReadDataFile(ws, DataFilePath(ws, name), initial, true, bytes, error, &owner) ||
        !apply(bytes, owner)) {
        ws.UnreadableFiles.insert(file);
        apply(initial, nullptr);
        return false;
    }
    ws.UnreadableFiles.remove(file);
    return true;
}

// Keeps the bytes of a file about to be converted beside it. A copy of the same day with the
// same bytes is enough; a different one is never replaced, the new copy gets a number.
bool KeepOriginal(const Workspace& ws, const QString& path, const QByteArray& bytes, QString* error)
{
    const QString base = path + QStringLiteral(".bak-") + ws.Time().Today().toString(Qt::ISODate);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) {
        QByteArray existing;
        if (ReadWholeFile(name, existing) && existing == bytes)
            return true;
        name = base + u'-' + QString::number(n);
    }
    QString reason;
    if (WriteFileAtomically(name, bytes, &reason))
        return true;
    SetError(error, ProblemText(msg::OriginalNotKept, path, reason));
    return false;
}

bool HasTasks(const StringTable& tasks)
{
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (!IsBlankTaskRow(tasks, r))
            return true;
    }
    return false;
}

// Reads a tasks file, split into `rows`, into the task table; false for a file of no known format
// (the table is then empty) and, with `keepOriginal`, for one whose original could not be kept
// before converting.
bool ReadTasksInto(Workspace& ws, const QString& path, const QByteArray& bytes, StringTable rows,
                   Prompts& prompts, bool keepOriginal, QString* error)
{
    switch (ReadTasksRows(std::move(rows), ws.tasks, prompts)) {
    case TasksRead::Current:
        return true;
    case TasksRead::Converted:
        if (!keepOriginal || !HasTasks(ws.tasks) || KeepOriginal(ws, path, bytes, error))
            return true;
        ws.tasks = StringTable(TaskTableColumns);
        return false;
    case TasksRead::Unreadable:
        SetError(error, ProblemText(msg::TasksFileUnknown, path));
        return false;
    }
    return false;
}

bool SaveDataFile(Workspace& ws, const char* name, const FileContent& content, QString* error)
{
    if (!FolderReady(ws, error))
        return false;
    const QString path = DataFilePath(ws, name);
    if (ws.UnreadableFiles.contains(QString::fromLatin1(name))) {
        SetError(error, ProblemText(msg::FileKeptUnreadable, path));
        return false;
    }
    return WriteFileAtomically(path, content, error);
}

void AssignRows(StringTable& table, const QByteArray& bytes, int width)
{
    ReadTableBytes(bytes, table);
    table.LimitCells(width);
    table.SetDeclaredWidth(width);
}

QStringList NameLines(const QByteArray& bytes)
{
    QStringList lines = ReadTextLines(bytes);
    lines.removeAll(QString());  // an empty line names nothing
    return lines;
}

const QByteArray NewTasksFile = QByteArrayLiteral("250\r\n\t\t\t\t\t\t\t\t\r\n");
const QByteArray NewTaskLogFile = QByteArrayLiteral("250\r\n");
const QByteArray NewDiaryFile = QByteArrayLiteral("1\t1\t1\t\t\r\n");

using ByteSink = std::function<void(QByteArrayView)>;

// Each data file: its save, its name, the bytes of its table, and (for the tables) those bytes
// made while they are written, so that a large table's file never stands whole in memory.
struct DataFileKind {
    bool (*save)(Workspace&, QString*);
    const char* name;
    QByteArray (*bytes)(const Workspace&);
    void (*write)(const Workspace&, const ByteSink&) = nullptr;
};
const DataFileKind Kinds[] = {
    {&SaveTasks, DataFile::Tasks, [](const Workspace& ws) { return FormatTasksBytes(ws.tasks); },
     [](const Workspace& ws, const ByteSink& sink) {
         WriteTableBytes(ws.tasks, TaskTableColumns, TasksFormat, sink);
     }},
    {&SaveTaskLog, DataFile::TaskLog,
     [](const Workspace& ws) { return FormatTaskLogBytes(ws.taskLog); },
     [](const Workspace& ws, const ByteSink& sink) {
         WriteTableBytes(ws.taskLog, LogTableColumns, TaskLogFormat, sink);
     }},
    {&SaveDiary, DataFile::Diary,
     [](const Workspace& ws) { return FormatTableBytes(ws.diary, DiaryTableColumns); }},
    {&SaveSpecialDays, DataFile::Special,
     [](const Workspace& ws) { return FormatTableBytes(ws.specialDays, SpecialTableColumns); }},
    {&SaveProjects, DataFile::Projects,
     [](const Workspace& ws) { return FormatNameListBytes(ws.Projects.Names()); }},
    {&SaveAssignees, DataFile::Assignees,
     [](const Workspace& ws) { return FormatNameListBytes(ws.Assignees.Names()); }},
};

const DataFileKind* KindOf(bool (*save)(Workspace&, QString*))
{
    for (const DataFileKind& kind : Kinds) {
        if (kind.save == save)
            return &kind;
    }
    return nullptr;
}

const DataFileKind& KindNamed(const char* name)
{
    for (const DataFileKind& kind : Kinds) {
        if (qstrcmp(kind.name, name) == 0)
            return kind;
    }
    return Kinds[0];
}

// The contents of a table's file made while it is written; none for the others.
FileContent ContentWhileWritten(const Workspace& ws, const DataFileKind& kind)
{
    if (!kind.write)
        return nullptr;
    return [&ws, &kind](const FilePieceWriter& put) {
        bool written = true;
        kind.write(ws, [&](QByteArrayView piece) { written = written && put(piece); });
        return written;
    };
}

bool SaveKind(Workspace& ws, const char* name, QString* error)
{
    const DataFileKind& kind = KindNamed(name);
    if (FileContent content = ContentWhileWritten(ws, kind))
        return SaveDataFile(ws, name, content, error);
    const QByteArray bytes = kind.bytes(ws);
    return SaveDataFile(
        ws, name, [&bytes](const FilePieceWriter& put) { return put(bytes); }, error);
}
}  // namespace

MappedLoads::MappedLoads()
{
    ++mappedLoads;
}

MappedLoads::~MappedLoads()
{
    --mappedLoads;
}

bool ReadFileBytes(const QString& path, QByteArray& bytes, QString* error)
{
    QString reason;
    bool notRegular = false;
    if (!ReadWholeFile(path, bytes, &reason, &notRegular)) {
        // The text is made only when asked for: the datasets list is read before the language.
        if (error)
            *error = ProblemText(msg::FileUnreadable, path,
                                 notRegular ? MessageText(msg::NotARegularFileRead) : reason);
        return false;
    }
    return true;
}

bool ReadTableFile(const QString& path, StringTable& table, QString* error)
{
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, error))
        return false;
    ReadTableBytes(bytes, table);
    return true;
}

QStringList DatasetFiles()
{
    return {QString::fromLatin1(DataFile::Assignees), QString::fromLatin1(DataFile::Diary),
            QString::fromLatin1(DataFile::Projects),  QString::fromLatin1(DataFile::Special),
            QString::fromLatin1(DataFile::TaskLog),   QString::fromLatin1(DataFile::Tasks)};
}

QString DataFilePath(const Workspace& ws, const char* fileName)
{
    return JoinPath(ws.DataPath, QString::fromLatin1(fileName));
}

bool LoadTasks(Workspace& ws, Prompts& prompts, const QString& fileName, QString* error)
{
    if (fileName.isEmpty()) {
        const QString path = DataFilePath(ws, DataFile::Tasks);
        // Only a file this program may write over needs its original kept.
        const bool keep = HoldsDatasetLock(ws);
        return LoadDataFile(ws, DataFile::Tasks, NewTasksFile, error,
                            [&](const QByteArray& b, const std::shared_ptr<const void>& owner) {
                                // The start-up dataset's rows may have been split ahead from the
                                // same bytes.
                                std::optional<StringTable> rows;
                                if (TablePrefetch* ahead = std::exchange(ws.ReadAhead, nullptr))
                                    rows = ahead->Take(b);
                                if (!rows)
                                    rows = owner ? SplitTasksBytes(b, owner) : SplitTasksBytes(b);
                                return ReadTasksInto(ws, path, b, std::move(*rows), prompts, keep,
                                                     error);
                            });
    }
    // Another file (a backup being restored): a failure leaves the tasks as they are.
    if (!FolderReady(ws, error))
        return false;
    QByteArray bytes;
    if (!ReadDataFile(ws, fileName, NewTasksFile, false, bytes, error))
        return false;
    StringTable before = ws.tasks;
    if (ReadTasksInto(ws, fileName, bytes, SplitTasksBytes(bytes), prompts, false, error))
        return true;
    ws.tasks = std::move(before);
    return false;
}

bool SaveTasks(Workspace& ws, QString* error)
{
    return SaveKind(ws, DataFile::Tasks, error);
}

bool LoadTaskLog(Workspace& ws, Prompts& prompts, QString* error)
{
    const QString path = DataFilePath(ws, DataFile::TaskLog);
    const bool locked = HoldsDatasetLock(ws);
    const bool read =
        LoadDataFile(ws, DataFile::TaskLog, NewTaskLogFile, error,
                     [&](const QByteArray& b, const std::shared_ptr<const void>& owner) {
                         switch (ReadTaskLogBytes(b, ws.taskLog, prompts, owner)) {
                         case TasksRead::Current:
                             return true;
                         case TasksRead::Unreadable:
                             SetError(error, ProblemText(msg::TaskLogFileUnknown, path));
                             return false;
                         case TasksRead::Converted:
                             break;
                         }
                         if (!locked)
                             return true;
                         // A converted log is written at once, before the placeholder row goes in
                         // front, and only once its original is kept.
                         if (!KeepOriginal(ws, path, b, error))
                             return false;
                         SaveKind(ws, DataFile::TaskLog, nullptr);
                         return true;
                     });
    ws.taskLog.InsertRow(0);
    return read;
}

bool SaveTaskLog(Workspace& ws, QString* error)
{
    return SaveKind(ws, DataFile::TaskLog, error);
}

bool LoadDiary(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Diary, NewDiaryFile, error,
                        [&](const QByteArray& b, const auto&) {
                            AssignRows(ws.diary, b, DiaryTableColumns);
                            // A row whose date fields are not numbers would stop the date search.
                            for (int c = DiaryField::DiaryYear; c <= DiaryField::DiaryDay; ++c) {
                                if (ws.diary.Cell(c, 0).isEmpty())
                                    ws.diary.SetCell(c, 0, QStringLiteral("1"));
                            }
                            return true;
                        });
}

bool SaveDiary(Workspace& ws, QString* error)
{
    return SaveKind(ws, DataFile::Diary, error);
}

bool LoadSpecialDays(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Special, QByteArray(), error,
                        [&](const QByteArray& b, const auto&) {
                            AssignRows(ws.specialDays, b, SpecialTableColumns);
                            return true;
                        });
}

bool SaveSpecialDays(Workspace& ws, QString* error)
{
    return SaveKind(ws, DataFile::Special, error);
}

bool LoadProjects(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Projects, QByteArray(), error,
                        [&](const QByteArray& b, const auto&) {
                            ws.Projects.Assign(NameLines(b));
                            return true;
                        });
}

bool SaveProjects(Workspace& ws, QString* error)
{
    return SaveKind(ws, DataFile::Projects, error);
}

bool LoadAssignees(Workspace& ws, QString* error)
{
    return LoadDataFile(ws, DataFile::Assignees, QByteArray(), error,
                        [&](const QByteArray& b, const auto&) {
                            ws.Assignees.Assign(NameLines(b));
                            return true;
                        });
}

bool SaveAssignees(Workspace& ws, QString* error)
{
    return SaveKind(ws, DataFile::Assignees, error);
}

void FinishInterruptedWork(const QString& folder)
{
    const QString journal = JoinPath(folder, QString::fromLatin1(ChangeJournal));
    FinishInterruptedWrite(journal);
    RemoveLeftoverTemporaries(folder, DatasetFiles() << QString::fromLatin1(ChangeJournal));
}

QByteArray DataFileBytes(const Workspace& ws, const char* fileName)
{
    return KindNamed(fileName).bytes(ws);
}

bool SaveTogether(Workspace& ws, const QList<bool (*)(Workspace&, QString*)>& saves, QString* error,
                  QString* notice)
{
    if (saves.size() == 1)
        return saves[0](ws, error);
    if (!FolderReady(ws, error))
        return false;
    QList<FileWrite> files;
    for (const auto save : saves) {
        const DataFileKind* kind = KindOf(save);
        if (!kind)
            continue;
        const QString path = DataFilePath(ws, kind->name);
        if (ws.UnreadableFiles.contains(QString::fromLatin1(kind->name))) {
            SetError(error, ProblemText(msg::FileKeptUnreadable, path));
            return false;
        }
        FileContent content = ContentWhileWritten(ws, *kind);
        files.append({path, content ? QByteArray() : kind->bytes(ws), false, 07777, content});
    }
    QString reason;
    switch (WriteFilesTogether(DataFilePath(ws, ChangeJournal), files, &reason)) {
    case GroupWrite::Written:
        return true;
    case GroupWrite::Unfinished:
        if (notice)
            *notice = MessageText(msg::ChangeFinishedAtNextOpen) + u'\n' + reason;
        return true;
    case GroupWrite::NotWritten:
        break;
    }
    SetError(error, reason);
    return false;
}

bool ReadNameListFile(const QString& path, NameList& list, QString* error)
{
    list.Clear();
    if (!QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, error))
        return false;
    list.Assign(NameLines(bytes));
    return true;
}

bool WriteNameListFile(const QString& path, const QStringList& names, QString* error)
{
    return WriteFileAtomically(path, FormatNameListBytes(names), error);
}

void DropEmptyDiaryRows(StringTable& diary)
{
    for (int r = diary.RowCount() - 1; r >= 0 && diary.RowCount() > 1; --r) {
        if (diary.Cell(DiaryField::DiaryText, r).isEmpty())
            diary.DeleteRow(r);
    }
}

bool OpenFolderLock(DatasetLock& lock, const QString& folder)
{
    if (!lock.Open(folder))
        return false;
    FinishInterruptedWork(folder);
    return true;
}

bool OpenDatasetLock(Workspace& ws, DatasetLock::Error* why, QString* reason)
{
    if (CheckDataFolder(ws) != FolderState::Ready)
        return false;
    if (ws.Lock.Covers(ws.DataPath))
        return true;
    DatasetLock fresh;
    if (!OpenFolderLock(fresh, ws.DataPath)) {
        if (why)
            *why = fresh.LastError();
        if (reason)
            *reason = fresh.ErrorReason();
        return false;
    }
    ws.Lock.Swap(fresh);  // the previous lock is released as `fresh` goes
    return true;
}

bool OpenDatasetForReading(Workspace& ws, DatasetLock& lock, int waitMs, DatasetLock::Error* why)
{
    if (CheckDataFolder(ws) != FolderState::Ready)
        return false;
    DatasetLock fresh;
    // Nobody holds it: what a killed writer left is finished before the readers come.
    if (OpenFolderLock(fresh, ws.DataPath)) {
        fresh.ShareWithReaders();
        lock.Swap(fresh);
        return true;
    }
    const bool inUse = fresh.LastError() == DatasetLock::Error::InUse;
    if (fresh.OpenShared(ws.DataPath, waitMs)) {
        lock.Swap(fresh);
        return true;
    }
    if (!inUse && fresh.LastError() != DatasetLock::Error::InUse)
        return true;  // nothing to lock: no writer of ours can work here either
    if (why)
        *why = DatasetLock::Error::InUse;
    return false;
}

bool HoldsDatasetLock(const Workspace& ws)
{
    return ws.Lock.Covers(ws.DataPath);
}
