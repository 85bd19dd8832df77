#pragma once

#include "preferences/ui/name_list_editor.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ProjectsPage;
}

// "Projects and Assignees": the two name lists with their default ticks. Renames and
// deletions are collected for the caller to apply to the tasks when the dialog closes; the
// files are written on OK when a list changed.
class ProjectsPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    ProjectsPage(NameEditContext& context, QWidget* parent = nullptr);
    ~ProjectsPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    bool WriteFiles() override;
    void UndoFiles() override;
    void Retranslate() override;

    NameListEditor& Projects() { return *projects; }
    NameListEditor& Assignees() { return *assignees; }
    bool ProjectsChanged() const { return projects->Changed(); }
    bool AssigneesChanged() const { return assignees->Changed(); }

private:
    std::unique_ptr<Ui::ProjectsPage> ui;
    NameEditContext& context;
    std::unique_ptr<NameListEditor> projects;
    std::unique_ptr<NameListEditor> assignees;
    QList<NameListEditor*> written;  // lists whose file the last OK wrote
};
