/*
 * Declares the alarms tab, which is both the widget shown and the page object the dialog drives.
 */
#pragma once

#include "preferences/ui/name_list_editor.h"
#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class AlarmsPage;
}

// "Alarms": alarms on or off, the sound they play and whether it repeats.
class AlarmsPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit AlarmsPage(NameEditContext& context, QWidget* parent = nullptr);
    // Defined in the source file, where the form's type is complete.
    ~AlarmsPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

    void playSound();
    void chooseSound();

private:
    void FollowAlarms();

    std::unique_ptr<Ui::AlarmsPage> ui;
    // Held by reference, so the context must outlive the page.
    NameEditContext& context;
    // Points into the controls of ui.
    QList<CheckSetting> checks;
};
