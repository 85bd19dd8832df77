/*
 * Hands the view table to Qt as a read-only table model: rows come from ws.view, column kinds from
 * the column map, and texts are made on request by ViewCellText. The row count is a copy taken
 * while a model reset is open, so the count Qt sees changes together with the reset. Code that
 * rebuilds the view table has to do it between BeginRebuild and EndRebuild.
 */
#include "tasklist/ui/task_list_model.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/workspace.h"
#include "tasklist/view_builder.h"

TaskListModel::TaskListModel(Workspace& ws, QObject* parent)
    : QAbstractTableModel(parent)
    , ws(ws)
    , rows(ws.view.RowCount())
{
}

void TaskListModel::SetColumnMap(const ViewColumnMap& columns)
{
    // The map can change both the number of columns and the kind behind an index, so it is swapped
    // inside a reset.
    beginResetModel();
    map = columns;
    rows = ws.view.RowCount();
    endResetModel();
}

void TaskListModel::BeginRebuild()
{
    beginResetModel();
}

void TaskListModel::EndRebuild()
{
    // Read after the table has its new rows and before the reset closes, because the views ask for
    // rowCount as soon as it does.
    rows = ws.view.RowCount();
    endResetModel();
}

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int TaskListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : map.count;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    // Checked against the table itself and not the copied count, so a row past the end of a
    // shortened table gives an empty value.
    if (!index.isValid() || index.row() >= ws.view.RowCount())
        return QVariant();
    const int row = index.row();
    const ColumnKind kind = map.KindAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return ViewCellText(ws.view, row, kind);
    case Qt::CheckStateRole:
        if (kind != ColumnKind::Completed)
            return QVariant();
        return IsCompleted(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        return kind == ColumnKind::Completed ? CompletionText(row) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return kind == ColumnKind::TaskName ? RowDescription(row) : QVariant();
    default:
        return QVariant();
    }
}

bool TaskListModel::IsCompleted(int row) const
{
    return TaskRecord(ws.view, row).completed();
}

QString TaskListModel::CompletionText(int row) const
{
    // The check mark and the percentage in words; a screen reader adds the checked state.
    if (IsCompleted(row))
        return MessageText(msg::AccessCompleted);
    const QString percent = ViewCellText(ws.view, row, ColumnKind::Completed);
    // An empty cell text counts as not completed; other text is spoken in front of the percent
    // words.
    return percent.isEmpty() ? MessageText(msg::AccessNotCompleted)
                             : percent + MessageText(msg::AccessPercentCompleted);
}

QString TaskListModel::RowDescription(int row) const
{
    // What the row's colour and marks show, as the list draws them.
    const StringTable& view = ws.view;
    const SettingsStore& store = ws.Store();
    QStringList parts;
    switch (ReadPriorityLevel(view.Cell(TaskField::Priority, row))) {
    case PriorityLevel::High:
        parts.append(MessageText(msg::AccessHighPriority));
        break;
    case PriorityLevel::Medium:
        parts.append(MessageText(msg::AccessMediumPriority));
        break;
    case PriorityLevel::Low:
        parts.append(MessageText(msg::AccessLowPriority));
        break;
    case PriorityLevel::None:
        break;
    }
    if (store.Read(keys::Overdue) && IsTaskOverdue(view.Cell(TaskField::Due, row), ws.Time()))
        parts.append(MessageText(msg::AccessOverdue));
    if (store.Read(keys::NotesMarks)) {
        if (!view.Cell(TaskField::Notes, row).isEmpty())
            parts.append(MessageText(msg::AccessHasNotes));
        if (!view.Cell(TaskField::Attachment, row).isEmpty())
            parts.append(MessageText(msg::AccessHasAttachment));
    }
    // A high-priority overdue task with notes gives three phrases in that order; a task with
    // nothing to tell gives an empty text.
    return parts.join(QStringLiteral(", "));
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // The completion column draws no caption, but a screen reader names it.
    if (role == Qt::AccessibleTextRole)
        return ColumnCaption(map.KindAt(section));
    // The test is on position 0: the completion column is taken to be the first, as the list's
    // painting and widths take it too.
    if (role != Qt::DisplayRole || section == 0)
        return QVariant();
    return ColumnCaption(map.KindAt(section));
}
