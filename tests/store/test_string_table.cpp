#include "store/string_table.h"
#include "store/text_codec.h"

#include <QTest>

#include <array>
#include <memory>
#include <vector>

class TestStringTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neverFewerThanOneRow();
    void cellsBeyondDeclaredWidth();
    void insertDeleteMove();
    void clearKeepsRowCount();
    void deleteColumnShiftsLeft();
    void sharedRowsAreIndependent();
    void cellsInStoredForm();
    void selectRowsKeepsOrigins();
    void rowsKeepTheBytesTheyShare();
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
    t.InsertRow(1);
    QCOMPARE(t.CurrentRow(), 1);
    QCOMPARE(t.RowCount(), 4);
    QCOMPARE(t.Cell(0, 1), QString());
    QCOMPARE(t.Cell(0, 2), QStringLiteral("1"));
    t.MoveRow(3, 0);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("2"));
    QCOMPARE(t.Cell(0, 1), QStringLiteral("0"));
    t.DeleteRow(0);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("0"));
    QCOMPARE(t.RowCount(), 3);
    t.SwapRows(0, 2);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("1"));
    t.SelectRows(std::vector<int>{2, 1, 0});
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

void TestStringTable::sharedRowsAreIndependent()
{
    // View tables share the rows of the task table; a write to either leaves the other alone.
    StringTable tasks(3);
    tasks.SetRow(0, {QStringLiteral("a"), QStringLiteral("Grüße")});
    StringTable view(3);
    view.ClearRows();
    view.AppendSharedRow(tasks, 0, 0);
    StringTable copy = tasks;
    QVERIFY(view.SameRows(tasks));
    view.SetCell(1, 0, QStringLiteral("changed"));
    copy.SetCell(0, 0, QString());
    QCOMPARE(tasks.Row(0), (QStringList{QStringLiteral("a"), QStringLiteral("Grüße")}));
    QCOMPARE(view.Cell(1, 0), QStringLiteral("changed"));
    QCOMPARE(copy.Cell(0, 0), QString());
    QVERIFY(!view.SameRows(tasks));
    tasks = StringTable(3);  // the shared rows outlive the table they came from
    QCOMPARE(view.Cell(0, 0), QStringLiteral("a"));
    QCOMPARE(view.Origin(0), 0);
}

void TestStringTable::cellsInStoredForm()
{
    StringTable t(4);
    const uint32_t ends[] = {1, 10, 11};
    t.ClearRows();
    t.AppendStoredRow("a\tZo\xc3\xab \xef\xbb\xbf\t", 11, ends, 3);
    t.AppendStoredRow("\t\t", 2, std::array<uint32_t, 3>{0, 1, 2}.data(), 3, 2);
    QCOMPARE(t.Cell(1, 0), QString::fromUtf8("Zoë \ufeff"));
    QCOMPARE(t.CellView(1, 0), QUtf8StringView("Zo\xc3\xab \xef\xbb\xbf"));
    QCOMPARE(t.CellCount(1), 2);
    QVERIFY(t.RowIsEmpty(1));
    QVERIFY(!t.RowIsEmpty(0));
    // A leading mark in a cell is a character, not a byte order mark.
    const QString marks = QString(2, QChar(0xFEFF)) + QStringLiteral("x");
    t.SetCell(3, 1, marks);
    QCOMPARE(t.Cell(3, 1), marks);
    // Written at any width, with the separators that slipped into a cell as blanks.
    t.SetCell(0, 1, QStringLiteral("tab\there\r\n"));
    QByteArray out;
    t.AppendRowText(out, 0, 2);
    t.AppendRowText(out, 1, 5);
    QCOMPARE(out,
             QByteArray(
                 "a\tZo\xc3\xab \xef\xbb\xbf\r\ntab here  \t\t\t\xef\xbb\xbf\xef\xbb\xbfx\t\r\n"));
}

void TestStringTable::selectRowsKeepsOrigins()
{
    StringTable t(1);
    t.ReplaceRows({{{QStringLiteral("x")}, 7}, {{QStringLiteral("y")}, 3}, {{}, 5}});
    t.SetCurrentRow(2);
    t.SelectRows(std::vector<int>{1, 0});
    QCOMPARE(t.RowCount(), 2);
    QCOMPARE(t.Cell(0, 0), QStringLiteral("y"));
    QCOMPARE(t.Origin(0), 3);
    QCOMPARE(t.Origin(1), 7);
    QCOMPARE(t.CurrentRow(), 1);
    t.SelectRows({});
    QCOMPARE(t.RowCount(), 1);
}

void TestStringTable::rowsKeepTheBytesTheyShare()
{
    // Rows read from bytes leave their text there: the bytes' owner goes with the last row.
    QByteArray file = "a\tb\r\n\t\r\ncaf\xc3\xa9\tdeux\ttrois\r\n\t\r\n";
    bool released = false;
    std::shared_ptr<const void> owner(&released, [](bool* flag) { *flag = true; });
    StringTable t(3);
    ReadTableBytes(QByteArrayView(file), owner, t);
    owner.reset();
    StringTable copy = t;
    copy.SelectRows(std::vector<int>{2});
    t.SetCell(0, 0, QStringLiteral("x"));
    t = StringTable(3);
    QVERIFY(!released);
    QCOMPARE(copy.Row(0), (QStringList{QString::fromUtf8("café"), "deux", "trois"}));
    copy = StringTable(3);
    QVERIFY(released);

    // Bytes the array does not own are copied: the rows do not follow them.
    char raw[] = "one\ttwo\r\n";
    StringTable fromRaw;
    ReadTableBytes(QByteArray::fromRawData(raw, qsizetype(sizeof raw - 1)), fromRaw);
    std::fill(raw, raw + sizeof raw - 1, 'z');
    QCOMPARE(fromRaw.Row(0), (QStringList{"one", "two"}));
    // An array that owns them is shared instead: the rows outlive it.
    StringTable fromArray;
    ReadTableBytes(QByteArray("three\tfour\r\n"), fromArray);
    QCOMPARE(fromArray.Row(0), (QStringList{"three", "four"}));

    // Rows set from text keep every character, a pair of surrogates and a lone one too.
    const QString odd = QStringLiteral("\U0001F600 \u00e9\u20ac") + QChar(0xD800) + u'x';
    StringTable set(2);
    set.SetRow(0, {odd, QStringLiteral("b\tc")});
    QCOMPARE(set.Cell(0, 0), QString::fromUtf8(odd.toUtf8()));
    QByteArray out;
    set.AppendRowText(out, 0, 2);
    QCOMPARE(out, odd.toUtf8() + "\tb c\r\n");
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "test_string_table.moc"
