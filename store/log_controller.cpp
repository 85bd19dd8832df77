/*
 * Runs the commands that purge tasks, show and search the task log, back up data and restore it. A
 * command wired up in the constructor opens its dialogs under a modal scope, and the ones that
 * touch the data call CommitNotes first. The viewer and the finder are built on first use and then
 * kept; a log hit travels between them in Work().LogRowToShow, where -1 means none. Replaced tasks
 * are announced through AfterTaskChange, and restored diary or special days through the calendar's
 * daysChanged hook.
 */
#include "store/log_controller.h"

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/command_registry.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "shell/window_context.h"
#include "store/backup.h"
#include "store/backup_restore.h"
#include "store/log.h"
#include "store/task_log.h"
#include "tasklist/find.h"
#include "tasklist/task_list_controller.h"
#include "tasklist/view_builder.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// The File menu item's caption as a dialog title.
QString CommandTitle(WindowContext& context, const char* id)
{
    // Drops the mnemonic mark and the dots, so "&Save..." becomes "Save"; an id without an action
    // gives an empty title.
    const QAction* action = context.Commands().Find(id);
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
    commands.On(u"Cleanup1", this, &TaskLogController::Cleanup1Click);
    commands.On(u"Viewlogfile1", this, &TaskLogController::Viewlogfile1Click);
    commands.On(u"Find1", this, &TaskLogController::btnFindClick);
    commands.On(u"Savedata1", this, &TaskLogController::Savedata1Click);
    commands.On(u"Loaddata1", this, &TaskLogController::Loaddata1Click);

    // The default chooser, which SetFolderChooser can replace. It writes this->context because the
    // bare name would mean the constructor's parameter, which the lambda does not capture.
    chooseFolder = [this](const QString& caption, const QString& start) {
        QFileDialog dialog(this->context.Window(), caption, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setObjectName(QStringLiteral("BackupFolderDialog"));
        if (ExecModal(this->context.Runner(), dialog) != QDialog::Accepted)
            return QString();
        // value(0) gives an empty string when nothing is selected, which callers treat like a
        // cancelled dialog.
        return dialog.selectedFiles().value(0);
    };
}

void TaskLogController::SetPrintHook(std::function<void()> hook)
{
    // Kept as well as passed on: the viewer may not exist yet, and Viewer() hands the stored hook
    // over when it creates it.
    printHook = std::move(hook);
    if (viewer)
        viewer->SetPrintHook(printHook);
}

TfmLog& TaskLogController::Viewer()
{
    if (!viewer) {
        viewer = new TfmLog(context.Work(), context.Questions(), context.Window());
        viewer->SetWrite(context.Session().TableWriter());
        // The viewer's own Find searches the task log only.
        viewer->SetFindHook([this] {
            // The finder is shared with the main window's search, so it has to be prepared for its
            // caller each time before it is shown.
            Finder().PrepareFromLog();
            ExecModal(this->context.Runner(), Finder());
        });
        if (printHook)
            viewer->SetPrintHook(printHook);
    }
    return *viewer;
}

TfmFind& TaskLogController::Finder()
{
    if (!finder) {
        finder = new TfmFind(context.Work(), context.Questions(), context.Window());
        finder->SetTargets({[this](const QDate& day) { return ShowDiaryDay(day); },
                            [this](int row) { return SelectTask(row); }});
    }
    return *finder;
}

// An empty function is accepted: ChooseBackupFolder then returns no folder, and backup and restore
// end without touching data.
void TaskLogController::SetFolderChooser(
    std::function<QString(const QString& caption, const QString& start)> choose)
{
    chooseFolder = std::move(choose);
}

bool TaskLogController::ShowDiaryDay(const QDate& day)
{
    // Without a calendar hook the day is only recorded as the selected date, and that counts as
    // success.
    if (calendar.showDiaryDay)
        return calendar.showDiaryDay(day);
    context.Work().SelectedDate = day;
    return true;
}

bool TaskLogController::SelectTask(int viewRow)
{
    // With five tasks in the view, rows 0 to 4 pass and 5 is refused.
    if (viewRow < 0 || viewRow >= ViewTaskCount(context.Work().MirrorGrid))
        return false;
    ViewCommandEffect select;
    select.selectRow = viewRow;
    taskList.ApplyViewEffect(select);
    // The list's current row is read back, so a selection that did not take effect is reported as
    // false.
    return taskList.CurrentViewRow() == viewRow;
}

void TaskLogController::Cleanup1Click()
{
    context.CommitNotes();
    PurgeResult purge;
    bool purged = false;
    {
        FlagScope modal = context.ModalScope();
        TfmBackup dialog(context.Work(), context.Questions(), context.Session().TableWriter(),
                         context.Window());
        purged = ExecModal(context.Runner(), dialog) == QDialog::Accepted;
        // Copied out because the dialog is destroyed at the end of this block, while the follow-up
        // below runs after the modal scope has ended.
        purge = dialog.Result();
    }
    // Accepting the dialog is not enough: without a saved purge there is neither a refresh nor a
    // count.
    if (purged && purge.saved) {
        context.AfterTaskChange({TaskChangeKind::TasksReplaced, -1, false});
        context.Questions().Tell(BoxKind::Information, PurgeCountText(purge.moved));
    }
}

void TaskLogController::Viewlogfile1Click()
{
    {
        FlagScope modal = context.ModalScope();
        ExecModal(context.Runner(), Viewer());
    }
    // The hit has been used; left in place, it would still be pending at the next plain opening of
    // the viewer.
    context.Work().LogRowToShow = -1;
}

void TaskLogController::btnFindClick()
{
    context.CommitNotes();
    {
        // This scope closes before Viewlogfile1Click opens one of its own.
        FlagScope modal = context.ModalScope();
        Finder().PrepareFromMain();
        ExecModal(context.Runner(), Finder());
    }
    // A task-log hit is shown in the viewer, which selects it once it has filled its list.
    if (context.Work().LogRowToShow != -1)
        Viewlogfile1Click();
    context.Work().LogRowToShow = -1;
}

QString TaskLogController::ChooseBackupFolder(const QString& caption)
{
    SettingsStore& store = context.Store();
    QString start = store.Read(keys::BackupPath);
    // The default is the program file; the dialog starts in its folder.
    if (!QFileInfo(start).isDir())
        start = QFileInfo(start).absolutePath();
    const QString folder = chooseFolder ? chooseFolder(caption, start) : QString();
    // Cancelling leaves the remembered folder as it was. On Windows a chosen C:\Data is stored and
    // returned as C:/Data.
    if (!folder.isEmpty())
        store.Write(keys::BackupPath, QDir::fromNativeSeparators(folder));
    return QDir::fromNativeSeparators(folder);
}

void TaskLogController::Savedata1Click()
{
    context.CommitNotes();
    // Held to the end of the method, so it also covers the questions BackupData may ask.
    FlagScope modal = context.ModalScope();
    const QString folder = ChooseBackupFolder(CommandTitle(context, "Savedata1"));
    if (folder.isEmpty())
        return;
    // What was just typed into the diary box belongs in the backup.
    Q_EMIT context.Session().StorePendingDiary();
    // Repeated because the folder dialog and the diary step have run since the first call.
    context.CommitNotes();
    BackupData(context.Work(), context.Questions(), folder);
}

void TaskLogController::Loaddata1Click()
{
    context.CommitNotes();
    // Declared outside the block so that the follow-ups below can read it once the modal scope is
    // gone.
    RestoreOutcome outcome;
    {
        FlagScope modal = context.ModalScope();
        const QString folder = ChooseBackupFolder(CommandTitle(context, "Loaddata1"));
        if (folder.isEmpty())
            return;
        // What was typed into the diary box is part of the data being replaced or merged.
        Q_EMIT context.Session().StorePendingDiary();
        // The restored tasks take the one follow-up path before the restore says it has
        // finished.
        outcome = RestoreData(
            context.Work(), context.Questions(), folder, std::nullopt,
            [this] {
                // Runs while RestoreData is still working, hence still inside the modal scope.
                context.AfterTaskChange({TaskChangeKind::TasksReplaced, -1, false});
            },
            context.Session().TableWriter());
    }
    // Restored tasks were already announced by the callback; this covers a restore that brought
    // only projects or assignees, so the refresh does not run twice.
    if (!outcome.tasks && (outcome.projects || outcome.assignees))
        context.AfterTaskChange({TaskChangeKind::TasksReplaced, -1, false});
    if ((outcome.diary || outcome.special) && calendar.daysChanged)
        calendar.daysChanged();
}

void TaskLogController::LogCompletedAtClose()
{
    // Without an open session nothing is logged. The leading :: below is needed to reach the free
    // function, whose name this method hides.
    if (!context.Session().IsOpen())
        return;
    ::LogCompletedAtClose(context.Work(), context.Questions(), context.Session().TableWriter());
}
