/*
 * Declares a preferences page that keeps its colours in swatch objects and its check boxes in a
 * table, so loading, saving and resetting work on the same controls.
 */
#pragma once

#include "preferences/ui/name_list_editor.h"
#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ColorsPage;
}

// "Colors": the text colours of the priorities and of overdue tasks, the cursor colour.
class ColorsPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit ColorsPage(NameEditContext& context, QWidget* parent = nullptr);
    // Defined in the source file because unique_ptr needs the complete Ui::ColorsPage to delete
    // it.
    ~ColorsPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

private:
    std::unique_ptr<Ui::ColorsPage> ui;
    QList<CheckSetting> checks;
    // The swatches have the page as their QObject parent, which deletes them.
    ColorSwatch* low;
    ColorSwatch* medium;
    ColorSwatch* high;
    ColorSwatch* overdue;
    ColorSwatch* other;
    ColorSwatch* cursor;
};
