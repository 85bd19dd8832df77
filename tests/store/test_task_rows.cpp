/*
 * Checks how blank rows are dropped from a task table and how a row of a view table is traced back
 * to the main table. View rows carry the main row they came from, and LocateTaskRow answers with a
 * main row number or -1. A hit also moves the main table's current row, while a miss leaves it
 * alone.
 */
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"

#include <QTest>

namespace {
QStringList Task(const QString& name, const QString& notes = QString(),
                 const QString& alarm = QString())
{
    QStringList row(TaskTableColumns);
    row[Col(TaskField::Completion)] = QStringLiteral("0");
    row[Col(TaskField::TaskName)] = name;
    row[Col(TaskField::Due)] = QStringLiteral("100000");
    // Notes go in encoded, the form the table holds them in.
    row[Col(TaskField::Notes)] = EncodeNotesText(notes);
    row[Col(TaskField::Alarm)] = alarm;
    return row;
}
}  // namespace

class TestTaskRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void removeBlankRowsKeepsOne();
    void locateTakesTheRowTheViewCameFrom();
    void locateFallsBackToFirstMatch();
    void blankViewRowLocatesNothing();
};

void TestTaskRows::removeBlankRowsKeepsOne()
{
    StringTable t(TaskTableColumns);
    // Rows 0 and 3 stay wholly blank and row 2 gets notes but no name, so three of the four rows
    // must go.
    t.SetRowCount(4);
    t.SetRow(1, Task(QStringLiteral("keep")));
    t.SetCell(TaskField::Notes, 2, QStringLiteral("notes alone do not make a task"));
    RemoveBlankRows(t);
    QCOMPARE(t.RowCount(), 1);
    QCOMPARE(t.Cell(TaskField::TaskName, 0), QStringLiteral("keep"));

    StringTable empty(TaskTableColumns);
    empty.SetRowCount(3);
    RemoveBlankRows(empty);
    // With nothing but blank rows, one is kept: the count ends at 1, not 0.
    QCOMPARE(empty.RowCount(), 1);
}

void TestTaskRows::locateTakesTheRowTheViewCameFrom()
{
    // Two tasks that differ only in notes and alarm.
    StringTable main(TaskTableColumns);
    main.SetRowCount(2);
    main.SetRow(0, Task(QStringLiteral("Call"), QStringLiteral("first"), QString()));
    main.SetRow(1, Task(QStringLiteral("Call"), QStringLiteral("second"), QStringLiteral(" 15=0")));
    StringTable view(MirrorDeclaredWidth);
    // The view lists the rows in reverse, so view row 0 came from main row 1. A search by name
    // would answer 0 for both.
    view.ReplaceRows({StringTableRow{main.Row(1), 1}, StringTableRow{main.Row(0), 0}});
    QCOMPARE(LocateTaskRow(main, view, 0), 1);
    QCOMPARE(main.CurrentRow(), 1);
    QCOMPARE(LocateTaskRow(main, view, 1), 0);
}

void TestTaskRows::locateFallsBackToFirstMatch()
{
    StringTable main(TaskTableColumns);
    main.SetRowCount(2);
    main.SetRow(0, Task(QStringLiteral("Other")));
    main.SetRow(1, Task(QStringLiteral("Call")));
    StringTable view(MirrorDeclaredWidth);
    // The row it came from has changed since (a task was added at the top): field match wins.
    view.ReplaceRows({StringTableRow{Task(QStringLiteral("Call")), 0}});
    QCOMPARE(LocateTaskRow(main, view, 0), 1);
    // The attachment takes part in the comparison, so the view row now matches neither main row.
    view.SetCell(TaskField::Attachment, 0, QStringLiteral("/x"));
    QCOMPARE(LocateTaskRow(main, view, 0), -1);
    QCOMPARE(main.CurrentRow(), 1);  // unchanged on a miss
}

void TestTaskRows::blankViewRowLocatesNothing()
{
    StringTable main(TaskTableColumns);
    StringTable view(MirrorDeclaredWidth);
    // Neither table holds a task; blank cells must not count as a match with blank cells.
    QCOMPARE(LocateTaskRow(main, view, 0), -1);
}

QTEST_GUILESS_MAIN(TestTaskRows)
#include "test_task_rows.moc"
