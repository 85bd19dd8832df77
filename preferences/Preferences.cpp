/*
 * Hosts the option pages as tabs and carries the dialog's buttons out across all of them. Pages
 * are created once, loaded at the end of the constructor and then reached through the common
 * OptionsPage interface. A few are also kept by concrete type, so that callers can ask what
 * changed. OK writes the pages' files first and the settings after that.
 */
#include "preferences/Preferences.h"

#include "preferences/alarms_page.h"
#include "preferences/calendar_page.h"
#include "preferences/colors_page.h"
#include "preferences/confirmations_page.h"
#include "preferences/display_page.h"
#include "preferences/editing_page.h"
#include "preferences/general_page.h"
#include "preferences/projects_page.h"
#include "preferences/toolbar_page.h"
#include "settings/form_placement.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "ui_Preferences.h"

#include <QTabBar>

TfmPreferences::TfmPreferences(Workspace& ws, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmPreferences>())
    , ws(ws)
    , prompts(prompts)
    , context{ws, prompts, this, {}, {}}
{
    // The order matters: AddPage needs the tab widget that setupUi makes, and LoadOptions at the
    // end needs the pages.
    ui->setupUi(this);
    CreatePages();
    // Every page's tab in sight at once, in any language: the tabs' full width is the dialog's
    // least width, so neither scroll arrows nor cut captions appear.
    ui->pcOptions->tabBar()->setUsesScrollButtons(false);
    ui->pcOptions->tabBar()->setElideMode(Qt::ElideNone);
    TranslateForm(this, [this] {
        ui->retranslateUi(this);
        // Each page has a form of its own, which the dialog's retranslateUi does not reach.
        for (const auto& page : pages)
            page->Retranslate();
    });
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::PreferencesForm));
    connect(ui->btnOK, &QPushButton::clicked, this, &TfmPreferences::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDefaults, &QPushButton::clicked, this, &TfmPreferences::btnDefaultsClick);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmPreferences::btnHelpClick);
    LoadOptions();
}

// Defined here because deleting the form through unique_ptr needs its complete type, which
// ui_Preferences.h supplies.
TfmPreferences::~TfmPreferences() = default;

// The one place that knows the pages, in the order of their tabs.
void TfmPreferences::CreatePages()
{
    AddPage(std::make_unique<GeneralPage>(context));
    AddPage(std::make_unique<ColorsPage>(context));
    displayPage = AddPage(std::make_unique<DisplayPage>(context));
    AddPage(std::make_unique<EditingPage>());
    AddPage(std::make_unique<CalendarPage>());
    toolbarPage = AddPage(std::make_unique<ToolbarPage>(context));
    projectsPage = AddPage(std::make_unique<ProjectsPage>(context));
    AddPage(std::make_unique<ConfirmationsPage>());
    AddPage(std::make_unique<AlarmsPage>(context));
}

// Returns the concrete type, so CreatePages can keep a typed pointer while pages holds the
// ownership. addTab also makes the widget a child of the tab widget. A page that is its own
// widget, such as AlarmsPage, is deleted through pages and leaves its Qt parent as it goes.
template <typename Page> Page* TfmPreferences::AddPage(std::unique_ptr<Page> page)
{
    // Taken before the move below, which leaves page null.
    Page* raw = page.get();
    QWidget* w = raw->PageWidget();
    ui->pcOptions->addTab(w, w->windowTitle());
    pages.push_back(std::move(page));
    return raw;
}

void TfmPreferences::LoadOptions()
{
    for (const auto& page : pages)
        page->LoadOptions(ws.Store());
}

void TfmPreferences::SaveOptions()
{
    // Stays open until the function returns, so the writes of all pages fall into one batch.
    SettingsBatch batch(ws.Store());
    for (const auto& page : pages)
        page->SaveOptions(ws.Store());
}

void TfmPreferences::ShowPage(const QString& pageName)
{
    // The search covers nested widgets as well. A name that is unknown, or belongs to something
    // that is not a tab, gives -1 and so the first tab.
    QWidget* page = ui->pcOptions->findChild<QWidget*>(pageName);
    const int index = page ? ui->pcOptions->indexOf(page) : -1;
    ui->pcOptions->setCurrentIndex(index < 0 ? 0 : index);
}

// Maps a project or assignee name through the renames made in its list; names of other fields come
// back unchanged.
QString TfmPreferences::CurrentName(int field, const QString& name) const
{
    if (field == TaskField::Project)
        return projectsPage->Projects().CurrentName(name);
    if (field == TaskField::Assignee)
        return projectsPage->Assignees().CurrentName(name);
    return name;
}

bool TfmPreferences::ProjectsChanged() const
{
    return projectsPage->ProjectsChanged();
}

bool TfmPreferences::ToolbarChanged() const
{
    return toolbarPage->ToolbarChanged();
}

bool TfmPreferences::ColumnsChanged() const
{
    return displayPage->ColumnsChanged();
}

bool TfmPreferences::AssigneesChanged() const
{
    return projectsPage->AssigneesChanged();
}

void TfmPreferences::btnOKClick()
{
    // Either all of the dialog is stored or none of it: a file that cannot be written leaves
    // the settings and the files written before it as they were, and the dialog open.
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]->WriteFiles()) {
            // Undoes the earlier pages in reverse: if page 3 fails, pages 2, 1 and 0 are undone.
            // The failing page is not asked to undo its own files.
            while (i-- > 0)
                pages[i]->UndoFiles();
            return;
        }
    }
    // Reached only when every page has written its files, so a failure above leaves the settings
    // untouched.
    SaveOptions();
    accept();
}

void TfmPreferences::btnDefaultsClick()
{
    if (prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, MessageText(msg::ConfirmDefaults)) !=
        Answer::Yes)
        return;
    // Changes the controls only; nothing is stored until OK, and Cancel still drops it.
    for (const auto& page : pages)
        page->SetDefaults();
}

void TfmPreferences::btnHelpClick()
{
    Help::ShowTopic(QStringLiteral("preferences"));
}
