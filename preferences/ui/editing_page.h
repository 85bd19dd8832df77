#pragma once

#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class EditingPage;
}

// "Editing": the defaults of a new task, whether an added or edited task moves to the top, and
// whether checking a recurring task moves it to its next date.
class EditingPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit EditingPage(QWidget* parent = nullptr);
    ~EditingPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

private:
    std::unique_ptr<Ui::EditingPage> ui;
};
