/*
 * Checks which columns the task list shows, how wide they are, what their cells say and how their
 * captions are marked. Settings written to a SettingsStore, or rows put into a StringTable, go
 * into the layout functions, and the ViewColumnMap, widths, texts or marks that come back are
 * compared. Text is measured by small functions with a fixed width per letter, so the expected
 * pixels can be worked out by hand. The test functions share no members; each builds its own
 * state.
 */
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

namespace {
QList<int> Kinds(const ViewColumnMap& map)
{
    QList<int> kinds;
    for (int c = 0; c < map.count; ++c)
        kinds.append(KindNumber(map.kinds[c]));
    return kinds;
}
}  // namespace

class TestColumnLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void widthsLoadAndSave();
    void autosize();
    void autosizeOfALargeSortedView();
    void cellTexts();
    void headerMarks();
    void captionFit_data();
    void captionFit();
};

// A visible slot shows the kind whose number its order entry holds, and the slots are read from 2
// to 6. Kinds 0 and 1 have no entries here and lead in each row.
void TestColumnLayout::layout_data()
{
    QTest::addColumn<QList<int>>("visible");  // slots 2..6, 1 = shown, -1 = not stored
    QTest::addColumn<QList<int>>("order");    // slots 2..6, -9 = not stored
    QTest::addColumn<QList<int>>("kinds");
    QTest::newRow("nothing stored: natural order")
        << QList<int>{-1, -1, -1, -1, -1} << QList<int>{-9, -9, -9, -9, -9}
        << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // Slots 2, 4 and 6 are visible and hold 6, 3 and 2, so these follow 0 and 1. The 9 in the
    // hidden slots is not looked at.
    QTest::newRow("reordered, two hidden")
        << QList<int>{1, 0, 1, 0, 1} << QList<int>{6, 9, 3, 9, 2} << QList<int>{0, 1, 6, 3, 2};
    QTest::newRow("every optional slot hidden")
        << QList<int>{0, 0, 0, 0, 0} << QList<int>{2, 3, 4, 5, 6} << QList<int>{0, 1};
    // Slot 4 is visible but has no order, so the whole stored order is dropped, the usable 4, 3, 2
    // and 5 included.
    QTest::newRow("a visible slot without order: all in natural order")
        << QList<int>{1, 1, 1, 1, 1} << QList<int>{4, 3, -9, 2, 5}
        << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("a hidden slot's order is not needed")
        << QList<int>{1, 0, 1, 1, 1} << QList<int>{5, -9, 2, 3, 4} << QList<int>{0, 1, 5, 2, 3, 4};
    // Slot 2 asks for kind 1, outside the 2 to 6 an optional slot can hold. The fallback shows all
    // seven columns, even those stored as hidden.
    QTest::newRow("an order no slot can show counts as missing")
        << QList<int>{1, 0, 0, 0, 0} << QList<int>{1, 2, 3, 4, 5}
        << QList<int>{0, 1, 2, 3, 4, 5, 6};
}

void TestColumnLayout::layout()
{
    QFETCH(QList<int>, visible);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, kinds);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // The lists start at slot 2, hence slot - 2. The markers -1 and -9 leave the key unwritten,
    // which is not the same as storing false or a bad number.
    for (int slot = 2; slot <= 6; ++slot) {
        if (visible[slot - 2] >= 0)
            store.Write(keys::VisibleColumns, slot, visible[slot - 2] == 1);
        if (order[slot - 2] != -9)
            store.Write(keys::ColumnsOrder, slot, order[slot - 2]);
    }
    const ViewColumnMap map = LoadColumnLayout(store);
    QCOMPARE(Kinds(map), kinds);
    QCOMPARE(map.KindAt(map.count), ColumnKind::None);
    QCOMPARE(map.ColumnOf(ColumnKind::TaskName), 1);
}

void TestColumnLayout::widthsLoadAndSave()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    ViewColumnMap map;
    map.kinds[2] = ColumnKind::Priority;
    map.count = 3;
    QCOMPARE(LoadColumnWidths(store, map), (QList<int>{22, 15, 15}));
    SaveColumnWidths(store, {22, 240, 9});
    QCOMPARE(store.Read(keys::ColumnWidths, 1), 240);
    // Column 0 never changes; a stored width below the kind's minimum comes back as the minimum.
    store.Write(keys::ColumnWidths, 0, 80);
    QCOMPARE(LoadColumnWidths(store, map), (QList<int>{22, 240, 15}));
}

// A column takes its widest text plus the letter x and one pixel, and the task name gets what is
// left of the list's width. The arguments 60 and 4 return in the results as the due date's width
// and as the extra room beside "100%".
void TestColumnLayout::autosize()
{
    StringTable view(MirrorDeclaredWidth);
    view.Assign({TaskRow("a").Project("Home").Priority("1 - High").Assignee("Christina"),
                 TaskRow("b").Project("Home office").Done("50"), TaskRow("c").Project("Home")});
    ViewColumnMap map;
    const ColumnKind kinds[] = {ColumnKind::Completed, ColumnKind::TaskName, ColumnKind::Project,
                                ColumnKind::Assign,    ColumnKind::Priority, ColumnKind::DueDate,
                                ColumnKind::Time};
    std::copy(std::begin(kinds), std::end(kinds), map.kinds);
    map.count = 7;
    int measured = 0;
    const TextMeasure measure = [&](const QString& text) {
        ++measured;
        return int(text.size()) * 5;
    };
    const QList<int> widths = AutosizeColumnWidths(view, map, 60, 4, measure, 400);
    // Each text is measured once, plus the letter x and the widest completion "100%": 3
    // projects texts, 3 assignees, 2 priorities.
    QCOMPARE(measured, 1 + 1 + 2 + 2 + 2);
    const int pad = 5 + 1;
    // The completion column takes what "100%" needs when that is more than 22 pixels.
    const int done = 4 * 5 + 4;
    // The other columns take 24 + 61 + 51 + 46 + 60 + 15 = 257, so the task name gets 400 - 257 =
    // 143.
    QCOMPARE(widths, (QList<int>{done, 400 - (done + 55 + pad + 45 + pad + 40 + pad + 60 + 15),
                                 55 + pad, 45 + pad, 40 + pad, 60, 15}));
    // A list too narrow for the other columns leaves the task name at its minimum.
    QCOMPARE(AutosizeColumnWidths(view, map, 60, 4, measure, 100)[1], 15);

    // With the header's captions: each column as wide as its caption with a sort mark (the
    // caption, 5, a digit, the picture) where that is more than its texts.
    const HeaderMeasure header{[](const QString& text) { return int(text.size()) * 6; }, true};
    const int mark = 5 + 6 + SortPictureWidth;
    const QList<int> fitted = AutosizeColumnWidths(view, map, 60, 4, measure, 500, header);
    // The sums 54, 66 and 42 contain a mark of 18 pixels, thus a SortPictureWidth of 7; changing
    // that constant means changing these numbers. Project stays at 61 because its caption with a
    // mark needs just 42 + 18 = 60.
    const QList<int> expected{done,         500 - (done + 61 + 54 + 66 + 66 + 42),
                              11 * 5 + pad,   // "Home office" is wider than "Project" and a mark
                              6 * 6 + mark,   // "Assign" and a mark are wider than "Christina"
                              8 * 6 + mark,   // "Priority"
                              8 * 6 + mark,   // "Due date", wider than the dates
                              4 * 6 + mark};  // "Time"
    QCOMPARE(fitted, expected);
    // Without room for a sort mark the caption gets 6 more pixels, so "Time" needs 24 + 6 = 30.
    const HeaderMeasure plain{header.boldCaption, false};
    QCOMPARE(AutosizeColumnWidths(view, map, 60, 4, measure, 500, plain)[6], 4 * 6 + 6);
}

void TestColumnLayout::autosizeOfALargeSortedView()
{
    // A view large enough to be visited in the task table's order, its rows in reverse: the
    // widest texts count wherever they stand, and rows left out of the view do not.
    StringTable tasks(MirrorDeclaredWidth);
    for (int r = 0; r < 40000; ++r) {
        QStringList row = TaskRow(QString::number(r)).Project(QStringLiteral("Home"));
        if (r == 7)
            row[Col(TaskField::Project)] = QStringLiteral("Garden and house");
        if (r == 39999)
            row[Col(TaskField::Assignee)] = QStringLiteral("Christina");
        if (r == 2)
            row[Col(TaskField::Priority)] = QStringLiteral("left out of the view");
        tasks.AppendRow(row);
    }
    StringTable view(MirrorDeclaredWidth);
    // Filling backwards puts task 39999 in the first row of the view and task 7 near its end, so a
    // walk that stopped early would miss one of the wide texts.
    for (int r = tasks.RowCount() - 1; r >= 0; --r) {
        if (tasks.Cell(TaskField::TaskName, r) != QLatin1String("2"))
            view.AppendSharedRow(tasks, r, r);
    }
    ViewColumnMap map;
    const ColumnKind kinds[] = {ColumnKind::Completed, ColumnKind::TaskName, ColumnKind::Project,
                                ColumnKind::Assign, ColumnKind::Priority};
    std::copy(std::begin(kinds), std::end(kinds), map.kinds);
    map.count = 5;
    const TextMeasure measure = [](const QString& text) { return int(text.size()) * 5; };
    const QList<int> widths = AutosizeColumnWidths(view, map, 60, 4, measure, 2000);
    const int pad = 5 + 1;
    QCOMPARE(widths[2], 16 * 5 + pad);
    QCOMPARE(widths[3], 9 * 5 + pad);
    // The priority of task 2 would need 20 * 5 + 6 = 106 pixels. As that row is not in the view,
    // the column falls back to its minimum or the bare padding.
    QCOMPARE(widths[4], std::max(ColumnMinimumWidth(ColumnKind::Priority), pad));
}

void TestColumnLayout::cellTexts()
{
    // The expected 02/01/2024 is 2 January in British order. The default locale belongs to the
    // whole process, so it is put back at the end for the functions that run later.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    StringTable view(MirrorDeclaredWidth);
    view.Assign({TaskRow("half").Done("50").Due(QDate(2024, 1, 2), QTime(7, 45)).Priority("2"),
                 TaskRow("done").Done().Due(QDate(2024, 1, 2)), TaskRow("zero").DueText("garbage"),
                 TaskRow("empty").Done(QString())});
    // Only the partly done task shows a figure; a finished one, an untouched one and one with an
    // empty completion field show nothing.
    QCOMPARE(ViewCellText(view, 0, ColumnKind::Completed), QStringLiteral("50%"));
    QCOMPARE(ViewCellText(view, 1, ColumnKind::Completed), QString());
    QCOMPARE(ViewCellText(view, 2, ColumnKind::Completed), QString());
    QCOMPARE(ViewCellText(view, 3, ColumnKind::Completed), QString());
    QCOMPARE(ViewCellText(view, 0, ColumnKind::DueDate), QStringLiteral("02/01/2024"));
    QCOMPARE(ViewCellText(view, 0, ColumnKind::Time), QStringLiteral("07:45"));
    QCOMPARE(ViewCellText(view, 1, ColumnKind::Time), QString());  // midnight is no time
    QCOMPARE(ViewCellText(view, 2, ColumnKind::DueDate), QString());
    QCOMPARE(ViewCellText(view, 3, ColumnKind::DueDate), QString());  // no due date
    QCOMPARE(ViewCellText(view, 0, ColumnKind::Priority), QStringLiteral("2"));
    QCOMPARE(ViewCellText(view, 0, ColumnKind::None), QString());
    QLocale::setDefault(QLocale::system());
}

void TestColumnLayout::headerMarks()
{
    FilterState f;
    QVERIFY(!IsFilteredColumn(f, ColumnKind::Project) && !IsFilteredColumn(f, ColumnKind::Assign) &&
            !IsFilteredColumn(f, ColumnKind::DueDate));
    // A single empty name is a filter too: it asks for the tasks without a project, so it must not
    // pass for an empty list.
    f.ProjectFilter.Assign({QString()});
    f.AssigneeFilter.Assign({"Ann"});
    f.DeadlineLimit = 100000;
    QVERIFY(IsFilteredColumn(f, ColumnKind::Project) && IsFilteredColumn(f, ColumnKind::Assign) &&
            IsFilteredColumn(f, ColumnKind::DueDate));
    QVERIFY(!IsFilteredColumn(f, ColumnKind::TaskName));

    SortState s;
    s.Keys[1] = ColumnKind::Project;
    s.Keys[0] = ColumnKind::Priority;
    s.Ascending[1] = false;
    // Project is the second key, so its level is 2, the index in Keys plus one, and its direction
    // comes from Ascending[1].
    SortMark m = HeaderSortMark(s, true, ColumnKind::Project);
    QVERIFY(m.shown && !m.ascending);
    QCOMPARE(m.level, 2);
    QVERIFY(!HeaderSortMark(s, true, ColumnKind::TaskName).shown);
    QVERIFY(!HeaderSortMark(s, false, ColumnKind::Project).shown);
    // The Keys stay filled but no longer count: Project loses its mark, and the single sorted
    // column has level 0.
    s.AdvancedSort = false;
    s.SortColumn = ColumnKind::TaskName;
    m = HeaderSortMark(s, true, ColumnKind::TaskName);
    QVERIFY(m.shown && m.ascending);
    QCOMPARE(m.level, 0);
    QVERIFY(!HeaderSortMark(s, true, ColumnKind::Project).shown);
}

void TestColumnLayout::captionFit_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("fit");
    // digit 6, picture 7, "..." 9
    QTest::newRow("fits exactly") << 48 << 30 << int(CaptionFit::Whole);
    QTest::newRow("one pixel short") << 47 << 30 << int(CaptionFit::CutWithEllipsis);
    QTest::newRow("room for the ellipsis") << 27 << 30 << int(CaptionFit::CutWithEllipsis);
    QTest::newRow("marks only") << 26 << 30 << int(CaptionFit::MarksOnly);
}

void TestColumnLayout::captionFit()
{
    QFETCH(int, cell);
    QFETCH(int, caption);
    QFETCH(int, fit);
    QCOMPARE(int(FitMarkedCaption(cell, caption, 6, 7, 9)), fit);
}

// This main starts no GUI application, so nothing in these tests may create a widget. The moc
// include after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestColumnLayout)
#include "test_column_layout.moc"
