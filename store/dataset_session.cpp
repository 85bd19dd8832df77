#include "store/dataset_session.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/paths.h"
#include "store/data_files.h"
#include "store/data_folder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
}  // namespace

DatasetSession::DatasetSession(SettingsStore& store, const TimeSource& time, Prompts& prompts,
                               QObject* parent)
    : QObject(parent)
    , workspace(store, time)
    , prompts(&prompts)
{
}

DatasetSession::~DatasetSession()
{
    workspace.FolderCheck = nullptr;
}

void DatasetSession::SetFolderCheck(DataFolderCheck* check)
{
    workspace.FolderCheck = check;
}

bool DatasetSession::SwitchPending() const
{
    return workspace.FolderCheck && workspace.FolderCheck->SwitchPending();
}

bool DatasetSession::HoldsLock() const
{
    return HoldsDatasetLock(workspace);
}

DatasetSession::OpenResult DatasetSession::Open(const DatasetEntry& entry)
{
    if (!SaveBeforeLeave())
        return OpenResult::Stopped;
    const QString oldPath = workspace.DataPath;
    const QString oldName = workspace.DatasetName;
    workspace.DataPath = entry.Folder;
    workspace.DatasetName = entry.Name;
    // The new lock is taken before the old one goes, so a refusal leaves the previous dataset
    // active with its lock.
    if (!OpenDatasetLock(workspace)) {
        workspace.DataPath = oldPath;
        workspace.DatasetName = oldName;
        if (SwitchPending())
            return OpenResult::Stopped;
        prompts->Tell(BoxKind::Error, DatasetInUseText());
        return OpenResult::InUse;
    }
    workspace.UnreadableFiles.clear();
    saveFailureTold = false;
    Load();
    return OpenResult::Opened;
}

void DatasetSession::Load()
{
    QStringList problems;
    QString error;
    auto note = [&](bool loaded) {
        if (!loaded && !error.isEmpty() && !SwitchPending())
            problems.append(error);
        error.clear();
    };
    note(LoadTasks(workspace, *prompts, QString(), &error));
    note(LoadProjects(workspace, &error));
    note(LoadAssignees(workspace, &error));
    note(LoadDiary(workspace, &error));
    note(LoadSpecialDays(workspace, &error));
    workspace.view.SetDeclaredWidth(MirrorDeclaredWidth);
    keepsSaved = true;
    RememberSaved();
    Q_EMIT Loaded();
    Report(problems);
}

bool DatasetSession::LoadTaskLog()
{
    QString error;
    if (::LoadTaskLog(workspace, *prompts, &error))
        return true;
    if (!SwitchPending())
        Report({error});
    return false;
}

void DatasetSession::RememberSaved()
{
    RememberTasks();
    RememberDiary();
    RememberTasksFile();
}

void DatasetSession::RememberTasks()
{
    if (keepsSaved)
        tasksAsSaved = workspace.tasks;
}

void DatasetSession::RememberDiary()
{
    if (keepsSaved)
        diaryAsSaved = workspace.diary;
}

void DatasetSession::RememberTasksFile()
{
    // What the tasks file was when this program last read or wrote it, to notice another
    // writer (a command run while the lock file had been removed) before overwriting its work.
    tasksStamp = IdentityOf(DataFilePath(workspace, DataFile::Tasks));
}

void DatasetSession::Report(const QStringList& problems)
{
    if (!problems.isEmpty())
        prompts->Tell(BoxKind::Error, problems.join(QStringLiteral("\n\n")));
}

QString DatasetSession::LockProblem() const
{
    if (SwitchPending() || !QFileInfo(workspace.DataPath).isDir())
        return MessageText(msg::FolderMissing) + Native(workspace.DataPath);
    return DatasetInUseText();
}

bool DatasetSession::EnsureLockForWrite(QString* error)
{
    if (!OpenDatasetLock(workspace)) {
        *error = LockProblem();
        return false;
    }
    return true;
}

bool DatasetSession::ConfirmOverwriteOfChangedTasks()
{
    const FileIdentity now = IdentityOf(DataFilePath(workspace, DataFile::Tasks));
    if (!tasksStamp.exists || !now.exists || now == tasksStamp)
        return true;
    const Answer answer =
        prompts->Ask(BoxKind::Confirmation, Buttons::YesNo,
                     MessageText(msg::TasksChangedElsewhere) + QStringLiteral("\n\n") +
                         MessageText(msg::ReloadOrOverwrite));
    if (answer != Answer::Yes)
        return true;  // keep this program's tasks and overwrite
    QString error;
    if (!LoadTasks(workspace, *prompts, QString(), &error))
        Report({error});
    RememberTasks();
    RememberTasksFile();
    Q_EMIT Loaded();
    return false;
}

bool DatasetSession::FolderMadeAgain() const
{
    // A folder deleted and made again while open holds none of the dataset's files any more.
    // It is missing now, or it is back without our lock file (the lock's open handle keeps
    // that file's inode, so no new file can look like it) and without the tasks file. A lock
    // file replaced by another writer beside a tasks file is that writer's work, not a new
    // folder: only the tasks are checked then.
    if (!QFileInfo(workspace.DataPath).isDir())
        return true;
    return workspace.Lock.IsHeld() && !HoldsLock() &&
           !QFileInfo::exists(DataFilePath(workspace, DataFile::Tasks));
}

bool DatasetSession::WriteGuarded(QString* error, const SaveFunctions& saves, bool checkOtherWriter)
{
    // Once the folder is back, every table this program holds is written, not just the ones
    // asked for.
    const bool madeAgain = FolderMadeAgain();
    if (!EnsureLockForWrite(error))
        return false;
    if (checkOtherWriter && !madeAgain && !ConfirmOverwriteOfChangedTasks())
        return true;  // the other program's tasks were loaded instead
    QString notice;
    if (!SaveTogether(workspace, saves, error, &notice))
        return false;
    if (!notice.isEmpty())
        prompts->Tell(BoxKind::Warning, notice);
    if (madeAgain)
        WriteEveryTable(saves);
    return true;
}

void DatasetSession::WriteEveryTable(const SaveFunctions& written)
{
    QStringList problems;
    for (auto save : {&::SaveTasks, &::SaveDiary, &::SaveSpecialDays, &::SaveProjects,
                      &::SaveAssignees, &::SaveTaskLog}) {
        QString error;
        if (written.contains(save) || save(workspace, &error)) {
            if (save == &::SaveTasks) {
                RememberTasks();
                RememberTasksFile();
            } else if (save == &::SaveDiary) {
                RememberDiary();
            }
        } else {
            problems.append(error);
        }
    }
    // The tables asked for were written; the others would otherwise be lost without a word.
    Report(problems);
}

bool DatasetSession::WriteTasks(QString* error)
{
    return WriteTables({&::SaveTasks}, error);
}

bool DatasetSession::WriteDiary(QString* error)
{
    return WriteTables({&::SaveDiary}, error);
}

DatasetWrite DatasetSession::TableWriter()
{
    return [this](const SaveFunctions& saves, QString* error) { return WriteTables(saves, error); };
}

bool DatasetSession::WriteTables(const SaveFunctions& saves, QString* error)
{
    // Before the tasks alone are written, another writer's tasks file may be loaded instead. A
    // change of several files is written whole: loading one of them in between would split it.
    const bool tasks = saves.contains(&::SaveTasks);
    if (!WriteGuarded(error, saves, tasks && saves.size() == 1))
        return false;
    // The tasks and the diary keep what was written, behind "unsaved changes".
    if (tasks) {
        RememberTasks();
        RememberTasksFile();
    }
    if (saves.contains(&::SaveDiary))
        RememberDiary();
    return true;
}

bool DatasetSession::SaveTasks()
{
    Q_EMIT CommitPendingNotes();
    QString error;
    if (WriteTasks(&error)) {
        saveFailureTold = false;
        return true;
    }
    // Told once; the tasks stay in memory and the next save point tries again.
    if (!saveFailureTold && !SwitchPending()) {
        saveFailureTold = true;
        prompts->Tell(BoxKind::Error,
                      MessageText(msg::TasksNotSaved) + QStringLiteral("\n\n") + error);
    }
    return false;
}

bool DatasetSession::SaveDiary()
{
    QString error;
    if (WriteDiary(&error))
        return true;
    if (!SwitchPending())
        prompts->Tell(BoxKind::Error, error);
    return false;
}

bool DatasetSession::SaveTold(std::initializer_list<SaveFunction> saves)
{
    QString error;
    for (auto save : saves) {
        if (!WriteTables({save}, &error)) {
            if (!SwitchPending())
                prompts->Tell(BoxKind::Error, error);
            return false;
        }
    }
    return true;
}

bool DatasetSession::SaveTaskLog()
{
    return SaveTold({&::SaveTaskLog});
}

bool DatasetSession::SaveSpecialDays()
{
    return SaveTold({&::SaveSpecialDays});
}

bool DatasetSession::SaveNameLists()
{
    return SaveTold({&::SaveProjects, &::SaveAssignees});
}

bool DatasetSession::SaveBeforeLeave()
{
    // Pending notes and diary edits of the dataset being left are written to it; a dataset
    // whose folder is gone (not locked any more) has nowhere to write them.
    if (!HoldsLock())
        return true;
    Q_EMIT CommitPendingNotes();
    Q_EMIT StorePendingDiary();
    QStringList problems;
    QString error;
    // Without the state last written, the tables are written as they are.
    if ((!keepsSaved || !workspace.tasks.SameRows(tasksAsSaved)) && !WriteTasks(&error))
        problems.append(error);
    if ((!keepsSaved || !workspace.diary.SameRows(diaryAsSaved)) && !WriteDiary(&error))
        problems.append(error);
    if (SwitchPending())
        return false;
    Report(problems);
    return problems.isEmpty();
}

bool DatasetSession::SaveAtClose()
{
    if (!IsOpen())
        return true;
    Q_EMIT CommitPendingNotes();
    // Unsaved data is never dropped without asking: retry, exit without saving, keep running.
    bool discard = false;
    auto saved = [&](bool (DatasetSession::*write)(QString*)) {
        while (!discard) {
            QString error;
            if ((this->*write)(&error))
                return true;
            if (SwitchPending())
                return false;  // the user chose another dataset: keep running and switch
            const Answer answer =
                prompts->Ask(BoxKind::Error, Buttons::RetryDiscardCancel,
                             MessageText(msg::DataNotSavedAtExit) + QStringLiteral("\n\n") + error);
            if (answer == Answer::Discard)
                discard = true;
            else if (answer != Answer::Retry)
                return false;
        }
        return true;
    };
    if (!saved(&DatasetSession::WriteTasks))
        return false;
    Q_EMIT StorePendingDiary();
    DropEmptyDiaryRows(workspace.diary);
    return saved(&DatasetSession::WriteDiary);
}

DatasetSession::CommandOpen DatasetSession::OpenForCommand(const QString& folder, Access access,
                                                           int tables, QString* problem)
{
    workspace.DataPath = QDir::fromNativeSeparators(folder);
    if (workspace.DatasetName.isEmpty())
        workspace.DatasetName = workspace.DataPath;
    if (!QFileInfo(workspace.DataPath).isDir()) {
        *problem = MessageText(msg::FolderMissing) + Native(workspace.DataPath);
        return CommandOpen::Unreadable;
    }
    if (access == Access::Snapshot && !OpenDatasetForReading(workspace, readLock, SnapshotWaitMs)) {
        *problem = DatasetInUseText();
        return CommandOpen::InUse;
    }
    if (access == Access::Write) {
        // A folder this user cannot write is no lock held elsewhere: retrying will not help.
        if (::access(QFile::encodeName(workspace.DataPath).constData(), W_OK) != 0) {
            *problem = MessageText(msg::NotOpenForWriting) + ErrnoText(workspace.DataPath, errno);
            return CommandOpen::Unreadable;
        }
        // Only a lock held by another program is "in use"; a lock file that cannot be made or
        // opened (a folder or a link in its place) is a data error with the lock's reason.
        DatasetLock::Error why = DatasetLock::Error::None;
        QString reason;
        if (!OpenDatasetLock(workspace, &why, &reason)) {
            if (why == DatasetLock::Error::InUse) {
                *problem = DatasetInUseText();
                return CommandOpen::InUse;
            }
            *problem = MessageText(msg::NotOpenForWriting) +
                       (reason.isEmpty() ? Native(workspace.DataPath) : reason);
            return CommandOpen::Unreadable;
        }
    }
    QString error;
    bool ok = true;
    const MappedLoads mapped;
    auto load = [&](Tables which, auto loader) {
        if (ok && (tables & int(which)) && !loader())
            ok = false;
    };
    load(Tables::Tasks, [&] { return LoadTasks(workspace, *prompts, QString(), &error); });
    load(Tables::Names,
         [&] { return LoadProjects(workspace, &error) && LoadAssignees(workspace, &error); });
    load(Tables::Diary, [&] { return LoadDiary(workspace, &error); });
    load(Tables::Special, [&] { return LoadSpecialDays(workspace, &error); });
    load(Tables::TaskLog, [&] { return ::LoadTaskLog(workspace, *prompts, &error); });
    if (!ok) {
        *problem = error;
        return CommandOpen::Unreadable;
    }
    // One command never asks about unsaved changes: a copy of the tables would be for nothing,
    // and copying a large table costs about as much as reading it.
    keepsSaved = false;
    tasksAsSaved = StringTable(TaskTableColumns);
    diaryAsSaved = StringTable(DiaryTableColumns);
    RememberTasksFile();
    return CommandOpen::Ok;
}
