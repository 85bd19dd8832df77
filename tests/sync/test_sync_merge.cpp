// A task changed on both sides, field by field, and a sync's changes applied to a table the
// user went on editing while the sync ran.
#include "base/language.h"
#include "base/message_ids.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "sync/sync_mapping.h"
#include "sync/sync_merge.h"
#include "tests/support/table_cells.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
// Three instants an hour apart: 08:00, 09:00 and 10:00 UTC. The first two are the change times
// given to the two sides of a merge, so swapping them swaps which side wins a conflict. Now lies
// after both and is the time the changes are applied at.
const QDateTime Earlier(QDate(2027, 1, 5), QTime(8, 0), Qt::UTC);
const QDateTime Later = Earlier.addSecs(3600);
const QDateTime Now = Later.addSecs(3600);

// The agreed version both sides start from. Its notes are a single line, so a merge that writes a
// conflict into them leaves exactly three: the old line, a heading and the losing value. A second
// line here would break the indexes fieldByField reads.
QStringList Base()
{
    QStringList task = TaskRow(QStringLiteral("Tax return"))
                           .Due(QDate(2027, 4, 30))
                           .Project(QStringLiteral("Home"))
                           .Notes(QStringLiteral("forms"))
                           .Spare(QStringLiteral("u1"));
    return task;
}

// Takes the row by value, so the caller's base stays as it was and calls can be nested to change
// several fields. The field has to be a column the row already has, since the list is not
// extended.
QStringList With(QStringList task, int field, const QString& value)
{
    task[field] = value;
    return task;
}

// Decoded first because the cell holds the notes in their stored form. Empty notes give one empty
// line, not an empty list.
QStringList Notes(const QStringList& task)
{
    return DecodeNotesText(task[Col(TaskField::Notes)]).split(u'\n');
}
}  // namespace

class TestSyncMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldByField_data();
    void fieldByField();
    void asTheServerReadsIt();
    void aMergeMadeAgainAddsNoSecondNote();
    void appliedToTheTableAsItIsNow();
};

// Each row gives its values in the order of the columns, and fieldByField fetches them by these
// names. An empty "lost" also chooses the stricter check there.
void TestSyncMerge::fieldByField_data()
{
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("remote");
    QTest::addColumn<bool>("localLater");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<QString>("lost");  // the value kept in the notes, if any
    const QStringList base = Base();
    const QString due = FormatDayNumber(DateToDay(QDate(2027, 5, 31)));
    const QStringList here = With(base, Col(TaskField::TaskName), QStringLiteral("Taxes"));
    const QStringList there = With(base, Col(TaskField::Due), due);
    QTest::newRow("different fields")
        << here << there << true << With(here, Col(TaskField::Due), due) << 0 << QString();
    // Both sides differ from the base here, yet equal values leave nothing to decide: a conflict
    // needs two different new values.
    QTest::newRow("the same change on both") << here << here << false << here << 0 << QString();
    const QStringList other = With(base, Col(TaskField::TaskName), QStringLiteral("Tax 2026"));
    // The same pair of names is run with the times swapped. The later one stays in the cell, the
    // earlier one is what the notes must keep.
    QTest::newRow("one field, later here") << here << other << true << here << 1 << "Tax 2026";
    QTest::newRow("one field, later there") << here << other << false << other << 1 << "Taxes";
    const QStringList undone = With(base, Col(TaskField::Completion), QStringLiteral("100"));
    const QStringList renamed = With(undone, Col(TaskField::Project), QStringLiteral("Work"));
    // Three fields with three outcomes: the name changed only here and stays "Taxes", the project
    // changed only there and becomes "Work", the completion changed on both. Here is later, so 50
    // stays and the server's 100 goes to the notes, written as "100%" and not as the bare cell.
    QTest::newRow("one both-sides field among others")
        << With(here, Col(TaskField::Completion), QStringLiteral("50")) << renamed << true
        << With(With(here, Col(TaskField::Completion), QStringLiteral("50")),
                Col(TaskField::Project), QStringLiteral("Work"))
        << 1 << QStringLiteral("100%");
}

void TestSyncMerge::fieldByField()
{
    QFETCH(QStringList, local);
    QFETCH(QStringList, remote);
    QFETCH(bool, localLater);
    QFETCH(QStringList, merged);
    QFETCH(int, conflicts);
    QFETCH(QString, lost);
    const QStringList base = Base();
    // The remote row passes through ServerForm because a task read from a server comes in that
    // form, while the base and the local row keep their cells as typed. The merge has to see past
    // that difference.
    const TaskMerge m = MergeTask(&base, local, localLater ? Later : Earlier, ServerForm(remote),
                                  localLater ? Earlier : Later);
    QCOMPARE(m.conflicts, conflicts);
    QStringList cells = m.cells;
    const QStringList notes = Notes(cells);
    // With nothing lost the whole row is compared, notes included, which also shows that no note
    // was added.
    if (lost.isEmpty()) {
        QCOMPARE(cells, merged);
        return;
    }
    // The other value, under a line that names the field and where it came from.
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes[0], QStringLiteral("forms"));
    // The heading names the side that lost: when the local change is later, the value in the notes
    // came from the server, and the other way round.
    QVERIFY2(notes[1].contains(MessageText(localLater ? msg::SyncFromServer : msg::SyncFromHere)),
             qPrintable(notes[1]));
    QCOMPARE(notes[2], lost);
    // The notes have been checked line by line, so the expected ones are put in their place and a
    // single comparison covers the remaining cells.
    cells[Col(TaskField::Notes)] = merged[Col(TaskField::Notes)];
    QCOMPARE(cells, merged);
}

void TestSyncMerge::asTheServerReadsIt()
{
    // A lead of 60 minutes reads back from the server as one hour: no change, no conflict.
    QStringList local = Base();
    local[Col(TaskField::Due)] = FormatDayNumber(DayNumber(QDate(2027, 4, 30), QTime(9, 0)));
    local[Col(TaskField::Alarm)] = FormatAlarmCode(60, int(AlarmUnit::Minutes));
    const QStringList agreed = local;
    QStringList remote = ServerForm(local);
    QCOMPARE(remote[Col(TaskField::Alarm)], FormatAlarmCode(1, int(AlarmUnit::Hours)));
    // Compared with the agreed row, the remote one now has a new name and an alarm of 1 hour where
    // 60 minutes was agreed. Taken cell by cell, that alarm would count as changed there and clash
    // with the 2 hours set here.
    remote[Col(TaskField::TaskName)] = QStringLiteral("Renamed there");
    local[Col(TaskField::Alarm)] = FormatAlarmCode(2, int(AlarmUnit::Hours));
    const TaskMerge m = MergeTask(&agreed, local, Later, remote, Earlier);
    QCOMPARE(m.conflicts, 0);
    QCOMPARE(m.cells[Col(TaskField::TaskName)], QStringLiteral("Renamed there"));
    QCOMPARE(m.cells[Col(TaskField::Alarm)], FormatAlarmCode(2, int(AlarmUnit::Hours)));
    // Without an agreement (a sync state lost) a difference is a conflict; sameness is none.
    QCOMPARE(MergeTask(nullptr, agreed, Later, ServerForm(agreed), Earlier).conflicts, 0);
    // The one conflict is the name. The alarm still differs in its cells, 60 minutes against 1
    // hour, and must not be counted as a second.
    QCOMPARE(MergeTask(nullptr, agreed, Later, remote, Earlier).conflicts, 1);
}

void TestSyncMerge::aMergeMadeAgainAddsNoSecondNote()
{
    // A sync that broke off after sending a merge meets the same conflict again.
    const QStringList base = Base();
    const QStringList here = With(base, Col(TaskField::TaskName), QStringLiteral("Taxes"));
    const QStringList there =
        ServerForm(With(base, Col(TaskField::TaskName), QStringLiteral("Tax 2026")));
    const TaskMerge first = MergeTask(&base, here, Later, there, Earlier);
    // The merged row is now the local side, while the base and the server's row are the old ones.
    // The name clashes again, but its losing value already stands in the notes. Without noticing
    // that, each retry would add two more lines.
    const TaskMerge again = MergeTask(&base, first.cells, Later, there, Earlier);
    QCOMPARE(again.cells, first.cells);
}

void TestSyncMerge::appliedToTheTableAsItIsNow()
{
    const QStringList a = Base();
    const QStringList b = TaskRow(QStringLiteral("Call Bob")).Spare(QStringLiteral("u2"));
    const QStringList c = TaskRow(QStringLiteral("Old")).Spare(QStringLiteral("u3"));
    const QStringList d = TaskRow(QStringLiteral("Gone")).Spare(QStringLiteral("u4"));
    const QStringList e = TaskRow(QStringLiteral("Edited meanwhile")).Spare(QStringLiteral("u5"));
    StringTable tasks = TaskTable({a, b, c, d, e});

    // An update is a pair: the row as the sync knew it and the row it should become. The first
    // half lets the user's edits be told from the sync's; a deletion carries the known row for the
    // same reason.
    SyncChanges changes;
    changes.updated.append({a, With(a, Col(TaskField::Due), QStringLiteral("46600"))});
    changes.updated.append(
        {b, With(b, Col(TaskField::TaskName), QStringLiteral("Call Bob at six"))});
    changes.updated.append({c, With(c, Col(TaskField::Project), QStringLiteral("Home"))});
    changes.deleted.append(d);
    changes.deleted.append(e);
    changes.added.append(TaskRow(QStringLiteral("From the phone")).Spare(QStringLiteral("u6")));

    // While the sync ran: notes typed into a, b renamed, c deleted, e edited; a task added.
    tasks.SetCell(TaskField::Notes, 0, EncodeNotesText(QStringLiteral("forms\nreceipts")));
    tasks.SetCell(TaskField::TaskName, 1, QStringLiteral("Call Bob today"));
    tasks.SetCell(TaskField::Completion, 4, QStringLiteral("50"));
    tasks.DeleteRow(2);
    tasks.InsertRow(0);
    tasks.SetRow(0, TaskRow(QStringLiteral("Typed meanwhile")));

    const SyncApplied applied = ApplySyncChanges(tasks, changes, Now);
    QCOMPARE(applied.added, 1);
    // No update is counted because a and b had both been edited, and c, though put back as a row,
    // is not counted as added. The one conflict is b's name: a was changed in its due date by the
    // sync and in its notes by the user.
    QCOMPARE(applied.updated, 0);
    QCOMPARE(applied.deleted, 1);
    QCOMPARE(applied.kept, 4);  // a and b merged, c back, e not deleted
    QCOMPARE(applied.conflicts, 1);
    // Two rows come in at the top and d goes, so a ends at row 3, b at 4 and e at 5; the checks
    // below use these numbers.
    QCOMPARE(Column(tasks, Col(TaskField::TaskName)),
             (QStringList{"Old", "From the phone", "Typed meanwhile", "Tax return",
                          "Call Bob today", "Edited meanwhile"}));
    // Both changes of a; b keeps the name typed last and the sync's one in its notes.
    QCOMPARE(tasks.Cell(TaskField::Due, 3), QStringLiteral("46600"));
    QCOMPARE(DecodeNotesText(tasks.Cell(TaskField::Notes, 3)), QStringLiteral("forms\nreceipts"));
    QVERIFY(DecodeNotesText(tasks.Cell(TaskField::Notes, 4))
                .endsWith(QStringLiteral("\nCall Bob at six")));
    // The row put back is the sync's new version with its project, not the one the user deleted.
    QCOMPARE(tasks.Cell(TaskField::Project, 0), QStringLiteral("Home"));
    QCOMPARE(tasks.Cell(TaskField::Completion, 5), QStringLiteral("50"));
}

QTEST_GUILESS_MAIN(TestSyncMerge)
#include "test_sync_merge.moc"
