/*
 * Runs the main window and the life of the dataset shown in it. The constructor builds the window
 * and reads the settings, Start picks a dataset, locks it and loads it into the shared workspace,
 * and the first show adds the task log and the saved layout. Later switches use the same loop as
 * Start: save the old edits, take the new lock, load. Writing needs the lock, and copies of the
 * tables as last saved tell a switch whether anything changed. A dataset chosen in the data folder
 * dialog waits as a pending switch, which error reports give way to.
 */
#include "app/main.h"

#include "platform/autostart.h"
#include "platform/paths.h"
#include "platform/time_change_watch.h"
#include "platform/time_source.h"
#include "settings/form_placement.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/about.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/open_with_shell.h"
#include "shell/widget_prompts.h"
#include "store/data_files.h"
#include "store/error.h"
#include "tasklist/task_list_view.h"
#include "tasklist/view_commands.h"
#include "tasklist/view_look.h"
#include "tasklist/view_settings.h"
#include "ui_main.h"

#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>
#include <functional>

namespace {
bool SameRows(const StringTable& a, const StringTable& b)
{
    if (a.RowCount() != b.RowCount())
        return false;
    for (int r = 0; r < a.RowCount(); ++r) {
        if (a.Row(r) != b.Row(r))
            return false;
    }
    return true;
}
}  // namespace

TfmMain::TfmMain(SettingsStore& store, const TimeSource& time, LanguageCatalog& language,
                 Prompts* externalPrompts, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TfmMain>())
    , store(store)
    , time(time)
    , language(language)
    , workspace(store, time)
{
    ui->setupUi(this);
    // The prompts must be settled before the folder dialogs are made below, which are built from
    // them. External prompts stay the caller's; only the window's own ones are held in ownPrompts.
    if (externalPrompts) {
        prompts = externalPrompts;
    } else {
        ownPrompts = std::make_unique<WidgetPrompts>(store, this);
        prompts = ownPrompts.get();
    }
    CreateStatusBar();
    // The month calendar of the calendar part; its marks and pages come with the calendar.
    auto* calendar = new QCalendarWidget(ui->pnlCalendar);
    calendar->setObjectName(QStringLiteral("MCalendar"));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(FirstDayOfWeek(store));
    ui->layoutCalendar->addWidget(calendar);
    // The list takes the room a resize gives or takes; the notes and calendar keep their size.
    ui->splitterMain->setStretchFactor(0, 1);
    ui->splitterMain->setStretchFactor(1, 0);
    ui->splitterExtra->setStretchFactor(0, 1);
    ui->splitterExtra->setStretchFactor(1, 0);
    folderDialogs = std::make_unique<DataFolderDialogs>(store, *prompts, this);
    workspace.FolderCheck = folderDialogs.get();
    // The switch chosen in the data folder dialog runs once the waiting load or save is gone.
    folderDialogs->SwitchChosen = [this] {
        QMetaObject::invokeMethod(
            this, [this] { RunPendingSwitch(); }, Qt::QueuedConnection);
    };

    // Step 3: the placement record is active only when the program does not start hidden.
    const bool runMinimized = store.Read(keys::RunMinimized);
    placement = new FormPlacement(this, store, QString::fromLatin1(keys::forms::Position), true);
    placement->SetActive(!runMinimized);
    hiddenInTray = runMinimized;

    // Step 5: window size.
    resize(store.Read(keys::SizeWidth), store.Read(keys::SizeHeight));

    // Step 6: language; any failure leaves the built-in texts.
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    BuildLanguageMenu();

    // Step 11.
    workspace.LogRowToShow = -1;
    workspace.Filter.DeadlineLimit = 100001;
    workspace.SelectedDate = workspace.LastSeenDate = time.Today();

    // Step 14.
    ReadViewSettings();
    ConnectCommands();
    DisableUnbuiltCommands();
    ApplyViewEffect(StartupViewEffect(workspace));

    timeWatch = new TimeChangeWatch(this);
    connect(timeWatch, &TimeChangeWatch::TimeChanged, this, &TfmMain::HandleTimeChange);
    // Passing this as the context ends the connection with the window, so the application object
    // cannot call into a destroyed one.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            ActivateIt();
    });
    setWindowTitle(QString::fromLatin1(ProductName));
}

TfmMain::~TfmMain()
{
    // The folder dialogs belong to this window, so the workspace must stop pointing at them before
    // the members are torn down.
    workspace.FolderCheck = nullptr;
    // A window that was minimized at the end comes back normal, unless the program starts
    // hidden anyway.
    if (!store.Read(keys::RunMinimized) &&
        store.Read(keys::MainShowCmd) == FormPlacement::ShowMinimized)
        store.Write(keys::MainShowCmd, FormPlacement::ShowNormal);
}

void TfmMain::CreateStatusBar()
{
    // Panel 0 carries hints; 1 the task count, 2 and 3 the project and assignee filters.
    const int widths[4] = {175, 80, 120, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // Only the last panel has a stretch factor, so it takes the spare width and the first
        // three do not grow with the window.
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels[i] = panel;
    }
    statusBar()->setSizeGripEnabled(true);
}

void TfmMain::ReadViewSettings()
{
    // The filter and sort order are loaded first so that the grid is attached to a workspace that
    // already has them.
    LoadViewSettings(store, workspace.Filter, workspace.Sort, time.Today());
    ui->ViewGrid->Attach(workspace);
    ui->memoPreview->setFont(ViewFontFromSettings(store));
}

void TfmMain::ConnectCommands()
{
    connect(ui->Exit1, &QAction::triggered, this, &TfmMain::Exit2Click);
    connect(ui->Datasetmanager1, &QAction::triggered, this, &TfmMain::Datasetmanager1Click);
    connect(ui->Contents1, &QAction::triggered, this, &TfmMain::btnHelpClick);
    connect(ui->Gettingstarted1, &QAction::triggered, this,
            [] { Help::ShowTopic(QStringLiteral("GetStart")); });
    connect(ui->About1, &QAction::triggered, this, &TfmMain::btnAboutClick);
    connect(ui->Goonline1, &QAction::triggered, this,
            [this] { OpenWithShell(QString::fromLatin1(Maker::HomePage), *prompts, this); });
    connect(ui->Send1, &QAction::triggered, this, [this] {
        OpenWithShell(QStringLiteral("mailto:") + QString::fromLatin1(Maker::SalesMail), *prompts,
                      this);
    });
    connect(ui->Sendbug1, &QAction::triggered, this, [this] {
        OpenWithShell(QStringLiteral("mailto:") + QString::fromLatin1(Maker::SupportMail), *prompts,
                      this);
    });

    auto* calendarPages = new QActionGroup(this);
    for (QAction* a : {ui->miDayInfo, ui->miDiary, ui->miMonthly})
        calendarPages->addAction(a);
    ConnectViewCommands();
    ConnectTaskCommands();
}

void TfmMain::DisableUnbuiltCommands()
{
    // Commands whose subsystems are not in this build yet stay visible but disabled.
    for (QAction* a :
         {ui->Savedata1, ui->Loaddata1, ui->Cleanup1, ui->Viewlogfile1, ui->Saveas1,
          ui->Importtasks1, ui->Print1, ui->miMainMenuStayOnTop, ui->miMainMenuEnableAlarms,
          ui->Minimize1, ui->Find1, ui->miExtra, ui->miShowcalendar, ui->Gototoday1, ui->miDayInfo,
          ui->miDiary, ui->miMonthly, ui->Specialdays1})
        a->setEnabled(false);
}

void TfmMain::BuildLanguageMenu()
{
    QMenu* menu = ui->miLanguages;
    menu->clear();
    // Clearing the menu removes the items but not the group they were in, so the old group goes
    // separately.
    delete languageGroup;
    languageGroup = new QActionGroup(this);
    const QString current = store.Read(keys::Language);
    language.SetCurrent(current);
    for (const QString& name : language.AvailableLanguages()) {
        // The name Native is shown as English in the menu, and LanguageItemClick turns it back.
        const bool native = name.compare(QStringLiteral("Native"), Qt::CaseInsensitive) == 0;
        QAction* item = menu->addAction(native ? QStringLiteral("English") : name);
        item->setCheckable(true);
        languageGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
    }
    for (QAction* item : languageGroup->actions()) {
        const bool match =
            current == QLatin1String("Native")
                ? item->text().compare(QStringLiteral("English"), Qt::CaseInsensitive) == 0
                : item->text().compare(current, Qt::CaseInsensitive) == 0;
        if (match) {
            // setChecked does not emit triggered, so ticking the current language does not run
            // LanguageItemClick.
            item->setChecked(true);
            break;
        }
    }
    ApplyLanguage(language, current);
}

void TfmMain::LanguageItemClick(QAction* item)
{
    const QString name =
        item->text() == QLatin1String("English") ? QStringLiteral("Native") : item->text();
    ApplyLanguage(language, name);
    item->setChecked(true);
    ui->ViewGrid->ApplyViewFont();
    btnAllTasksClick();
}

void TfmMain::changeEvent(QEvent* event)
{
    // The caption is put together in code and holds the dataset name, so a new language means
    // building it again.
    if (event->type() == QEvent::LanguageChange)
        UpdateCaption();
    QMainWindow::changeEvent(event);
}

void TfmMain::UpdateCaption()
{
    setWindowTitle(workspace.DatasetName.isEmpty()
                       ? QString::fromLatin1(ProductName)
                       : QString::fromLatin1(ProductName) + QStringLiteral(" - ") +
                             workspace.DatasetName);
}

bool TfmMain::event(QEvent* event)
{
    // Hints go to the first panel of the status bar.
    if (event->type() == QEvent::StatusTip) {
        statusPanels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        // Returning true keeps the event from QMainWindow, which would show the hint as a
        // temporary status message and cover the panels.
        return true;
    }
    return QMainWindow::event(event);
}

void TfmMain::Exit2Click()
{
    close();
}

void TfmMain::WakeUp()
{
    // A minimized window has to be restored first, as show alone would leave it minimized.
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void TfmMain::HandleTimeChange()
{
    // The calendar and the list follow the new date; a chosen deadline keeps its limit.
    workspace.SelectedDate = workspace.LastSeenDate = time.Today();
    RefreshView(false);
    ScheduleNextAlarm();
}

void TfmMain::ActivateIt()
{
    ui->ViewGrid->viewport()->update();
}

void TfmMain::btnAboutClick()
{
    // exec runs an event loop of its own, so timers and queued calls still arrive while the box is
    // open; the flag marks that time.
    modalDialogOpen = true;
    TAboutBox box(*prompts, this);
    box.exec();
    modalDialogOpen = false;
}

void TfmMain::btnHelpClick()
{
    Help::ShowContents();
}

void TfmMain::SaveSettings()
{
    SettingsBatch batch(store);
    store.Write(keys::Language, language.Current());
    store.Write(keys::StayOnTop, bool(windowFlags() & Qt::WindowStaysOnTopHint));
    // A maximized or minimized window stores the size it would return to, so the next start does
    // not open at the size of the whole screen.
    const QSize size = isMaximized() || isMinimized() ? normalGeometry().size() : this->size();
    store.Write(keys::SizeWidth, size.width());
    store.Write(keys::SizeHeight, size.height());
    store.Write(keys::MemoHeight, ui->pExtra->height());
    store.Write(keys::VSplit, ui->pnlCalendar->width());
    // isHidden tells whether the part itself was hidden; isVisible would also be false whenever
    // the whole window is hidden, and the part would then stay away at the next start.
    store.Write(keys::MemoVisible, !ui->pExtra->isHidden());
    store.Write(keys::CalendarVisible, !ui->pnlCalendar->isHidden());
    SaveViewSettings(store, workspace.Filter, workspace.Sort);
    ui->ViewGrid->SaveColumnWidths();
}

bool TfmMain::CloseSequence()
{
    // Start sets this when no dataset was opened; the window then closes without a question and
    // without saving.
    if (terminateFlag)
        return true;
    if (!ConfirmAction(store, *prompts, keys::ConfirmExit, MessageText(243)))
        return false;
    SaveSettings();
    return SaveAtClose();
}

bool TfmMain::SaveAtClose()
{
    // No dataset was opened, so there is nothing to write.
    if (workspace.DataPath.isEmpty())
        return true;
    // Notes still in the editor have to be in the task table before it is written.
    CommitNotes();
    // Unsaved data is never dropped without asking: retry, exit without saving, keep running.
    bool discard = false;
    // Runs one save until it works or the user decides. Discard applies to both files: if it is
    // chosen for the tasks, the diary save is skipped and counted as done. An answer other than
    // Retry or Discard returns false, which stops the close.
    auto saved = [&](const std::function<bool(QString*)>& save) {
        while (!discard) {
            QString error;
            if (save(&error))
                return true;
            if (folderDialogs->SwitchPending())
                return false;  // the user chose another dataset: keep running and switch
            const Answer answer = prompts->Ask(BoxKind::Error, Buttons::RetryDiscardCancel,
                                               MessageText(901) + QStringLiteral("\n\n") + error);
            if (answer == Answer::Discard)
                discard = true;
            else if (answer != Answer::Retry)
                return false;
        }
        return true;
    };
    if (!saved([this](QString* e) { return WriteTasks(e); }))
        return false;
    FlushDiary();
    return saved([this](QString* e) { return WriteDiary(e); });
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // The close query always writes the settings; the close itself may still be declined.
    if (!terminateFlag)
        SaveSettings();
    if (!CloseSequence()) {
        // Ignoring the event keeps the window open, and Closed is emitted only for a close that
        // went through.
        event->ignore();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    Q_EMIT Closed();
}

void TfmMain::SetModalRunner(ModalRunner runner)
{
    // The copy is made before the move; the other way round this window would keep an emptied
    // runner.
    modalRunner = runner;
    folderDialogs->SetRunner(std::move(runner));
}

// Dataset side of creation: step 12 (the choice), step 13, step 16 (lock, LoadDataset).
bool TfmMain::Start()
{
    // An empty path means no dataset, which SaveAtClose relies on.
    workspace.DataPath.clear();
    const std::optional<DatasetEntry> choice = ChooseStartupDataset();
    if (choice) {
        // The run-at-logon entry follows the program file when it is moved.
        if (store.Read(keys::RunWithWindows))
            UpdateRunEntry(QString::fromLatin1(ProductName), ProgramFilePath());
        modalDialogOpen = true;
        const bool opened = OpenChosenDataset(choice);
        modalDialogOpen = false;
        if (opened)
            return true;
    }
    // Without a dataset there is nothing to ask or save, so this lets closeEvent accept at once.
    terminateFlag = true;
    return false;
}

std::optional<DatasetEntry> TfmMain::ChooseStartupDataset()
{
    // The manager is created unseen for its list; it is shown only when no start-up
    // dataset is set or the name is not in the list.
    TfmManager manager(store, *prompts, QString(), modalRunner, this);
    const int row = FindStartupDataset(manager.List(), store.Read(keys::StartupDataset));
    if (row >= 0)
        return manager.List()[row];
    if (ExecModal(modalRunner, manager) == QDialog::Accepted)
        return manager.Chosen();
    return std::nullopt;
}

std::optional<DatasetEntry> TfmMain::ShowManager()
{
    TfmManager manager(store, *prompts, workspace.DatasetName, modalRunner, this);
    const int result = ExecModal(modalRunner, manager);
    // The active name is taken from the manager whether or not a dataset was chosen, so the
    // caption follows it after a cancel too.
    workspace.DatasetName = manager.ActiveName();
    UpdateCaption();
    if (result == QDialog::Accepted)
        return manager.Chosen();
    return std::nullopt;
}

bool TfmMain::OpenChosenDataset(std::optional<DatasetEntry> choice)
{
    // Goes round until a dataset is open or there is no further choice. If dataset A is in use,
    // the manager is shown; choosing B tries again with B, and cancelling ends with false and the
    // previous dataset still active. A stopped switch goes on only if another one is pending.
    while (choice) {
        switch (SwitchToDataset(*choice)) {
        case SwitchResult::Switched:
            return true;
        case SwitchResult::Stopped:
            choice = folderDialogs->TakePendingSwitch();
            break;
        case SwitchResult::Refused:
            choice = ShowManager();
            break;
        }
    }
    return false;
}

TfmMain::SwitchResult TfmMain::SwitchToDataset(const DatasetEntry& entry)
{
    // Must run while the workspace still names the old dataset, as the path and name are replaced
    // just below.
    if (!SaveEditsBeforeSwitch())
        return SwitchResult::Stopped;
    const QString oldPath = workspace.DataPath;
    const QString oldName = workspace.DatasetName;
    workspace.DataPath = entry.Folder;
    workspace.DatasetName = entry.Name;
    // The new lock is taken before the old one goes, so a refusal leaves the previous dataset
    // active with its lock.
    if (!OpenDatasetLock(workspace)) {
        // Both fields go back before anything is reported, so the workspace again matches the lock
        // it kept.
        workspace.DataPath = oldPath;
        workspace.DatasetName = oldName;
        // A pending switch means the user has already answered in the folder dialog, so no in-use
        // message is shown.
        if (folderDialogs->SwitchPending())
            return SwitchResult::Stopped;
        prompts->Tell(BoxKind::Error, DatasetInUseText());
        return SwitchResult::Refused;
    }
    workspace.UnreadableFiles.clear();
    // The new dataset gets its own first warning about a failed save.
    saveFailureTold = false;
    LoadDataset();
    return SwitchResult::Switched;
}

bool TfmMain::SaveEditsBeforeSwitch()
{
    // Pending notes and diary edits of the dataset being left are written to it; a dataset
    // whose folder is gone (not locked any more) has nowhere to write them.
    if (!HoldsDatasetLock(workspace))
        return true;
    // Pending notes are brought into the table before the comparison, which would miss them
    // otherwise.
    CommitNotes();
    StoreDiaryText();
    QStringList problems;
    QString error;
    // An unchanged table is not written at all, because the comparison comes first in the
    // condition.
    if (!SameRows(workspace.MainGrid, tasksAsSaved) && !WriteTasks(&error))
        problems.append(error);
    if (!SameRows(workspace.gridDiary, diaryAsSaved) && !WriteDiary(&error))
        problems.append(error);
    // Failures are not listed when the user has answered them by choosing another dataset;
    // OpenChosenDataset picks that choice up next.
    if (folderDialogs->SwitchPending())
        return false;
    ReportProblems(problems);
    // A failed write stops the switch, so the unsaved edits stay in memory with their dataset.
    return problems.isEmpty();
}

void TfmMain::Datasetmanager1Click()
{
    modalDialogOpen = true;
    if (OpenChosenDataset(ShowManager()))
        AfterSwitch();
    UpdateCaption();
    modalDialogOpen = false;
}

void TfmMain::RunPendingSwitch()
{
    // Taken before the flag is set, so a call that finds no choice changes nothing.
    std::optional<DatasetEntry> choice = folderDialogs->TakePendingSwitch();
    if (!choice)
        return;
    modalDialogOpen = true;
    if (OpenChosenDataset(choice))
        AfterSwitch();
    UpdateCaption();
    modalDialogOpen = false;
}

void TfmMain::AfterSwitch()
{
    // The task log belongs to the dataset too: the old one's rows must not reach the new file.
    QString error;
    // Start does not come through here; after it, FirstShow loads the log.
    if (!LoadTaskLog(workspace, *prompts, &error) && !folderDialogs->SwitchPending())
        ReportProblems({error});
    btnAllTasksClick();
    ScheduleNextAlarm();
}

void TfmMain::LoadDataset()
{
    QStringList problems;
    QString error;
    // Collects the message of each failed load so that one bad file does not stop the others, and
    // clears the text so that it cannot be counted again for the next one. A failure without text
    // adds nothing.
    auto note = [&](bool loaded) {
        if (!loaded && !error.isEmpty() && !folderDialogs->SwitchPending())
            problems.append(error);
        error.clear();
    };
    note(LoadTasks(workspace, *prompts, QString(), &error));
    note(LoadProjects(workspace, &error));
    note(LoadAssignees(workspace, &error));
    note(LoadDiary(workspace, &error));
    note(LoadSpecialDays(workspace, &error));
    workspace.MirrorGrid.SetDeclaredWidth(MirrorDeclaredWidth);
    SetupCalendar();
    RebuildNameMenus();
    RefreshDayInfo();
    RefreshView(false);
    UpdateAttachmentBox();
    ResetAlarmTracking();
    UpdateCaption();
    // Comes after RefreshView, so blank rows dropped by the rebuild do not count as edits at the
    // next switch.
    RememberSavedTables();
    ReportProblems(problems);
}

void TfmMain::RememberSavedTables()
{
    tasksAsSaved = workspace.MainGrid;
    diaryAsSaved = workspace.gridDiary;
}

void TfmMain::ReportProblems(const QStringList& problems)
{
    if (!problems.isEmpty())
        prompts->Tell(BoxKind::Error, problems.join(QStringLiteral("\n\n")));
}

QString TfmMain::LockProblem() const
{
    // A folder that is gone and a dataset held elsewhere both show up as a refused lock; this
    // check tells them apart for the message.
    if (folderDialogs->SwitchPending() || !QFileInfo(workspace.DataPath).isDir())
        return MessageText(905) + QDir::toNativeSeparators(workspace.DataPath);
    return DatasetInUseText();
}

bool TfmMain::WriteTasks(QString* error)
{
    // Nothing is written into a dataset whose lock this program does not hold.
    if (!OpenDatasetLock(workspace)) {
        *error = LockProblem();
        return false;
    }
    if (!SaveTasks(workspace, error))
        return false;
    // Updated only after a successful save, so a failed one leaves the tables different and the
    // next switch tries again.
    tasksAsSaved = workspace.MainGrid;
    return true;
}

bool TfmMain::WriteDiary(QString* error)
{
    if (!OpenDatasetLock(workspace)) {
        *error = LockProblem();
        return false;
    }
    if (!SaveDiary(workspace, error))
        return false;
    diaryAsSaved = workspace.gridDiary;
    return true;
}

bool TfmMain::SaveTasksFile()
{
    CommitNotes();
    QString error;
    if (WriteTasks(&error)) {
        saveFailureTold = false;
        return true;
    }
    // Told once; the tasks stay in memory and the next save point tries again.
    if (!saveFailureTold && !folderDialogs->SwitchPending()) {
        // Set before the message is shown, because a message box runs an event loop that can lead
        // back here and would otherwise open a second one.
        saveFailureTold = true;
        prompts->Tell(BoxKind::Error, MessageText(900) + QStringLiteral("\n\n") + error);
    }
    return false;
}

bool TfmMain::SaveDiaryFile()
{
    QString error;
    if (WriteDiary(&error))
        return true;
    if (!folderDialogs->SwitchPending())
        prompts->Tell(BoxKind::Error, error);
    return false;
}

void TfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, for example after a restore from the
    // taskbar; the work below is for shows the program asked for.
    if (event->spontaneous())
        return;
    if (firstShow)
        FirstShow();
    ScheduleNextAlarm();
    RefreshDayInfo();
    ShowSelectedNotes();
    UpdateAttachmentBox();
}

void TfmMain::FirstShow()
{
    if (HoldsDatasetLock(workspace)) {
        QString error;
        if (!LoadTaskLog(workspace, *prompts, &error) && !folderDialogs->SwitchPending())
            ReportProblems({error});
    }
    RestorePanelSizes();
    SelectCalendarPage(store.Read(keys::CalendarPage));
    ui->pExtra->setVisible(store.Read(keys::MemoVisible));
    ui->pnlCalendar->setVisible(store.Read(keys::CalendarVisible));
    RestoreColumnWidths();
    firstShow = false;
    // Once the window has its final size, fit the columns as a resize would.
    QMetaObject::invokeMethod(
        this, [this] { AutosizeIfOn(); }, Qt::QueuedConnection);
}

void TfmMain::RestorePanelSizes()
{
    auto place = [](QSplitter* splitter, int total, int second) {
        // With a total of 600, a handle of 5 and a stored size of 150, the first part gets 445. A
        // stored size of 700 would make it negative, so 1 is the least either part is given.
        const int first = std::max(1, total - second - splitter->handleWidth());
        splitter->setSizes({first, std::max(1, second)});
    };
    place(ui->splitterMain, ui->splitterMain->height(), store.Read(keys::MemoHeight));
    place(ui->splitterExtra, ui->splitterExtra->width(), store.Read(keys::VSplit));
}

void TfmMain::FlushDiary()
{
    // The order matters: text stored after the clean-up could leave an empty row behind.
    StoreDiaryText();
    DropEmptyDiaryRows(workspace.gridDiary);
}

// Parts of the window that later subsystems fill; until then they keep the window consistent.
void TfmMain::SetupCalendar() {}
void TfmMain::RefreshDayInfo() {}
void TfmMain::ScheduleNextAlarm() {}
void TfmMain::ResetAlarmTracking() {}
void TfmMain::StoreDiaryText() {}
void TfmMain::SelectCalendarPage(int) {}
