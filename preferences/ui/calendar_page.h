#pragma once

#include "preferences/ui/options_page.h"

#include <QWidget>

#include <memory>

namespace Ui {
class CalendarPage;
}

// "Calendar": what a double-click in the month grid does, and the first day of the week.
class CalendarPage final : public QWidget, public OptionsPage {
    Q_OBJECT
public:
    explicit CalendarPage(QWidget* parent = nullptr);
    ~CalendarPage() override;

    QWidget* PageWidget() override { return this; }
    void LoadOptions(const SettingsStore& store) override;
    void SaveOptions(SettingsStore& store) override;
    void SetDefaults() override;
    void Retranslate() override;

private:
    std::unique_ptr<Ui::CalendarPage> ui;
};
