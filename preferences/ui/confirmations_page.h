/*
 * Declares a preferences page whose whole state is a table of check boxes, each tied to a setting.
 */
#pragma once

#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ConfirmationsPage;
}

// "Confirmations": the questions the user may switch off.
class ConfirmationsPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit ConfirmationsPage(QWidget* parent = nullptr);
    ~ConfirmationsPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

private:
    std::unique_ptr<Ui::ConfirmationsPage> ui;
    // Holds pointers to widgets of the form, so it can be filled only after setupUi has run.
    QList<CheckSetting> checks;
};
