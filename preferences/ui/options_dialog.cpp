#include "preferences/ui/options_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "preferences/ui/alarms_page.h"
#include "preferences/ui/calendar_page.h"
#include "preferences/ui/colors_page.h"
#include "preferences/ui/confirmations_page.h"
#include "preferences/ui/display_page.h"
#include "preferences/ui/editing_page.h"
#include "preferences/ui/general_page.h"
#include "preferences/ui/projects_page.h"
#include "preferences/ui/toolbar_page.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "ui_options_dialog.h"

#include <QTabBar>

OptionsDialog::OptionsDialog(Workspace& ws, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::OptionsDialog>())
    , ws(ws)
    , prompts(prompts)
    , context{ws, prompts, this, {}, {}, {}}
{
    ui->setupUi(this);
    CreatePages();
    // Every page's tab in sight at once, in any language: the tabs' full width is the dialog's
    // least width, so neither scroll arrows nor cut captions appear.
    ui->pcOptions->tabBar()->setUsesScrollButtons(false);
    ui->pcOptions->tabBar()->setElideMode(Qt::ElideNone);
    TranslateForm(this, [this] {
        ui->retranslateUi(this);
        for (OptionsPage* page : pages)
            page->Retranslate();
    });
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::PreferencesForm));
    connect(ui->btnOK, &QPushButton::clicked, this, &OptionsDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDefaults, &QPushButton::clicked, this, &OptionsDialog::restoreDefaults);
    connect(ui->btnHelp, &QPushButton::clicked, this, &OptionsDialog::showHelp);
    LoadOptions();
}

OptionsDialog::~OptionsDialog() = default;

// The one place that knows the pages, in the order of their tabs.
void OptionsDialog::CreatePages()
{
    AddPage(new GeneralPage(context));
    AddPage(new ColorsPage(context));
    displayPage = AddPage(new DisplayPage(context));
    AddPage(new EditingPage());
    AddPage(new CalendarPage());
    toolbarPage = AddPage(new ToolbarPage(context));
    projectsPage = AddPage(new ProjectsPage(context));
    AddPage(new ConfirmationsPage());
    AddPage(new AlarmsPage(context));
}

template <typename Page> Page* OptionsDialog::AddPage(Page* page)
{
    // The tab widget owns the page's widget, and with it the page.
    QWidget* w = page->PageWidget();
    ui->pcOptions->addTab(w, w->windowTitle());
    pages.push_back(page);
    return page;
}

void OptionsDialog::LoadOptions()
{
    for (OptionsPage* page : pages)
        page->LoadOptions(ws.Store());
}

void OptionsDialog::SaveOptions()
{
    SettingsBatch batch(ws.Store());
    for (OptionsPage* page : pages)
        page->SaveOptions(ws.Store());
}

void OptionsDialog::ShowPage(const QString& pageName)
{
    QWidget* page = ui->pcOptions->findChild<QWidget*>(pageName);
    const int index = page ? ui->pcOptions->indexOf(page) : -1;
    ui->pcOptions->setCurrentIndex(index < 0 ? 0 : index);
}

QString OptionsDialog::CurrentName(TaskField field, const QString& name) const
{
    if (field == TaskField::Project)
        return projectsPage->Projects().CurrentName(name);
    if (field == TaskField::Assignee)
        return projectsPage->Assignees().CurrentName(name);
    return name;
}

bool OptionsDialog::ProjectsChanged() const
{
    return projectsPage->ProjectsChanged();
}

bool OptionsDialog::ToolbarChanged() const
{
    return toolbarPage->ToolbarChanged();
}

bool OptionsDialog::ColumnsChanged() const
{
    return displayPage->ColumnsChanged();
}

bool OptionsDialog::AssigneesChanged() const
{
    return projectsPage->AssigneesChanged();
}

void OptionsDialog::accept()
{
    // Either all of the dialog is stored or none of it: a file that cannot be written leaves
    // the settings and the files written before it as they were, and the dialog open.
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]->WriteFiles()) {
            while (i-- > 0)
                pages[i]->UndoFiles();
            return;
        }
    }
    SaveOptions();
    QDialog::accept();
}

void OptionsDialog::restoreDefaults()
{
    if (prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, MessageText(msg::ConfirmDefaults)) !=
        Answer::Yes)
        return;
    for (OptionsPage* page : pages)
        page->SetDefaults();
}

void OptionsDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("preferences"));
}
