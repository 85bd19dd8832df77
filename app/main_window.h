#pragma once

#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/dataset_session.h"
#include "store/datasets.h"

#include <QLabel>
#include <QMainWindow>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}
class AlarmController;
class CalendarController;
class DataFolderDialogs;
class FormPlacement;
class LanguageCatalog;
class OptionsController;
class Prompts;
class QActionGroup;
class SettingsStore;
class TablePrefetch;
class ShellController;
class SyncController;
class TaskCommandsController;
class TaskListController;
class TaskLogController;
class TimeChangeWatch;
class UndoController;
class TimeSource;
class WidgetPrompts;

// The main window: composes the dataset session and one controller per subsystem, wires them,
// and keeps the window's own state. Commands live in the controllers.
class MainWindow : public QMainWindow, public WindowContext {
    Q_OBJECT
public:
    // `prompts` answers the window's questions; the window's own dialogs when null.
    MainWindow(SettingsStore& store, const TimeSource& time, LanguageCatalog& language,
               Prompts* prompts = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The dataset side of start-up: the dataset choice, its lock and its tables. False (with
    // TerminateFlag set) when the user left the database manager without opening a dataset;
    // the program then ends without writing anything.
    // `readAhead`, when given, holds the start-up tasks file split ahead; it is used up by the
    // first load.
    bool Start(TablePrefetch* readAhead = nullptr);
    // How the window runs its modal dialogs; tests drive them through this.
    void SetModalRunner(ModalRunner runner);

    bool TerminateFlag() const { return terminateFlag; }
    QLabel* StatusPanel(int index) const { return statusPanels[index]; }
    TaskListController& TaskList() const { return *taskList; }
    TaskCommandsController& Tasks() const { return *tasks; }
    AlarmController& Alarms() const { return *alarms; }
    TaskLogController& TaskLog() const { return *taskLog; }
    CalendarController& Calendar() const { return *calendar; }
    ShellController& Shell() const { return *shell; }
    UndoController& Undo() const { return *undo; }
    SyncController& Sync() const { return *sync; }

    // WindowContext
    DatasetSession& Session() override { return *session; }
    SettingsStore& Store() override { return store; }
    const TimeSource& Time() const override { return time; }
    Prompts& Questions() override { return *prompts; }
    CommandRegistry& Commands() override { return commands; }
    QWidget* Window() override { return this; }
    const ModalRunner& Runner() const override { return modalRunner; }
    FlagScope ModalScope() override { return FlagScope(modalDialogOpen); }
    bool ModalDialogOpen() const override { return modalDialogOpen; }
    void CommitNotes() override;
    int CurrentViewRow() const override;
    void AfterTaskChange(const TaskChange& change) override;
    void AfterLogChange(int label) override;
    void RefreshView() override;

    // The shell's commands.
    void exitProgram();
    void WakeUp();  // the wake-up of a second start
    // Asked to end by the system (a logout, `kill`), in whatever state: the open dialogs are
    // closed and everything is saved as at an accepted exit, without a question or a wait, since
    // nobody may be there to answer; then the window goes and Closed is announced. The caller
    // ends the event loops still running (the dialogs' own). Once only.
    void EndOnRequest();
    void HandleTimeChange();  // the system clock was set
    void HandleDayChange();   // a new date, seen by the clock
    void ActivateIt();        // the application became active
    void BuildLanguageMenu();
    void chooseLanguage(QAction* item);
    void SaveSettings();
    void showAbout();
    void showHelp();
    void openDatasetManager();
    // Writes the tasks file (told once on failure).
    bool SaveTasksFile();

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateStatusBar();
    void ConnectShellCommands();
    void ComposeControllers();
    void ReadViewSettings();
    bool CloseSequence();
    void UpdateCaption();
    void FirstShow();
    void AfterLoad();
    std::optional<DatasetEntry> ShowManager();
    std::optional<DatasetEntry> ChooseStartupDataset();
    // Opens the chosen dataset; after each refused lock the manager asks again. False when
    // the user left the manager (the previous dataset, if any, stays active).
    bool OpenChosenDataset(std::optional<DatasetEntry> choice);
    void RunPendingSwitch();
    void AfterSwitch();

    // Steps that the calendar and alarms fill in.
    void SetupCalendar();
    void RefreshDayInfo();
    void ScheduleNextAlarm();
    void StoreDiaryText();

    std::unique_ptr<Ui::MainWindow> ui;
    SettingsStore& store;
    const TimeSource& time;
    LanguageCatalog& language;
    std::unique_ptr<WidgetPrompts> ownPrompts;
    Prompts* prompts = nullptr;
    std::unique_ptr<Prompts> unattended;  // the answers once the system ends the program
    DatasetSession* session = nullptr;
    std::unique_ptr<DataFolderDialogs> folderDialogs;
    ModalRunner modalRunner;
    CommandRegistry commands;
    FormPlacement* placement = nullptr;
    TimeChangeWatch* timeWatch = nullptr;
    QActionGroup* languageGroup = nullptr;
    QLabel* statusPanels[4] = {};

    TaskListController* taskList = nullptr;
    TaskCommandsController* tasks = nullptr;
    OptionsController* options = nullptr;
    AlarmController* alarms = nullptr;
    TaskLogController* taskLog = nullptr;
    CalendarController* calendar = nullptr;
    ShellController* shell = nullptr;
    UndoController* undo = nullptr;
    SyncController* sync = nullptr;

    bool terminateFlag = false;
    bool ending = false;  // EndOnRequest has saved: nothing is asked or saved again
    bool firstShow = true;
    bool modalDialogOpen = false;
};
