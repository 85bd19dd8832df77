#include "tasklist/ui/filter_dialog.h"

#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "ui_filter_dialog.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

FilterDialog::FilterDialog(SettingsStore& store, const QStringList& projectNames,
                           const QStringList& assigneeNames, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FilterDialog>())
    , store(store)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::Filter));
    projects = {ui->edMaskProject, ui->btnApplyPrj, ui->clProjects, ui->cbProject};
    assignees = {ui->edMaskAssignee, ui->btnApplyAss, ui->clAssignees, ui->cbAssignee};
    dates = new QButtonGroup(this);
    const QList<QRadioButton*> radios = {ui->rgDate0, ui->rgDate1, ui->rgDate2, ui->rgDate3,
                                         ui->rgDate4, ui->rgDate5, ui->rgDate6, ui->rgDate7};
    for (int i = 0; i < radios.size(); ++i)
        dates->addButton(radios[i], i);

    const FilterChoice kept = LoadFilterDialogState(store);
    Fill(projects, projectNames, kept.checkedProjects);
    Fill(assignees, assigneeNames, kept.checkedAssignees);
    ShowChoice(kept);

    connect(ui->btnApplyPrj, &QToolButton::clicked, this, &FilterDialog::applyProjectMask);
    connect(ui->btnApplyAss, &QToolButton::clicked, this, &FilterDialog::applyAssigneeMask);
    connect(ui->btnClear, &QPushButton::clicked, this, &FilterDialog::clearChecks);
    connect(ui->cbProject, &QCheckBox::toggled, this, &FilterDialog::followProjectChecks);
    connect(ui->cbAssignee, &QCheckBox::toggled, this, &FilterDialog::followAssigneeChecks);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &FilterDialog::showHelp);
    // Enter in a mask box presses its button, not the dialog's OK.
    ui->edMaskProject->installEventFilter(this);
    ui->edMaskAssignee->installEventFilter(this);
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::Fill(const Side& side, const QStringList& names, const QStringList& checked)
{
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, side.list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList FilterDialog::Checked(const Side& side)
{
    QStringList names;
    for (int i = 0; i < side.list->count(); ++i) {
        if (side.list->item(i)->checkState() == Qt::Checked)
            names.append(side.list->item(i)->text());
    }
    return names;
}

void FilterDialog::ShowChoice(const FilterChoice& choice)
{
    ui->cbProject->setChecked(choice.projectDontCare);
    ui->cbAssignee->setChecked(choice.assigneeDontCare);
    FollowDontCare(projects);
    FollowDontCare(assignees);
    if (QAbstractButton* date = dates->button(choice.deadline))
        date->setChecked(true);
}

FilterChoice FilterDialog::Choice() const
{
    FilterChoice choice;
    choice.projectDontCare = ui->cbProject->isChecked();
    choice.checkedProjects = Checked(projects);
    choice.assigneeDontCare = ui->cbAssignee->isChecked();
    choice.checkedAssignees = Checked(assignees);
    choice.deadline = std::max(0, dates->checkedId());
    return choice;
}

void FilterDialog::done(int result)
{
    // Kept whether the dialog closes with OK or Cancel: it shows them again next time.
    SaveFilterDialogState(store, Choice());
    QDialog::done(result);
}

void FilterDialog::ApplyMask(const Side& side)
{
    QStringList items;
    for (int i = 0; i < side.list->count(); ++i)
        items.append(side.list->item(i)->text());
    const QList<bool> checked = CheckedByMask(items, side.mask->text());
    for (int i = 0; i < checked.size(); ++i)
        side.list->item(i)->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
}

void FilterDialog::FollowDontCare(const Side& side)
{
    const bool enabled = !side.dontCare->isChecked();
    side.mask->setEnabled(enabled);
    side.apply->setEnabled(enabled);
    side.list->setEnabled(enabled);
}

void FilterDialog::applyProjectMask()
{
    ApplyMask(projects);
}

void FilterDialog::applyAssigneeMask()
{
    ApplyMask(assignees);
}

void FilterDialog::clearChecks()
{
    // The mask texts stay.
    for (const Side* side : {&projects, &assignees}) {
        for (int i = 0; i < side->list->count(); ++i)
            side->list->item(i)->setCheckState(Qt::Unchecked);
    }
    ShowChoice(FilterChoice{});
}

void FilterDialog::followProjectChecks()
{
    FollowDontCare(projects);
}

void FilterDialog::followAssigneeChecks()
{
    FollowDontCare(assignees);
}

void FilterDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("filter"));
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->edMaskProject) {
                ui->btnApplyPrj->click();
                return true;
            }
            if (watched == ui->edMaskAssignee) {
                ui->btnApplyAss->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
