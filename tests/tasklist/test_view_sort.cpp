/*
 * Checks the task list's two sorts, the single-column one and the three-level one, against a slow
 * reference and against hand-written orders. Random views carry their row number in the Spare
 * field, so the order of those numbers after a sort shows exactly which row went where and whether
 * ties kept their input order. The single-column test compares with a stable sort built on
 * ReferenceCompare, while the three-level test uses the same comparison on neighbouring rows of
 * the result. The remaining tests fix the rules for awkward keys: empty texts, unreadable numbers,
 * missing times and a missing first key.
 */
#include "store/day_number.h"
#include "store/workspace.h"
#include "tasklist/view_sort.h"
#include "tests/tasklist/task_fixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {
const QDate Day(2024, 3, 4);

// Sort keys read straight from the table, the slow way, as a reference.
QVariant ReferenceKey(const StringTable& t, int row, int kind, bool wholeDays)
{
    // Lower-casing makes "Home" and "home" the same key, so such rows tie and only stability
    // decides between them.
    auto text = [&](int field) {
        const QString& cell = t.Cell(field, row);
        return QLocale().toLower(cell);
    };
    const double due = ParseDue(t.Cell(TaskField::Due, row));
    switch (kind) {
    case 0: {
        bool ok;
        // An unreadable or empty completion counts as 0 and ties with a real "0".
        const int v = t.Cell(TaskField::Completion, row).trimmed().toInt(&ok);
        return double(ok ? v : 0);
    }
    case 1:
        return text(Col(TaskField::TaskName));
    case 2:
        // The small addition keeps a day number that rounding left just short of a whole one on
        // its proper day: 9.9999999999 gives 10, not 9, while 10.75 still gives 10.
        return wholeDays ? std::floor(due + 1e-9) : due;
    case 3:
        return text(Col(TaskField::Project));
    case 4:
        return text(Col(TaskField::Priority));
    case 5:
        return text(Col(TaskField::Assignee));
    // A time of exactly 0 stands for no time. Its key becomes 1.0, above every fraction of a day,
    // so untimed rows come after 23:59.
    default: {
        const double time = TimeOfDay(due);
        return time == 0 ? 1.0 : time;
    }
    }
}

// Returns a negative, zero or positive number for ascending order. Callers turn it round for
// descending order, which also moves the empty texts to the front.
int ReferenceCompare(const StringTable& t, int a, int b, int kind, bool wholeDays)
{
    const QVariant ka = ReferenceKey(t, a, kind, wholeDays);
    const QVariant kb = ReferenceKey(t, b, kind, wholeDays);
    // Both keys come from the same kind, so the type of one settles the type of the other.
    if (ka.typeId() == QMetaType::QString) {
        // An empty text after every other one.
        const QString x = ka.toString(), y = kb.toString();
        // Without this branch an empty text would compare as the smallest. With x empty and y
        // "home" the result is 1, and two empty texts tie.
        if (x.isEmpty() || y.isEmpty())
            return x.isEmpty() == y.isEmpty() ? 0 : (x.isEmpty() ? 1 : -1);
        // The texts are already lowered, so a plain comparison of UTF-16 units is enough, and it
        // puts "é" after "z".
        return x.compare(y, Qt::CaseSensitive);
    }
    return ka.toDouble() < kb.toDouble() ? -1 : (ka.toDouble() > kb.toDouble() ? 1 : 0);
}

// The header-click sort by the reference keys: rows with equal keys keep their order.
StringTable ReferenceStableSort(const StringTable& t, int kind, bool asc)
{
    // Row numbers are sorted instead of the rows themselves, so the comparison keeps reading an
    // unchanged table.
    QList<int> order;
    for (int r = 0; r < t.RowCount(); ++r)
        order.append(r);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = ReferenceCompare(t, a, b, kind, false);
        // Descending order swaps the test rather than reversing the finished list, since a
        // reversal would also turn equal rows round. Ties give false both ways, as a strict
        // ordering requires.
        return asc ? c < 0 : c > 0;
    });
    StringTable sorted(TaskTableColumns);
    sorted.SetRowCount(t.RowCount());
    for (int r = 0; r < order.size(); ++r)
        sorted.SetRow(r, t.Row(order[r]));
    return sorted;
}

// Many ties in every field, and the awkward values: empty, unreadable, mixed case, accents.
StringTable RandomView(int rows, quint32 seed)
{
    // A given seed gives the same view on every run, so a failure can be repeated.
    QRandomGenerator rnd(seed);
    const QStringList names = {"Call Bob", "call bob", "Écrire", "zebra", "", "a", "ab", "Äpfel"};
    const QStringList done = {"0", "100", "50", "", "x", "7"};
    const QStringList projects = {"Home", "home", "", "Work", "Ünterwegs"};
    const QStringList priorities = {"1 - High", "2", "3 - Low", "", "3x"};
    StringTable t(TaskTableColumns);
    t.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        TaskRow task(names[rnd.bounded(int(names.size()))]);
        // The Spare cell records the input row number. No sort key reads it, so it identifies a
        // row without influencing its place.
        task.Done(done[rnd.bounded(int(done.size()))])
            .Project(projects[rnd.bounded(int(projects.size()))])
            .Priority(priorities[rnd.bounded(int(priorities.size()))])
            .Assignee(projects[rnd.bounded(int(projects.size()))])
            .Spare(QString::number(r));
        // The four shapes of due date are equally likely: a bare day, a day with a time, a raw
        // text, and none.
        switch (rnd.bounded(4)) {
        case 0:
            task.Due(Day.addDays(rnd.bounded(4)));
            break;
        case 1:
            task.Due(Day.addDays(rnd.bounded(4)), QTime(rnd.bounded(3) * 8, 30));
            // The times are 0:30, 8:30 or 16:30, never midnight, which would count as having no
            // time.
            break;
        case 2:
            task.DueText(rnd.bounded(2) ? QStringLiteral("100000") : QStringLiteral("later"));
            break;
        default:
            break;  // no due date
        }
        t.SetRow(r, task);
    }
    return t;
}

// The input row numbers in their present order; two sorts of one view agree exactly when these
// lists do.
QStringList Ids(const StringTable& t)
{
    QStringList ids;
    for (int r = 0; r < t.RowCount(); ++r)
        ids.append(t.Cell(TaskField::Spare, r));
    return ids;
}

struct Case {
    QList<QStringList> rows;
};
}  // namespace

// Qt Test runs each private slot as a test, and feeds one that has a partner ending in _data with
// the rows that partner adds.
class TestViewSort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textKey_data();
    void textKey();
    void textKeyFollowsTheLocale();
    void headerClickSortIsStable();
    void threeLevelSortIsStable();
    void keyRules_data();
    void keyRules();
    void noPrimaryKeyKeepsFilterOrder();
};

void TestViewSort::textKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("lower case") << "Call BOB"
                                << "call bob";
    QTest::newRow("accents too") << "ÄRGER"
                                 << "ärger";
    QTest::newRow("already lower") << "plain"
                                   << "plain";
}

void TestViewSort::textKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    // The locale is given explicitly so that the expected keys don't depend on the machine's
    // settings.
    QCOMPARE(TextSortKey(text, QLocale(QLocale::English)), key);
}

void TestViewSort::textKeyFollowsTheLocale()
{
    // Plain ASCII is lowered without the locale only where the locale lowers it the same way.
    const QLocale turkish(QLocale::Turkish);
    for (const QString& text :
         {QStringLiteral("TITLE"), QStringLiteral("Izmir"), QStringLiteral("ok")})
        QCOMPARE(TextSortKey(text, turkish), turkish.toLower(text));
}

void TestViewSort::headerClickSortIsStable()
{
    // Equal keys keep their input order: a change to one task leaves the others with its key
    // where they were.
    for (int kind = 0; kind < 7; ++kind) {
        for (bool asc : {true, false}) {
            for (int rows : {1, 2, 7, 60}) {
                // The seed varies with the case: kind 2, ascending, 60 rows gives 200 + 60 + 1 =
                // 261.
                const StringTable input = RandomView(rows, quint32(kind * 100 + rows + asc));
                const StringTable expected = ReferenceStableSort(input, kind, asc);
                StringTable sorted = input;
                // The sort works in place, hence the copy; the input must stay as it was for the
                // reference. All of 0 to 6 must be valid kind numbers, because the result is
                // dereferenced unchecked.
                SortSingleColumn(sorted, *ColumnKindFromNumber(kind), asc);
                QVERIFY2(
                    Ids(sorted) == Ids(expected),
                    qPrintable(QStringLiteral("kind %1 %2 rows %3").arg(kind).arg(asc).arg(rows)));
            }
        }
    }
}

void TestViewSort::threeLevelSortIsStable()
{
    // Keys that fit side by side in one integer take the radix path; three times of day do not
    // (nor, with the row number, can any three of them together), and take the comparison sort.
    const int keySets[][3] = {{3, 4, 2},  {2, 6, -1}, {0, -1, -1}, {5, 1, 3},
                              {4, -1, 2}, {6, 6, 6},  {6, 1, 2}};
    for (const auto& keys : keySets) {
        for (bool firstUp : {true, false}) {
            // The second level runs against the first, so a direction applied to the wrong level
            // shows up.
            const bool asc[3] = {firstUp, !firstUp, true};
            // With 3000 rows drawn from short lists of values, many rows tie on all the keys. The
            // seed may wrap: keys 0 and -1 with firstUp false give -1, which becomes the largest
            // quint32.
            const StringTable input = RandomView(3000, quint32(keys[0] * 7 + keys[1] + firstUp));
            StringTable sorted = input;
            const ColumnKind kinds[3] = {SortKeyFromNumber(keys[0]), SortKeyFromNumber(keys[1]),
                                         SortKeyFromNumber(keys[2])};
            SortThreeLevel(sorted, kinds, asc);
            QCOMPARE(sorted.RowCount(), input.RowCount());
            // Neighbours are in order on the keys in force (a key after a none is not), and
            // rows equal on all of them keep their input order.
            for (int r = 1; r < sorted.RowCount(); ++r) {
                int c = 0;
                // The first level that differs decides, and a negative key ends the loop. For {4,
                // -1, 2} only the priority is compared, so the due date must not have affected the
                // order.
                for (int level = 0; level < 3 && keys[level] >= 0 && c == 0; ++level) {
                    // Whole days are asked for because the three-level sort ignores the time
                    // within a due date; the time key, kind 6, still reads it.
                    c = ReferenceCompare(sorted, r - 1, r, keys[level], true);
                    if (!asc[level])
                        c = -c;
                }
                QVERIFY2(c <= 0, qPrintable(QStringLiteral("keys %2 %3 %4 row %1")
                                                .arg(r)
                                                .arg(keys[0])
                                                .arg(keys[1])
                                                .arg(keys[2])));
                // Equal neighbours must have rising input numbers. Checking neighbours is enough,
                // since the order carries over along a run of ties.
                if (c == 0)
                    QVERIFY(sorted.Cell(TaskField::Spare, r - 1).toInt() <
                            sorted.Cell(TaskField::Spare, r).toInt());
            }
        }
    }
}

void TestViewSort::keyRules_data()
{
    QTest::addColumn<bool>("threeLevel");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("order");
    // The keys are "", "beta", "alpha" and "alpha 2". The shorter "alpha" precedes "alpha 2",
    // which begins with it.
    const QList<QStringList> projects = {TaskRow("no project"), TaskRow("beta").Project("beta"),
                                         TaskRow("Alpha").Project("Alpha"),
                                         TaskRow("ALPHA-2").Project("alpha 2")};
    QTest::newRow("empty project last, case ignored")
        << false << 3 << true << projects << QStringList{"Alpha", "ALPHA-2", "beta", "no project"};
    QTest::newRow("empty project first when descending")
        << true << 3 << false << projects << QStringList{"no project", "beta", "ALPHA-2", "Alpha"};
    // Empty texts sort after every text, whatever script it begins with.
    const QList<QStringList> scripts = {
        TaskRow("").Project("").Priority("x"), TaskRow("ü").Project("über"),
        TaskRow("Ł").Project("Łódź"),          TaskRow("Greek").Project("Ωμέγα"),
        TaskRow("CJK").Project("東京"),        TaskRow("emoji").Project("🚀 launch"),
        TaskRow("private").Project("\uF8FF"),  TaskRow("last char").Project("\uFFFF\uFFFF"),
        TaskRow("plain").Project("plain")};
    // The order follows UTF-16 units, not code points: the emoji begins with the surrogate D83D
    // and so precedes the private character F8FF. The text of two FFFF units shows that an empty
    // key can't be imitated by a very high character.
    const QStringList scriptOrder{"plain", "ü",       "Ł",         "Greek", "CJK",
                                  "emoji", "private", "last char", ""};
    // No two of these projects tie, so descending order is the exact mirror.
    QStringList reversed = scriptOrder;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("header click: unassigned after every project")
        << false << 3 << true << scripts << scriptOrder;
    QTest::newRow("header click: unassigned first, descending")
        << false << 3 << false << scripts << reversed;
    QTest::newRow("three-level: unassigned after every project")
        << true << 3 << true << scripts << scriptOrder;
    QTest::newRow("three-level: unassigned first, descending")
        << true << 3 << false << scripts << reversed;
    QTest::newRow("empty name after every name")
        << false << 1 << true << scripts
        << QStringList{"CJK", "emoji", "Greek", "last char", "plain", "private", "ü", "Ł", ""};
    // Before day zero the fraction still counts forward within the day: -1.25 is 6:00 and -1.75 is
    // 18:00 of day -1. Sorted as bare numbers, the evening would come first.
    QTest::newRow("header-click due date: before 1899 by time")
        << false << 2 << true
        << QList<QStringList>{TaskRow("evening").DueText("-1.75"),
                              TaskRow("morning").DueText("-1.25"),
                              TaskRow("midnight").DueText("-1")}
        << QStringList{"midnight", "morning", "evening"};
    QTest::newRow("ordinal, shorter first, accents after z")
        << false << 1 << true
        << QList<QStringList>{TaskRow("élan"), TaskRow("zoo"), TaskRow("ab"), TaskRow("a")}
        << QStringList{"a", "ab", "zoo", "élan"};
    // As text "100" would precede "50" and "7". The unreadable value counts as 0 and leads.
    QTest::newRow("completion is a number")
        << false << 0 << true
        << QList<QStringList>{TaskRow("hundred").Done("100"), TaskRow("fifty").Done("50"),
                              TaskRow("unreadable").Done("x"), TaskRow("seven").Done("7")}
        << QStringList{"unreadable", "seven", "fifty", "hundred"};
    // The priorities run against the times, so the two due-date cases below expect different
    // orders from the same rows.
    const QList<QStringList> sameDay = {TaskRow("late").Due(Day, QTime(18, 0)).Priority("1"),
                                        TaskRow("early").Due(Day, QTime(8, 0)).Priority("2"),
                                        TaskRow("none").Priority("0"),
                                        TaskRow("day before").Due(Day.addDays(-1), QTime(23, 0))};
    QTest::newRow("header-click due date: time counts")
        << false << 2 << true << sameDay << QStringList{"day before", "early", "late", "none"};
    // 18:00 and 8:00 fall on one day and tie, so priority 1 puts "late" before "early". The
    // undated row stays last despite its priority 0, because the date is compared first.
    QTest::newRow("three-level due date: the day only")
        << true << 2 << true << sameDay << QStringList{"day before", "late", "early", "none"};
    // The dates are ignored: the morning lies 18 days after the evening yet comes first. The last
    // two rows tie and keep their input order.
    QTest::newRow("time: no time after every time")
        << false << 6 << true
        << QList<QStringList>{TaskRow("untimed").Due(Day), TaskRow("no date"),
                              TaskRow("evening").Due(Day.addDays(-9), QTime(20, 0)),
                              TaskRow("morning").Due(Day.addDays(9), QTime(7, 0))}
        << QStringList{"morning", "evening", "untimed", "no date"};
}

void TestViewSort::keyRules()
{
    QFETCH(bool, threeLevel);
    QFETCH(int, kind);
    QFETCH(bool, ascending);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, order);
    StringTable view(MirrorDeclaredWidth);
    view.Assign(rows);
    if (threeLevel) {
        // The three-level case of the due date decides equal days by the priority.
        const ColumnKind keys[3] = {SortKeyFromNumber(kind), ColumnKind::Priority, NoSortKey};
        // Only the first key takes its direction from the test row; the priority that breaks ties
        // always ascends.
        const bool up[3] = {ascending, true, true};
        SortThreeLevel(view, keys, up);
    } else {
        SortSingleColumn(view, SortKeyFromNumber(kind), ascending);
    }
    QCOMPARE(Names(view), order);
}

void TestViewSort::noPrimaryKeyKeepsFilterOrder()
{
    StringTable view = RandomView(20, 5);
    const QStringList before = Ids(view);
    // Without a first key the later keys have no effect, so even name and due date must leave the
    // rows alone.
    const ColumnKind keys[3] = {NoSortKey, ColumnKind::TaskName, ColumnKind::DueDate};
    const bool up[3] = {true, true, true};
    SortThreeLevel(view, keys, up);
    QCOMPARE(Ids(view), before);
}

// The tests need no windows, so a main function without a GUI application will do.
QTEST_GUILESS_MAIN(TestViewSort)
#include "test_view_sort.moc"
