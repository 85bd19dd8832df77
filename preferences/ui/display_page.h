#pragma once

#include "preferences/option_rules.h"
#include "preferences/ui/name_list_editor.h"
#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class DisplayPage;
}

// "Display": marks and lines of the task list, its font, and which optional columns it shows
// in which order.
class DisplayPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit DisplayPage(NameEditContext& context, QWidget* parent = nullptr);
    ~DisplayPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

    // Any change of the column list since opening.
    bool ColumnsChanged() const { return columnsChanged; }
    void chooseFont();

private:
    struct ListFont {
        QString name;
        int size = 8;
        int height = -11;
        bool bold = false;
        bool italic = false;
    };
    void ShowFontDescription();
    void FillColumns(const QList<ColumnListItem>& items);

    std::unique_ptr<Ui::DisplayPage> ui;
    NameEditContext& context;
    QList<CheckSetting> checks;
    ReorderableList* columns;
    ListFont font;
    bool columnsChanged = false;
};
