#pragma once

#include "tasklist/column_layout.h"

#include <QAbstractTableModel>

class Workspace;

// The list's rows are the view table's rows: nothing is copied, every cell is read from
// the table when it is drawn or asked for. For screen readers the completion column tells a
// completed task by its checked state and the task name what the row's colour and marks show.
class TaskListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TaskListModel(Workspace& ws, QObject* parent = nullptr);

    Workspace& Work() const { return ws; }
    const ViewColumnMap& ColumnMap() const { return map; }
    void SetColumnMap(const ViewColumnMap& columns);
    // Around a rebuild of the view table, as Qt's models must: the views are told before the
    // table changes and again once it has.
    void BeginRebuild();
    void EndRebuild();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    bool IsCompleted(int row) const;
    QString CompletionText(int row) const;
    QString RowDescription(int row) const;

    Workspace& ws;
    ViewColumnMap map;
    int rows = 1;
};
