#pragma once

#include "tasklist/column_layout.h"
#include "tasklist/ui/view_look.h"

#include <QHash>
#include <QTableView>

#include <functional>
#include <memory>

class TaskListHeader;
class TaskListModel;
class Workspace;
struct ViewRebuild;

// The task list: a table view over the view table, drawn by the program. List row i draws
// view-table row i; the list keeps no text of its own.
class TaskListView : public QTableView {
    Q_OBJECT
public:
    explicit TaskListView(QWidget* parent = nullptr);
    ~TaskListView() override;

    // Ties the list to the workspace whose view table it shows, and reads its column layout,
    // font and colours from the workspace's settings. Called once, at window creation.
    void Attach(Workspace& ws);
    bool IsAttached() const { return ws != nullptr; }
    TaskListModel* ListModel() const { return listModel; }
    TaskListHeader* ListHeader() const { return listHeader; }
    const ViewColumnMap& ColumnMap() const;

    // Reads the "Font" and "Display" settings (font, row height, grid lines) with the colours,
    // the cursor and the marks: at creation, after the options dialog and a language change.
    void ApplyViewFont();
    // Columns from "VisibleColumns" and "ColumnsOrder"; widths stay per list position.
    void LoadColumnLayout();
    // Widths from "Columns" (at the first showing) and back (at exit).
    void LoadColumnWidths();
    void SaveColumnWidths();
    QList<int> ColumnWidths() const;
    // Repaints the header (its captions follow the filter and the sort marks the order).
    void RepaintHeader();
    // Fits the columns to the view's texts; the task name takes the rest of the width.
    void autosizeColumns();
    // While on, a change of the list's width autosizes the columns when "Autosize" is on.
    void SetAutosizeOnResize(bool on) { autosizeOnResize = on; }

    // Measures texts in the list's font, for RebuildView.
    TextMeasure Measure() const;
    // The width of the completion column in the list's font.
    int CompletionWidth() const;
    // Runs `rebuild` (RebuildView) inside the model's reset; the list then takes the view's
    // row count and repaints. Its current row, with its selection, and the scroll position
    // stay where they were (the last row when the view got shorter), or the current row goes
    // to the top when the rebuild moved the new task there. Returns the current row.
    int RebuildAndShow(const std::function<ViewRebuild()>& rebuild);
    // Makes a row current (the same as the user selecting it).
    void SelectRow(int row);
    int CurrentRow() const;

Q_SIGNALS:
    // A header cell was clicked: the column kind it shows.
    void HeaderClicked(ColumnKind kind);
    // The current row changed, by the user or by code. The view table's current row and
    // SelectedViewRow already follow it.
    void CurrentRowChanged(int row);
    // The left button was released over the completion column (the check command).
    void CompletionClicked(int row);
    // The right button was released: the row under the pointer (the last row below the rows)
    // has become current.
    void RowRightClicked(int row, const QPoint& globalPos);
    // A double click (the edit command).
    void EditRequested(int row);
    // Del was pressed in the list (the delete command, which asks first).
    void DeleteRequested(int row);
    // The user dragged a column border.
    void ColumnsResized();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CurrentChanged(const QModelIndex& current);
    void SectionResized(int column, int oldWidth, int newWidth);
    void SetWidths(const QList<int>& widths);
    int ShowCurrentRow(const ViewRebuild& rebuild, int row);

    Workspace* ws = nullptr;
    TaskListModel* listModel = nullptr;
    TaskListHeader* listHeader = nullptr;
    class CellPainter;
    CellPainter* painter = nullptr;
    ViewLook look;
    // The widths measured in the list's font, kept from one rebuild to the next: the same dates,
    // times and names are measured after every command. Emptied when the font changes.
    mutable std::shared_ptr<QHash<QString, int>> measured;
    bool loadingWidths = false;
    bool autosizeOnResize = false;
};
