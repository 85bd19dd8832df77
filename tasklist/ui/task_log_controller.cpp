/*
 * Carries out the purge, task log, find, backup and restore commands. The constructor registers a
 * handler for each; the viewer and find dialogs are built at first use and then reused. Purge,
 * find, backup and restore commit the notes being edited before they open a dialog, and a modal
 * scope is held while dialogs run. Changed tasks, log entries or days are then announced through
 * the task store, the context or the calendar hooks. A log entry found by the search travels to
 * the viewer in the workspace's LogRowToShow, where -1 means none.
 */
#include "tasklist/ui/task_log_controller.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/backup_restore.h"
#include "store/task_log.h"
#include "tasklist/ui/find_dialog.h"
#include "tasklist/ui/purge_dialog.h"
#include "tasklist/ui/task_list_controller.h"
#include "tasklist/ui/task_log_dialog.h"
#include "tasklist/view_builder.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// The File menu item's caption as a dialog title.
QString CommandTitle(WindowContext& context, CommandId id)
{
    const QAction* action = context.Commands().Find(id);
    // A caption "&Backup data..." becomes "Backup data"; a command without an action gives an
    // empty title.
    return action ? QString(action->text()).remove(u'&').remove(QStringLiteral("...")) : QString();
}
}  // namespace

TaskLogController::TaskLogController(WindowContext& context, TaskListController& taskList,
                                     QObject* parent)
    : QObject(parent)
    , context(context)
    , taskList(taskList)
{
    CommandRegistry& commands = context.Commands();
    commands.On(cmd::PurgeTasks, this, &TaskLogController::purgeTasks);
    commands.On(cmd::ViewTaskLog, this, &TaskLogController::viewTaskLog);
    commands.On(cmd::Find, this, &TaskLogController::openFind);
    commands.On(cmd::Backup, this, &TaskLogController::backUpData);
    commands.On(cmd::Restore, this, &TaskLogController::restoreData);

    // The default chooser, which SetFolderChooser can replace. An empty string stands for a
    // cancelled dialog, and a replacement has to keep to that.
    chooseFolder = [this](const QString& caption, const QString& start) {
        QFileDialog dialog(this->context.Window(), caption, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setObjectName(QStringLiteral("BackupFolderDialog"));
        if (ExecModal(this->context.Runner(), dialog) != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    };
}

void TaskLogController::SetPrintHook(std::function<void()> hook)
{
    // Kept as well as passed on, so the hook reaches the viewer whether it is set before or after
    // the viewer is built.
    printHook = std::move(hook);
    if (viewer)
        viewer->SetPrintHook(printHook);
}

TaskLogDialog& TaskLogController::Viewer()
{
    if (!viewer) {
        viewer = new TaskLogDialog(context.Work(), context.Questions(), context.Window());
        viewer->SetWrite(context.Session().TableWriter());
        // The viewer reports its changes here: `tasks` separates a change that touched the tasks
        // from one to the log alone, and each takes its own follow-up.
        viewer->SetChangeHook([this](int label, bool tasks) {
            if (tasks) {
                // The viewer wrote the tasks and the log as one change.
                TaskChange change{TaskChangeKind::TasksReplaced, -1, false, label};
                change.saved = true;
                context.AfterTaskChange(change);
            } else
                context.AfterLogChange(label);
        });
        // The viewer's own Find searches the task log only.
        viewer->SetFindHook([this] {
            Finder().PrepareFromLog();
            ExecModal(this->context.Runner(), Finder());
        });
        if (printHook)
            viewer->SetPrintHook(printHook);
    }
    return *viewer;
}

FindDialog& TaskLogController::Finder()
{
    if (!finder) {
        finder = new FindDialog(context.Work(), context.Questions(), context.Window());
        // The finder does not move the calendar or the list itself; it shows a hit through these
        // two callbacks.
        finder->SetTargets({[this](const QDate& day) { return ShowDiaryDay(day); },
                            [this](int row) { return SelectTask(row); }});
    }
    return *finder;
}

void TaskLogController::SetFolderChooser(
    std::function<QString(const QString& caption, const QString& start)> choose)
{
    chooseFolder = std::move(choose);
}

bool TaskLogController::ShowDiaryDay(const QDate& day)
{
    // Without a calendar hook the day is just stored as the selected date, and that counts as
    // success.
    if (calendar.showDiaryDay)
        return calendar.showDiaryDay(day);
    context.Work().SelectedDate = day;
    return true;
}

bool TaskLogController::SelectTask(int viewRow)
{
    if (viewRow < 0 || viewRow >= ViewTaskCount(context.Work().view))
        return false;
    ViewCommandEffect select;
    select.selectRow = viewRow;
    taskList.ApplyViewEffect(select);
    // The list is asked afterwards, so the result tells whether the row really became current and
    // not merely that it was requested.
    return taskList.CurrentViewRow() == viewRow;
}

void TaskLogController::purgeTasks()
{
    context.CommitNotes();
    bool accepted = false;
    PurgeMode mode = PurgeMode::Completed;
    QDate date;
    {
        // The inner block closes the dialog and the modal scope before the purge starts; mode and
        // date are copied out because the dialog is gone by then.
        FlagScope modal = context.ModalScope();
        PurgeDialog dialog(context.Work(), context.Questions(), context.Window());
        accepted = ExecModal(context.Runner(), dialog) == QDialog::Accepted;
        mode = dialog.Mode();
        date = dialog.Date();
    }
    if (!accepted)
        return;
    PurgeResult purge;
    // The purge runs inside the store's Change, and what the callback returns tells the store what
    // happened: replaced tasks with the purge's undo label, or a default TaskChange when nothing
    // was saved.
    context.Work().taskStore.Change([&](StringTable&) {
        FlagScope modal = context.ModalScope();
        purge = PurgeToLog(context.Work(), context.Questions(), mode, date,
                           context.Session().TableWriter());
        TaskChange change{TaskChangeKind::TasksReplaced, -1, false, msg::UndoPurge};
        change.saved = true;
        return purge.saved ? change : TaskChange{};
    });
    // Told after Change has returned, outside the callback's modal scope.
    if (purge.saved)
        context.Questions().Tell(BoxKind::Information, PurgeCountText(purge.moved));
}

void TaskLogController::viewTaskLog()
{
    {
        FlagScope modal = context.ModalScope();
        ExecModal(context.Runner(), Viewer());
    }
    // Cleared so that the next opening of the viewer does not jump to an old hit.
    context.Work().LogRowToShow = -1;
}

void TaskLogController::openFind()
{
    context.CommitNotes();
    {
        // This scope ends before viewTaskLog is called, which opens one of its own.
        FlagScope modal = context.ModalScope();
        Finder().PrepareFromMain();
        ExecModal(context.Runner(), Finder());
    }
    // A task-log hit is shown in the viewer, which selects it once it has filled its list.
    if (context.Work().LogRowToShow != -1)
        viewTaskLog();
    context.Work().LogRowToShow = -1;
}

QString TaskLogController::ChooseBackupFolder(const QString& caption)
{
    SettingsStore& store = context.Store();
    // The stored path may name a file: "/opt/tools/app" is not a folder, so the dialog starts in
    // "/opt/tools".
    QString start = store.Read(keys::BackupPath);
    // The default is the program file; the dialog starts in its folder.
    if (!QFileInfo(start).isDir())
        start = QFileInfo(start).absolutePath();
    const QString folder = chooseFolder ? chooseFolder(caption, start) : QString();
    // Cancelling leaves the stored path as it was and returns an empty string, on which both
    // callers stop. A chosen folder is stored and returned with forward slashes.
    if (!folder.isEmpty())
        store.Write(keys::BackupPath, QDir::fromNativeSeparators(folder));
    return QDir::fromNativeSeparators(folder);
}

void TaskLogController::backUpData()
{
    context.CommitNotes();
    FlagScope modal = context.ModalScope();
    const QString folder = ChooseBackupFolder(CommandTitle(context, cmd::Backup));
    if (folder.isEmpty())
        return;
    // What was just typed into the diary box belongs in the backup.
    Q_EMIT context.Session().StorePendingDiary();
    // Committed a second time, after the folder dialog and the diary, so that BackupData runs on
    // the state of this moment.
    context.CommitNotes();
    BackupData(context.Work(), context.Questions(), folder);
}

void TaskLogController::restoreData()
{
    context.CommitNotes();
    RestoreOutcome outcome;
    {
        FlagScope modal = context.ModalScope();
        const QString folder = ChooseBackupFolder(CommandTitle(context, cmd::Restore));
        if (folder.isEmpty())
            return;
        // What was typed into the diary box is part of the data being replaced or merged.
        Q_EMIT context.Session().StorePendingDiary();
        // The restored tasks are announced by the task store, and so take the one follow-up
        // path before the restore says it has finished.
        outcome = RestoreData(context.Work(), context.Questions(), folder, std::nullopt,
                              context.Session().TableWriter());
    }
    // Restored tasks were already announced, so neither branch runs for them. Projects or
    // assignees without tasks still need the task follow-up; a restored log with none of the three
    // gets the log's.
    if (!outcome.tasks && (outcome.projects || outcome.assignees))
        context.AfterTaskChange({TaskChangeKind::TasksReplaced, -1, false, msg::UndoRestore});
    else if (!outcome.tasks && outcome.log)
        context.AfterLogChange(msg::UndoRestore);
    // Tested apart from the branches above, because days can be restored together with tasks or
    // without them.
    if ((outcome.diary || outcome.special) && calendar.daysChanged)
        calendar.daysChanged();
}

void TaskLogController::LogCompletedAtClose()
{
    // Without an open session nothing is logged and no table writer is asked for.
    if (!context.Session().IsOpen())
        return;
    ::LogCompletedAtClose(context.Work(), context.Questions(), context.Session().TableWriter());
}
