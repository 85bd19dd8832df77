#pragma once

#include "preferences/name_list_editor.h"
#include "preferences/options_page.h"

namespace Ui {
class TfmPreferences;
}

// "Projects and Assignees": the two name lists with their default ticks. Renames and
// deletions change the task table at once; the files are written on OK when a list changed.
class ProjectsPage final : public OptionsPage {
public:
    ProjectsPage(Ui::TfmPreferences& ui, NameEditContext& context, QObject* owner);

    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    bool WriteFiles() override;

    NameListEditor& Projects() { return projects; }
    NameListEditor& Assignees() { return assignees; }
    bool ProjectsChanged() const { return projects.Changed(); }
    bool AssigneesChanged() const { return assignees.Changed(); }

private:
    NameEditContext& context;
    NameListEditor projects;
    NameListEditor assignees;
};
