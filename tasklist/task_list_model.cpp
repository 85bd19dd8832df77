/*
 * Serves the workspace's MirrorGrid to the view as a flat, read-only table. The member rows is the
 * count the view was last told; after a rebuild it can differ from MirrorGrid until Rebuilt or
 * SetColumnMap brings it up to date.
 */
#include "tasklist/task_list_model.h"

#include "store/workspace.h"

TaskListModel::TaskListModel(Workspace& ws, QObject* parent)
    : QAbstractTableModel(parent)
    , ws(ws)
    , rows(ws.MirrorGrid.RowCount())
{
}

void TaskListModel::SetColumnMap(const ViewColumnMap& columns)
{
    beginResetModel();
    map = columns;
    rows = ws.MirrorGrid.RowCount();
    endResetModel();
}

void TaskListModel::Rebuilt()
{
    // The rows' texts all changed; only the count needs telling apart, the view repaints.
    const int now = ws.MirrorGrid.RowCount();
    // The count must change between the begin and end calls. Going from 10 rows to 7 removes rows
    // 7 to 9; going from 5 to 8 inserts rows 5 to 7.
    if (now > rows) {
        beginInsertRows(QModelIndex(), rows, now - 1);
        rows = now;
        endInsertRows();
    } else if (now < rows) {
        beginRemoveRows(QModelIndex(), now, rows - 1);
        rows = now;
        endRemoveRows();
    }
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, map.count - 1));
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
    // Checked against the live table, not rows, because MirrorGrid may already be shorter while
    // Rebuilt has yet to run.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= ws.MirrorGrid.RowCount())
        return QVariant();
    return ViewCellText(ws.MirrorGrid, index.row(), map.KindAt(index.column()));
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section == 0)
        return QVariant();
    return ColumnCaption(map.KindAt(section));
}
