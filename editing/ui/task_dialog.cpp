/*
 * Shows one task for adding or editing and hands the checked result back without writing any
 * table. The constructor sets up the form and reads the name lists; PrepareAdd or PrepareEdit then
 * puts a TaskEntry into the widgets through SetEntry. Entry reads the widgets back, and accept
 * checks that entry and keeps it for the caller. Signals between the widgets keep dependent
 * controls in step. openTaskSetup lets another dialog change the names and the edited row while
 * this one stays open, so row and lists are refreshed afterwards.
 */
#include "editing/ui/task_dialog.h"

#include "base/date_texts.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "editing/ui/notes_menu.h"
#include "editing/ui/section_typing.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/data_files.h"
#include "store/day_number.h"
#include "store/name_list.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "ui_task_dialog.h"

#include <QCalendarWidget>
#include <QCollator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {
// Reads the file on every call, so names changed by the set-up show once LoadNameLists runs again.
NameList ReadList(const Workspace& ws, const char* file)
{
    NameList list;
    ReadNameListFile(DataFilePath(ws, file), list);
    return list;
}

// Returns the text to attach from a drop, or an empty string when there is nothing to use. A URL
// list wins over plain text and only its first entry counts; a local file becomes a path, another
// URL keeps its full text.
QString DroppedFile(const QMimeData* data)
{
    if (!data)
        return QString();
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty())
            return urls.first().isLocalFile() ? urls.first().toLocalFile()
                                              : urls.first().toString();
    }
    return data->hasText() ? data->text().trimmed() : QString();
}
}  // namespace

TaskDialog::TaskDialog(const Workspace& ws, Prompts& prompts, NotesMenu* sharedMenu,
                       QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TaskDialog>())
    , ws(ws)
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::TaskForm));

    // The notes menu writes into this dialog's box for as long as the dialog exists.
    notesMenu = sharedMenu ? sharedMenu : new NotesMenu(ws.Time(), this);
    notesMenu->Attach(ui->memoNotes);
    notesMenu->SetDialogBox(ui->memoNotes);

    ui->pckDate->calendarWidget()->setFirstDayOfWeek(FirstDayOfWeek(ws.Store()));
    // Every due date the files may hold, so that none is changed by opening and saving it.
    ui->pckDate->setDateRange(DayToDate(FirstDueDay), DayToDate(LastDueDay));
    ApplyDateFormats();
    MakeSectionsTypable(ui->pckDate);
    MakeSectionsTypable(ui->pckTime);
    // Names and priorities are kept whole, and a typed priority is stored as typed.
    constexpr int NoLengthLimit = std::numeric_limits<int>::max();
    // QLineEdit cuts its text at 32767 characters by default, and a longer name would come back
    // from Entry shortened.
    ui->edittask->setMaxLength(NoLengthLimit);
    ui->cbPriority->setCompleter(nullptr);
    ui->cbPriority->lineEdit()->setMaxLength(NoLengthLimit);
    ui->btnSetup->setVisible(false);
    // eventFilter sees the drops first, so a dropped file replaces the text instead of being
    // inserted into it.
    ui->edAttach->installEventFilter(this);
    ui->edAttach->setAcceptDrops(true);

    connect(ui->chkNoDueDate, &QCheckBox::toggled, this, &TaskDialog::updateDueDateControls);
    connect(ui->chkAlarm, &QCheckBox::toggled, this, &TaskDialog::updateAlarmControls);
    connect(ui->checkDone, &QCheckBox::toggled, this, &TaskDialog::updateCompletion);
    connect(ui->spinComplete, &QSpinBox::valueChanged, this, &TaskDialog::followCompletion);
    connect(ui->btnSetup, &QPushButton::clicked, this, &TaskDialog::openTaskSetup);
    connect(ui->btnOK, &QPushButton::clicked, this, &TaskDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TaskDialog::showHelp);
    connect(ui->btnBrowseAttach, &QToolButton::clicked, this, &TaskDialog::chooseAttachment);

    // Both lists must be there before a Prepare call, as SetEntry fills its boxes from them
    // without reading the files.
    LoadNameLists(QString(), QString());
    ui->cbPriority->setCurrentIndex(0);
    // The handlers connected above run only on a change, so the starting state is applied once by
    // hand.
    updateDueDateControls();
}

TaskDialog::~TaskDialog()
{
    // A shared menu can outlive this dialog, so it must let go of the notes box, but only if it
    // still points there. The QPointer is null when the menu went first.
    if (notesMenu && notesMenu->InsertionTarget() == ui->memoNotes)
        notesMenu->SetDialogBox(nullptr);
}

void TaskDialog::ApplyDateFormats()
{
    ui->pckDate->setDisplayFormat(ShortDateFormat());
    ui->pckTime->setDisplayFormat(LongTimeFormat());
}

QPlainTextEdit* TaskDialog::NotesBox() const
{
    return ui->memoNotes;
}

void TaskDialog::SetSetupRunner(TaskSetupRunner runner)
{
    runSetup = std::move(runner);
    ui->btnSetup->setVisible(bool(runSetup));
}

// Entry 0 is the empty text and stands for no name. With Garden and Work listed, a task's own
// "home" goes between them and is selected as entry 2.
void TaskDialog::FillNameBox(QComboBox* box, const NameList& names, const QString& selected)
{
    QStringList items = names.Names();
    // A name the list does not hold (imported, or typed into a file) is the task's own: it is
    // offered in its sorted place, so that OK keeps it.
    if (!selected.isEmpty() && !items.contains(selected)) {
        // lower_bound relies on the names already being in this case-insensitive order. The
        // contains test minds case, so "garden" beside a listed "Garden" gets an entry of its own.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        items.insert(std::lower_bound(items.cbegin(), items.cend(), selected, collator), selected);
    }
    box->clear();
    box->addItem(QString());
    box->addItems(items);
    // The exact entry, case included.
    const int index =
        selected.isEmpty() ? 0 : box->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

void TaskDialog::LoadNameLists(const QString& keepProject, const QString& keepAssignee)
{
    projects = ReadList(ws, DataFile::Projects);
    assignees = ReadList(ws, DataFile::Assignees);
    FillNameBox(ui->cbProject, projects, keepProject);
    FillNameBox(ui->cbAssignee, assignees, keepAssignee);
}

void TaskDialog::SetEntry(const TaskEntry& e)
{
    ui->edittask->setText(e.name);
    ui->pckDate->setDate(e.date);
    ui->pckTime->setTime(e.time);
    // Despite its name, the box is ticked when the task has a due date; Entry and
    // updateDueDateControls read it the same way.
    ui->chkNoDueDate->setChecked(e.hasDue);
    // A value the box has no item for is shown as no choice, which Entry reads back as 0. If the
    // box had six items, 7 would give index -1, and OK would then return 0.
    ui->cbRecurring->setCurrentIndex(
        e.recurrence >= 0 && e.recurrence < ui->cbRecurring->count() ? e.recurrence : -1);
    ui->spinAlarm->setValue(e.alarmAmount);
    ui->cbAlarmOptions->setCurrentIndex(
        e.alarmUnit >= 0 && e.alarmUnit < ui->cbAlarmOptions->count() ? e.alarmUnit : -1);
    ui->chkAlarm->setChecked(e.alarm);
    // The text is set rather than an item picked, so a priority outside the list is kept.
    ui->cbPriority->setEditText(e.priority);
    FillNameBox(ui->cbProject, projects, e.project);
    FillNameBox(ui->cbAssignee, assignees, e.assignee);
    ui->memoNotes->setPlainText(e.notes);
    ui->edAttach->setText(e.attachment);
    ui->spinComplete->setValue(e.completion);
    // valueChanged is not emitted when the number stays the same, so the tick and the enabled
    // states are brought up to date here in any case.
    followCompletion();
    updateDueDateControls();
}

// Takes the boxes as they stand, with no check of the whole; accept does the checking, while
// openTaskSetup needs the names even from an unfinished entry.
TaskEntry TaskDialog::Entry() const
{
    TaskEntry e;
    e.name = ui->edittask->text();
    e.hasDue = ui->chkNoDueDate->isChecked();
    e.date = ui->pckDate->date();
    e.time = ui->pckTime->time();
    e.recurrence = ui->cbRecurring->currentIndex() < 0 ? 0 : ui->cbRecurring->currentIndex();
    e.alarm = ui->chkAlarm->isChecked();
    e.alarmAmount = ui->spinAlarm->value();
    e.alarmUnit = ui->cbAlarmOptions->currentIndex() < 0 ? 0 : ui->cbAlarmOptions->currentIndex();
    e.priority = ui->cbPriority->currentText();
    e.project = ui->cbProject->currentIndex() < 0 ? QString() : ui->cbProject->currentText();
    e.assignee = ui->cbAssignee->currentIndex() < 0 ? QString() : ui->cbAssignee->currentText();
    e.notes = ui->memoNotes->toPlainText();
    e.attachment = ui->edAttach->text();
    e.completion = ui->spinComplete->value();
    return e;
}

void TaskDialog::PrepareAdd()
{
    adding = true;
    editedRow = -1;
    const TaskEntry e = NewTaskEntry(ws.Store(), ws.Filter, projects, assignees, ws.Time().Today());
    // Must come before the index is set below, because SetEntry writes a priority text of its own
    // that the index replaces.
    SetEntry(e);
    // The priority is chosen by position: the items carry the texts of the user's language.
    ui->cbPriority->setCurrentIndex(DefaultPriorityIndex(ws.Store()));
    // With no item at the default position, the new task starts without a priority.
    if (ui->cbPriority->currentIndex() < 0)
        ui->cbPriority->setEditText(QString());
}

void TaskDialog::PrepareEdit(int row)
{
    adding = false;
    // Kept for the caller, who needs it after OK; openTaskSetup may change it in between.
    editedRow = row;
    SetEntry(ReadTaskEntry(ws.tasks, row, ws.Time().Today()));
    // The cursor at the start of the notes, as the box shows their beginning.
    ui->memoNotes->moveCursor(QTextCursor::Start);
}

void TaskDialog::updateDueDateControls()
{
    const bool on = ui->chkNoDueDate->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->pckDate), static_cast<QWidget*>(ui->pckTime),
                       static_cast<QWidget*>(ui->cbRecurring), static_cast<QWidget*>(ui->chkAlarm)})
        w->setEnabled(on);
    ui->lblAt->setEnabled(on);
    // The alarm controls are refreshed as well, so SetEntry needs no call of its own for them.
    updateAlarmControls();
}

void TaskDialog::updateAlarmControls()
{
    const bool on = ui->chkAlarm->isChecked();
    ui->spinAlarm->setEnabled(on);
    ui->cbAlarmOptions->setEnabled(on);
    ui->lblBefore->setEnabled(on);
}

void TaskDialog::updateCompletion()
{
    // Only ticking sets the number. Lowering it from 100 to 50 unticks the box through
    // followCompletion, and the 50 must then stay.
    if (ui->checkDone->isChecked())
        ui->spinComplete->setValue(100);
}

void TaskDialog::followCompletion()
{
    // Ticking the box here runs updateCompletion, which sets the 100 that is already there; no
    // value changes, so the two handlers do not call each other endlessly.
    ui->checkDone->setChecked(ui->spinComplete->value() == 100);
}

void TaskDialog::accept()
{
    const TaskEntry e = Entry();
    const QString problem = TaskEntryProblem(e);
    // A faulty entry leaves the dialog open with everything typed still in it. The focus moves to
    // the name only when that box is empty.
    if (!problem.isEmpty()) {
        prompts.Ask(BoxKind::Error, Buttons::Ok, problem);
        if (e.name.isEmpty())
            ui->edittask->setFocus();
        return;
    }
    // Stored before the base class closes the dialog, so Result() is ready as soon as the caller
    // goes on. Cancel never gets here.
    okEntry = e;
    QDialog::accept();
}

void TaskDialog::openTaskSetup()
{
    if (!runSetup)
        return;
    const TaskEntry e = Entry();
    const TaskSetupState after =
        runSetup(*this, TaskSetupState{adding ? -1 : editedRow, e.project, e.assignee});
    // The row can come back as -1 when the task was deleted, while adding stays false. A new task
    // has no row to follow, so the returned one is ignored then.
    if (!adding)
        editedRow = after.editedRow;
    // The choices survive the set-up when their names do, following a rename.
    LoadNameLists(after.project, after.assignee);
}

void TaskDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("task"));
}

void TaskDialog::chooseAttachment()
{
    QFileDialog chooser(this);
    chooser.setFileMode(QFileDialog::ExistingFile);
    const QString current = ui->edAttach->text();
    if (!current.isEmpty())
        chooser.selectFile(current);
    // Cancelling, or ending with nothing selected, leaves the attachment as it was.
    if (ExecModal(runDialog, chooser) == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        ui->edAttach->setText(chooser.selectedFiles().first());
}

bool TaskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->edAttach) {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Qt sends a Drop only after the drag was accepted, so the same test decides here and
            // at the drop.
            if (!DroppedFile(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString file = DroppedFile(drop->mimeData());
            if (!file.isEmpty()) {
                ui->edAttach->setText(file);
                drop->acceptProposedAction();
                // Returning true stops the event here; the line edit would otherwise handle the
                // drop as well.
                return true;
            }
        }
    }
    // Other events, and drops with nothing usable in them, go on to their usual handling.
    return QDialog::eventFilter(watched, event);
}
