#pragma once

#include <QObject>

class AttachmentMenu;
class NotesMenu;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class WindowContext;

// The task commands of the main window (Task menu, the list's pop-up menu, the notes and
// attachments boxes): each locates the task, changes the task table and hands what it changed to
// the window's one follow-up path.
class TaskCommandsController : public QObject {
    Q_OBJECT
public:
    TaskCommandsController(WindowContext& context, QPlainTextEdit* notesBox,
                           QLineEdit* attachmentBox, QObject* parent = nullptr);

    void btnAddClick();
    void btnEditClick();
    void EditTask(int row);
    void btnRemoveClick();
    void miComplete1Click();
    void Rollover1Click();
    void Runattachments1Click();

    // The list's pop-up menu (the same commands as the Task menu).
    QMenu* ListMenu() const { return listMenu; }
    NotesMenu* Notes() const { return notesMenu; }

private:
    WindowContext& context;
    QMenu* listMenu = nullptr;
    NotesMenu* notesMenu = nullptr;
    AttachmentMenu* attachmentMenu = nullptr;
};
