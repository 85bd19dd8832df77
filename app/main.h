#pragma once

#include "store/datasets.h"
#include "store/manager.h"
#include "store/workspace.h"

#include <QLabel>
#include <QMainWindow>
#include <memory>
#include <optional>

namespace Ui {
class TfmMain;
}
class AttachmentMenu;
class DataFolderDialogs;
class NotesMenu;
struct NameMenuCheck;
struct ViewCommandEffect;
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

    // The dataset side of start-up: the dataset choice, its lock and LoadDataset. False (with
    // TerminateFlag set) when the user left the database manager without opening a dataset;
    // the program then ends without writing anything.
    bool Start();
    // How the window runs its modal dialogs (the database manager and the data folder error
    // dialog); tests drive them through this.
    void SetModalRunner(ModalRunner runner);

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
    void Datasetmanager1Click();

    // Loads the active dataset into the tables and refreshes every view.
    void LoadDataset();
    // Writes the tasks file after a task command. A failure keeps the tasks in memory and is
    // told once, until a save succeeds again.
    bool SaveTasksFile();
    bool SaveDiaryFile();

    // Views and state that other parts of the window keep; called at the dataset's load, at
    // each show and around a switch.
    void RefreshView(bool keepSelection);
    void RebuildNameMenus();
    void SetupCalendar();
    void RefreshDayInfo();
    void UpdateAttachmentBox();
    void ShowSelectedNotes();
    void ScheduleNextAlarm();
    void ResetAlarmTracking();
    void btnAllTasksClick();
    void CommitNotes();
    void StoreDiaryText();
    void FlushDiary();
    void RestoreColumnWidths();
    void SelectCalendarPage(int page);

    // The task list's commands (Project, Assign, Deadline and View menus).
    void ViewGrid1SelectCell(int row);
    void miFilterClick();
    void miShowCheckedClick();
    void miPerformSortClick();
    void miSortClick();
    void Autosizecolumns1Click();
    // The task commands (Task menu, the list's pop-up menu, the notes and attachments boxes).
    void btnAddClick();
    void btnEditClick();
    void EditTask(int row);
    void btnRemoveClick();
    void miComplete1Click();
    void Rollover1Click();
    void Runattachments1Click();
    void Preferences1Click();
    int CurrentViewRow() const;

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class SwitchResult { Switched, Refused, Stopped };

    void CreateStatusBar();
    void ConnectCommands();
    void ConnectViewCommands();
    void ConnectTaskCommands();
    void ApplyViewEffect(const ViewCommandEffect& effect);
    void ApplyNameMenuCheck(QActionGroup* group, QAction* all, QAction* without,
                            const NameMenuCheck& check);
    void AutosizeIfOn();
    // After a command: list row 0 current and its notes in the notes box.
    void SelectFirstRow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DisableUnbuiltCommands();
    void ReadViewSettings();
    bool CloseSequence();
    bool SaveAtClose();
    void UpdateCaption();
    void FirstShow();
    void RestorePanelSizes();
    std::optional<DatasetEntry> ShowManager();
    std::optional<DatasetEntry> ChooseStartupDataset();
    // Opens the chosen dataset; after each refused lock the manager asks again. False when
    // the user left the manager (the previous dataset, if any, stays active).
    bool OpenChosenDataset(std::optional<DatasetEntry> choice);
    SwitchResult SwitchToDataset(const DatasetEntry& entry);
    bool SaveEditsBeforeSwitch();
    void RunPendingSwitch();
    void AfterSwitch();
    void ReportProblems(const QStringList& problems);
    void RememberSavedTables();
    QString LockProblem() const;
    bool WriteTasks(QString* error);
    bool WriteDiary(QString* error);

    std::unique_ptr<Ui::TfmMain> ui;
    SettingsStore& store;
    const TimeSource& time;
    LanguageCatalog& language;
    Workspace workspace;
    std::unique_ptr<WidgetPrompts> ownPrompts;
    Prompts* prompts = nullptr;
    std::unique_ptr<DataFolderDialogs> folderDialogs;
    ModalRunner modalRunner;
    FormPlacement* placement = nullptr;
    TimeChangeWatch* timeWatch = nullptr;
    QActionGroup* languageGroup = nullptr;
    QActionGroup* projectGroup = nullptr;
    QActionGroup* assigneeGroup = nullptr;
    QList<QAction*> deadlineItems;  // by deadline choice 0..7
    QMenu* listMenu = nullptr;      // the list's pop-up menu
    NotesMenu* notesMenu = nullptr;
    AttachmentMenu* attachmentMenu = nullptr;
    QLabel* statusPanels[4] = {};

    // The tables as last loaded or written, to tell whether a switch leaves unsaved edits.
    StringTable tasksAsSaved;
    StringTable diaryAsSaved;

    bool terminateFlag = false;
    bool hiddenInTray = false;
    bool firstShow = true;
    bool modalDialogOpen = false;
    bool saveFailureTold = false;
};
