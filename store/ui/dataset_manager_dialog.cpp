/*
 * Shows the datasets in a grid and edits a private copy of the list, loaded on creation. New,
 * Properties and Remove change that copy, then refill the grid and the start-up box from it, so
 * grid row r is list entry r between calls. Nothing reaches the dataset list file until done(),
 * which Exit and Open both pass through by way of reject() and accept(). The start-up choice goes
 * to the settings as soon as the user picks it, and again on closing.
 */
#include "store/ui/dataset_manager_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/ui/dataset_properties_dialog.h"
#include "ui_dataset_manager_dialog.h"

#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidgetItem>

DatasetManagerDialog::DatasetManagerDialog(SettingsStore& store, Prompts& prompts,
                                           const QString& activeName, ModalRunner runner,
                                           QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DatasetManagerDialog>())
    , store(store)
    , prompts(prompts)
    , runner(std::move(runner))
    , list(LoadDatasetList(store))
    , activeName(activeName)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::ManagerForm));
    ui->gridDatasets->setColumnWidth(0, 107);
    ui->gridDatasets->setColumnWidth(1, 160);
    ui->gridDatasets->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->gridDatasets->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    connect(ui->btnNew, &QPushButton::clicked, this, &DatasetManagerDialog::newDataset);
    connect(ui->btnProperties, &QPushButton::clicked, this, &DatasetManagerDialog::editProperties);
    connect(ui->btnRemove, &QPushButton::clicked, this, &DatasetManagerDialog::removeDataset);
    connect(ui->btnOpen, &QPushButton::clicked, this, &DatasetManagerDialog::openDataset);
    connect(ui->btnExit, &QPushButton::clicked, this, &DatasetManagerDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &DatasetManagerDialog::showHelp);
    // Only a choice of the user is stored, not the filling of the box.
    connect(ui->cbStartup, &QComboBox::activated, this, &DatasetManagerDialog::StoreStartupChoice);

    // The grid needs its rows before one can be selected, and both fills need the list loaded by
    // the initializer above.
    FillGrid();
    FillStartupChoice();
    // Start on the open dataset, else on the one chosen for start-up.
    int row = -1;
    // The name must match exactly here, and the loop ends at the first hit. With no open dataset
    // the test is skipped, so an entry with an empty name is not taken for it.
    for (int i = 0; i < int(list.size()) && row < 0; ++i) {
        if (!activeName.isEmpty() && list[i].Name == activeName)
            row = i;
    }
    if (row < 0)
        row = FindStartupDataset(list, store.Read(keys::StartupDataset));
    // With neither found the first row is used; on an empty list SelectRow ignores the 0.
    SelectRow(row < 0 ? 0 : row);
}

DatasetManagerDialog::~DatasetManagerDialog() = default;

// Rebuilds every row in list order, because the other methods use the grid's row number directly
// as an index into the list.
void DatasetManagerDialog::FillGrid()
{
    QTableWidget* grid = ui->gridDatasets;
    grid->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(list[r].Name));
        grid->setItem(r, 1, new QTableWidgetItem(QDir::toNativeSeparators(list[r].Folder)));
    }
}

// Gives -1 when the grid has no current row or the row lies outside the list, so callers need only
// test the sign before indexing.
int DatasetManagerDialog::SelectedRow() const
{
    const int row = ui->gridDatasets->currentRow();
    return row >= 0 && row < int(list.size()) ? row : -1;
}

// Out-of-range rows are ignored, so callers may pass -1 for an empty list.
void DatasetManagerDialog::SelectRow(int row)
{
    if (row >= 0 && row < int(list.size()))
        ui->gridDatasets->selectRow(row);
}

namespace {
// The start-up choice box: the dataset used last, asking at every start, then each dataset.
constexpr int UsedLastEntry = 0;
constexpr int AskEntry = 1;
constexpr int FirstDatasetEntry = 2;
}  // namespace

// Rebuilds the box from the list and selects the entry that matches the settings. Setting the
// index from code does not emit activated, so filling the box stores nothing.
void DatasetManagerDialog::FillStartupChoice()
{
    ui->gridDatasets->resizeColumnToContents(1);
    QComboBox* box = ui->cbStartup;
    box->clear();
    box->addItem(MessageText(msg::DatasetUsedLast));
    box->addItem(MessageText(msg::AskAtEveryStart));
    for (const DatasetEntry& e : list)
        box->addItem(e.Name);
    // Asking is the fallback: it stays selected when no name is stored or the stored name is no
    // longer in the list.
    int index = AskEntry;
    const QString stored = store.Read(keys::StartupDataset);
    if (StartupFollowsLastDataset(store)) {
        index = UsedLastEntry;
    } else if (!stored.isEmpty()) {
        // The search starts after the two fixed entries, so a stored name can only match a
        // dataset. With datasets Home and Work and "work" stored, it stops at index 3, which is
        // list entry 1.
        for (int i = FirstDatasetEntry; i < box->count() && index == AskEntry; ++i) {
            if (box->itemText(i).compare(stored, Qt::CaseInsensitive) == 0)
                index = i;
        }
    }
    box->setCurrentIndex(index);
}

// Turns the box's entry into two settings: a flag for following the last used dataset, and a name.
// Asking at every start is stored as the flag off with an empty name.
void DatasetManagerDialog::StoreStartupChoice()
{
    const int index = ui->cbStartup->currentIndex();
    SettingsBatch batch(store);
    store.Write(keys::StartupDatasetUsedLast, index == UsedLastEntry);
    // When no dataset is open, the name already stored is left as it is.
    if (index == UsedLastEntry) {
        // The open dataset is the one used last; at start-up the window names the one it opens.
        if (!activeName.isEmpty())
            store.Write(keys::StartupDataset, activeName);
    } else {
        store.Write(keys::StartupDataset,
                    index >= FirstDatasetEntry ? ui->cbStartup->currentText() : QString());
    }
}

// Edits the entry at `row`, or adds one when `row` is -1.
void DatasetManagerDialog::EditDataset(int row)
{
    // The dialog works on references to this list and to activeName, so its changes are already
    // here when it closes.
    DatasetPropertiesDialog properties(store, prompts, list, row, activeName, this);
    ExecModal(runner, properties);
    // A new entry is appended, so the last row is the one to select; the size is read after the
    // dialog has run for that reason.
    const int keep = row < 0 ? int(list.size()) - 1 : row;
    FillGrid();
    FillStartupChoice();
    SelectRow(keep);
}

void DatasetManagerDialog::newDataset()
{
    EditDataset(-1);
}

void DatasetManagerDialog::editProperties()
{
    const int row = SelectedRow();
    if (row >= 0)
        EditDataset(row);
}

// Takes the selected dataset off the list, and on Yes deletes its files first. No leaves the files
// on disk; any other answer changes nothing.
void DatasetManagerDialog::removeDataset()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // A copy, so its name and folder do not depend on the list entry removed below.
    const DatasetEntry entry = list[row];
    if (IsOpenDataset(entry, activeName)) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::OpenDatasetNotRemovable) + u'\n' +
                                           MessageText(msg::OpenAnotherFirst));
        return;
    }
    const Answer answer =
        prompts.Ask(BoxKind::Confirmation, Buttons::YesNoCancel,
                    MessageText(msg::ConfirmRemoveDataset) + entry.Name + u'?' + u'\n' +
                        MessageText(msg::RemoveYes) + u'\n' + MessageText(msg::RemoveNo) + u'\n' +
                        MessageText(msg::RemoveCancel));
    if (answer != Answer::Yes && answer != Answer::No)
        return;
    if (answer == Answer::Yes) {
        // Files in use end the removal with the entry still listed. NoFolder only warns, and the
        // entry is then removed as after Done.
        switch (RemoveDatasetFiles(entry.Folder, prompts)) {
        case FilesOutcome::InUse:
            prompts.Tell(BoxKind::Error, DatasetInUseText());
            return;
        case FilesOutcome::NoFolder:
            prompts.Tell(BoxKind::Warning, MessageText(msg::NothingDeletedRelativeFolder) +
                                               QDir::toNativeSeparators(entry.Folder));
            break;
        case FilesOutcome::Done:
            break;
        }
    }
    list.removeAt(row);
    FillGrid();
    FillStartupChoice();
    // The row that moved up takes the selection. Removing row 2 of three gives min(2, 1) = 1;
    // removing the only row gives -1, which selects nothing.
    SelectRow(std::min(row, int(list.size()) - 1));
}

void DatasetManagerDialog::openDataset()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // A dataset of an old list may lack a full folder: Properties gives it one.
    if (!IsFullFolderPath(list[row].Folder)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::FolderNotAbsolute));
        return;
    }
    // Set before accept(), since the caller reads Chosen() once the dialog has ended with
    // Accepted.
    chosen = list[row];
    accept();
}

void DatasetManagerDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("database"));
}

void DatasetManagerDialog::showEvent(QShowEvent* event)
{
    // Tells done() that the user has seen the manager, so closing it may write the list and the
    // start-up choice.
    shown = true;
    QDialog::showEvent(event);
    // Over the main window when it shows (at start-up it does not yet: the screen's middle),
    // wherever the manager was last.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry()
                       : screen()                  ? screen()->availableGeometry()
                                                   : QRect();
    // An invalid area means there is neither a visible owner nor a screen, and the window stays
    // where it is.
    if (area.isValid()) {
        // The frame's rectangle is centred, not the client area's, because move() places the
        // top-left corner of the frame.
        QRect place = frameGeometry();
        place.moveCenter(area.center());
        move(place.topLeft());
    }
}

void DatasetManagerDialog::done(int result)
{
    // A manager that was never shown (the start-up look-up) leaves the file alone.
    if (shown) {
        QString error;
        // A failed save is reported but does not keep the dialog open; the result is still passed
        // on below.
        if (!SaveDatasetList(list, &error)) {
            prompts.Tell(BoxKind::Error, MessageText(msg::DatasetListNotSaved) +
                                             QDir::toNativeSeparators(DatasetsFilePath()) + u'\n' +
                                             error);
        }
        // Stored again because removing a dataset may have changed the box without the user
        // touching it: if the removed one was the start-up choice, the box now shows asking.
        StoreStartupChoice();
    }
    QDialog::done(result);
}
