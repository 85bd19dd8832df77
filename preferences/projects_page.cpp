/*
 * Joins two name list editors, one for projects and one for assignees, to the controls of the
 * preferences dialog. The buttons act on the editors directly, while loading and saving options is
 * handed on to both. The changed mark that each editor keeps decides later whether WriteFiles
 * writes its file.
 */
#include "preferences/projects_page.h"

#include "shell/language.h"
#include "shell/prompts.h"
#include "store/data_folder.h"
#include "ui_Preferences.h"

ProjectsPage::ProjectsPage(Ui::TfmPreferences& ui, NameEditContext& context, QObject* owner)
    : context(context)
    , projects(ProjectsKind(), ui.lbProject, ui.cbNoDefProject, context, owner)
    , assignees(AssigneesKind(), ui.lbAssignee, ui.cbNoDefAssignee, context, owner)
{
    QObject::connect(ui.btnNewProject, &QPushButton::clicked, &projects,
                     &NameListEditor::AddNameEntry);
    QObject::connect(ui.btnRenameProject, &QPushButton::clicked, &projects,
                     &NameListEditor::RenameNameEntry);
    QObject::connect(ui.btnDeleteProject, &QPushButton::clicked, &projects,
                     &NameListEditor::DeleteNameEntry);
    QObject::connect(ui.btnNewAssignee, &QPushButton::clicked, &assignees,
                     &NameListEditor::AddNameEntry);
    QObject::connect(ui.btnRenameAssignee, &QPushButton::clicked, &assignees,
                     &NameListEditor::RenameNameEntry);
    QObject::connect(ui.btnDeleteAssignee, &QPushButton::clicked, &assignees,
                     &NameListEditor::DeleteNameEntry);
    // The lists are filled at construction, so they are there before the dialog calls LoadOptions.
    projects.LoadList();
    assignees.LoadList();
}

void ProjectsPage::LoadOptions(const SettingsStore& store)
{
    projects.LoadOptions(store);
    assignees.LoadOptions(store);
    // Loading is no change.
    projects.ClearChanged();
    assignees.ClearChanged();
}

void ProjectsPage::SaveOptions(SettingsStore& store)
{
    projects.SaveOptions(store);
    assignees.SaveOptions(store);
}

bool ProjectsPage::WriteFiles()
{
    // The lists belong to the dataset that is open; when its folder is gone and another one was
    // opened meanwhile they are not written into that one.
    if (!ProjectsChanged() && !AssigneesChanged())
        return true;
    // The changed marks stay set on this way out, and true lets the dialog close.
    if (CheckDataFolder(context.ws) != FolderState::Ready)
        return true;
    QString error;
    // Projects go first, and a failure ends the loop, so the assignees then wait for the next OK.
    for (NameListEditor* editor : {&projects, &assignees}) {
        if (editor->Changed() && !editor->WriteFile(&error)) {
            context.prompts.Ask(BoxKind::Error, Buttons::Ok,
                                MessageText(967) + (error.isEmpty() ? QString() : u'\n' + error));
            // The failed editor keeps its changed mark, so the next OK tries it again; a list
            // written before it has lost its mark and is skipped.
            return false;
        }
        editor->ClearChanged();
    }
    return true;
}
