#pragma once

#include <QHeaderView>
#include <QPixmap>

class Workspace;

// The list's header: the captions of the column kinds, bold while the list is filtered on
// a column, and the sort marks (the level digit of the three-level sort and a direction picture).
class TaskListHeader : public QHeaderView {
    Q_OBJECT
public:
    TaskListHeader(Workspace& ws, QWidget* parent = nullptr);

    void SetSortMarksShown(bool shown);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    Workspace& ws;
    bool sortMarks = true;
    QPixmap ascending;
    QPixmap descending;
};
