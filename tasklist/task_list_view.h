#pragma once

#include <QTableView>

// The task list: a table view over the view table, drawn by the program.
class TaskListView : public QTableView {
    Q_OBJECT
public:
    explicit TaskListView(QWidget* parent = nullptr);
};
