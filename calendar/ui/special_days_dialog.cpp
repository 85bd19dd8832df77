/*
 * Shows the special-day rules of a shared string table in a list and edits one rule at a time. A
 * rule's description is its key: it links a list entry to its table row. ShowSelected loads that
 * row into the controls and makes it the table's current row, which SelectedRow later relies on.
 * EditorRule reads the controls back when a rule is added or changed. Remember takes a snapshot of
 * the rule controls after a load or store, and CheckModified compares with it to tell whether an
 * edit is pending.
 */
#include "calendar/ui/special_days_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "base/ui/readable_color.h"
#include "calendar/special_rules.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/ui/form_placement.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "ui_special_days_dialog.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QStyle>

namespace {
// A field of the row as a number, or `fallback` when it is not one.
int NumberOr(const StringTable& rules, int column, int row, int fallback)
{
    // toInt clears `ok` for an empty cell and for text such as "3x", so both give the fallback. A
    // number out of range, such as 0 or 99, passes through, and limiting it is left to the place
    // that uses it.
    bool ok = false;
    const int value = rules.Cell(column, row).toInt(&ok);
    return ok ? value : fallback;
}
}  // namespace

SpecialDaysDialog::SpecialDaysDialog(StringTable& rules, SettingsStore& store, Prompts& prompts,
                                     const TimeSource& time, std::function<bool()> save,
                                     QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SpecialDaysDialog>())
    , rules(rules)
    , store(store)
    , prompts(prompts)
    , time(time)
    , save(std::move(save))
{
    ui->setupUi(this);
    // The mark's dark red, made readable in a dark scheme too.
    ui->lblModified->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(ReadableOn(QColor(0xc0, 0, 0), palette().color(QPalette::Active, QPalette::Window))
                     .name()));
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::SpecialForm));
    ui->imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32));
    weekGroup = new QButtonGroup(this);
    const QList<QRadioButton*> weeks{ui->rgWeek0, ui->rgWeek1, ui->rgWeek2, ui->rgWeek3,
                                     ui->rgWeek4};
    // Button ids count from 0 while the stored numbers count from 1: the third week button has id
    // 2 and is stored as 3. EditorRule adds the one and ShowSelected takes it off again.
    for (int i = 0; i < weeks.size(); ++i)
        weekGroup->addButton(weeks[i], i);
    weekdayGroup = new QButtonGroup(this);
    const QList<QRadioButton*> weekdays{ui->rgWeekDay0, ui->rgWeekDay1, ui->rgWeekDay2,
                                        ui->rgWeekDay3, ui->rgWeekDay4, ui->rgWeekDay5,
                                        ui->rgWeekDay6};
    for (int i = 0; i < weekdays.size(); ++i)
        weekdayGroup->addButton(weekdays[i], i);

    connect(ui->btnNew, &QPushButton::clicked, this, &SpecialDaysDialog::newSpecialDay);
    connect(ui->btnAdd, &QPushButton::clicked, this, &SpecialDaysDialog::addSpecialDay);
    connect(ui->btnChange, &QPushButton::clicked, this, &SpecialDaysDialog::changeSpecialDay);
    connect(ui->btnDelete, &QPushButton::clicked, this, &SpecialDaysDialog::deleteSpecialDay);
    connect(ui->btnClose, &QPushButton::clicked, this, &SpecialDaysDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &SpecialDaysDialog::showHelp);
    // `clicked` comes from the user only, not from setChecked, so SetKind can switch the radio
    // buttons while a rule is loaded without marking it as edited.
    connect(ui->rbMonth, &QRadioButton::clicked, this, &SpecialDaysDialog::ChooseDayOfMonth);
    connect(ui->rbWeek, &QRadioButton::clicked, this, &SpecialDaysDialog::ChooseDayOfWeek);
    connect(weekGroup, &QButtonGroup::buttonClicked, this, &SpecialDaysDialog::CheckModified);
    connect(weekdayGroup, &QButtonGroup::buttonClicked, this, &SpecialDaysDialog::CheckModified);
    // The day box offers the days the month has (29 February included); a typed day the month
    // does not have is not taken.
    connect(ui->spinMonth, &QSpinBox::valueChanged, this,
            [this](int month) { ui->spinDay->setMaximum(SpecialMonthLength(month)); });
    // Slots run in the order they were connected, so the day limit above is applied before this
    // comparison. Going from 31 March to April first lowers the day to 30.
    connect(ui->spinMonth, &QSpinBox::valueChanged, this, &SpecialDaysDialog::CheckModified);
    connect(ui->spinDay, &QSpinBox::valueChanged, this, &SpecialDaysDialog::CheckModified);
    connect(ui->edDescription, &QLineEdit::textChanged, this, &SpecialDaysDialog::CheckModified);
    // textEdited reports typing only, so the setText in ShowSelected does not enable the Add
    // button.
    connect(ui->edDescription, &QLineEdit::textEdited, this, &SpecialDaysDialog::DescriptionEdited);
    // A click on the entry that is already current changes no row and would go unnoticed by the
    // handler below. Here it loads the stored rule into the controls again.
    connect(ui->lbDays, &QListWidget::itemClicked, this, [this] { ShowSelected(); });
    // `filling` is set while the code itself clears the list or moves its current row, so a
    // half-built list never loads a rule.
    connect(ui->lbDays, &QListWidget::currentRowChanged, this, [this] {
        if (!filling && HasSelection())
            ShowSelected();
    });

    // The handler above runs only when the month changes, so the limit for the month the form
    // starts with is set by hand.
    ui->spinDay->setMaximum(SpecialMonthLength(ui->spinMonth->value()));

    // Opening.
    rules.SetCurrentRow(0);
    FillList();
    if (ui->lbDays->count() > 0)
        ui->lbDays->setCurrentRow(0);
    ShowSelected();
    // With an empty table ShowSelected returns before its own Remember. Without this call the
    // first comparison would be with the defaults of RuleControls instead of what the form shows.
    Remember();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
SpecialDaysDialog::~SpecialDaysDialog() = default;

SpecialDaysDialog::RuleControls SpecialDaysDialog::Controls() const
{
    // The values follow the order of the fields in RuleControls. checkedId is -1 while no button
    // of a group is checked.
    return {ui->rbMonth->isChecked(),  ui->rbWeek->isChecked(), weekGroup->checkedId(),
            weekdayGroup->checkedId(), ui->spinMonth->value(),  ui->spinDay->value()};
}

// Must come after the controls are set. Setting the spin boxes runs CheckModified, which may show
// the mark and enable Change; this takes both back.
void SpecialDaysDialog::Remember()
{
    remembered = Controls();
    modified = false;
    ui->lblModified->hide();
    ui->btnAdd->setEnabled(false);
    ui->btnChange->setEnabled(false);
}

void SpecialDaysDialog::CheckModified()
{
    // The description alone does not count as a change of the rule.
    if (Controls() == remembered)
        return;
    // The mark goes one way: a day moved from 5 to 6 and back to 5 still counts as modified until
    // the next Remember.
    modified = true;
    ui->lblModified->show();
    ui->btnChange->setEnabled(true);
}

// The month box serves both kinds of rule, so it is left enabled.
void SpecialDaysDialog::SetKind(bool byWeek)
{
    ui->rbMonth->setChecked(!byWeek);
    ui->rbWeek->setChecked(byWeek);
    ui->spinDay->setEnabled(!byWeek);
    ui->lblDay->setEnabled(!byWeek);
    ui->rgWeek->setEnabled(byWeek);
    ui->rgWeekDay->setEnabled(byWeek);
}

void SpecialDaysDialog::ChooseDayOfMonth()
{
    SetKind(false);
    CheckModified();
}

void SpecialDaysDialog::ChooseDayOfWeek()
{
    SetKind(true);
    CheckModified();
}

// Typing a description enables the buttons but leaves `modified` alone, so closing does not ask
// about it. Emptying the box turns off only Add; changeSpecialDay refuses an empty description
// itself.
void SpecialDaysDialog::DescriptionEdited(const QString& text)
{
    if (!text.isEmpty()) {
        ui->btnAdd->setEnabled(true);
        ui->btnChange->setEnabled(true);
    } else {
        ui->btnAdd->setEnabled(false);
    }
}

void SpecialDaysDialog::FillList()
{
    filling = true;
    ui->lbDays->clear();
    ui->lbDays->addItems(SpecialDescriptions(rules));
    // With no current entry HasSelection is false, so a ShowSelected that follows picks the first
    // entry.
    ui->lbDays->setCurrentRow(-1);
    filling = false;
}

bool SpecialDaysDialog::HasSelection() const
{
    // Qt keeps the current item and the selection apart, so an item can be current without being
    // selected. Both are required here.
    const QListWidgetItem* item = ui->lbDays->currentItem();
    return item && item->isSelected();
}

void SpecialDaysDialog::ShowSelected()
{
    if (ui->lbDays->count() == 0)
        return;
    if (!HasSelection()) {
        // Keeps the row handler from calling ShowSelected again from inside this call.
        filling = true;
        ui->lbDays->setCurrentRow(0);
        filling = false;
    }
    // The entry's text finds the row, so the list need not be in the table's order.
    const int row = FindSpecialRow(rules, ui->lbDays->currentItem()->text());
    if (row < 0)
        return;
    rules.SetCurrentRow(row);
    ui->edDescription->setText(rules.Cell(SpecialField::Description, row));
    // Controls the rule's kind does not use keep their values.
    const QString kind = rules.Cell(SpecialField::Kind, row);
    if (kind == QLatin1String("M")) {
        SetKind(false);
        // The month goes first because it sets the day's limit. With April still shown, a stored
        // 31 March would have its day cut to 30 if the day were set before the month.
        ui->spinMonth->setValue(
            NumberOr(rules, SpecialField::SpecialMonth, row, ui->spinMonth->value()));
        ui->spinDay->setValue(NumberOr(rules, SpecialField::MonthDay, row, ui->spinDay->value()));
    } else if (kind == QLatin1String("W")) {
        SetKind(true);
        ui->spinMonth->setValue(
            NumberOr(rules, SpecialField::SpecialMonth, row, ui->spinMonth->value()));
        const int week =
            NumberOr(rules, SpecialField::WeekOfMonth, row, weekGroup->checkedId() + 1);
        const int weekday =
            NumberOr(rules, SpecialField::WeekDay, row, weekdayGroup->checkedId() + 1);
        // With no button checked the fallback is -1 + 1 = 0, which is clamped to 1 and picks the
        // first button. A stored week of 6 becomes 5, button id 4.
        if (QAbstractButton* b = weekGroup->button(std::clamp(week, 1, 5) - 1))
            b->setChecked(true);
        if (QAbstractButton* b = weekdayGroup->button(std::clamp(weekday, 1, 7) - 1))
            b->setChecked(true);
    }
    Remember();
}

// Fills in the values of both kinds whichever is chosen; `byWeek` tells which of them apply.
SpecialRule SpecialDaysDialog::EditorRule() const
{
    SpecialRule rule;
    rule.description = ui->edDescription->text();  // cleaned as it is stored
    rule.byWeek = ui->rbWeek->isChecked();
    rule.month = ui->spinMonth->value();
    rule.day = ui->spinDay->value();
    rule.week = weekGroup->checkedId() + 1;
    rule.weekday = weekdayGroup->checkedId() + 1;
    return rule;
}

void SpecialDaysDialog::StoreEditorRule()
{
    StoreSpecialRule(rules, EditorRule());
    if (save)
        save();
    Remember();
}

int SpecialDaysDialog::SelectedRow() const
{
    const int row = rules.CurrentRow();
    // The range is tested before the cell is read. Comparing the text catches a current row that
    // has come to hold another rule.
    if (!HasSelection() || row < 0 || row >= rules.RowCount() ||
        rules.Cell(SpecialField::Description, row) != ui->lbDays->currentItem()->text())
        return -1;
    return row;
}

int SpecialDaysDialog::ConfirmedRow(const ConfirmKey& key, const QString& question, int failure)
{
    if (!ConfirmAction(store, prompts, key, question))
        return -1;
    // Looked up after the answer, so a table that changed while the question was open is noticed.
    const int row = SelectedRow();
    if (row < 0)
        prompts.Tell(BoxKind::Error, MessageText(failure));
    return row;
}

void SpecialDaysDialog::newSpecialDay()
{
    ui->edDescription->clear();
    SetKind(false);
    // Neither call loads a rule, because the row handler finds nothing selected.
    ui->lbDays->clearSelection();
    ui->lbDays->setCurrentItem(nullptr);
    ui->edDescription->setFocus();
    const QDate today = time.Today();
    ui->spinMonth->setValue(today.month());
    ui->spinDay->setValue(today.day());
    // Today's date becomes the starting point, so closing straight away asks nothing.
    Remember();
}

void SpecialDaysDialog::addSpecialDay()
{
    const QString description = StoredDescription(ui->edDescription->text());
    if (description.isEmpty()) {
        prompts.Tell(BoxKind::Error, MessageText(msg::SpecialDescriptionMissing));
        return;
    }
    // Descriptions must differ because rows are found by them. Case counts, so "Easter" and
    // "easter" may stand side by side.
    if (!ui->lbDays->findItems(description, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::DescriptionInList));
        return;
    }
    StoreEditorRule();
    rules.SetCurrentRow(0);
    FillList();
    ShowSelected();  // the first entry, not necessarily the new one
}

void SpecialDaysDialog::changeSpecialDay()
{
    if (!HasSelection() || ui->lbDays->count() == 0) {
        prompts.Tell(BoxKind::Error, MessageText(msg::SelectSpecialToChange));
        return;
    }
    // A rule without a description would be dropped from the table: that is a deletion.
    if (ui->edDescription->text().isEmpty()) {
        prompts.Tell(BoxKind::Error, MessageText(msg::SpecialDescriptionMissing));
        return;
    }
    const int row = ConfirmedRow(keys::ConfirmSpecialChange, MessageText(msg::ConfirmChangeSpecial),
                                 msg::SpecialNotChanged);
    if (row < 0)
        return;
    // `row` holds only until the table changes, so the old rule is deleted before the new one is
    // stored.
    rules.DeleteRow(row);
    StoreEditorRule();
    FillList();
    ShowSelected();
}

void SpecialDaysDialog::deleteSpecialDay()
{
    if (!HasSelection() || ui->lbDays->count() == 0) {
        prompts.Tell(BoxKind::Error, MessageText(msg::NoSpecialSelected) + u'\n' +
                                         MessageText(msg::SelectSpecialToDelete));
        return;
    }
    const int row = ConfirmedRow(keys::ConfirmSpecialDeletion,
                                 MessageText(msg::ConfirmDeleteSpecial) + u'\n' +
                                     MessageText(msg::CannotBeUndone),
                                 msg::SpecialNotDeleted);
    if (row < 0)
        return;
    // Saved at once, like an addition: an editor ended without closing (the program asked to end
    // while a rule edit is pending) must not take the deletion with it.
    rules.DeleteRow(row);
    DropEmptySpecialRows(rules);
    if (save)
        save();
    FillList();
    ShowSelected();
}

void SpecialDaysDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("special"));
}

void SpecialDaysDialog::reject()
{
    // The question appears only for a pending edit, and any answer but Yes keeps the dialog open.
    // Closing undoes nothing already stored; only the values in the controls are lost.
    if (modified && prompts.Ask(BoxKind::Confirmation, Buttons::YesNo,
                                MessageText(msg::SpecialEditsNotStored) + u'\n' +
                                    MessageText(msg::CloseEditorAnyway)) != Answer::Yes)
        return;
    DropEmptySpecialRows(rules);
    if (save)
        save();
    QDialog::reject();
}
