#pragma once

#include "preferences/ui/name_list_editor.h"
#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"
#include "shell/toolbar_list.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ToolbarPage;
}

// "Toolbar": which entries the toolbar shows in which order, and how it looks. The order file
// and the visibility settings are written on OK when anything on the page changed.
class ToolbarPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit ToolbarPage(NameEditContext& context, QWidget* parent = nullptr);
    ~ToolbarPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    bool WriteFiles() override;
    void UndoFiles() override;
    void SetDefaults() override;
    void Retranslate() override;

    bool ToolbarChanged() const { return changed; }
    ToolbarList List() const;
    void resetToolbar();

private:
    void Fill(const ToolbarList& list);

    std::unique_ptr<Ui::ToolbarPage> ui;
    NameEditContext& context;
    QList<CheckSetting> checks;
    ReorderableList* entries;
    ToolbarList loaded;  // the set-up at opening, put back by UndoFiles
    bool changed = false;
    bool written = false;
};
