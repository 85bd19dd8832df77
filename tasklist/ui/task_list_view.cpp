/*
 * Shows the view table as a list: Attach joins model, header and cell painter to a workspace, and
 * the painter then reads texts and colours from the table and the loaded look. A change of the
 * current row runs from the selection model through CurrentChanged, which updates the workspace
 * before it emits CurrentRowChanged. Mouse and key events become signals that carry a row, and the
 * commands behind them are left to the receivers. Rebuilds of the table go through RebuildAndShow,
 * which keeps the current row and the scroll position across the model reset. The flag
 * loadingWidths separates widths set by code from a border dragged by the user.
 */
#include "tasklist/ui/task_list_view.h"

#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/workspace.h"
#include "tasklist/ui/task_list_header.h"
#include "tasklist/ui/task_list_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {
constexpr int TextLeft = 2;
constexpr int TextTop = 2;
constexpr int CheckLeft = 4;

QColor PriorityColor(const RowColors& colors, QStringView priority)
{
    switch (ReadPriorityLevel(priority)) {
    case PriorityLevel::High:
        return colors.high;
    case PriorityLevel::Medium:
        return colors.medium;
    case PriorityLevel::Low:
        return colors.low;
    case PriorityLevel::None:
        break;
    }
    // A task without a priority level ends up here, outside the switch.
    return colors.other;
}

}  // namespace

// Draws every cell from the view table at paint time.
class TaskListView::CellPainter : public QStyledItemDelegate {
public:
    explicit CellPainter(TaskListView* view)
        : QStyledItemDelegate(view)
        , view(view)
        , leaf(NotesMarkPicture())
        , clip(AttachmentMarkPicture())
        , both(BothMarksPicture())
        , checkFont(CheckMarkFont())
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const Workspace& ws = *view->ws;
        // The code below reads the table cell by cell, so a paint that arrives while the view is
        // being refreshed draws nothing.
        if (ws.ViewRefreshing)
            return;
        const ViewLook& look = view->look;
        const StringTable& rows = ws.view;
        const int row = index.row();
        const int column = index.column();
        const QRect r = option.rect;
        const QPalette& palette = option.palette;
        // The selected row is the workspace's and not the state in the style option, so
        // SelectedViewRow must be set before the repaint, as CurrentChanged does.
        const bool selected = row == ws.SelectedViewRow;
        // Palette highlight colours belong to the default cursor; with a cursor colour from the
        // settings the row keeps priority colours, taken from the onCursor set.
        const bool highlighted = selected && look.defaultCursor;
        const RowColors& colors = selected ? look.onCursor : look.onBase;

        // The painter is shared by all cells of one paint, so clip, font and pen are put back by
        // the restore at the end.
        p->save();
        p->setClipRect(r);
        p->fillRect(r, selected ? (look.defaultCursor
                                       ? palette.color(QPalette::Active, QPalette::Highlight)
                                       : look.cursor)
                                : palette.color(QPalette::Base));
        const QString& completion = rows.Cell(TaskField::Completion, row);
        const bool completed = TaskRecord(rows, row).completed();
        // Column 0 shows a check mark for a completed task and nothing for an empty or "0"
        // completion. An open task with "40" goes to the other branch and has its cell text drawn.
        if (column == 0 &&
            (completed || completion.isEmpty() || completion == QLatin1String("0"))) {
            if (completed) {
                p->setFont(checkFont);
                p->setPen(highlighted ? look.checkOnHighlight : colors.check);
                p->drawText(QRect(r.left() + CheckLeft, r.top(), r.width() - CheckLeft, r.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(CheckMarkGlyph)));
            }
        } else {
            DrawText(p, r, rows, row, column, completed, highlighted ? nullptr : &colors, palette);
            // Drawn after the text, so that the marks cover the end of a long name instead of
            // being covered by it. The test goes by position 1, not by column kind.
            if (look.notesMarks && column == 1)
                DrawMarks(p, r, rows, row);
        }
        DrawGridLines(p, r, option);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(15, view->look.rowHeight);
    }

private:
    // `colors` is none for a row in the highlight colours.
    void DrawText(QPainter* p, const QRect& r, const StringTable& rows, int row, int column,
                  bool completed, const RowColors* colors, const QPalette& palette) const
    {
        const Workspace& ws = *view->ws;
        const ViewLook& look = view->look;
        QFont font = look.font;
        font.setStrikeOut(completed);
        p->setFont(font);
        QColor color = !colors ? palette.color(QPalette::Active, QPalette::HighlightedText)
                               : PriorityColor(*colors, rows.Cell(TaskField::Priority, row));
        // Overdue wins over the priority colour, but not in the highlight colours, where `colors`
        // is null and the text keeps the palette's highlighted colour.
        if (colors && look.markOverdue && IsTaskOverdue(rows.Cell(TaskField::Due, row), ws.Time()))
            color = colors->overdue;
        p->setPen(color);
        const ColumnKind kind = view->listModel->ColumnMap().KindAt(column);
        p->drawText(QRect(r.left() + TextLeft, r.top() + TextTop, r.width() - TextLeft,
                          r.height() - TextTop),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    ViewCellText(rows, row, kind));
    }

    // The marks sit over the end of the task name.
    void DrawMarks(QPainter* p, const QRect& r, const StringTable& rows, int row) const
    {
        const bool notes = !rows.Cell(TaskField::Notes, row).isEmpty();
        const bool attachment = !rows.Cell(TaskField::Attachment, row).isEmpty();
        // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge.
        // A cell at x 0 with width 100 gives 100: the leaf alone starts at 89, the clip or the
        // double picture at 80.
        const int right = r.right() + 1;
        if (notes && attachment)
            p->drawPixmap(right - 20, r.top() + 1, both);
        else if (notes)
            p->drawPixmap(right - 11, r.top() + 1, leaf);
        else if (attachment)
            p->drawPixmap(right - 20, r.top() + 1, clip);
    }

    void DrawGridLines(QPainter* p, const QRect& r, const QStyleOptionViewItem& option) const
    {
        const ViewLook& look = view->look;
        if (!look.verticalLines && !look.horizontalLines)
            return;
        const int gridHint =
            view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view);
        // The style hint returns the colour packed in an int, hence the cast before it is
        // unpacked.
        p->setPen(QColor::fromRgba(unsigned(gridHint)));
        if (look.verticalLines)
            p->drawLine(r.topRight(), r.bottomRight());
        if (look.horizontalLines)
            p->drawLine(r.bottomLeft(), r.bottomRight());
    }

    TaskListView* view;
    QPixmap leaf, clip, both;
    QFont checkFont;
};

TaskListView::TaskListView(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing does not happen in the cells: a double click only emits EditRequested.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling per item makes the scroll bar's value count rows, so the value RebuildAndShow
    // saves still means the same place after a rebuild.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Qt's grid is off because CellPainter draws the lines, vertical and horizontal switched
    // separately.
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
}

// The model, the header and the cell painter are QObject children of the view and are deleted with
// it.
TaskListView::~TaskListView() = default;

void TaskListView::Attach(Workspace& workspace)
{
    // A second call does nothing: the list stays with its first workspace.
    if (ws)
        return;
    ws = &workspace;
    listModel = new TaskListModel(workspace, this);
    listHeader = new TaskListHeader(workspace, this);
    listHeader->setStretchLastSection(false);
    listHeader->setMinimumSectionSize(ColumnMinimumWidth(ColumnKind::TaskName));
    // The header keeps the window's font when the list takes the one of the settings.
    listHeader->setFont(QApplication::font(listHeader));
    setHorizontalHeader(listHeader);
    painter = new CellPainter(this);
    setItemDelegate(painter);
    setModel(listModel);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the wrong object.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { CurrentChanged(current); });
    // Listeners get the column kind, so they need not know the order in which the columns stand.
    connect(listHeader, &QHeaderView::sectionClicked, this,
            [this](int column) { Q_EMIT HeaderClicked(ColumnMap().KindAt(column)); });
    connect(listHeader, &QHeaderView::sectionResized, this, &TaskListView::SectionResized);
    // The look comes first, because the completion column's width, set while the layout loads, is
    // measured in its font.
    ApplyViewFont();
    LoadColumnLayout();
}

const ViewColumnMap& TaskListView::ColumnMap() const
{
    // Before Attach there is no model; the static empty map gives the returned reference something
    // lasting to point to.
    static const ViewColumnMap none;
    return listModel ? listModel->ColumnMap() : none;
}

void TaskListView::ApplyViewFont()
{
    if (!ws)
        return;
    look = LoadViewLook(ws->Store(), palette());
    setFont(look.font);
    // The cached widths belong to the old font. A measuring function handed out earlier keeps its
    // own font metrics and cache, so it stays consistent in itself.
    measured.reset();
    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    // All rows have this one height; autosizeColumns relies on it when it works out the height of
    // the list.
    rowsHeader->setDefaultSectionSize(look.rowHeight);
    listHeader->SetSortMarksShown(look.sortMarks);
    if (listModel->columnCount() > 0) {
        // Without the flag SectionResized would take this for a drag and emit ColumnsResized.
        loadingWidths = true;
        setColumnWidth(0, CompletionWidth());
        loadingWidths = false;
    }
    viewport()->update();
}

void TaskListView::LoadColumnLayout()
{
    if (!ws)
        return;
    const ViewColumnMap map = ::LoadColumnLayout(ws->Store());
    // Widths stay with the list positions until the columns are autosized or dragged.
    QList<int> widths = ColumnWidths();
    // The current widths were read just above, before the map changes the number of columns.
    listModel->SetColumnMap(map);
    listHeader->setSectionResizeMode(0, QHeaderView::Fixed);
    // Growing the list pads it with zeros, which the loop replaces by the minimum of the kind.
    // Going from 4 columns to 6, positions 4 and 5 get their minimum and the first four keep their
    // widths.
    widths.resize(map.count);
    for (int c = 0; c < map.count; ++c) {
        if (widths[c] <= 0)
            widths[c] = ColumnMinimumWidth(map.kinds[c]);
    }
    SetWidths(widths);
}

void TaskListView::LoadColumnWidths()
{
    // The stored widths are looked up through the current map, so the column layout has to be
    // loaded before.
    if (ws)
        SetWidths(::LoadColumnWidths(ws->Store(), ColumnMap()));
}

void TaskListView::SaveColumnWidths()
{
    if (ws)
        ::SaveColumnWidths(ws->Store(), ColumnWidths());
}

QList<int> TaskListView::ColumnWidths() const
{
    QList<int> widths;
    for (int c = 0; listModel && c < listModel->columnCount(); ++c)
        widths.append(columnWidth(c));
    return widths;
}

// Sets widths by list position without reporting a drag. The entry for column 0 is ignored: {10,
// 200, 80} gives columns 1 and 2 the widths 200 and 80, and column 0 its measured width.
void TaskListView::SetWidths(const QList<int>& widths)
{
    loadingWidths = true;
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, c == 0 ? CompletionWidth() : widths[c]);
    loadingWidths = false;
}

void TaskListView::RepaintHeader()
{
    if (listHeader)
        listHeader->viewport()->update();
}

void TaskListView::autosizeColumns()
{
    if (!ws)
        return;
    // The width the columns get: inside the frame, less the scroll bar when the rows need one.
    // The viewport's own width may still be that of the rows before the rebuild.
    int available = contentsRect().width();
    const int headerHeight =
        horizontalHeader()->isVisible() ? horizontalHeader()->sizeHint().height() : 0;
    // Worked out from the row count, not asked of the scroll bar: 30 rows of 18 pixels need 540,
    // so with 520 inside the frame and a header of 20 the bar's width is taken off.
    if (listModel->rowCount() * look.rowHeight > contentsRect().height() - headerHeight)
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    QFont captionFont = listHeader->font();
    // Captions are measured in bold, so that a column still fits its caption when a filter turns
    // it bold.
    captionFont.setBold(true);
    const QFontMetrics captions(captionFont);
    const HeaderMeasure header{
        [captions](const QString& text) { return captions.horizontalAdvance(text); },
        look.sortMarks};
    SetWidths(AutosizeColumnWidths(ws->view, ColumnMap(), ws->DueTextWidth, ws->TimeTextWidth,
                                   Measure(), available, header));
}

TextMeasure TaskListView::Measure() const
{
    // The metrics are copied into the returned function, which therefore does not depend on the
    // view's font afterwards.
    const QFontMetrics metrics(look.font);
    // Bounded: the texts measured are the distinct dates, times and names of the list.
    if (!measured || measured->size() > 100000)
        measured = std::make_shared<QHash<QString, int>>();
    return [metrics, widths = measured](const QString& text) {
        auto known = widths->constFind(text);
        if (known == widths->cend())
            known = widths->insert(text, metrics.horizontalAdvance(text));
        return *known;
    };
}

int TaskListView::CompletionWidth() const
{
    return CompletionColumnWidthFor(Measure());
}

int TaskListView::RebuildAndShow(const std::function<ViewRebuild()>& rebuild)
{
    if (!ws)
        return 0;
    // Both values are read before the reset, which clears the current index.
    const int before = CurrentRow();
    const int scrolled = verticalScrollBar()->value();
    listModel->BeginRebuild();
    const ViewRebuild done = rebuild();
    listModel->EndRebuild();
    // A reset forgets the current row and may leave the scroll position behind: both come back
    // as they were.
    updateGeometries();
    // A scroll bar clamps its value to its range, so the geometries are updated first to give it
    // the range of the new rows.
    verticalScrollBar()->setValue(scrolled);
    int row = before;
    if (row >= listModel->rowCount()) {
        // The view got shorter past the current row: the last row becomes current, as the user
        // would see it move.
        row = listModel->rowCount() - 1;
        SelectRow(row);
    } else if (row >= 0) {
        // The row number has not changed, so no CurrentRowChanged goes out for it. The blocked
        // signals also keep CurrentChanged from running; ShowCurrentRow below updates the view
        // table's current row and repaints.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(listModel->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    }
    return ShowCurrentRow(done, CurrentRow());
}

int TaskListView::ShowCurrentRow(const ViewRebuild& rebuild, int row)
{
    // Row 0 is selected both when the rebuild moved a task to the top and when nothing was
    // current. On an empty list SelectRow does nothing and the result is -1.
    if (rebuild.movedRow >= 0 || row < 0)
        SelectRow(rebuild.movedRow >= 0 ? 0 : std::max(row, 0));
    else
        ws->view.SetCurrentRow(row);
    viewport()->update();
    return CurrentRow();
}

void TaskListView::SelectRow(int row)
{
    if (!listModel || row < 0 || row >= listModel->rowCount())
        return;
    const QModelIndex target = listModel->index(row, 0);
    // The selection model reports a row change only when the row differs, so selecting the current
    // row again calls CurrentChanged directly to update the workspace and emit the signal.
    if (currentIndex().row() == row) {
        CurrentChanged(target);
        return;
    }
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
}

int TaskListView::CurrentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TaskListView::CurrentChanged(const QModelIndex& current)
{
    // Losing the current row is not passed on: the workspace keeps the last row it was given.
    if (!current.isValid() || !ws)
        return;
    const int row = current.row();
    ws->view.SetCurrentRow(row);
    ws->SelectedViewRow = row;
    // The whole viewport is repainted, since the row that was left and the one entered both change
    // colours.
    viewport()->update();
    Q_EMIT CurrentRowChanged(row);
}

void TaskListView::SectionResized(int column, int, int newWidth)
{
    if (loadingWidths || !listModel)
        return;
    // A drag never takes a column below its kind's minimum, nor changes the completion column.
    const int width = column == 0
                          ? CompletionWidth()
                          : std::max(newWidth, ColumnMinimumWidth(ColumnMap().KindAt(column)));
    // If the minimum is 30 and the border is dragged to 12, the column is set back to 30. The flag
    // stops the signal raised by that correction from entering this method again.
    if (width != newWidth) {
        loadingWidths = true;
        setColumnWidth(column, width);
        loadingWidths = false;
    }
    Q_EMIT ColumnsResized();
}

void TaskListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so its own handling of the release is finished before a listener
    // acts on the signals below.
    QTableView::mouseReleaseEvent(event);
    if (!listModel)
        return;
    const QPoint at = event->position().toPoint();
    // Only a click on a row's check box checks: one in the empty space below the rows would
    // change the current task without the user pointing at it.
    if (event->button() == Qt::LeftButton && at.x() <= CompletionWidth()) {
        if (rowAt(at.y()) >= 0)
            Q_EMIT CompletionClicked(CurrentRow());
    } else if (event->button() == Qt::RightButton) {
        int row = rowAt(at.y());
        // A click below 8 rows takes row 7. With no rows the result is -1: SelectRow ignores it,
        // and RowRightClicked still carries -1.
        if (row < 0)
            row = listModel->rowCount() - 1;
        SelectRow(row);
        Q_EMIT RowRightClicked(row, event->globalPosition().toPoint());
    }
    viewport()->update();
}

void TaskListView::keyPressEvent(QKeyEvent* event)
{
    // Only the plain key is taken here, and it does not reach the base class; with a modifier such
    // as Shift it goes on to Qt's handling.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Q_EMIT DeleteRequested(CurrentRow());
        return;
    }
    QTableView::keyPressEvent(event);
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (listModel && event->button() == Qt::LeftButton)
        Q_EMIT EditRequested(CurrentRow());
}

void TaskListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The colours that follow the palette follow a change of the desktop's scheme.
    if (event->type() == QEvent::PaletteChange && ws)
        ApplyViewFont();
}

void TaskListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A change of height alone leaves the columns as they are. The flag is off until
    // SetAutosizeOnResize turns it on, so earlier resizes do not replace the loaded widths.
    if (ws && autosizeOnResize && event->oldSize().width() != event->size().width() &&
        ws->Store().Read(keys::Autosize))
        autosizeColumns();
}
