#include "exchange/ui/import_preview.h"

#include "exchange/import_rows.h"
#include "store/string_table.h"

ImportPreviewModel::ImportPreviewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ImportPreviewModel::SetRows(const StringTable* newRows)
{
    beginResetModel();
    rows = newRows;
    columns = rows ? ImportColumnCount(*rows) : 0;
    endResetModel();
}

QString ImportPreviewModel::Cell(int line, int column) const
{
    if (!rows || line < 0 || line >= rows->RowCount())
        return QString();
    return rows->Cell(column, line);
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !rows)
        return 0;
    // The heading line is no row; max keeps an empty table at 0 instead of -1.
    return std::max(0, rows->RowCount() - 1);
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return Cell(index.row() + 1, index.column());
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return Cell(0, section);
    return section + 2;  // the line of the file
}
