#pragma once

#include "store/workspace.h"

#include <QLabel>
#include <QMainWindow>
#include <memory>

namespace Ui {
class TfmMain;
}
class FormPlacement;
class LanguageCatalog;
class Prompts;
class QActionGroup;
class SettingsStore;
class TimeChangeWatch;
class TimeSource;
class WidgetPrompts;

// The main window: owns the workspace for the whole run and runs the program's commands.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // `prompts` answers the window's questions; the window's own dialogs when null.
    TfmMain(SettingsStore& store, const TimeSource& time, LanguageCatalog& language,
            Prompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TfmMain() override;

    bool TerminateFlag() const { return terminateFlag; }
    Workspace& Work() { return workspace; }
    Prompts& Questions() { return *prompts; }
    QLabel* StatusPanel(int index) const { return statusPanels[index]; }

    // Handlers of the commands built so far.
    void Exit2Click();
    void WakeUp();            // the wake-up of a second start
    void HandleTimeChange();  // the system clock was set
    void ActivateIt();        // the application became active
    void BuildLanguageMenu();
    void LanguageItemClick(QAction* item);
    void SaveSettings();
    void btnAboutClick();
    void btnHelpClick();

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateStatusBar();
    void ConnectCommands();
    void DisableUnbuiltCommands();
    void ReadViewSettings();
    void ApplyStatusTexts();
    bool CloseSequence();

    std::unique_ptr<Ui::TfmMain> ui;
    SettingsStore& store;
    const TimeSource& time;
    LanguageCatalog& language;
    Workspace workspace;
    std::unique_ptr<WidgetPrompts> ownPrompts;
    Prompts* prompts = nullptr;
    FormPlacement* placement = nullptr;
    TimeChangeWatch* timeWatch = nullptr;
    QActionGroup* languageGroup = nullptr;
    QLabel* statusPanels[4] = {};

    bool terminateFlag = false;
    bool hiddenInTray = false;
    bool firstShow = true;
    bool modalDialogOpen = false;
};
