#pragma once

#include "editing/task_entry.h"
#include "shell/modal_runner.h"
#include "store/name_list.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TfmTask;
}
class NotesMenu;
class Prompts;
class QPlainTextEdit;
class Workspace;

// The task dialog. It is handed the workspace whose task table it edits: on OK the task is
// written as row 0 of MainGrid (an edited task's old row deleted first); Cancel changes nothing.
// The caller then rebuilds the view, saves and rescans the alarms.
class TfmTask : public QDialog {
    Q_OBJECT
public:
    // `notesMenu` is the main window's notes menu; while the dialog exists its date and time
    // items write into this dialog's notes box. Without one the dialog has a menu of its own.
    TfmTask(Workspace& ws, Prompts& prompts, NotesMenu* notesMenu = nullptr,
            QWidget* parent = nullptr);
    ~TfmTask() override;

    // Opens as the Add command does: the defaults of the settings and of a one-name filter.
    void PrepareAdd();
    // Opens on a task-table row, as EditTask does.
    void PrepareEdit(int row);
    bool Adding() const { return adding; }
    // The row an edit replaces; -1 when adding, or when the options dialog deleted the task.
    int EditedRow() const { return editedRow; }

    TaskEntry Entry() const;
    void SetEntry(const TaskEntry& entry);
    QPlainTextEdit* NotesBox() const;

    // Hidden while the alarm dialog exists.
    void SetSetupVisible(bool visible);
    // How the options dialog and the file chooser are shown (tests answer them directly).
    void SetDialogRunner(ModalRunner runner) { runDialog = std::move(runner); }

    void btnOKClick();
    void chkNoDueDateClick();
    void chkAlarmClick();
    void checkDoneClick();
    void spinCompleteChange();
    void NewButton1Click();
    void btnHelpClick();
    void btnBrowseAttachClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadNameLists(const QString& keepProject, const QString& keepAssignee);
    void FillNameBox(class QComboBox* box, const NameList& names, const QString& selected);
    void ApplyDateFormats();

    std::unique_ptr<Ui::TfmTask> ui;
    Workspace& ws;
    Prompts& prompts;
    QPointer<NotesMenu> notesMenu;
    ModalRunner runDialog;
    NameList projects;  // the lists of the files, read when the dialog opens and after set-up
    NameList assignees;
    bool adding = true;
    int editedRow = -1;
};
