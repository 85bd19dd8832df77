/*
 * Puts two NameListEditors, one for projects and one for assignees, on one tab and hands the
 * dialog's load, save and write calls on to both. WriteFiles stores the file of a list that
 * changed and notes its editor in `written`; UndoFiles takes exactly those files back, after a
 * failure here or on a later page. The name edits made meanwhile gather in the context both
 * editors share.
 */
#include "preferences/ui/projects_page.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "store/data_folder.h"
#include "ui_projects_page.h"

ProjectsPage::ProjectsPage(NameEditContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ProjectsPage>())
    , context(context)
{
    ui->setupUi(this);
    projects = std::make_unique<NameListEditor>(ProjectsKind(), ui->lbProject, ui->cbNoDefProject,
                                                context, this);
    assignees = std::make_unique<NameListEditor>(AssigneesKind(), ui->lbAssignee,
                                                 ui->cbNoDefAssignee, context, this);
    NameListEditor* p = projects.get();
    NameListEditor* a = assignees.get();
    connect(ui->btnNewProject, &QPushButton::clicked, p, &NameListEditor::AddNameEntry);
    connect(ui->btnRenameProject, &QPushButton::clicked, p, &NameListEditor::RenameNameEntry);
    connect(ui->btnDeleteProject, &QPushButton::clicked, p, &NameListEditor::DeleteNameEntry);
    connect(ui->btnNewAssignee, &QPushButton::clicked, a, &NameListEditor::AddNameEntry);
    connect(ui->btnRenameAssignee, &QPushButton::clicked, a, &NameListEditor::RenameNameEntry);
    connect(ui->btnDeleteAssignee, &QPushButton::clicked, a, &NameListEditor::DeleteNameEntry);
    // The lists are filled at construction, before the dialog calls LoadOptions, so the settings
    // arrive at lists that already have their names.
    projects->LoadList();
    assignees->LoadList();
}

ProjectsPage::~ProjectsPage() = default;

void ProjectsPage::Retranslate()
{
    ui->retranslateUi(this);
}

void ProjectsPage::LoadOptions(const SettingsStore& store)
{
    projects->LoadOptions(store);
    assignees->LoadOptions(store);
    // Loading is no change.
    projects->ClearChanged();
    assignees->ClearChanged();
}

void ProjectsPage::SaveOptions(SettingsStore& store)
{
    projects->SaveOptions(store);
    assignees->SaveOptions(store);
}

bool ProjectsPage::WriteFiles()
{
    // The lists belong to the dataset that is open; when its folder is gone and another one was
    // opened meanwhile they are not written into that one.
    written.clear();
    if (!ProjectsChanged() && !AssigneesChanged())
        return true;
    // True lets OK go on: only the two list files are skipped, the page's settings are still
    // saved.
    if (CheckDataFolder(context.ws) != FolderState::Ready)
        return true;
    QString error;
    for (NameListEditor* editor : {projects.get(), assignees.get()}) {
        if (!editor->Changed())
            continue;
        if (!editor->WriteFile(&error)) {
            // The dialog undoes only the pages before the failing one, so this page cleans up
            // itself: with the projects written and the assignees failing, the projects' file goes
            // back to its loaded state.
            UndoFiles();
            context.prompts.Ask(BoxKind::Error, Buttons::Ok,
                                MessageText(msg::NameListsNotSaved) +
                                    (error.isEmpty() ? QString() : u'\n' + error));
            return false;
        }
        written.append(editor);
    }
    return true;
}

void ProjectsPage::UndoFiles()
{
    QString error;
    for (NameListEditor* editor : std::as_const(written))
        editor->WriteLoadedFile(&error);
    // Emptied so that a second call writes nothing.
    written.clear();
}
