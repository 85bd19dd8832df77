#pragma once

#include "editing/ui/task_dialog.h"
#include "store/task_change.h"

#include <QObject>

class AttachmentMenu;
class NotesMenu;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class WindowContext;

// The task commands of the main window (Task menu, the list's pop-up menu, the notes and
// attachments boxes): each locates the task and changes it through the task store, whose
// listeners follow; what changes no task (a dialog left with Cancel) goes to the window's
// follow-up path itself.
class TaskCommandsController : public QObject {
    Q_OBJECT
public:
    TaskCommandsController(WindowContext& context, QPlainTextEdit* notesBox,
                           QLineEdit* attachmentBox, QObject* parent = nullptr);

    void addTask();
    void editTask();
    // The alarm dialog edits without the Setup button: the options dialog could delete the
    // task the alarm is about.
    void EditTask(int row, bool withSetup = true);
    void deleteTask();
    void toggleCompletion();
    // The check command on a given list row (the list's check box).
    void toggleCompletionAt(int viewRow);
    void rollOver();
    void runAttachment();

    // What the task dialog's Setup button runs (the options dialog, which this folder does not
    // know); without one the button is hidden.
    void SetSetupRunner(TaskSetupRunner runner) { taskSetup = std::move(runner); }

    // The list's pop-up menu (the same commands as the Task menu).
    QMenu* ListMenu() const { return listMenu; }
    NotesMenu* Notes() const { return notesMenu; }

private:
    void WriteDialogTask(const TaskEntry& entry, int editedRow, TaskChangeKind kind, bool adding);

    WindowContext& context;
    QMenu* listMenu = nullptr;
    NotesMenu* notesMenu = nullptr;
    AttachmentMenu* attachmentMenu = nullptr;
    TaskSetupRunner taskSetup;
};
