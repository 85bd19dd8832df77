#pragma once

#include "preferences/ui/name_list_editor.h"
#include "preferences/ui/option_controls.h"
#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class GeneralPage;
}

// "General": starting, the tray icon and the password protection. "Set password..." stores the
// new password at once; unticking the protection removes the stored password on OK.
class GeneralPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit GeneralPage(NameEditContext& context, QWidget* parent = nullptr);
    ~GeneralPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

    void setPassword();

private:
    void FollowProtection();

    std::unique_ptr<Ui::GeneralPage> ui;
    NameEditContext& context;
    QList<CheckSetting> checks;
};
