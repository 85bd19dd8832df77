#include "app/main.h"

#include "platform/autostart.h"
#include "platform/paths.h"
#include "platform/time_change_watch.h"
#include "platform/time_source.h"
#include "settings/form_placement.h"
#include "settings/settings_store.h"
#include "shell/about.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/open_with_shell.h"
#include "shell/widget_prompts.h"
#include "ui_main.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>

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
    if (externalPrompts) {
        prompts = externalPrompts;
    } else {
        ownPrompts = std::make_unique<WidgetPrompts>(store, this);
        prompts = ownPrompts.get();
    }
    CreateStatusBar();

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

    // Step 13: the run-at-logon entry follows the program file when it is moved.
    if (store.Read(keys::RunWithWindows))
        UpdateRunEntry(QString::fromLatin1(ProductName), ProgramFilePath());

    // Step 14.
    ReadViewSettings();
    ConnectCommands();
    DisableUnbuiltCommands();

    timeWatch = new TimeChangeWatch(this);
    connect(timeWatch, &TimeChangeWatch::TimeChanged, this, &TfmMain::HandleTimeChange);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            ActivateIt();
    });
    setWindowTitle(QString::fromLatin1(ProductName));
}

TfmMain::~TfmMain()
{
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
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels[i] = panel;
    }
    statusBar()->setSizeGripEnabled(true);
}

void TfmMain::ReadViewSettings()
{
    FilterState& f = workspace.Filter;
    SortState& s = workspace.Sort;
    s.SortColumn = store.Read(keys::SortingColumn);
    if (s.SortColumn < 0 || s.SortColumn > 6)
        s.SortColumn = 1;
    s.SortAscending = store.Read(keys::SortingDirection);
    s.AdvancedSort = store.Read(keys::AdvancedSort);
    s.Keys[0] = store.Read(keys::PrimKey);
    s.Keys[1] = store.Read(keys::SecKey);
    s.Keys[2] = store.Read(keys::TerKey);
    s.Ascending[0] = store.Read(keys::PrimDir);
    s.Ascending[1] = store.Read(keys::SecDir);
    s.Ascending[2] = store.Read(keys::TerDir);
    f.ShowChecked = store.Read(keys::ShowChecked);
    f.ProjectFilter.Assign(store.Read(keys::FilterProject));
    f.AssigneeFilter.Assign(store.Read(keys::FilterAssignee));
    f.DeadlineChoice = store.Read(keys::FilterDate);
    ApplyStatusTexts();
}

void TfmMain::ApplyStatusTexts()
{
    const bool shown = workspace.Filter.ShowChecked;
    ui->miShowChecked->setStatusTip(MessageText(shown ? 194 : 196));
    ui->miShowChecked->setText(MessageText(shown ? 195 : 197));
    statusPanels[2]->setText(MessageText(workspace.Filter.ProjectFilter.IsEmpty() ? 199 : 201));
    statusPanels[3]->setText(MessageText(workspace.Filter.AssigneeFilter.IsEmpty() ? 200 : 202));
}

void TfmMain::ConnectCommands()
{
    connect(ui->Exit1, &QAction::triggered, this, &TfmMain::Exit2Click);
    connect(ui->Contents1, &QAction::triggered, this, &TfmMain::btnHelpClick);
    connect(ui->Gettingstarted1, &QAction::triggered, this,
            [] { Help::ShowTopic(QStringLiteral("GetStart")); });
    connect(ui->About1, &QAction::triggered, this, &TfmMain::btnAboutClick);
    connect(ui->Goonline1, &QAction::triggered, this,
            [this] { OpenWithShell(QString::fromLatin1(Maker::HomePage), *prompts); });
    connect(ui->Send1, &QAction::triggered, this, [this] {
        OpenWithShell(QStringLiteral("mailto:") + QString::fromLatin1(Maker::SalesMail), *prompts);
    });
    connect(ui->Sendbug1, &QAction::triggered, this, [this] {
        OpenWithShell(QStringLiteral("mailto:") + QString::fromLatin1(Maker::SupportMail),
                      *prompts);
    });

    auto group = [this](std::initializer_list<QAction*> actions) {
        auto* g = new QActionGroup(this);
        for (QAction* a : actions)
            g->addAction(a);
        return g;
    };
    group({ui->AllTasks, ui->Noprojects1});
    group({ui->AllAssignee, ui->NoAssignee});
    group({ui->Alltasks1, ui->Unassigned1, ui->Today1, ui->Tomorrrow1, ui->Thisweek1, ui->Nextweek1,
           ui->Thismonth1, ui->Recurring1});
    group({ui->miDayInfo, ui->miDiary, ui->miMonthly});
}

void TfmMain::DisableUnbuiltCommands()
{
    // Commands whose subsystems are not in this build yet stay visible but disabled.
    for (QAction* a : {ui->Datasetmanager1,
                       ui->Savedata1,
                       ui->Loaddata1,
                       ui->Cleanup1,
                       ui->Viewlogfile1,
                       ui->Saveas1,
                       ui->Importtasks1,
                       ui->Print1,
                       ui->Preferences1,
                       ui->miMainMenuStayOnTop,
                       ui->miMainMenuEnableAlarms,
                       ui->Minimize1,
                       ui->Addtask1,
                       ui->Edittask1,
                       ui->Removetask1,
                       ui->miComplete1,
                       ui->Rollover1,
                       ui->Runattachments1,
                       ui->miFilter,
                       ui->Showalltasks1,
                       ui->miShowChecked,
                       ui->miPerformSort,
                       ui->miSort,
                       ui->Autosizecolumns1,
                       ui->Find1,
                       ui->miExtra,
                       ui->miShowcalendar,
                       ui->AllTasks,
                       ui->Noprojects1,
                       ui->AllAssignee,
                       ui->NoAssignee,
                       ui->Alltasks1,
                       ui->Unassigned1,
                       ui->Today1,
                       ui->Tomorrrow1,
                       ui->Thisweek1,
                       ui->Nextweek1,
                       ui->Thismonth1,
                       ui->Recurring1,
                       ui->Gototoday1,
                       ui->miDayInfo,
                       ui->miDiary,
                       ui->miMonthly,
                       ui->Specialdays1})
        a->setEnabled(false);
}

void TfmMain::BuildLanguageMenu()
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
        connect(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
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

void TfmMain::LanguageItemClick(QAction* item)
{
    const QString name =
        item->text() == QLatin1String("English") ? QStringLiteral("Native") : item->text();
    ApplyLanguage(language, name);
    item->setChecked(true);
    ApplyStatusTexts();
}

void TfmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(workspace.DatasetName.isEmpty()
                           ? QString::fromLatin1(ProductName)
                           : QString::fromLatin1(ProductName) + QStringLiteral(" - ") +
                                 workspace.DatasetName);
    }
    QMainWindow::changeEvent(event);
}

bool TfmMain::event(QEvent* event)
{
    // Hints go to the first panel of the status bar.
    if (event->type() == QEvent::StatusTip) {
        statusPanels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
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
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void TfmMain::HandleTimeChange()
{
    workspace.SelectedDate = workspace.LastSeenDate = time.Today();
    ui->ViewGrid->viewport()->update();
}

void TfmMain::ActivateIt()
{
    ui->ViewGrid->viewport()->update();
}

void TfmMain::btnAboutClick()
{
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
    const QSize size = isMaximized() || isMinimized() ? normalGeometry().size() : this->size();
    store.Write(keys::SizeWidth, size.width());
    store.Write(keys::SizeHeight, size.height());
    store.Write(keys::MemoHeight, ui->pExtra->height());
    store.Write(keys::VSplit, ui->pnlCalendar->width());
    store.Write(keys::MemoVisible, !ui->pExtra->isHidden());
    store.Write(keys::CalendarVisible, !ui->pnlCalendar->isHidden());
    const FilterState& f = workspace.Filter;
    const SortState& s = workspace.Sort;
    store.Write(keys::ShowChecked, f.ShowChecked);
    store.Write(keys::SortingColumn, s.SortColumn);
    store.Write(keys::SortingDirection, s.SortAscending);
    store.Write(keys::PrimKey, s.Keys[0]);
    store.Write(keys::SecKey, s.Keys[1]);
    store.Write(keys::TerKey, s.Keys[2]);
    store.Write(keys::PrimDir, s.Ascending[0]);
    store.Write(keys::SecDir, s.Ascending[1]);
    store.Write(keys::TerDir, s.Ascending[2]);
    store.Write(keys::AdvancedSort, s.AdvancedSort);
    store.Write(keys::FilterProject, f.ProjectFilter.Names());
    store.Write(keys::FilterAssignee, f.AssigneeFilter.Names());
    store.Write(keys::FilterDate, f.DeadlineChoice);
}

bool TfmMain::CloseSequence()
{
    if (terminateFlag)
        return true;
    if (!ConfirmAction(store, *prompts, keys::ConfirmExit, MessageText(243)))
        return false;
    SaveSettings();
    return true;
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // The close query always writes the settings; the close itself may still be declined.
    if (!terminateFlag)
        SaveSettings();
    if (!CloseSequence()) {
        event->ignore();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    Q_EMIT Closed();
}
