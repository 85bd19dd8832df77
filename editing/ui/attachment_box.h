#pragma once

#include "base/message_ids.h"
#include "editing/desktop_apps.h"

#include <QMenu>
#include <QPointer>

class Prompts;
class QLineEdit;
class StringTable;

// The attachments box follows the selected task: its text is the view row's attachment, its
// hint msg::AttachedFileHint (after a rebuild of the list) or msg::AttachedFileHintSelected (after
// a selection) and the text.
void UpdateAttachmentBox(QLineEdit* box, const StringTable& view, int viewRow,
                         int hintMessage = msg::AttachedFileHint);
// "Run attachments": the view row's attachment, read from the view table, opened by the desktop.
void RunAttachment(const StringTable& view, int viewRow, Prompts& prompts);

// The attachments box's pop-up menu: "Open (default action)" and the "Explorer" sub-menu of what
// the desktop offers for the file, rebuilt at every opening and hidden when the file is missing.
class AttachmentMenu : public QMenu {
    Q_OBJECT
public:
    AttachmentMenu(Prompts& prompts, QLineEdit* box, QWidget* parent = nullptr);

    void SetFolders(const XdgFolders& f) { folders = f; }
    QMenu* ExplorerMenu() const { return miExplorer; }
    // Fills the sub-menu for the box's current text; runs at every opening.
    void RebuildExplorer();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    QString AttachedPath() const;

    Prompts& prompts;
    QPointer<QLineEdit> box;
    XdgFolders folders;
    QAction* Customitem11 = nullptr;
    QMenu* miExplorer = nullptr;
    QList<DesktopApp> apps;
};
