/*
 * Presents the month grid to screen readers as a table whose cells are interfaces of their own.
 * The factory makes an AccessibleMonthGrid for a MonthGrid, and that makes a MonthCell when one is
 * first asked for and keeps its id. Nothing about the month is stored here: texts, states and
 * rectangles are read from the grid at each query, so a cell made earlier follows a change of
 * month. Two ways of counting rows meet: the grid's rows and the child indexes include the header,
 * the table's rows start below it.
 */
#include "calendar/ui/month_grid_accessible.h"

#include "calendar/ui/month_grid.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QWindow>

namespace {
constexpr int WeekRows = MonthGrid::Rows - 1;

// Declared ahead because MonthCell has to reach its table, which is defined after it.
QAccessibleInterface* CellInterface(const MonthGrid* grid, int column, int row);

// One cell of the grid: a weekday heading in row 0, a day (or nothing) below.
class MonthCell : public QAccessibleInterface,
                  public QAccessibleTableCellInterface,
                  public QAccessibleActionInterface {
public:
    MonthCell(MonthGrid* grid, int column, int row)
        : grid(grid)
        , column(column)
        , row(row)
    {
    }

    // A client may still hold the interface when the widget is gone; the pointer is null then,
    // hence the tests for it in the methods below.
    bool isValid() const override { return !grid.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid ? grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(grid.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!grid)
            return QString();
        if (row == 0) {
            // Counted from Sunday; Qt counts from Monday = 1 to Sunday = 7.
            const int weekday = (grid->StartOfWeek() + column) % 7;
            return t == QAccessible::Name
                       ? QLocale().dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat)
                       : QString();
        }
        const int day = grid->CellDay(column, row);
        if (day == 0)
            return QString();
        if (t == QAccessible::Name)
            return QLocale().toString(QDate(grid->Year(), grid->Month(), day), QLocale::LongFormat);
        // The words come from the describer the grid's owner set; without one this is empty.
        if (t == QAccessible::Description)
            return grid->DayDescription(day);
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!grid)
            return QRect();
        const QRect cell = grid->CellRect(column, row);
        // In screen coordinates, as Qt's accessibility expects; the table's childAt converts the
        // other way.
        return QRect(grid->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override
    {
        return row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!grid)
            return s;
        s.invisible = !grid->isVisible();
        // A heading has no further state: it can be neither focused nor selected.
        if (row == 0)
            return s;
        if (grid->CellDay(column, row) == 0) {
            s.disabled = true;  // no day of the month: it cannot be chosen
            return s;
        }
        s.focusable = s.selectable = true;
        if (isSelected()) {
            s.selected = true;
            // The keyboard focus belongs to the widget; the current cell stands for it while the
            // grid has it.
            s.focused = grid->hasFocus();
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Headings offer neither interface: a client gets their role and name, but no cell
        // position and no action.
        if (row == 0)
            return nullptr;
        // The casts matter: with several bases each interface lies at its own address, and the
        // void pointer must point to that one.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The table cell.
    bool isSelected() const override
    {
        return grid && grid->CurrentColumn() == column && grid->CurrentRow() == row;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        return {CellInterface(grid, column, 0)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column; }
    // The table counts weeks only: grid row 3 is table row 2. The table's cellAt adds the 1 back.
    int rowIndex() const override { return row - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Choosing a day, as a click on it does.
    QStringList actionNames() const override
    {
        // A cell without a day lists no action.
        return grid && grid->CellDay(column, row) ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& action) override
    {
        // ChooseCell checks the cell again, so an action sent to an empty cell does nothing.
        if (grid && action == pressAction())
            grid->ChooseCell(column, row);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<MonthGrid> grid;
    int column;
    int row;
};

// The grid as a table; it owns its cells' interfaces, made when first asked for.
class AccessibleMonthGrid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleMonthGrid(MonthGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }
    ~AccessibleMonthGrid() override
    {
        // The cells have no QObject whose end would remove them from Qt's accessibility cache, so
        // the table has to do it.
        for (const QAccessible::Id id : std::as_const(cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    MonthGrid* Grid() const { return static_cast<MonthGrid*>(widget()); }

    QAccessibleInterface* Cell(int column, int row) const
    {
        // child() relies on this check: index 49 arrives as column 0, row 7 and gets null.
        if (column < 0 || column >= MonthGrid::Columns || row < 0 || row >= MonthGrid::Rows)
            return nullptr;
        const int index = MonthGrid::CellIndex(column, row);
        // Asking again returns the same interface, which the pointer comparison in indexOfChild
        // needs.
        if (const auto it = cells.constFind(index); it != cells.cend())
            return QAccessible::accessibleInterface(*it);
        auto* cell = new MonthCell(Grid(), column, row);
        // Registering hands the cell to Qt's accessibility cache; from here on it is freed through
        // its id.
        cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    // 49, with the headings and the cells without a day, so that an index means the same place in
    // every month.
    int childCount() const override { return MonthGrid::Columns * MonthGrid::Rows; }
    QAccessibleInterface* child(int index) const override
    {
        return index < 0 ? nullptr : Cell(index % MonthGrid::Columns, index / MonthGrid::Columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only cells made so far can match; the key is the child index itself.
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        int column, row;
        if (!Grid()->CellAt(Grid()->mapFromGlobal(QPoint(x, y)), column, row))
            return nullptr;
        return Cell(column, row);
    }
    QAccessibleInterface* focusChild() const override
    {
        return Grid()->hasFocus() ? Cell(Grid()->CurrentColumn(), Grid()->CurrentRow()) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        // The month shown, in words, describes the grid; its hover hint would not.
        if (t == QAccessible::Description) {
            const QLocale locale;
            return locale.standaloneMonthName(Grid()->Month()) + u' ' +
                   QString::number(Grid()->Year());
        }
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table: the weeks are its rows, the weekday headings its column headers.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Row -1 must be refused here: with the 1 added it would be the heading row, which Cell
        // accepts.
        return row >= 0 && row < WeekRows ? Cell(column, row + 1) : nullptr;
    }
    // The layout places the date in a cell from the constructor on, so there is one current cell
    // at any time.
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        return {Cell(Grid()->CurrentColumn(), Grid()->CurrentRow())};
    }
    QString columnDescription(int column) const override
    {
        const QAccessibleInterface* head = Cell(column, 0);
        return head ? head->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    // Selection works by single cells, through their press action; rows and columns cannot be
    // selected.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return MonthGrid::Columns; }
    int rowCount() const override { return WeekRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // From CellIndex to the registered id; mutable because const queries create cells.
    mutable QHash<int, QAccessible::Id> cells;
};

QAccessibleInterface* CellInterface(const MonthGrid* grid, int column, int row)
{
    // Another factory may have supplied the widget's interface; the cast then gives null, and so
    // does this function.
    auto* table = dynamic_cast<AccessibleMonthGrid*>(
        QAccessible::queryAccessibleInterface(const_cast<MonthGrid*>(grid)));
    return table ? table->Cell(column, row) : nullptr;
}

QAccessibleInterface* MonthGridFactory(const QString& className, QObject* object)
{
    auto* grid = qobject_cast<MonthGrid*>(object);
    // Qt asks with the object's own class name first, then with those of its base classes. A class
    // derived from MonthGrid is thus answered at its MonthGrid step, after factories that know its
    // own name.
    if (!grid || className != QLatin1String(MonthGrid::staticMetaObject.className()))
        return nullptr;
    return new AccessibleMonthGrid(grid);
}
}  // namespace

void InstallMonthGridAccessibility()
{
    // The initializer runs at the first call only, so each grid's constructor can call this.
    static const bool installed = [] {
        QAccessible::installFactory(MonthGridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
