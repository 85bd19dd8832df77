#include "app/main_window.h"

#include "alarms/ui/alarm_controller.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "base/ui/open_with_shell.h"
#include "base/ui/widget_prompts.h"
#include "calendar/special_days.h"
#include "calendar/ui/calendar_controller.h"
#include "editing/ui/task_commands_controller.h"
#include "editing/ui/undo_controller.h"
#include "exchange/ui/exchange_controller.h"
#include "platform/autostart.h"
#include "platform/paths.h"
#include "platform/time_change_watch.h"
#include "platform/time_source.h"
#include "platform/ui/alarm_sound.h"
#include "preferences/ui/options_controller.h"
#include "printing/ui/printing_controller.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/shell_controller.h"
#include "shell/ui/startup_password_dialog.h"
#include "store/data_files.h"
#include "store/ui/missing_folder_dialog.h"
#include "sync/ui/sync_controller.h"
#include "tasklist/ui/task_list_controller.h"
#include "tasklist/ui/task_list_view.h"
#include "tasklist/ui/task_log_controller.h"
#include "tasklist/ui/view_look.h"
#include "tasklist/view_commands.h"
#include "tasklist/view_settings.h"
#include "ui_main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

MainWindow::MainWindow(SettingsStore& store, const TimeSource& time, LanguageCatalog& language,
                       Prompts* externalPrompts, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , store(store)
    , time(time)
    , language(language)
{
    ui->setupUi(this);
    if (externalPrompts) {
        prompts = externalPrompts;
    } else {
        ownPrompts = std::make_unique<WidgetPrompts>(store, this);
        prompts = ownPrompts.get();
    }
    session = new DatasetSession(store, time, *prompts, this);
    commands.AddActionsOf(this);
    CreateStatusBar();
    // The list takes the room a resize gives or takes; the notes and calendar keep their size.
    ui->splitterMain->setStretchFactor(0, 1);
    ui->splitterMain->setStretchFactor(1, 0);
    ui->splitterExtra->setStretchFactor(0, 1);
    ui->splitterExtra->setStretchFactor(1, 0);
    folderDialogs = std::make_unique<DataFolderDialogs>(store, *prompts, this);
    session->SetFolderCheck(folderDialogs.get());
    // The switch chosen in the data folder dialog runs once the waiting load or save is gone.
    folderDialogs->SwitchChosen = [this] {
        QMetaObject::invokeMethod(
            this, [this] { RunPendingSwitch(); }, Qt::QueuedConnection);
    };

    // The placement record is active only when the program does not start hidden.
    const bool runMinimized = store.Read(keys::RunMinimized);
    placement = new FormPlacement(this, store, QString::fromLatin1(keys::forms::Position), true);
    placement->SetActive(!runMinimized);

    resize(store.Read(keys::SizeWidth), store.Read(keys::SizeHeight));

    // Any failure to read the language leaves the built-in texts.
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    BuildLanguageMenu();

    // Without the start-up password the program ends before the window shows.
    if (PasswordDueAtStart(store) && !ConfirmStartupPassword(store, *prompts, modalRunner, this)) {
        terminateFlag = true;
        return;
    }

    Workspace& ws = Work();
    ws.LogRowToShow = -1;
    ws.Filter.DeadlineLimit = AllDates;
    ws.SelectedDate = ws.LastSeenDate = time.Today();

    // The filter and sort as they were left.
    ReadViewSettings();
    ConnectShellCommands();
    ComposeControllers();
    commands.DisableUnbuilt();
    taskList->ApplyViewEffect(StartupViewEffect(ws));

    timeWatch = new TimeChangeWatch(this);
    connect(timeWatch, &TimeChangeWatch::TimeChanged, this, &MainWindow::HandleTimeChange);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            ActivateIt();
    });
    setWindowTitle(QString::fromLatin1(ProductName));
}

MainWindow::~MainWindow()
{
    session->SetFolderCheck(nullptr);
    // A window that was minimized at the end comes back normal, unless the program starts
    // hidden anyway.
    if (!store.Read(keys::RunMinimized) &&
        store.Read(keys::MainShowCmd) == FormPlacement::ShowMinimized)
        store.Write(keys::MainShowCmd, FormPlacement::ShowNormal);
}

void MainWindow::ComposeControllers()
{
    TaskListWidgets list;
    list.list = ui->ViewGrid;
    list.notes = ui->memoPreview;
    list.attachment = ui->pAttachments;
    list.countPanel = statusPanels[1];
    list.projectPanel = statusPanels[2];
    list.assigneePanel = statusPanels[3];
    list.projectMenu = ui->View;
    list.assigneeMenu = ui->miAssignee;
    taskList = new TaskListController(*this, list, this);
    tasks = new TaskCommandsController(*this, ui->memoPreview, ui->pAttachments, this);
    undo = new UndoController(*this, this);
    connect(taskList, &TaskListController::NotesStored, undo,
            [this] { undo->Record(msg::UndoNotes); });
    options = new OptionsController(*this, ui->ViewGrid, this);
    taskLog = new TaskLogController(*this, *taskList, this);
    calendar = new CalendarController(
        *this, {ui->pExtra, ui->splitterMain, ui->pnlCalendar, ui->splitterExtra, statusBar()},
        this);
    taskLog->SetCalendar({[this] { calendar->RefreshCalendarPanel(); },
                          [this](const QDate& day) {
                              calendar->GotoDiaryDate(day);
                              return true;
                          }});
    shell = new ShellController(*this, {this, placement}, this);
    connect(options, &OptionsController::Accepted, shell, &ShellController::AfterOptions);
    shell->SetSpecialDayCheck([this](const QDate& day) {
        QStringList descriptions;
        return GetSpecialDays(Work().specialDays, day, descriptions);
    });
    connect(calendar, &CalendarController::SpecialDaysEdited, shell,
            &ShellController::UpdateTrayIcon);
    new ExchangeController(*this, this);
    tasks->SetSetupRunner(options->TaskSetup());
    alarms = new AlarmController(*this, *tasks, firstShow, this);
    options->SetSoundPlayer([this](const QString& file) { alarms->Sound().Play(file, false); });
    connect(alarms, &AlarmController::DayChanged, this, &MainWindow::HandleDayChange);
    connect(alarms, &AlarmController::TimeTicked, calendar, &CalendarController::ShowClockTime);
    auto* printing = new PrintingController(
        *this, [this] { StoreDiaryText(); }, [this] { ScheduleNextAlarm(); }, this);
    taskLog->SetPrintHook([printing] { printing->openReportGallery(); });
    sync = new SyncController(*this, statusBar(), ui->ViewGrid, ui->memoPreview, this);
    connect(sync, &SyncController::UidsGiven, alarms, &AlarmController::ReloadSnoozes);
    connect(sync, &SyncController::UidsGiven, undo, &UndoController::Reset);

    // The list's own gestures reach the task commands.
    TaskListView* grid = ui->ViewGrid;
    connect(grid, &TaskListView::CompletionClicked, tasks,
            &TaskCommandsController::toggleCompletionAt);
    connect(grid, &TaskListView::EditRequested, tasks, &TaskCommandsController::editTask);
    connect(grid, &TaskListView::DeleteRequested, tasks, &TaskCommandsController::deleteTask);
    connect(grid, &TaskListView::RowRightClicked, this, [this](int, const QPoint& at) {
        taskList->UpdateAttachmentBox();
        tasks->ListMenu()->popup(at);
    });
    connect(ui->btnRunAttachments, &QToolButton::clicked, tasks,
            &TaskCommandsController::runAttachment);
    // Leaving the notes box stores what was typed into the task.
    ui->memoPreview->installEventFilter(this);

    // Every change of tasks made through the store takes the one follow-up path; what was typed
    // into the notes box goes into its task before the tasks move.
    connect(&Work().taskStore, &TaskStore::aboutToChange, this, &MainWindow::CommitNotes);
    connect(&Work().taskStore, &TaskStore::changed, this, &MainWindow::AfterTaskChange);
    connect(session, &DatasetSession::Loaded, this, &MainWindow::AfterLoad);
    connect(session, &DatasetSession::CommitPendingNotes, this, &MainWindow::CommitNotes);
    connect(session, &DatasetSession::StorePendingDiary, this, &MainWindow::StoreDiaryText);
}

void MainWindow::AfterTaskChange(const TaskChange& change)
{
    using K = TaskChangeKind;
    const K kind = change.kind;
    if (kind == K::None)
        return;
    undo->Record(UndoController::LabelOf(change));
    auto is = [kind](std::initializer_list<K> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    // The options dialog renamed or deleted names in tasks at once, whatever closed it.
    if (kind == K::NamesChanged)
        SaveTasksFile();
    if (is({K::Added, K::Edited, K::EditCancelled, K::NamesChanged, K::OptionsChanged,
            K::TasksReplaced}))
        taskList->RebuildNameMenus();
    if (is({K::NamesChanged, K::OptionsChanged}))
        taskList->ApplyViewFont();
    // After a deletion the list stays on the task it showed, or on the one that took the
    // deleted task's place; a cancelled edit leaves it where it was.
    const QStringList selected = taskList->CurrentTaskCells();
    const int selectedRow = taskList->CurrentViewRow();
    // Each change committed the notes box before it changed tasks.
    if (kind != K::EditCancelled)
        taskList->ShowChangedTasks(change);
    if (is({K::Added, K::Edited}))
        taskList->SelectFirstRow();
    else if (kind == K::Deleted)
        taskList->SelectTask(selected, selectedRow);
    if (!is({K::NamesChanged, K::OptionsChanged}) && !change.saved)
        SaveTasksFile();
    // Also after a cancelled edit: its set-up may have deleted tasks, and an alarm held back
    // while the dialog was open is due now.
    ScheduleNextAlarm();
    calendar->AfterTaskChange(change);
    if (!is({K::Completion, K::RolledOver, K::Changed}))
        taskList->AutosizeIfOn();
    sync->AfterTaskChange();
}

void MainWindow::AfterLogChange(int label)
{
    undo->Record(label);
}

void MainWindow::RefreshView()
{
    taskList->RefreshView(false);
}

void MainWindow::CommitNotes()
{
    taskList->CommitNotes();
}

int MainWindow::CurrentViewRow() const
{
    return taskList->CurrentViewRow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->memoPreview && event->type() == QEvent::FocusOut)
        CommitNotes();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::CreateStatusBar()
{
    // Panel 0 carries hints; 1 the task count, 2 and 3 the project and assignee filters.
    const int widths[4] = {175, 80, 120, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels[i] = panel;
    }
    statusBar()->setSizeGripEnabled(true);
}

void MainWindow::ReadViewSettings()
{
    LoadViewSettings(store, Work().Filter, Work().Sort, time.Today());
    ui->ViewGrid->Attach(Work());
    ui->memoPreview->setFont(ViewFontFromSettings(store));
}

void MainWindow::ConnectShellCommands()
{
    commands.On(cmd::Exit, this, &MainWindow::exitProgram);
    commands.On(cmd::DatasetManager, this, &MainWindow::openDatasetManager);
    commands.On(cmd::HelpTopics, this, &MainWindow::showHelp);
    commands.On(cmd::GettingStarted, this, [] { Help::ShowTopic(QStringLiteral("GetStart")); });
    commands.On(cmd::About, this, &MainWindow::showAbout);
    commands.On(cmd::HomePage, this,
                [this] { OpenWithShell(QString::fromLatin1(Maker::HomePage), *prompts, this); });
    commands.On(cmd::SalesQuestion, this, [this] {
        OpenWithShell(QStringLiteral("mailto:") + QString::fromLatin1(Maker::SalesMail), *prompts,
                      this);
    });
    commands.On(cmd::BugReport, this, [this] {
        OpenWithShell(QStringLiteral("mailto:") + QString::fromLatin1(Maker::SupportMail), *prompts,
                      this);
    });
}

void MainWindow::BuildLanguageMenu()
{
    QMenu* menu = ui->miLanguages;
    menu->clear();
    delete languageGroup;
    languageGroup = new QActionGroup(this);
    const QString current = store.Read(keys::Language);
    language.SetCurrent(current);
    for (const QString& name : language.AvailableLanguages()) {
        const bool native = name.compare(QStringLiteral("Native"), Qt::CaseInsensitive) == 0;
        QAction* item = menu->addAction(native ? QStringLiteral("English") : name);
        item->setCheckable(true);
        languageGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { chooseLanguage(item); });
    }
    for (QAction* item : languageGroup->actions()) {
        const bool match =
            current == QLatin1String("Native")
                ? item->text().compare(QStringLiteral("English"), Qt::CaseInsensitive) == 0
                : item->text().compare(current, Qt::CaseInsensitive) == 0;
        if (match) {
            item->setChecked(true);
            break;
        }
    }
    ApplyLanguage(language, current);
}

void MainWindow::chooseLanguage(QAction* item)
{
    const QString name =
        item->text() == QLatin1String("English") ? QStringLiteral("Native") : item->text();
    ApplyLanguage(language, name);
    item->setChecked(true);
    taskList->ApplyViewFont();
    taskList->showAllTasks();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        UpdateCaption();
        if (taskList)
            taskList->Retranslate();
        // The form's translation puts back the items' plain captions.
        if (undo)
            QMetaObject::invokeMethod(undo, &UndoController::UpdateActions, Qt::QueuedConnection);
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::UpdateCaption()
{
    const QString& name = Work().DatasetName;
    setWindowTitle(name.isEmpty()
                       ? QString::fromLatin1(ProductName)
                       : QString::fromLatin1(ProductName) + QStringLiteral(" - ") + name);
}

bool MainWindow::event(QEvent* event)
{
    // Hints go to the first panel of the status bar.
    if (event->type() == QEvent::StatusTip) {
        statusPanels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::WakeUp()
{
    shell->WakeUp();
}

void MainWindow::HandleTimeChange()
{
    HandleDayChange();
}

void MainWindow::HandleDayChange()
{
    // The calendar and the list follow the new date; a chosen deadline keeps its limit.
    Work().LastSeenDate = time.Today();
    calendar->FollowToday();
    taskList->RefreshView(false);
    ScheduleNextAlarm();
    shell->UpdateTrayIcon();
}

void MainWindow::ActivateIt()
{
    ui->ViewGrid->viewport()->update();
}

void MainWindow::showAbout()
{
    FlagScope modal = ModalScope();
    AboutDialog box(*prompts, this);
    box.exec();
    ScheduleNextAlarm();
}

void MainWindow::showHelp()
{
    Help::ShowContents();
}

void MainWindow::SaveSettings()
{
    SettingsBatch batch(store);
    store.Write(keys::Language, language.Current());
    store.Write(keys::StayOnTop, shell->StaysOnTop());
    const QSize size = isMaximized() || isMinimized() ? normalGeometry().size() : this->size();
    store.Write(keys::SizeWidth, size.width());
    store.Write(keys::SizeHeight, size.height());
    calendar->SaveSettings();
    SaveViewSettings(store, Work().Filter, Work().Sort);
    ui->ViewGrid->SaveColumnWidths();
}

void MainWindow::EndOnRequest()
{
    if (ending)
        return;
    ending = true;
    // From here on every question is answered at once and a missing folder is not waited for:
    // the system ends the program soon whatever it does.
    unattended = std::make_unique<UnattendedPrompts>();
    prompts = unattended.get();
    if (ownPrompts)
        ownPrompts->AnswerUnattended();
    session->SetPrompts(*unattended);
    session->SetFolderCheck(nullptr);
    // The open dialogs go as their close box takes them (a print run is cancelled); one that
    // keeps itself open (it asks first, or ignores the close box) is ended all the same. What
    // they hold unconfirmed is dropped; their event loops end once this returns.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QList<QPointer<QDialog>> open;  // closing one may delete another
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            open.append(dialog);
    }
    for (const QPointer<QDialog>& dialog : std::as_const(open)) {
        if (dialog && dialog->isVisible())
            dialog->close();
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    if (!terminateFlag) {
        taskLog->LogCompletedAtClose();
        SaveSettings();
        session->SaveAtClose();  // the notes box and the diary box first
    }
    hide();
    Q_EMIT Closed();
}

bool MainWindow::CloseSequence()
{
    if (terminateFlag || ending)
        return true;
    if (!ConfirmAction(store, *prompts, keys::ConfirmExit, MessageText(msg::ConfirmExit)))
        return false;
    taskLog->LogCompletedAtClose();
    SaveSettings();
    return session->SaveAtClose();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close query always writes the settings; the close itself may still be declined.
    if (!terminateFlag && !ending)
        SaveSettings();
    if (!CloseSequence()) {
        event->ignore();
        return;
    }
    if (sync && !terminateFlag)
        sync->FinishAtExit();
    event->accept();
    QMainWindow::closeEvent(event);
    Q_EMIT Closed();
}

void MainWindow::SetModalRunner(ModalRunner runner)
{
    modalRunner = runner;
    folderDialogs->SetRunner(std::move(runner));
}

bool MainWindow::Start(TablePrefetch* readAhead)
{
    Work().DataPath.clear();
    Work().ReadAhead = readAhead;
    // Whatever happens to the start, the read-ahead goes with it.
    const auto handedBack = qScopeGuard([this] { Work().ReadAhead = nullptr; });
    const std::optional<DatasetEntry> choice = ChooseStartupDataset();
    if (choice) {
        // The run-at-logon entry follows the program file when it is moved.
        if (store.Read(keys::RunWithWindows))
            UpdateRunEntry(QString::fromLatin1(ProductName), ProgramFilePath());
        FlagScope modal = ModalScope();
        if (OpenChosenDataset(choice))
            return true;
    }
    terminateFlag = true;
    return false;
}

std::optional<DatasetEntry> MainWindow::ChooseStartupDataset()
{
    // The manager is created unseen for its list; it is shown only when no start-up
    // dataset is set or the name is not in the list.
    DatasetManagerDialog manager(store, *prompts, QString(), modalRunner, this);
    const int row = FindStartupDataset(manager.List(), store.Read(keys::StartupDataset));
    if (row >= 0)
        return manager.List()[row];
    if (ExecModal(modalRunner, manager) == QDialog::Accepted)
        return manager.Chosen();
    return std::nullopt;
}

std::optional<DatasetEntry> MainWindow::ShowManager()
{
    DatasetManagerDialog manager(store, *prompts, Work().DatasetName, modalRunner, this);
    const int result = ExecModal(modalRunner, manager);
    Work().DatasetName = manager.ActiveName();
    UpdateCaption();
    if (result == QDialog::Accepted)
        return manager.Chosen();
    return std::nullopt;
}

bool MainWindow::OpenChosenDataset(std::optional<DatasetEntry> choice)
{
    while (choice) {
        switch (session->Open(*choice)) {
        case DatasetSession::OpenResult::Opened:
            RememberOpenedDataset(store, choice->Name);
            return true;
        case DatasetSession::OpenResult::Stopped:
            choice = folderDialogs->TakePendingSwitch();
            break;
        case DatasetSession::OpenResult::InUse:
            choice = ShowManager();
            break;
        }
    }
    return false;
}

void MainWindow::openDatasetManager()
{
    FlagScope modal = ModalScope();
    if (OpenChosenDataset(ShowManager()))
        AfterSwitch();
    UpdateCaption();
}

void MainWindow::RunPendingSwitch()
{
    std::optional<DatasetEntry> choice = folderDialogs->TakePendingSwitch();
    if (!choice)
        return;
    FlagScope modal = ModalScope();
    if (OpenChosenDataset(choice))
        AfterSwitch();
    UpdateCaption();
}

void MainWindow::AfterSwitch()
{
    // The task log belongs to the dataset too: the old one's rows must not reach the new file.
    session->LoadTaskLog();
    undo->Reset();
    taskList->showAllTasks();
    ScheduleNextAlarm();
}

void MainWindow::AfterLoad()
{
    // The steps of the tables before belong to another dataset or another state of this one.
    undo->Reset();
    SetupCalendar();
    taskList->RebuildNameMenus();
    RefreshDayInfo();
    taskList->RefreshView(false);
    UpdateCaption();
    shell->UpdateTrayIcon();  // the star follows the dataset's special days
}

bool MainWindow::SaveTasksFile()
{
    return session->SaveTasks();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (firstShow)
        FirstShow();
    // After the window is on screen: an alarm that has passed opens its dialog at once, and a
    // dialog opened from here would keep the window unmapped until it is answered.
    QMetaObject::invokeMethod(this, &MainWindow::ScheduleNextAlarm, Qt::QueuedConnection);
    RefreshDayInfo();
    taskList->ShowSelectedNotes();
    taskList->UpdateAttachmentBox();
}

void MainWindow::FirstShow()
{
    if (session->HoldsLock())
        session->LoadTaskLog();
    undo->Reset();
    calendar->FirstShow();
    taskList->RestoreColumnWidths();
    firstShow = false;
    // Once the window has its final size, fit the columns as a resize would.
    QMetaObject::invokeMethod(
        this, [this] { taskList->AutosizeIfOn(); }, Qt::QueuedConnection);
}

// Steps of the window's lifecycle that a subsystem carries out.
void MainWindow::SetupCalendar()
{
    calendar->SetupCalendar();
}
void MainWindow::RefreshDayInfo()
{
    calendar->RefreshCalendarPanel();
}
void MainWindow::StoreDiaryText()
{
    calendar->StoreDiaryText();
}
void MainWindow::ScheduleNextAlarm()
{
    alarms->ScheduleNextAlarm();
}
