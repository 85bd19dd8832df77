/*
 * Walks the user from choosing a file to a finished import, with nextPage acting on the notebook
 * page shown. For a delimited file OpenFile fills fileRows, the preview model reads them,
 * matchField and unmatchField edit fieldColumnMap, and ImportPairs applies that map. A calendar
 * file is imported by OpenFile itself and goes straight to the Finish page. Both ways write into
 * the copy that Target() makes, so the table handed in stays as it is and the caller takes the
 * result.
 */
#include "exchange/ui/import_wizard.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "exchange/delimited.h"
#include "exchange/icalendar.h"
#include "exchange/ui/import_preview.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/string_table.h"
#include "ui_import_wizard.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>

#include <new>

namespace {
constexpr int FieldRole = Qt::UserRole;         // Source and match entries: the task field
constexpr int ColumnRole = Qt::UserRole + 1;    // List and match entries: the file column
constexpr int ListTextRole = Qt::UserRole + 2;  // match entries: the List entry they came from

const QString ColumnSeparator = QStringLiteral(" - ");
const QString PairSeparator = QStringLiteral(" >> ");

// Preview columns are as wide as their first lines need, within limits: measuring every line
// of a large file would keep the wizard from showing it at once.
constexpr int MeasuredLines = 100;
constexpr int MinColumnWidth = 48;
constexpr int MaxColumnWidth = 320;
}  // namespace

ImportWizard::ImportWizard(const StringTable& tasks, SettingsStore& store, Prompts& prompts,
                           const TimeSource& time, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ImportWizard>())
    , tasks(tasks)
    , prompts(prompts)
    , time(time)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::ImportForm));
    // Fields are known by their place in the form's list, whatever the language shows.
    for (int i = 0; i < ui->Source->count(); ++i) {
        fieldNames.append(ui->Source->item(i)->text());
        // This number is later cast to ImportField, so the order of the form's list must follow
        // that enumeration. fieldNames is indexed by the same number.
        ui->Source->item(i)->setData(FieldRole, i);
    }
    ui->cbDelimiter->setCurrentIndex(0);
    preview = new ImportPreviewModel(this);
    ui->Grid->setModel(preview);
    // A fixed height spares the view from measuring rows, which would be slow for a large file.
    ui->Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(ui->btnNext, &QPushButton::clicked, this, &ImportWizard::nextPage);
    connect(ui->btnBack, &QPushButton::clicked, this, &ImportWizard::previousPage);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnMatch, &QPushButton::clicked, this, &ImportWizard::matchField);
    connect(ui->btnUnMatch, &QPushButton::clicked, this, &ImportWizard::unmatchField);
    connect(ui->btnBrowse, &QToolButton::clicked, this, &ImportWizard::chooseFile);
    // The preview shows where the chosen first data row is (line 1 is the headings).
    connect(ui->se, &QSpinBox::valueChanged, this, [this](int line) {
        const QModelIndex row = preview->index(line - 2, 0);
        if (row.isValid()) {
            ui->Grid->selectRow(row.row());
            ui->Grid->scrollTo(row);
        } else {
            ui->Grid->clearSelection();
        }
    });
}

// Defined here because the unique_ptr needs the complete Ui::ImportWizard to delete it, and the
// header only declares that class.
ImportWizard::~ImportWizard() = default;

std::optional<QChar> ImportWizard::ChosenSeparator() const
{
    // An entry counts as chosen when the box shows its text; other typed text chooses none.
    const int index =
        ui->cbDelimiter->findText(ui->cbDelimiter->currentText(), Qt::MatchFixedString);
    // The index decides, so the entries of the box must stay in this order: TAB first, semicolon
    // second. Text that matches no entry gives -1 and falls through to nullopt.
    if (index == 0)
        return TabSeparator;
    if (index == 1)
        return SemicolonSeparator;
    return std::nullopt;
}

void ImportWizard::chooseFile()
{
    const QString start =
        ui->fe->text().isEmpty() ? QString() : QFileInfo(ui->fe->text()).absolutePath();
    const QString filters = MessageText(msg::ImportFilesType) +
                            QStringLiteral(" (*.txt *.csv *.tab *.tsv *.ics);;") +
                            MessageText(msg::AllFilesType) + QStringLiteral(" (*)");
    const QString path =
        QFileDialog::getOpenFileName(this, MessageText(msg::ImportDialogTitle), start, filters);
    // A cancelled dialog returns an empty path, and the earlier choice then stays.
    if (!path.isEmpty())
        ui->fe->setText(path);
}

bool ImportWizard::OpenFile()
{
    const QString path = ui->fe->text().trimmed();
    const std::optional<QChar> separator = ChosenSeparator();
    QFile file(path);
    // An empty path skips this test and the calendar one, and ends at the warning below that asks
    // for a file.
    if (!path.isEmpty() && !file.open(QIODevice::ReadOnly)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::ImportFileNotRead) + file.errorString());
        return false;
    }
    // peek leaves the read position alone, so either reader still starts at the first byte. This
    // comes before the separator test because a calendar needs no delimiter.
    if (!path.isEmpty() && IsICalendarFile(path, file.peek(64))) {
        // A calendar carries its own fields: no columns to pair. It is read one to-do at a
        // time, never whole.
        const CalendarImport calendar = ImportICalendarFile(Target(), file);
        if (!calendar.read.problem.isEmpty()) {
            prompts.Tell(BoxKind::Error, calendar.read.problem);
            return false;
        }
        if (file.error() != QFileDevice::NoError) {
            prompts.Tell(BoxKind::Error, MessageText(msg::ImportFileNotRead) + file.errorString());
            return false;
        }
        if (!calendar.read.readable) {
            prompts.Tell(BoxKind::Error, MessageText(msg::NoCalendarInFile) + path);
            return false;
        }
        imported = calendar.added;
        // With 3 tasks added and 2 updated the summary shows 5. updatedTasks is kept apart so that
        // ChangedTasks() is also true for a calendar that only updates.
        imported.tasks += calendar.updated;  // the summary's first line: all tasks read
        updatedTasks = calendar.updated;
        ShowFinish(CalendarImportSummary(calendar));
        return true;
    }
    if (path.isEmpty() || !separator) {
        ui->btnBack->setEnabled(false);
        prompts.Tell(BoxKind::Warning, MessageText(msg::ChooseImportFile));
        return false;
    }
    // The model points into fileRows, so it is detached before the table is replaced and attached
    // again once reading has succeeded. After a failed read the preview stays empty.
    preview->SetRows(nullptr);
    fileRows = StringTable();
    QString error;
    if (!ReadImportRows(file, *separator, fileRows, &error)) {
        prompts.Tell(BoxKind::Error, MessageText(msg::ImportFileNotRead) + error);
        return false;
    }
    preview->SetRows(&fileRows);
    const QFontMetrics metrics = ui->Grid->fontMetrics();
    for (int c = 0; c < preview->columnCount(); ++c) {
        int width = metrics.horizontalAdvance(preview->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < std::min(MeasuredLines, preview->rowCount()); ++r)
            width = std::max(width, metrics.horizontalAdvance(fileRows.Cell(c, r + 1)));
        // The 16 extra pixels keep text off the cell edges: a text 20 wide gives 36, raised to 48,
        // and one 400 wide gives 416, cut to 320.
        ui->Grid->setColumnWidth(c, std::clamp(width + 16, MinColumnWidth, MaxColumnWidth));
    }
    ui->Notebook->setCurrentWidget(ui->grid);
    ui->btnBack->setEnabled(true);
    return true;
}

void ImportWizard::FillColumnList()
{
    // The page can be reached again through Back, and without clearing, the columns would be
    // listed twice.
    ui->List->clear();
    for (int c = 0; c < preview->columnCount(); ++c) {
        // The number in front tells columns with equal headings apart: column 3 headed When shows
        // as "3 - When". Given the list as its parent, the item adds itself at the end and is
        // owned by it.
        auto* item = new QListWidgetItem(QString::number(c) + ColumnSeparator + fileRows.Cell(c, 0),
                                         ui->List);
        item->setData(ColumnRole, c);
    }
}

void ImportWizard::AddSourceField(int field)
{
    auto* item = new QListWidgetItem(fieldNames.value(field), ui->Source);
    item->setData(FieldRole, field);
}

void ImportWizard::ShowFinish(const QStringList& summary)
{
    QStringList lines = {MessageText(msg::TasksImported) + QString::number(imported.tasks)};
    lines += summary;
    ui->lblSummary->setText(lines.join(u'\n'));
    // The import is already in the result here, so stepping back or cancelling is closed off, and
    // Next becomes the button that accepts.
    ui->btnBack->setEnabled(false);
    ui->btnCancel->setEnabled(false);
    ui->btnNext->setText(MessageText(msg::FinishButton));
    ui->Notebook->setCurrentWidget(ui->Finish);
}

void ImportWizard::nextPage()
{
    QWidget* page = ui->Notebook->currentWidget();
    if (page == ui->start) {
        // A file too large for the memory left is told, and the wizard stays where it was.
        try {
            // The return value is not needed: OpenFile changes the page itself when it succeeds
            // and leaves it alone when it fails.
            OpenFile();
        } catch (const std::bad_alloc&) {
            preview->SetRows(nullptr);
            fileRows = StringTable();
            prompts.Tell(BoxKind::Error, MessageText(msg::ImportOutOfMemory));
        }
    } else if (page == ui->grid) {
        FillColumnList();
        ui->Notebook->setCurrentWidget(ui->columns);
    } else if (page == ui->columns) {
        ImportPairs();
    } else {
        accept();
    }
}

StringTable ImportWizard::TakeResult()
{
    // Without an import the caller gets a copy of the table handed in.
    if (!result)
        return tasks;
    StringTable taken = std::move(*result);
    // A moved-from optional still holds a value, so it is emptied here; Result() then falls back
    // to the table handed in.
    result.reset();
    return taken;
}

StringTable& ImportWizard::Target()
{
    // The copy is made once, and later calls return the same one, so tasks must stay alive at
    // least until then.
    if (!result)
        result = tasks;
    return *result;
}

void ImportWizard::ImportPairs()
{
    try {
        imported = ImportRows(Target(), fileRows, ui->se->value(), fieldColumnMap, time.Today());
    } catch (const std::bad_alloc&) {
        // The task table is as it was: the user may free memory and try again.
        prompts.Tell(BoxKind::Error, MessageText(msg::ImportOutOfMemory));
        // Leaving before ShowFinish keeps the columns page and its pairs, so Next can run the
        // import again.
        return;
    }
    ShowFinish({});
}

void ImportWizard::previousPage()
{
    const int index = ui->Notebook->currentIndex();
    // Going back by index relies on the notebook holding its pages in the order they are visited.
    if (index > 0)
        ui->Notebook->setCurrentIndex(index - 1);
    if (ui->Notebook->currentWidget() == ui->start)
        ui->btnBack->setEnabled(false);
}

void ImportWizard::matchField()
{
    QListWidgetItem* field = ui->Source->currentItem();
    QListWidgetItem* column = ui->List->currentItem();
    // An item can be current without being selected, so both are tested, and a pair takes a
    // visible choice in each list.
    if (!field || !column || !field->isSelected() || !column->isSelected())
        return;
    const int f = field->data(FieldRole).toInt();
    const int c = column->data(ColumnRole).toInt();
    fieldColumnMap[ImportField(f)] = c;
    auto* pair =
        new QListWidgetItem(column->text() + PairSeparator + fieldNames.value(f), ui->match);
    pair->setData(FieldRole, f);
    pair->setData(ColumnRole, c);
    // The pair's own text joins column and field, so the column's part is kept separately for
    // unmatchField to restore.
    pair->setData(ListTextRole, column->text());
    // Deleting an item also takes it out of its list, so a field or column in a pair can't be
    // paired twice. Its text and data must be read before this.
    delete column;
    delete field;
    ClearChoice();
}

void ImportWizard::unmatchField()
{
    QListWidgetItem* pair = ui->match->currentItem();
    if (!pair || !pair->isSelected())
        return;
    // Both entries go back to the end of their lists.
    const int f = pair->data(FieldRole).toInt();
    AddSourceField(f);
    // A negative column marks the field as unpaired, as in the map the wizard starts with.
    fieldColumnMap[ImportField(f)] = -1;
    auto* column = new QListWidgetItem(pair->data(ListTextRole).toString(), ui->List);
    column->setData(ColumnRole, pair->data(ColumnRole));
    // The pair goes last, since the restored column entry is built from its data.
    delete pair;
    ClearChoice();
}

void ImportWizard::ClearChoice()
{
    // The lists would otherwise select the neighbours of what went, ready for a pair nobody chose.
    for (QListWidget* list : {ui->Source, ui->List, ui->match}) {
        list->clearSelection();
        // Clearing the selection leaves the current item in place, so that is reset as well.
        list->setCurrentRow(-1);
    }
}
