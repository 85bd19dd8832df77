/*
 * Checks that TaskStore announces edits of a task table and leaves the right rows behind. The
 * store edits the caller's StringTable in place, so the tests read results from that table as well
 * as from the signals. A Listener is connected before the edit; it notes the task names at
 * aboutToChange and again at changed, together with the reported TaskChange. An accepted edit
 * gives one such pair and a refused one gives nothing, while a Change whose edit does nothing or
 * throws still gives a pair, with the kind None.
 */
#include "store/task_fields.h"
#include "store/task_store.h"

#include "tests/support/table_cells.h"

#include <QTest>

#include <new>

namespace {
QStringList Task(const QString& name, const QString& project = QString(),
                 const QString& uid = QString())
{
    QStringList row(TaskTableColumns);
    row[Col(TaskField::Completion)] = QStringLiteral("0");
    row[Col(TaskField::TaskName)] = name;
    row[Col(TaskField::Due)] = QStringLiteral("100000");
    row[Col(TaskField::Project)] = project;
    row[Col(TaskField::Spare)] = uid;
    return row;
}

// What the listeners saw: each signal in order, with the task names the table held then.
struct Listener {
    // Two events go with one change, so changes[i] belongs to events[2 * i + 1].
    QStringList events;
    QList<TaskChange> changes;

    // The lambdas keep this object's address and the connections last as long as the store, so a
    // Listener must not be copied or moved, and the store must not announce anything once the
    // Listener is gone.
    explicit Listener(TaskStore& store)
    {
        // The lambda runs inside the emit, so the names are those in the table at that moment, not
        // at the end of the edit.
        QObject::connect(&store, &TaskStore::aboutToChange, [this, &store] {
            events.append(QStringLiteral("before:") +
                          Column(store.Tasks(), Col(TaskField::TaskName)).join(u','));
        });
        QObject::connect(&store, &TaskStore::changed, [this, &store](const TaskChange& change) {
            events.append(QStringLiteral("after:") +
                          Column(store.Tasks(), Col(TaskField::TaskName)).join(u','));
            changes.append(change);
        });
    }
};

void Fill(StringTable& tasks)
{
    // The two Home tasks stand around the Work task, so a change by project name has to reach rows
    // that are not side by side. Only the first task has a UID.
    SetRows(tasks, {Task(QStringLiteral("a"), QStringLiteral("Home"), QStringLiteral("uid-a")),
                    Task(QStringLiteral("b"), QStringLiteral("Work")),
                    Task(QStringLiteral("c"), QStringLiteral("Home"))});
}
}  // namespace

class TestTaskStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachChangeIsAnnouncedBeforeAndAfter_data();
    void eachChangeIsAnnouncedBeforeAndAfter();
    void refusedChangesAnnounceNothing();
    void replaceKeepsTheUid();
    void deleteNamedFollowsTheTrackedRow();
    void changeReportsWhatTheEditSays();
};

void TestTaskStore::eachChangeIsAnnouncedBeforeAndAfter_data()
{
    // The number picks the case in the test's switch. The kind is held as an int, and row -1 marks
    // a change that is not about a single row.
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("namesAfter");
    QTest::newRow("add") << 0 << int(TaskChangeKind::Added) << 0 << "new,a,b,c";
    // A replaced task moves to the top: row 1 is replaced, yet the change reports row 0 and the
    // new name comes first.
    QTest::newRow("replace") << 1 << int(TaskChangeKind::Edited) << 0 << "new,a,c";
    QTest::newRow("delete") << 2 << int(TaskChangeKind::Deleted) << 1 << "a,c";
    QTest::newRow("completion") << 3 << int(TaskChangeKind::Completion) << 2 << "a,b,c";
    QTest::newRow("roll") << 4 << int(TaskChangeKind::RolledOver) << 1 << "a,b,c";
    QTest::newRow("cells") << 5 << int(TaskChangeKind::Changed) << 0 << "renamed,b,c";
    QTest::newRow("rename") << 6 << int(TaskChangeKind::NamesChanged) << -1 << "a,b,c";
    QTest::newRow("delete named") << 7 << int(TaskChangeKind::NamesChanged) << -1 << "b";
    QTest::newRow("replace all") << 8 << int(TaskChangeKind::TasksReplaced) << -1 << "x";
    QTest::newRow("name edits") << 9 << int(TaskChangeKind::NamesChanged) << -1 << "a,c";
}

void TestTaskStore::eachChangeIsAnnouncedBeforeAndAfter()
{
    QFETCH(int, op);
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(QString, namesAfter);
    StringTable tasks(TaskTableColumns);
    // Filled directly, not through the store, so the listener has nothing to hear before the edit
    // under test.
    Fill(tasks);
    TaskStore store(tasks);
    Listener seen(store);
    switch (op) {
    case 0:
        store.Add(Task(QStringLiteral("new")));
        break;
    case 1:
        QVERIFY(store.Replace(1, Task(QStringLiteral("new"))));
        break;
    case 2:
        QVERIFY(store.Delete(1));
        break;
    case 3:
        QVERIFY(store.SetCompletion(2, true));
        QCOMPARE(tasks.Cell(TaskField::Completion, 2), QStringLiteral("100"));
        break;
    case 4:
        QVERIFY(store.Roll(1, QStringLiteral("45000.5")));
        QCOMPARE(tasks.Cell(TaskField::Due, 1), QStringLiteral("45000.5"));
        break;
    case 5:
        // Two cells in one call make one change, not two; the event count after the switch checks
        // this.
        QVERIFY(store.SetCells(
            0, {{TaskField::TaskName, QStringLiteral("renamed")}, {TaskField::Alarm, QString()}}));
        break;
    case 6:
        QCOMPARE(
            store.RenameNames(TaskField::Project, QStringLiteral("Home"), QStringLiteral("House")),
            2);
        QCOMPARE(Column(tasks, Col(TaskField::Project)),
                 QStringList(
                     {QStringLiteral("House"), QStringLiteral("Work"), QStringLiteral("House")}));
        break;
    case 7:
        QCOMPARE(store.DeleteNamed(TaskField::Project, QStringLiteral("Home")), 2);
        break;
    case 8: {
        StringTable replacement(TaskTableColumns);
        SetRows(replacement, {Task(QStringLiteral("x"))});
        // The table is moved in, so it must not be read after this call.
        store.ReplaceAll(std::move(replacement));
        break;
    }
    case 9: {
        // In their order, as one change: the deletion finds the name the rename gave.
        int tracked = 2;
        // An empty new name means delete. The first edit renames b's project from Work to Garden
        // and the second deletes b, so b counts twice and the result is 2. The tracked row 2 (c)
        // then moves up to 1.
        QCOMPARE(store.ApplyNameEdits(
                     {{TaskField::Project, QStringLiteral("Work"), QStringLiteral("Garden")},
                      {TaskField::Project, QStringLiteral("Garden"), QString()}},
                     &tracked),
                 2);
        QCOMPARE(tracked, 1);
        break;
    }
    }
    // One pair of signals, however many rows or cells the operation touched.
    QCOMPARE(seen.events.size(), 2);
    QCOMPARE(seen.events[0], QStringLiteral("before:a,b,c"));
    QCOMPARE(seen.events[1], QStringLiteral("after:") + namesAfter);
    QCOMPARE(int(seen.changes[0].kind), kind);
    QCOMPARE(seen.changes[0].row, row);
}

void TestTaskStore::refusedChangesAnnounceNothing()
{
    StringTable tasks(TaskTableColumns);
    Fill(tasks);
    TaskStore store(tasks);
    Listener seen(store);
    // Rows 0 to 2 exist, so 3 is the first row past the end. The calls here try that edge, a
    // negative row and one further out.
    QVERIFY(!store.Replace(3, Task(QStringLiteral("new"))));
    QVERIFY(!store.Delete(-1));
    QVERIFY(!store.SetCompletion(3, true));
    QVERIFY(!store.Roll(7, QStringLiteral("1")));
    QVERIFY(!store.SetCells(3, {{TaskField::Alarm, QString()}}));
    QCOMPARE(store.RenameNames(TaskField::Project, QStringLiteral("Garden"), QStringLiteral("x")),
             0);
    // An empty name would stand for every task without one.
    QCOMPARE(store.RenameNames(TaskField::Assignee, QString(), QStringLiteral("Ann")), 0);
    QCOMPARE(store.DeleteNamed(TaskField::Assignee, QString()), 0);
    // Names must match whole: "Hom" does not find "Home".
    QCOMPARE(store.DeleteNamed(TaskField::Project, QStringLiteral("Hom")), 0);
    // Neither edit finds a row: no project is called Garden, and Home is a project, not an
    // assignee. A batch without a match stays silent as a whole.
    QCOMPARE(
        store.ApplyNameEdits({{TaskField::Project, QStringLiteral("Garden"), QString()},
                              {TaskField::Assignee, QStringLiteral("Home"), QStringLiteral("x")}}),
        0);
    QVERIFY(seen.events.isEmpty());
    QCOMPARE(Column(tasks, Col(TaskField::TaskName)),
             QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

void TestTaskStore::replaceKeepsTheUid()
{
    StringTable tasks(TaskTableColumns);
    Fill(tasks);
    TaskStore store(tasks);
    // The new cells leave Spare empty, so the UID of the old row is carried over. The replacement
    // goes to the top, which is why row 0 is still the right row for the next call.
    QVERIFY(store.Replace(0, Task(QStringLiteral("a2"))));
    QCOMPARE(tasks.Cell(TaskField::Spare, 0), QStringLiteral("uid-a"));
    // A UID the new cells bring wins.
    QVERIFY(store.Replace(0, Task(QStringLiteral("a3"), QString(), QStringLiteral("uid-new"))));
    QCOMPARE(tasks.Cell(TaskField::Spare, 0), QStringLiteral("uid-new"));
    QCOMPARE(tasks.RowCount(), 3);
}

void TestTaskStore::deleteNamedFollowsTheTrackedRow()
{
    StringTable tasks(TaskTableColumns);
    SetRows(tasks, {Task(QStringLiteral("a"), QStringLiteral("Home")),
                    Task(QStringLiteral("b"), QStringLiteral("Work")),
                    Task(QStringLiteral("c"), QStringLiteral("Home")),
                    Task(QStringLiteral("d"), QStringLiteral("Work"))});
    TaskStore store(tasks);
    // Follows d. Deleting a and c takes two rows from above it, so 3 becomes 1.
    int tracked = 3;
    QCOMPARE(store.DeleteNamed(TaskField::Project, QStringLiteral("Home"), &tracked), 2);
    QCOMPARE(tracked, 1);
    QCOMPARE(tasks.Cell(TaskField::TaskName, tracked), QStringLiteral("d"));
    // Now b is in row 0 and is itself the row deleted, so the tracked number becomes -1 instead of
    // pointing at d, which takes its place.
    tracked = 0;
    QCOMPARE(store.DeleteNamed(TaskField::TaskName, QStringLiteral("b"), &tracked), 1);
    QCOMPARE(tracked, -1);
}

void TestTaskStore::changeReportsWhatTheEditSays()
{
    StringTable tasks(TaskTableColumns);
    Fill(tasks);
    TaskStore store(tasks);
    Listener seen(store);
    // A default TaskChange has the kind None, which is how an edit says that it did nothing.
    const TaskChange none = store.Change([](StringTable&) { return TaskChange{}; });
    QCOMPARE(int(none.kind), int(TaskChangeKind::None));
    store.Change([](StringTable& t) {
        t.SetCell(TaskField::Notes, 1, QStringLiteral("n"));
        // The store takes the edit's word for what changed: this kind and row reach the listener
        // as they are.
        return TaskChange{TaskChangeKind::Changed, 1, false};
    });
    // A change that changed nothing is still closed, so that a listener's "before" is paired.
    QCOMPARE(seen.events.size(), 4);
    QCOMPARE(int(seen.changes[0].kind), int(TaskChangeKind::None));
    QCOMPARE(int(seen.changes[1].kind), int(TaskChangeKind::Changed));
    QCOMPARE(seen.changes[1].row, 1);
    // An edit that gives up with an exception closes the change too.
    bool thrown = false;
    try {
        // The return type is spelled out because a lambda that only throws would otherwise be
        // deduced to return void. The exception still reaches the caller, after the change has
        // been closed.
        store.Change([](StringTable&) -> TaskChange { throw std::bad_alloc(); });
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    QVERIFY(thrown);
    // Three calls, three pairs: the one that threw counts like the others.
    QCOMPARE(seen.events.size(), 6);
    QCOMPARE(int(seen.changes[2].kind), int(TaskChangeKind::None));
}

QTEST_GUILESS_MAIN(TestTaskStore)
#include "test_task_store.moc"
