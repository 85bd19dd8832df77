/*
 * Tests the task list widget from the outside: it shows a real list, grabs what was painted and
 * looks for colours in it, sends mouse clicks, and reads the model, the header and the
 * accessibility interface. init() builds a new store, clock, workspace and list for every test and
 * every data row, and cleanup() takes them down again. The tests change the workspace or the store
 * and then make the list take notice, through Refresh() for tasks and filters and through
 * ApplyViewFont() for looks. Row numbers are those of the view, as noted beside the tasks in
 * init().
 */
#include "base/ui/readable_color.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tasklist/ui/task_list_header.h"
#include "tasklist/ui/task_list_model.h"
#include "tasklist/ui/task_list_view.h"
#include "tasklist/ui/view_look.h"
#include "tasklist/view_builder.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

namespace {
const QDate Today(2024, 6, 12);

// Pixels of a region drawn in a colour: those on the way from the region's background (its
// most common colour) to that colour, as the smoothed edges of small glyphs are.
int PixelsOf(const QImage& image, const QRect& region, const QColor& color)
{
    // Counting each distinct colour once lets the second pass judge a colour a single time and add
    // all its pixels together.
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Because the background is found here, the same check works on white, on the highlight and on
    // the cursor colour. The region must hold more background than text, or a text colour would be
    // taken for it.
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const double b[3] = {double(qRed(background)), double(qGreen(background)),
                         double(qBlue(background))};
    const double d[3] = {color.red() - b[0], color.green() - b[1], color.blue() - b[2]};
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // The colour looked for is the background itself: nothing can stand out, and the division
    // below would be by zero.
    if (length == 0)
        return 0;
    int count = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double p[3] = {qRed(it.key()) - b[0], qGreen(it.key()) - b[1],
                             qBlue(it.key()) - b[2]};
        // t is how far the pixel lies on the way from the background (0) to the colour (1). For
        // red on white, (255, 80, 80) gives 175 / 255 = 0.69 and counts, while the paler (255,
        // 128, 128) gives 0.50 and does not.
        const double t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length;
        if (t < 0.6)
            continue;
        // The squared distance from that line keeps other text colours out. Looking for green (0,
        // 128, 0) on white, a black pixel has t = 1.11 but lies about 14600 off, far above the
        // limit of 400.
        double off = 0;
        for (int i = 0; i < 3; ++i)
            off += (p[i] - t * d[i]) * (p[i] - t * d[i]);
        if (off < 20 * 20)
            count += it.value();
    }
    return count;
}

// Pixels of a region close to a colour.
int PixelsNear(const QImage& image, const QRect& region, const QColor& color, int tolerance)
{
    // The tolerance is for the three channels together: with 10, (255, 250, 5) still counts as
    // yellow and (255, 250, 6) does not. Smoothed edges are mostly missed, so this suits filled
    // areas and marks, PixelsOf() text.
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <=
                tolerance)
                ++count;
        }
    }
    return count;
}
// The pixel of a region that stands out most from the background: the core of a bold glyph
// is drawn in the text colour itself.
QColor StrongestPixel(const QImage& image, const QRect& region, const QColor& background)
{
    // A region of nothing but background returns the background, whose contrast with itself is 1,
    // so a caller that asks for readable text fails if no text was drawn.
    QColor strongest = background;
    double best = 1;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The ratio is the same for lighter and darker pixels, so this works for light and for
            // dark schemes.
            const double ratio = ContrastRatio(c, background);
            if (ratio > best) {
                best = ratio;
                strongest = c;
            }
        }
    }
    return strongest;
}

QPalette SchemePalette(const QColor& base, const QColor& text)
{
    // Starts from the application's palette, so roles not set here keep their usual colours.
    QPalette palette;
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, base);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}
}  // namespace

// Qt Test runs init() before and cleanup() after each test function, and for a function with data
// around each of its rows, so no test sees the settings or tasks of another.
class TestTaskListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cellsAreReadWhenDrawn();
    void colours_data();
    void colours();
    void checkMarkAndMarks();
    void columnWidths();
    void autosizeFillsTheList();
    void autosizeShowsEveryCaptionWhole();
    void hiddenSlotsLeaveTwoColumns();
    void rebuildKeepsTheCurrentRow();
    void rebuildTellsTheViewsBeforeTheTableChanges();
    void mouseSignals();
    void headerMarks();
    void screenReaderTexts();
    void contrastRatio();
    void defaultColoursAreReadable_data();
    void defaultColoursAreReadable();
    void chosenColoursAreKept();
    void listFont_data();
    void listFont();

private:
    void Refresh();
    QImage Grab();
    QRect CellRect(int row, int column) const;

    // Each object is built on ones above it: the store on env's path, the workspace on store and
    // clock, the list on the workspace. They have to be destroyed from the bottom up.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<TaskListView> list;
};

void TestTaskListView::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(11, 0)));
    ws = std::make_unique<Workspace>(*store, *clock);
    // The three-level sort without keys keeps the view in reverse task-table order.
    ws->Sort.Keys[0] = NoSortKey;
    // The clock stands at 11:00, so a task due at 10:59 is overdue by one minute and one due at
    // 11:01 is not yet. "3x" is there to show that a priority needs more than a leading digit.
    FillTasks(ws->tasks,
              {TaskRow("notes and file").Notes("n").Attach("/tmp/f"),  // view row 7
               TaskRow("file").Attach("/tmp/f"), TaskRow("notes").Notes("a\nb"),
               TaskRow("half").Done("50"), TaskRow("done").Done().Priority("1"),
               TaskRow("overdue low").Priority("3 - Low").Due(Today, QTime(10, 59)),
               TaskRow("letter priority").Priority("3x").Due(Today, QTime(11, 1)),
               TaskRow("medium").Priority("2")});  // view row 0
    list = std::make_unique<TaskListView>();
    list->resize(600, 300);
    list->Attach(*ws);
    list->show();
    // The tests grab pixels and send clicks, so the window has to be on screen first. A failure
    // here makes Qt Test skip the test function.
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    Refresh();
}

void TestTaskListView::cleanup()
{
    // The list goes first because it is attached to the workspace, which in turn refers to the
    // store and the clock.
    list.reset();
    ws.reset();
    clock.reset();
    store.reset();
    env.reset();
}

void TestTaskListView::Refresh()
{
    // The rebuild is handed over as a function so that the list can announce the change before the
    // view table is touched. Measure() gives the rebuild the list's own text measuring, so that
    // the text widths it stores fit the font in use.
    list->RebuildAndShow([this] { return RebuildView(*ws, false, list->Measure()); });
}

QImage TestTaskListView::Grab()
{
    // The viewport alone, without header and frame, so that the rectangles from CellRect() can be
    // used on the image as they are. This holds at a device pixel ratio of 1.
    return list->viewport()->grab().toImage();
}

QRect TestTaskListView::CellRect(int row, int column) const
{
    return list->visualRect(list->ListModel()->index(row, column));
}

void TestTaskListView::cellsAreReadWhenDrawn()
{
    TaskListModel* model = list->ListModel();
    QCOMPARE(model->rowCount(), 8);
    QCOMPARE(model->data(model->index(4, 0)).toString(), QStringLiteral("50%"));
    QCOMPARE(model->data(model->index(3, 0)).toString(), QString());  // completed: the check mark
    // Written straight into the view table, with no rebuild and no signal. The model returns the
    // new name at once, so it keeps no copy of the cells.
    ws->view.SetCell(TaskField::TaskName, 0, QStringLiteral("renamed"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("renamed"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Due date"));
    // The completion column has no caption to draw; screenReaderTexts() checks that a screen
    // reader still gets a name for it.
    QCOMPARE(model->headerData(0, Qt::Horizontal), QVariant());
}

void TestTaskListView::colours_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("absent");
    QTest::newRow("priority 2 is medium") << 0 << QColor(0, 128, 0) << QColor(0, 0, 0);
    QTest::newRow("a letter after the digit is no priority")
        << 1 << QColor(0, 0, 0) << QColor(255, 0, 0);
    QTest::newRow("overdue wins over the priority") << 2 << QColor(255, 0, 0) << QColor(0, 0, 255);
}

void TestTaskListView::colours()
{
    QFETCH(int, row);
    QFETCH(QColor, text);
    QFETCH(QColor, absent);
    // Row 7 takes the selection, as a selected row is drawn in highlight colours and would hide
    // the colours of rows 0 to 2.
    list->SelectRow(7);
    const QImage image = Grab();
    const QRect name = CellRect(row, 1);
    // A few stray pixels are not enough to pass, while the colour that must not appear may not
    // have a single one.
    QVERIFY(PixelsOf(image, name, text) > 10);
    QCOMPARE(PixelsOf(image, name, absent), 0);
}

void TestTaskListView::checkMarkAndMarks()
{
    // The selected row with the default cursor: highlight colours, even when overdue.
    list->SelectRow(2);
    QCOMPARE(ws->SelectedViewRow, 2);
    QImage image = Grab();
    const QPalette palette = list->palette();
    const QRect overdue = CellRect(2, 1);
    // Glyphs cover the smaller part of the cell, so its fill must make up more than half of the
    // pixels.
    QVERIFY(PixelsNear(image, overdue, palette.color(QPalette::Active, QPalette::Highlight), 10) >
            overdue.width() * overdue.height() / 2);
    QCOMPARE(PixelsOf(image, overdue, QColor(255, 0, 0)), 0);
    // With the cursor colour instead, the overdue colour shows on yellow.
    store->Write(keys::DefaultCursor, false);
    list->ApplyViewFont();
    image = Grab();
    QVERIFY(PixelsNear(image, overdue, QColor(255, 255, 0), 10) >
            overdue.width() * overdue.height() / 2);
    // PixelsOf() now finds yellow as the background and measures the way from yellow to red.
    QVERIFY(PixelsOf(image, overdue, QColor(255, 0, 0)) > 10);

    // A red check mark for completed tasks, nothing at 0 percent.
    QVERIFY(PixelsNear(image, CellRect(3, 0), QColor(255, 0, 0), 30) > 10);
    // The tolerance is wider than for the row with the check mark, which makes the check for "no
    // red at all" the stricter one.
    QCOMPARE(PixelsNear(image, CellRect(0, 0), QColor(255, 0, 0), 60), 0);
    // The leaf of the notes mark is green, the paper clip grey; both sit at the name's end.
    auto marks = [&](int row) {
        const QRect r = CellRect(row, 1);
        return QRect(r.right() - 20, r.top(), 21, r.height());
    };
    const QColor leaf(0x4c, 0xaf, 0x3c);
    QVERIFY(PixelsNear(image, marks(5), leaf, 40) > 3);  // notes
    // The paper clip must not be taken for the leaf, so the row with just a file shows that the
    // tolerance of 40 keeps them apart.
    QCOMPARE(PixelsNear(image, marks(6), leaf, 40), 0);  // file only
    QVERIFY(PixelsNear(image, marks(7), leaf, 40) > 3);  // both
    QCOMPARE(PixelsNear(image, marks(0), leaf, 40), 0);
    store->Write(keys::NotesMarks, false);
    list->ApplyViewFont();
    QCOMPARE(PixelsNear(Grab(), marks(5), leaf, 40), 0);
}

void TestTaskListView::columnWidths()
{
    QHeaderView* header = list->horizontalHeader();
    // The completion column cannot be resized: it goes back to the width its content needs.
    header->resizeSection(0, 60);
    QCOMPARE(list->columnWidth(0), list->CompletionWidth());
    // 15 pixels is the least width, so that a column can still be seen and gripped with the mouse.
    header->resizeSection(2, 5);
    QCOMPARE(list->columnWidth(2), 15);
    header->resizeSection(3, 140);
    list->SaveColumnWidths();

    // A second list on the same workspace can have the widths just from the settings. It is never
    // shown, so loading does not depend on a visible window.
    TaskListView again;
    again.Attach(*ws);
    again.LoadColumnWidths();
    QCOMPARE(again.ColumnWidths(), list->ColumnWidths());
    QCOMPARE(again.columnWidth(3), 140);
}

void TestTaskListView::autosizeFillsTheList()
{
    list->autosizeColumns();
    const QList<int> widths = list->ColumnWidths();
    int sum = 0;
    for (int w : widths)
        sum += w;
    // No gap and no overhang: the columns together are exactly as wide as the viewport.
    QCOMPARE(sum, list->viewport()->width());
    QFont bold = list->horizontalHeader()->font();
    // Captions of filtered columns are bold and so wider; measuring in bold leaves room for them
    // in advance.
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const HeaderMeasure header{[&](const QString& t) { return metrics.horizontalAdvance(t); }};
    // The due date column fits the wider of its longest text, as measured in the rebuild, and its
    // caption.
    QCOMPARE(widths[2], std::max(ws->DueTextWidth, CaptionFitWidth(ColumnKind::DueDate, header)));
    QVERIFY(ws->TimeTextWidth > 6);

    // While on, a resize of the list autosizes when "Autosize" is on.
    list->SetAutosizeOnResize(true);
    list->resize(800, 300);
    // The list grows from 600 to 800, and the task name column takes all 200 pixels while the
    // others keep their width. The check is repeated for a while, since the autosize may come with
    // a later event.
    QTRY_COMPARE(list->columnWidth(1), widths[1] + 200);
}

void TestTaskListView::autosizeShowsEveryCaptionWhole()
{
    // An empty list at the width of a first start, and the same with the tasks: no caption is
    // cut, whichever column the sort marks go to, filtered (bold) or not.
    for (bool empty : {true, false}) {
        if (empty) {
            ws->tasks.Clear();
            Refresh();
        }
        list->resize(600, 300);
        list->autosizeColumns();
        QFont bold = list->horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // Starts at 1, as the completion column draws no caption.
        for (int c = 1; c < list->ListModel()->columnCount(); ++c) {
            const QString caption = ColumnCaption(list->ColumnMap().KindAt(c));
            // The widths passed are those of the column, the caption, a level digit, the sort
            // picture and the dots of a cut caption. With all of them measured in bold, Whole
            // means that caption and sort marks fit side by side.
            QCOMPARE(FitMarkedCaption(list->columnWidth(c), metrics.horizontalAdvance(caption),
                                      metrics.horizontalAdvance(QStringLiteral("3")),
                                      SortPictureWidth,
                                      metrics.horizontalAdvance(QStringLiteral("..."))),
                     CaptionFit::Whole);
        }
    }
}

void TestTaskListView::hiddenSlotsLeaveTwoColumns()
{
    // Slots 0 and 1 are left alone: the completion and the task name are the two columns that
    // remain.
    for (int slot = 2; slot <= 6; ++slot)
        store->Write(keys::VisibleColumns, slot, false);
    list->LoadColumnLayout();
    QCOMPARE(list->ListModel()->columnCount(), 2);
    // After hiding, a column's number no longer tells its kind, so code has to ask ColumnMap() for
    // it.
    QCOMPARE(list->ColumnMap().KindAt(1), ColumnKind::TaskName);
    QCOMPARE(list->columnWidth(0), list->CompletionWidth());
}

void TestTaskListView::rebuildKeepsTheCurrentRow()
{
    QSignalSpy current(list.get(), &TaskListView::CurrentRowChanged);
    list->SelectRow(6);
    // One selection gives one signal, and the row reaches the view table as well as the list.
    QCOMPARE(current.count(), 1);
    QCOMPARE(ws->view.CurrentRow(), 6);
    Refresh();
    QCOMPARE(list->CurrentRow(), 6);
    // A shorter view: the last row becomes current.
    ws->Filter.ShowChecked = false;
    // With "done" already finished, two more finished tasks leave 5 of the 8 rows. Row 6 is then
    // gone and row 4 is the last.
    ws->tasks.SetCell(TaskField::Completion, 1, QStringLiteral("100"));
    ws->tasks.SetCell(TaskField::Completion, 0, QStringLiteral("100"));
    Refresh();
    QCOMPARE(list->ListModel()->rowCount(), 5);
    QCOMPARE(list->CurrentRow(), 4);
    QCOMPARE(ws->SelectedViewRow, 4);
    // The task moved to the top takes the current row with it.
    ws->Filter.ShowChecked = true;
    // "notes and file" is at row 7 after the rebuild in init(). With true as the second argument
    // it comes to row 0, and that row becomes current.
    list->RebuildAndShow([this] { return RebuildView(*ws, true); });
    QCOMPARE(list->CurrentRow(), 0);
    QCOMPARE(ws->view.Cell(TaskField::TaskName, 0), QStringLiteral("notes and file"));
}

void TestTaskListView::rebuildTellsTheViewsBeforeTheTableChanges()
{
    TaskListModel* model = list->ListModel();
    // What the view table held each time the model told its views something.
    QStringList told;
    // Notes the signal together with the view's row count at that moment, so one string shows both
    // the order of the signals and whether the table had changed yet.
    auto note = [&](const char* what) {
        return [&told, this, what] {
            told.append(QLatin1String(what) + QString::number(ws->view.RowCount()));
        };
    };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, note("before reset:"));
    connect(model, &QAbstractItemModel::modelReset, this, note("reset:"));
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, note("before remove:"));
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, note("before insert:"));
    list->setColumnWidth(2, 133);
    list->SelectRow(3);
    ws->Filter.ShowChecked = false;  // the finished task leaves the view
    list->RebuildAndShow([this] { return RebuildView(*ws, false, list->Measure()); });
    // 8 rows at the first signal and 7 at the second: the table changes between the two, as Qt
    // requires of a model reset. Comparing the whole list also proves that no rows were announced
    // as removed or inserted.
    QCOMPARE(told, QStringList({QStringLiteral("before reset:8"), QStringLiteral("reset:7")}));
    QCOMPARE(model->rowCount(), 7);
    // What the user had stays: the current row, its selection, the widths.
    QCOMPARE(list->CurrentRow(), 3);
    QCOMPARE(ws->view.CurrentRow(), 3);
    QVERIFY(list->selectionModel()->isRowSelected(3, QModelIndex()));
    QCOMPARE(list->columnWidth(2), 133);
    // Shorter than the current row: the last row becomes current and says so.
    QSignalSpy current(list.get(), &TaskListView::CurrentRowChanged);
    list->SelectRow(6);
    // Drops the signal caused by SelectRow(), so that what is counted below comes from the
    // rebuild.
    current.clear();
    ws->tasks.SetCell(TaskField::Completion, 0, QStringLiteral("100"));
    list->RebuildAndShow([this] { return RebuildView(*ws, false, list->Measure()); });
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(list->CurrentRow(), 5);
    QCOMPARE(ws->SelectedViewRow, 5);
    QVERIFY(!current.isEmpty());
}

void TestTaskListView::mouseSignals()
{
    QSignalSpy check(list.get(), &TaskListView::CompletionClicked);
    QSignalSpy right(list.get(), &TaskListView::RowRightClicked);
    QSignalSpy edit(list.get(), &TaskListView::EditRequested);
    QSignalSpy header(list.get(), &TaskListView::HeaderClicked);
    QWidget* port = list->viewport();
    QTest::mouseClick(port, Qt::LeftButton, {}, CellRect(2, 0).center());
    QCOMPARE(check.count(), 1);
    QCOMPARE(check.at(0).at(0).toInt(), 2);
    // 6 pixels into the name column, close to its left edge: the click selects the row but must
    // not count as one on the completion cell.
    QTest::mouseClick(port, Qt::LeftButton, {},
                      QPoint(list->CompletionWidth() + 6, CellRect(3, 1).center().y()));
    QCOMPARE(check.count(), 1);
    QCOMPARE(list->CurrentRow(), 3);
    // Below the rows: the last row.
    QTest::mouseClick(port, Qt::RightButton, {}, QPoint(100, port->height() - 3));
    QCOMPARE(right.count(), 1);
    QCOMPARE(right.at(0).at(0).toInt(), 7);
    QCOMPARE(list->CurrentRow(), 7);
    QTest::mouseDClick(port, Qt::LeftButton, {}, CellRect(1, 1).center());
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toInt(), 1);
    QHeaderView* h = list->horizontalHeader();
    // A header receives its mouse events on its viewport, and sectionViewportPosition() gives
    // positions on that widget.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(4) + 5, h->height() / 2));
    QCOMPARE(header.count(), 1);
    // The signal carries the kind of column rather than its number, so a receiver need not know
    // which columns are hidden.
    QCOMPARE(header.at(0).at(0).value<ColumnKind>(), list->ColumnMap().KindAt(4));
}

void TestTaskListView::headerMarks()
{
    QHeaderView* h = list->horizontalHeader();
    auto section = [&](int column) {
        return QRect(h->sectionViewportPosition(column), 0, h->sectionSize(column), h->height());
    };
    const QColor blue(0, 0, 255);
    ws->Sort.AdvancedSort = true;
    ws->Sort.Keys[0] = ColumnKind::Project;
    ws->Sort.Keys[1] = ColumnKind::Priority;
    // The header reads ws->Sort when it paints, so a repaint is enough and no rebuild is needed.
    h->viewport()->update();
    QImage image = h->viewport()->grab().toImage();
    QVERIFY(PixelsOf(image, section(3), blue) > 4);  // level digit 1
    QVERIFY(PixelsOf(image, section(4), blue) > 4);  // level digit 2
    // The third key is not set in this test: the due date is what the default leaves there.
    QVERIFY(PixelsOf(image, section(2), blue) > 4);  // level digit 3
    QCOMPARE(PixelsOf(image, section(1), blue), 0);  // the task name is no key
    store->Write(keys::DisplaySortMarks, false);
    list->ApplyViewFont();
    image = h->viewport()->grab().toImage();
    QCOMPARE(PixelsOf(image, section(3), blue), 0);
}

void TestTaskListView::screenReaderTexts()
{
    // What a screen reader reads of a row: a completed task as a checked first cell, the
    // percentage in words, the colour and the marks as words on the task name.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list.get());
    QVERIFY(table && table->tableInterface());
    QAccessibleTableInterface* cells = table->tableInterface();
    auto cell = [&](int row, int column) { return cells->cellAt(row, column); };
    QVERIFY(cell(3, 0)->state().checked);  // "done"
    QCOMPARE(cell(3, 0)->text(QAccessible::Name), QStringLiteral("completed"));
    QVERIFY(!cell(4, 0)->state().checked);
    QCOMPARE(cell(4, 0)->text(QAccessible::Name), QStringLiteral("50% completed"));
    QCOMPARE(cell(0, 0)->text(QAccessible::Name), QStringLiteral("not completed"));
    // This is the task's own name, which happens to be "medium"; its priority is read out in the
    // description, checked below.
    QCOMPARE(cell(0, 1)->text(QAccessible::Name), QStringLiteral("medium"));
    const QList<QAccessibleInterface*> heads =
        cell(0, 0)->tableCellInterface()->columnHeaderCells();
    QCOMPARE(heads.size(), 1);
    QCOMPARE(heads[0]->text(QAccessible::Name), QStringLiteral("Completed"));
    // Made for the caller, who frees it through the cache.
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(heads[0]));
    QCOMPARE(list->ListModel()->headerData(0, Qt::Horizontal), QVariant());  // still drawn empty

    struct Row {
        int row;
        QString description;
    };
    const Row rows[] = {
        {0, QStringLiteral("medium priority")},
        {1, QString()},  // "3x" is no priority
        {2, QStringLiteral("low priority, overdue")},
        {3, QStringLiteral("high priority")},
        {5, QStringLiteral("has notes")},
        {6, QStringLiteral("has an attached file")},
        {7, QStringLiteral("has notes, has an attached file")},
    };
    for (const Row& r : rows)
        QCOMPARE(cell(r.row, 1)->text(QAccessible::Description), r.description);
    // As drawn: without the overdue colour and the marks, the words go too.
    store->Write(keys::Overdue, false);
    store->Write(keys::NotesMarks, false);
    // No ApplyViewFont() here: the descriptions follow the settings at the moment they are asked
    // for.
    QCOMPARE(cell(2, 1)->text(QAccessible::Description), QStringLiteral("low priority"));
    QCOMPARE(cell(7, 1)->text(QAccessible::Description), QString());
}

void TestTaskListView::contrastRatio()
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances: 1.05 / 0.05 = 21
    // is the largest possible, and equal colours give 1. Blue has a luminance of 0.0722, so on
    // white it gives 1.05 / 0.1222 = 8.59.
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
    QVERIFY(qAbs(ContrastRatio(QColor(0, 0, 255), Qt::white) - 8.59) < 0.01);
    // Already readable: unchanged; otherwise the same hue, just readable.
    QCOMPARE(ReadableOn(QColor(0, 0, 128), Qt::white), QColor(0, 0, 128));
    const QColor dark(0x2a, 0x2a, 0x2a);
    // Blue starts at a ratio of about 1.7 on this grey, so it has to be made lighter; the hue of
    // 240 shows that it stays blue.
    const QColor blue = ReadableOn(QColor(0, 0, 255), dark);
    QVERIFY(ContrastRatio(blue, dark) >= TextContrast);
    QVERIFY(ContrastRatio(blue, dark) < TextContrast + 0.2);  // no lighter than it must be
    QCOMPARE(blue.hslHue(), 240);
    const QColor red = ReadableOn(QColor(255, 0, 0), Qt::white);
    QVERIFY(ContrastRatio(red, Qt::white) >= TextContrast);
    QCOMPARE(red.hslHue(), 0);
}

void TestTaskListView::defaultColoursAreReadable_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("storedByOptions");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << false;
    QTest::newRow("dark grey") << QColor(0x2a, 0x2a, 0x2a) << QColor(0xee, 0xee, 0xee) << false;
    QTest::newRow("dark blue-grey")
        << QColor(0x1b, 0x1e, 0x20) << QColor(0xfc, 0xfc, 0xfc) << false;
    QTest::newRow("near black") << QColor(0x12, 0x12, 0x12) << QColor(Qt::white) << false;
    // The options dialog writes the defaults back when the user changed none of them.
    QTest::newRow("dark, defaults stored")
        << QColor(0x2a, 0x2a, 0x2a) << QColor(0xee, 0xee, 0xee) << true;
}

void TestTaskListView::defaultColoursAreReadable()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(bool, storedByOptions);
    if (storedByOptions) {
        // Stored as 0xBBGGRR, so 0xFF0000 is blue and 0x000080 a dark red. A stored value equal to
        // the default does not count as a choice and is still adapted to the scheme, unlike the
        // colour in chosenColoursAreKept().
        store->Write(keys::ColorLow, 0xFF0000);
        store->Write(keys::ColorMedium, 0x008000);
        store->Write(keys::ColorHigh, 0x000080);
        store->Write(keys::ColorNo, 0x0000FF);
        store->Write(keys::ColorAdvanced, 0x000000);
    }
    // Bold and large, so that the cores of the glyphs show the text colour itself.
    store->Write(keys::FontName, QStringLiteral("DejaVu Sans"));
    store->Write(keys::FontSize, 14);
    store->Write(keys::FontHeight, -19);
    store->Write(keys::FontBold, true);
    list->setPalette(SchemePalette(base, text));
    list->ApplyViewFont();
    // Rows 0 to 2 show medium, no priority and overdue; these two cells add a low and a high
    // priority that are not overdue.
    ws->tasks.SetCell(TaskField::Priority, 4, QStringLiteral("3"));  // "half": low
    ws->tasks.SetCell(TaskField::Priority, 3, QStringLiteral("1"));  // "done": high
    Refresh();
    // Keeps the highlight away from the rows 0 to 4 that are checked.
    list->SelectRow(7);
    const QImage image = Grab();
    // Medium, no priority, overdue, high (done, struck out), low.
    for (int row : {0, 1, 2, 3, 4}) {
        // A grid line could contrast with the background more than the text does and would then be
        // taken for it.
        const QRect name = CellRect(row, 1).adjusted(0, 0, -1, -1);  // less the grid lines
        const QColor shown = StrongestPixel(image, name, base);
        QVERIFY2(ContrastRatio(shown, base) >= TextContrast,
                 qPrintable(QStringLiteral("row %1 drawn in %2, %3:1")
                                .arg(row)
                                .arg(shown.name())
                                .arg(ContrastRatio(shown, base), 0, 'f', 2)));
    }
}

void TestTaskListView::chosenColoursAreKept()
{
    // A colour the user chose stays as chosen, even where it reads poorly.
    const QColor base(0x2a, 0x2a, 0x2a);
    // Its contrast on this grey is only about 1.2, so a colour treated like a default would be
    // changed and the check below would fail.
    store->Write(keys::ColorMedium, 0x404000);  // a dark teal ($00BBGGRR)
    list->setPalette(SchemePalette(base, QColor(0xee, 0xee, 0xee)));
    list->ApplyViewFont();
    list->SelectRow(7);
    QVERIFY(PixelsOf(Grab(), CellRect(0, 1), QColor(0, 0x40, 0x40)) > 10);
}

void TestTaskListView::listFont_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("family");  // empty: the desktop's general font
    QTest::addColumn<int>("points");      // 0: the desktop's size
    QTest::newRow("nothing stored") << QString() << 0 << QString() << 0;
    QTest::newRow("the stored default") << QStringLiteral("Ms Sans Serif") << 8 << QString() << 0;
    // The default name counts in either spelling, "Ms" or "MS". Together with size 8 it means "not
    // chosen", and family and size both come from the desktop.
    QTest::newRow("as the options' defaults write it")
        << QStringLiteral("MS Sans Serif") << 8 << QString() << 0;
    // Name and size are judged apart: the family still comes from the desktop, but the size of 20
    // is the user's and stays.
    QTest::newRow("the default name at a size of the user's")
        << QStringLiteral("MS Sans Serif") << 20 << QString() << 20;
    QTest::newRow("a font of the user's")
        << QStringLiteral("DejaVu Serif") << 20 << QStringLiteral("DejaVu Serif") << 20;
}

void TestTaskListView::listFont()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, family);
    QFETCH(int, points);
    // An empty name stands for a store without font settings, so nothing is written, not even an
    // empty value.
    if (!name.isEmpty()) {
        store->Write(keys::FontName, name);
        store->Write(keys::FontSize, size);
    }
    list->ApplyViewFont();
    const QFont desktop = QGuiApplication::font();
    const QFont font = ViewFontFromSettings(*store);
    QCOMPARE(font.family(), family.isEmpty() ? desktop.family() : family);
    QCOMPARE(font.pointSize(), points ? points : desktop.pointSize());
    QCOMPARE(list->font().family(), font.family());
    // Whatever the font, a percentage fits its column whole and a row its line.
    Refresh();
    const QFontMetrics metrics(list->font());
    QVERIFY(list->columnWidth(0) >= 2 + metrics.horizontalAdvance(QStringLiteral("100%")));
    QVERIFY(list->rowHeight(0) >= 2 + metrics.height());
    QCOMPARE(list->ListModel()->data(list->ListModel()->index(4, 0)).toString(),
             QStringLiteral("50%"));
}

// The tests use widgets, so the main function has to create a QApplication, unlike the one of the
// search test.
QTEST_MAIN(TestTaskListView)
#include "test_task_list_view.moc"
