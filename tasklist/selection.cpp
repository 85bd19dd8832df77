#include "tasklist/selection.h"

#include "settings/form_placement.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "ui_selection.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

TfmSelection::TfmSelection(SettingsStore& store, const QStringList& projectNames,
                           const QStringList& assigneeNames, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmSelection>())
    , store(store)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::Filter));
    // The bundles copy widget pointers, so they can be filled only after setupUi has created the
    // widgets.
    projects = {ui->edMaskProject, ui->btnApplyPrj, ui->clProjects, ui->cbProject};
    assignees = {ui->edMaskAssignee, ui->btnApplyAss, ui->clAssignees, ui->cbAssignee};
    dates = new QButtonGroup(this);
    const QList<QRadioButton*> radios = {ui->rgDate0, ui->rgDate1, ui->rgDate2, ui->rgDate3,
                                         ui->rgDate4, ui->rgDate5, ui->rgDate6, ui->rgDate7};
    // The button ids 0..7 become FilterChoice::deadline, so the order of the radio buttons is part
    // of the stored format.
    for (int i = 0; i < radios.size(); ++i)
        dates->addButton(radios[i], i);

    // The stored state is shown before the signals are connected, so restoring it runs none of the
    // handlers below.
    const FilterChoice kept = LoadFilterDialogState(store);
    Fill(projects, projectNames, kept.checkedProjects);
    Fill(assignees, assigneeNames, kept.checkedAssignees);
    ShowChoice(kept);

    connect(ui->btnApplyPrj, &QToolButton::clicked, this, &TfmSelection::btnApplyPrjClick);
    connect(ui->btnApplyAss, &QToolButton::clicked, this, &TfmSelection::btnApplyAssClick);
    connect(ui->btnClear, &QPushButton::clicked, this, &TfmSelection::btnClearClick);
    connect(ui->cbProject, &QCheckBox::toggled, this, &TfmSelection::cbProjectClick);
    connect(ui->cbAssignee, &QCheckBox::toggled, this, &TfmSelection::cbAssigneeClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmSelection::btnHelpClick);
    // Enter in a mask box presses its button, not the dialog's OK.
    ui->edMaskProject->installEventFilter(this);
    ui->edMaskAssignee->installEventFilter(this);
}

// Defined here because the unique_ptr needs the complete Ui::TfmSelection to delete it, and the
// header only declares that class.
TfmSelection::~TfmSelection() = default;

void TfmSelection::Fill(const Side& side, const QStringList& names, const QStringList& checked)
{
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, side.list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A check mark is restored by exact name. A kept name that is no longer among the names is
        // dropped, and the next save forgets it.
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TfmSelection::Checked(const Side& side)
{
    QStringList names;
    for (int i = 0; i < side.list->count(); ++i) {
        if (side.list->item(i)->checkState() == Qt::Checked)
            names.append(side.list->item(i)->text());
    }
    return names;
}

// Sets the two "don't care" boxes and the deadline but not the check marks, which callers handle
// themselves.
void TfmSelection::ShowChoice(const FilterChoice& choice)
{
    ui->cbProject->setChecked(choice.projectDontCare);
    ui->cbAssignee->setChecked(choice.assigneeDontCare);
    // Called directly because toggled is not emitted when a box already has the wanted state, nor
    // is it connected yet during construction.
    FollowDontCare(projects);
    FollowDontCare(assignees);
    if (QAbstractButton* date = dates->button(choice.deadline))
        date->setChecked(true);
}

FilterChoice TfmSelection::Choice() const
{
    FilterChoice choice;
    choice.projectDontCare = ui->cbProject->isChecked();
    choice.checkedProjects = Checked(projects);
    choice.assigneeDontCare = ui->cbAssignee->isChecked();
    choice.checkedAssignees = Checked(assignees);
    // checkedId gives -1 when no radio button is checked; that is read as 0, all dates.
    choice.deadline = std::max(0, dates->checkedId());
    return choice;
}

// Both accept and reject end in done, which makes it the one place that has to save.
void TfmSelection::done(int result)
{
    // Kept whether the dialog closes with OK or Cancel: it shows them again next time.
    SaveFilterDialogState(store, Choice());
    QDialog::done(result);
}

void TfmSelection::ApplyMask(const Side& side)
{
    QStringList items;
    for (int i = 0; i < side.list->count(); ++i)
        items.append(side.list->item(i)->text());
    // An empty mask gives an empty result, so the loop does not run and the marks stay. Otherwise
    // the mask replaces the marks: "a*" on Alpha and Beta checks the first and unchecks the
    // second.
    const QList<bool> checked = CheckedByMask(items, side.mask->text());
    for (int i = 0; i < checked.size(); ++i)
        side.list->item(i)->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
}

void TfmSelection::FollowDontCare(const Side& side)
{
    // Disabling the list leaves its check marks in place, so Checked still returns them and they
    // are back in use when the box is cleared.
    const bool enabled = !side.dontCare->isChecked();
    side.mask->setEnabled(enabled);
    side.apply->setEnabled(enabled);
    side.list->setEnabled(enabled);
}

void TfmSelection::btnApplyPrjClick()
{
    ApplyMask(projects);
}

void TfmSelection::btnApplyAssClick()
{
    ApplyMask(assignees);
}

void TfmSelection::btnClearClick()
{
    // The mask texts stay.
    for (const Side* side : {&projects, &assignees}) {
        for (int i = 0; i < side->list->count(); ++i)
            side->list->item(i)->setCheckState(Qt::Unchecked);
    }
    // A default FilterChoice clears both "don't care" boxes, which enables both sides again, and
    // selects deadline 0.
    ShowChoice(FilterChoice{});
}

void TfmSelection::cbProjectClick()
{
    FollowDontCare(projects);
}

void TfmSelection::cbAssigneeClick()
{
    FollowDontCare(assignees);
}

void TfmSelection::btnHelpClick()
{
    Help::ShowTopic(QStringLiteral("filter"));
}

bool TfmSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->edMaskProject) {
                ui->btnApplyPrj->click();
                // Returning true stops the key press here; passed on, it could reach the dialog
                // and press its default button.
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
