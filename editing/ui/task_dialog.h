#pragma once

#include "base/ui/modal_runner.h"
#include "editing/task_entry.h"
#include "store/name_list.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TaskDialog;
}
class NotesMenu;
class Prompts;
class QComboBox;
class QPlainTextEdit;
class Workspace;

// What the Setup button's options dialog may change under an open task dialog: its renames and
// deletions of names reach the tasks as it closes, and may delete the edited task.
struct TaskSetupState {
    int editedRow = -1;  // the task-table row being edited; -1 when adding or once deleted
    QString project;     // the names chosen in the dialog, as they are called now
    QString assignee;
};
// Runs the options dialog on its projects page over `dialog`; returns the state after it.
using TaskSetupRunner =
    std::function<TaskSetupState(QWidget& dialog, const TaskSetupState& before)>;

// The task dialog. It reads the workspace (the task it edits, the name lists of the dataset,
// the defaults) and hands its result back: after OK, Result() is the entry and EditedRow() the
// row it replaces; the caller writes it with WriteTaskEntry, then rebuilds, saves and rescans.
class TaskDialog : public QDialog {
    Q_OBJECT
public:
    // `notesMenu` is the main window's notes menu; while the dialog exists its date and time
    // items write into this dialog's notes box. Without one the dialog has a menu of its own.
    TaskDialog(const Workspace& ws, Prompts& prompts, NotesMenu* notesMenu = nullptr,
               QWidget* parent = nullptr);
    ~TaskDialog() override;

    // Opens as the Add command does: the defaults of the settings and of a one-name filter.
    void PrepareAdd();
    // Opens on a task-table row, as EditTask does.
    void PrepareEdit(int row);
    bool Adding() const { return adding; }
    // The row an edit replaces; -1 when adding, or when the options dialog deleted the task.
    int EditedRow() const { return editedRow; }

    // What the boxes hold now, and what they held when OK closed the dialog.
    TaskEntry Entry() const;
    const TaskEntry& Result() const { return okEntry; }
    void SetEntry(const TaskEntry& entry);
    QPlainTextEdit* NotesBox() const;

    // The Setup button shows only with a runner (none while the alarm dialog exists).
    void SetSetupRunner(TaskSetupRunner runner);
    // How the file chooser is shown (tests answer it directly).
    void SetDialogRunner(ModalRunner runner) { runDialog = std::move(runner); }

    void accept() override;
    void updateDueDateControls();
    void updateAlarmControls();
    void updateCompletion();
    void followCompletion();
    void openTaskSetup();
    void showHelp();
    void chooseAttachment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadNameLists(const QString& keepProject, const QString& keepAssignee);
    void FillNameBox(QComboBox* box, const NameList& names, const QString& selected);
    void ApplyDateFormats();

    std::unique_ptr<Ui::TaskDialog> ui;
    const Workspace& ws;
    Prompts& prompts;
    QPointer<NotesMenu> notesMenu;
    ModalRunner runDialog;
    TaskSetupRunner runSetup;
    NameList projects;  // the lists of the files, read when the dialog opens and after set-up
    NameList assignees;
    bool adding = true;
    int editedRow = -1;
    TaskEntry okEntry;
};
