/*
 * Checks the row and column rules of the string table through its public calls. Cells are
 * addressed column first, then row. The table keeps at least one row, grows when a cell past its
 * end is written, and reads cells it does not hold as empty. Each test builds its own table.
 */
#include "store/string_table.h"

#include <QTest>

class TestStringTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neverFewerThanOneRow();
    void cellsBeyondDeclaredWidth();
    void insertDeleteMove();
    void clearKeepsRowCount();
    void deleteColumnShiftsLeft();
};

void TestStringTable::neverFewerThanOneRow()
{
    StringTable t(4);
    QCOMPARE(t.RowCount(), 1);
    t.SetCell(0, 0, QStringLiteral("a"));
    // Deleting the only row empties it instead of removing it, and a row count of 0 or an empty
    // replacement also ends at one row.
    t.DeleteRow(0);
    QCOMPARE(t.RowCount(), 1);
    QCOMPARE(t.Cell(0, 0), QString());
    t.SetRowCount(0);
    QCOMPARE(t.RowCount(), 1);
    t.ReplaceRows({});
    QCOMPARE(t.RowCount(), 1);
}

void TestStringTable::cellsBeyondDeclaredWidth()
{
    StringTable t(3);
    // The declared width of 3 is no limit: column 10 can be written, and the width still reads 3
    // afterwards.
    t.SetCell(10, 0, QStringLiteral("far"));
    QCOMPARE(t.Cell(10, 0), QStringLiteral("far"));
    QCOMPARE(t.Cell(5, 0), QString());
    QCOMPARE(t.Cell(0, 7), QString());  // rows past the end read empty
    QCOMPARE(t.RowCount(), 1);
    t.SetCell(1, 4, QStringLiteral("x"));  // writing past the end adds rows
    QCOMPARE(t.RowCount(), 5);
    QCOMPARE(t.DeclaredWidth(), 3);
}

void TestStringTable::insertDeleteMove()
{
    StringTable t(1);
    t.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        t.SetCell(0, r, QString::number(r));
    // The rows go from 0, 1, 2 to 0, empty, 1, 2, and the new row becomes the current one.
    t.InsertRow(1);
    QCOMPARE(t.CurrentRow(), 1);
    QCOMPARE(t.RowCount(), 4);
    QCOMPARE(t.Cell(0, 1), QString());
    QCOMPARE(t.Cell(0, 2), QStringLiteral("1"));
    // Row 3 is taken out and put first: 2, 0, empty, 1.
    t.MoveRow(3, 0);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("2"));
    QCOMPARE(t.Cell(0, 1), QStringLiteral("0"));
    t.DeleteRow(0);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("0"));
    QCOMPARE(t.RowCount(), 3);
    // After the delete the rows are 0, empty, 1, and the swap makes them 1, empty, 0. The
    // permutation below reverses them again.
    t.SwapRows(0, 2);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("1"));
    t.PermuteRows({2, 1, 0});
    QCOMPARE(t.Cell(0, 0), QStringLiteral("0"));
    QCOMPARE(t.Cell(0, 2), QStringLiteral("1"));
}

void TestStringTable::clearKeepsRowCount()
{
    StringTable t(2);
    // Writing row 2 of a new table makes three rows, and Clear empties their cells without
    // dropping any.
    t.SetCell(1, 2, QStringLiteral("v"));
    t.Clear();
    QCOMPARE(t.RowCount(), 3);
    QCOMPARE(t.Cell(1, 2), QString());
}

void TestStringTable::deleteColumnShiftsLeft()
{
    StringTable t(5);
    t.SetRow(0,
             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // Only four cells were set in a table declared five wide. The row comes back with three, so it
    // is not padded to the declared width.
    t.DeleteColumn(1);
    QCOMPARE(t.Row(0),
             (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "test_string_table.moc"
