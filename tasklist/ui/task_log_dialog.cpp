/*
 * Shows the task log in a grid and edits it through the store's functions. A fresh showing loads
 * the log, prepares its rows and refills the model; selecting a line then fills the attachment and
 * preview boxes. An edit keeps one order: the store function changes the log, the change hook
 * hears of it, the model is refilled or emptied, and a line is selected again. The model holds a
 * line count and no texts of its own, so it must be told when the table changes.
 */
#include "tasklist/ui/task_log_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "platform/ui/shell_open.h"
#include "settings/keys.h"
#include "settings/ui/form_placement.h"
#include "store/data_files.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/workspace.h"
#include "ui_task_log_dialog.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>

LogTableModel::LogTableModel(const StringTable& log, QObject* parent)
    : QAbstractTableModel(parent)
    , log(log)
{
}

void LogTableModel::Refill()
{
    beginResetModel();
    // Row 0 is not counted, so 4 table rows give 3 lines. A log with nothing but row 0 gives 0,
    // raised to 1 so that there is still a line to select.
    rows = std::max(1, log.RowCount() - 1);
    endResetModel();
}

void LogTableModel::ShowEmptied()
{
    beginResetModel();
    rows = 1;
    endResetModel();
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LogViewColumns;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return LogViewText(log, index.column(), index.row() + 1);
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return LogViewHeading(section);
}

TaskLogDialog::TaskLogDialog(Workspace& ws, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TaskLogDialog>())
    , ws(ws)
    , prompts(prompts)
    , launcher([this](const QString& path) {
        // The desktop's opener answers a moment later; its failure is told then.
        OpenInDesktop(path, this, [this] {
            this->prompts.Tell(BoxKind::Error, MessageText(msg::LogAttachmentNotOpened));
        });
        // Reported as opened before the outcome is known, so runAttachment adds no second message
        // to the one above.
        return true;
    })
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    model = new LogTableModel(ws.taskLog, this);
    ui->LogGrid->setModel(model);
    ui->LogGrid->horizontalHeader()->setSectionsClickable(false);
    ui->LogGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->LogGrid->verticalHeader()->setDefaultSectionSize(ui->LogGrid->fontMetrics().height() + 6);
    ui->btnRun->setIcon(style()->standardIcon(QStyle::SP_FileIcon, nullptr, this));
    // Centred on the screen unless the user has placed it before.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::LogForm));
    ui->btnSearch->setEnabled(false);
    ui->btnPrint->setEnabled(false);

    // Must come after setModel: the view gets a new selection model there, and a connection to the
    // earlier one would hear nothing from the grid.
    connect(ui->LogGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TaskLogDialog::ShowSelected);
    connect(ui->btnDelRow, &QPushButton::clicked, this, &TaskLogDialog::deleteEntry);
    connect(ui->btnDelAll, &QPushButton::clicked, this, &TaskLogDialog::clearLog);
    connect(ui->btnMoveBack, &QPushButton::clicked, this, &TaskLogDialog::moveBack);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TaskLogDialog::search);
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] {
        if (printHook)
            printHook();
    });
    connect(ui->btnRun, &QToolButton::clicked, this, &TaskLogDialog::runAttachment);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TaskLogDialog::showHelp);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TaskLogDialog::~TaskLogDialog() = default;

void TaskLogDialog::SetFindHook(std::function<void()> hook)
{
    findHook = std::move(hook);
    ui->btnSearch->setEnabled(bool(findHook));
}

void TaskLogDialog::SetPrintHook(std::function<void()> hook)
{
    printHook = std::move(hook);
    ui->btnPrint->setEnabled(bool(printHook));
}

void TaskLogDialog::SetLauncher(std::function<bool(const QString&)> launch)
{
    launcher = std::move(launch);
}

void TaskLogDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Reload();
        // The list has its final width only once the dialog is laid out.
        QMetaObject::invokeMethod(this, &TaskLogDialog::FitNameColumn, Qt::QueuedConnection);
    }
}

void TaskLogDialog::Reload()
{
    QString error;
    if (!LoadTaskLog(ws, prompts, &error) && !error.isEmpty())
        prompts.Tell(BoxKind::Error, error);
    FillLogGrid();
    if (ws.LogRowToShow != -1)
        SelectLogRow(ws.LogRowToShow);
}

void TaskLogDialog::FillLogGrid()
{
    PrepareLogRows(ws.taskLog);
    model->Refill();
    SelectLogRow(1);
    ShowSelected();
    SetLogHeaders();
}

void TaskLogDialog::SetLogHeaders()
{
    QTableView* grid = ui->LogGrid;
    grid->resizeColumnsToContents();
    // Column 0 is left out: FitNameColumn sizes it last, from the final widths of the others.
    for (int c = 1; c < LogViewColumns; ++c)
        grid->setColumnWidth(c, grid->columnWidth(c) + 3);
    FitNameColumn();
}

void TaskLogDialog::FitNameColumn()
{
    // The name takes what the other columns leave.
    QTableView* grid = ui->LogGrid;
    int others = 0;
    for (int c = 1; c < LogViewColumns; ++c)
        others += grid->columnWidth(c);
    // With a viewport of 600 and 430 for the others the name gets 170. With a viewport of 400 it
    // would get -30, so it keeps 80 and the columns run past the viewport.
    grid->setColumnWidth(0, std::max(grid->viewport()->width() - others, 80));
}

void TaskLogDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitNameColumn();
}

int TaskLogDialog::SelectedLogRow() const
{
    const QModelIndex current = ui->LogGrid->currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

void TaskLogDialog::SelectLogRow(int row)
{
    // Rows outside the list, -1 among them, leave the selection as it is.
    if (row < 1 || row > model->rowCount())
        return;
    // SelectedLogRow reads the current cell and SelectedLogRows the selected rows, so both are
    // set.
    ui->LogGrid->setCurrentIndex(model->index(row - 1, 0));
    ui->LogGrid->selectRow(row - 1);
}

QList<int> TaskLogDialog::SelectedLogRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : ui->LogGrid->selectionModel()->selectedRows())
        rows.append(index.row() + 1);
    // The selection model promises no order, and moveBack relies on the first row being the
    // topmost.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TaskLogDialog::ShowSelected()
{
    const int row = SelectedLogRow();
    if (row >= 1)
        ws.taskLog.SetCurrentRow(row);
    ui->edAttach->setText(row >= 1 ? ws.taskLog.Cell(LogField::Attachment, row) : QString());
    ui->memoPreview->setPlainText(row >= 1 ? DecodeNotesText(ws.taskLog.Cell(LogField::Notes, row))
                                           : QString());
}

void TaskLogDialog::deleteEntry()
{
    const int row = SelectedLogRow();
    if (!DeleteLogRow(ws, prompts, row, write))
        return;
    if (changed)
        changed(msg::UndoDeleteLogEntry, false);
    model->Refill();
    SelectLogRow(std::min(row, model->rowCount()));
    ShowSelected();
    SetLogHeaders();
}

void TaskLogDialog::clearLog()
{
    if (!ClearTaskLog(ws, prompts, write))
        return;
    if (changed)
        changed(msg::UndoClearLog, false);
    // Refill would count the cleared rows, which are still in the table, and show a line for each.
    model->ShowEmptied();
    SelectLogRow(1);
    ShowSelected();
    SetLogHeaders();
}

void TaskLogDialog::moveBack()
{
    const QList<int> rows = SelectedLogRows();
    if (rows.isEmpty())
        return;
    if (MoveLogRowsBack(ws, prompts, rows, write).moved == 0)
        return;
    if (changed)
        changed(msg::UndoMoveBack, true);
    model->Refill();
    SelectLogRow(std::min(rows.first(), model->rowCount()));
    ShowSelected();
    SetLogHeaders();
}

void TaskLogDialog::search()
{
    if (!findHook)
        return;
    // Taken before Refill, whose model reset clears the grid's current line. With nothing selected
    // it is -1, which SelectLogRow ignores.
    const int before = SelectedLogRow();
    findHook();
    // The search may have dropped blank rows, which moves the rows after them.
    model->Refill();
    SelectLogRow(ws.LogRowToShow != -1 ? ws.LogRowToShow : std::min(before, model->rowCount()));
    // Used up here, or the next Reload would jump to this row again.
    ws.LogRowToShow = -1;
    ShowSelected();
}

void TaskLogDialog::runAttachment()
{
    const QString path = ui->edAttach->text();
    if (path.isEmpty())
        return;
    if (!launcher || !launcher(path))
        prompts.Tell(BoxKind::Error, MessageText(msg::LogAttachmentNotOpened));
}

void TaskLogDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("log"));
}

// QDialog sends accept, reject, Esc and the window's close button through here, so this one
// override covers them. The save runs before the base class hides the dialog.
void TaskLogDialog::done(int result)
{
    SaveTaskLogTold(ws, prompts, write);
    QDialog::done(result);
}
