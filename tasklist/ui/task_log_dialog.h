#pragma once

#include "store/dataset_write.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TaskLogDialog;
}
class Prompts;
class StringTable;
class Workspace;

// The viewer's list: row n shows task log row n + 1 (row 0 of the log is the placeholder),
// in the six columns with their display texts.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LogTableModel(const StringTable& log, QObject* parent = nullptr);

    // The list follows the table again: one line per row after the placeholder.
    void Refill();
    // A cleared log: its rows stay in the table, the list shows one empty line.
    void ShowEmptied();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const StringTable& log;
    int rows = 1;
};

// The task log viewer. It lives for the whole run and reloads the task log file at every
// showing, so it always shows the file's state; closing it, by any way, saves the log.
class TaskLogDialog : public QDialog {
    Q_OBJECT
public:
    TaskLogDialog(Workspace& ws, Prompts& prompts, QWidget* parent = nullptr);
    ~TaskLogDialog() override;

    // The find dialog in its task-log mode; the button stays disabled without one.
    void SetFindHook(std::function<void()> hook);
    // The report gallery; "Print..." stays disabled without one.
    void SetPrintHook(std::function<void()> hook);
    // How the task log file is written (the window's dataset session).
    void SetWrite(DatasetWrite w) { write = std::move(w); }
    // Told after each change of the task log: the undo step's name, and whether the task
    // table changed too.
    void SetChangeHook(std::function<void(int label, bool tasks)> hook)
    {
        changed = std::move(hook);
    }
    // Opens an attached file with the desktop's default action; false when that failed.
    void SetLauncher(std::function<bool(const QString&)> launch);

    // LoadTaskLog, FillLogGrid, and the row of LogRowToShow selected when it is set.
    void Reload();
    void FillLogGrid();
    void SetLogHeaders();
    // The task log row selected in the list (1 on), or -1.
    int SelectedLogRow() const;
    void SelectLogRow(int row);
    // The task log rows of the selected lines (1 on), in the list's order.
    QList<int> SelectedLogRows() const;

    void deleteEntry();
    void clearLog();
    void moveBack();
    void search();
    void runAttachment();
    void showHelp();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowSelected();
    void FitNameColumn();

    std::unique_ptr<Ui::TaskLogDialog> ui;
    Workspace& ws;
    Prompts& prompts;
    LogTableModel* model = nullptr;
    std::function<void()> findHook;
    std::function<void()> printHook;
    std::function<bool(const QString&)> launcher;
    DatasetWrite write;
    std::function<void(int, bool)> changed;
};
