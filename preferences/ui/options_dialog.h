#pragma once

#include "base/ui/modal_runner.h"
#include "preferences/ui/name_list_editor.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class OptionsDialog;
}
class OptionsPage;
class DisplayPage;
class ProjectsPage;
class ToolbarPage;
class Prompts;
class Workspace;

// The options dialog. Settings are written only by OK; the renames and deletions of projects
// and assignees it hands back are for the caller to apply to the tasks whatever closed it.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(Workspace& ws, Prompts& prompts, QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // Opens on the page with that objectName ("tsProject"); the first page otherwise.
    void ShowPage(const QString& pageName);
    // How the name entry dialog is shown (tests answer it directly).
    void SetDialogRunner(ModalRunner runner) { context.runDialog = std::move(runner); }
    // How "Play sound" plays a file once (silent when none is set).
    void SetSoundPlayer(std::function<void(const QString&)> play)
    {
        context.playSound = std::move(play);
    }

    // What a project (field Project) or assignee (field Assignee) is called after this dialog.
    QString CurrentName(TaskField field, const QString& name) const;

    // The renames and deletions made, in their order (TaskStore::ApplyNameEdits).
    const std::vector<NameEdit>& NameEdits() const { return context.nameEdits; }
    bool ProjectsChanged() const;
    bool AssigneesChanged() const;
    bool ToolbarChanged() const;
    bool ColumnsChanged() const;

    void accept() override;
    void restoreDefaults();
    void showHelp();

private:
    void CreatePages();
    template <typename Page> Page* AddPage(Page* page);
    void LoadOptions();
    void SaveOptions();

    std::unique_ptr<Ui::OptionsDialog> ui;
    Workspace& ws;
    Prompts& prompts;
    NameEditContext context;
    std::vector<OptionsPage*> pages;  // in the order of their tabs
    ProjectsPage* projectsPage = nullptr;
    DisplayPage* displayPage = nullptr;
    ToolbarPage* toolbarPage = nullptr;
};
