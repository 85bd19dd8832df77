/*
 * Checks the diary functions on small in-memory tables: storing, finding and loading a note by its
 * date, flushing, and listing notes over a date range. Each test builds fresh tables through one
 * helper and compares row counts, row positions and text. The tables end in a placeholder row that
 * RowCount includes, so one note gives a count of two until a flush drops the placeholder.
 */
#include "calendar/diary.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "tests/calendar/calendar_fixture.h"

#include <QTest>

namespace {
const QDate March5(1999, 3, 5);
const QDate March6(1999, 3, 6);

StringTable Diary(const QList<QStringList>& rows)
{
    return TableOf(DiaryTableColumns, rows);
}
}  // namespace

class TestDiary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeAndLoad();
    void emptiedNoteGoes();
    void damagedRowHidesNothing_data();
    void damagedRowHidesNothing();
    void flushDropsEmptyRows();
    void noteList();
};

void TestDiary::storeAndLoad()
{
    StringTable diary = Diary({DiaryPlaceholder});
    QVERIFY(StoreDiaryText(diary, March5, "first\tline\nsecond"));
    QCOMPARE(diary.RowCount(), 2);
    QCOMPARE(FindDiaryRow(diary, March5), 0);  // new rows go to the top
    QCOMPARE(diary.Cell(DiaryField::DiaryMonth, 0), QStringLiteral("3"));
    // A TAB comes back as a blank.
    QCOMPARE(LoadDiaryText(diary, March5), QStringLiteral("first line\nsecond"));
    QCOMPARE(LoadDiaryText(diary, March6), QString());
    QVERIFY(!StoreDiaryText(diary, March6, QString()));             // an empty box makes no row
    // The stored text already has a blank where the TAB was, so it equals this one and the result
    // is false.
    QVERIFY(!StoreDiaryText(diary, March5, "first line\nsecond"));  // unchanged
    QVERIFY(StoreDiaryText(diary, March5, "changed"));
    QCOMPARE(diary.RowCount(), 2);
    QCOMPARE(LoadDiaryText(diary, March5), QStringLiteral("changed"));
}

void TestDiary::emptiedNoteGoes()
{
    StringTable diary =
        Diary({DiaryRow(March6, "keep"), DiaryRow(March5, "old"), DiaryPlaceholder});
    // An empty text removes the row of its date: three rows become two, the placeholder among
    // them.
    QVERIFY(StoreDiaryText(diary, March5, QString()));
    QCOMPARE(diary.RowCount(), 2);
    QCOMPARE(FindDiaryRow(diary, March5), -1);
    QCOMPARE(LoadDiaryText(diary, March6), QStringLiteral("keep"));
}

void TestDiary::damagedRowHidesNothing_data()
{
    // Each row spoils one date field and leaves the others at 5 March 1999, so a lenient reading,
    // such as 5 for "5th", would match the wanted date.
    QTest::addColumn<QStringList>("damaged");
    QTest::newRow("year") << QStringList{"x", "3", "5", EncodeNotesText("bad")};
    QTest::newRow("empty month") << QStringList{"1999", "", "5", EncodeNotesText("bad")};
    QTest::newRow("day") << QStringList{"1999", "3", "5th", EncodeNotesText("bad")};
}

void TestDiary::damagedRowHidesNothing()
{
    QFETCH(QStringList, damaged);
    StringTable diary = Diary({damaged, DiaryRow(March5, "below"), DiaryPlaceholder});
    QCOMPARE(FindDiaryRow(diary, March5), 1);
    QCOMPARE(LoadDiaryText(diary, March5), QStringLiteral("below"));
    // The note below is changed in place, not stored a second time.
    QVERIFY(StoreDiaryText(diary, March5, "edited"));
    QCOMPARE(diary.RowCount(), 3);
    QCOMPARE(diary.Cell(DiaryField::DiaryText, 1), EncodeNotesText("edited"));
}

void TestDiary::flushDropsEmptyRows()
{
    StringTable diary = Diary({{"1999", "3", "7", ""}, DiaryRow(March6, "kept"), DiaryPlaceholder});
    // With the new note there are four rows; the one for 7 March has no text and goes, as does the
    // placeholder.
    QVERIFY(FlushDiary(diary, March5, "typed"));
    QCOMPARE(diary.RowCount(), 2);
    QCOMPARE(LoadDiaryText(diary, March5), QStringLiteral("typed"));
    QCOMPARE(LoadDiaryText(diary, March6), QStringLiteral("kept"));
    // Nothing left with text: one row stays.
    StringTable empty = Diary({DiaryPlaceholder});
    QVERIFY(!FlushDiary(empty, March5, QString()));
    QCOMPARE(empty.RowCount(), 1);
}

void TestDiary::noteList()
{
    // The rows are out of date order and the list sorts them. Of two rows for 6 March the upper
    // one is listed, with its first line only, and 30 February is left out.
    const StringTable diary = Diary({DiaryRow(March6, "sixth\nmore"),
                                     DiaryRow(QDate(1998, 12, 31), "eve"),
                                     DiaryRow(March5, "fifth"),
                                     DiaryRow(March6, "hidden twin"),
                                     {"1999", "2", "30", EncodeNotesText("no such day")},
                                     DiaryPlaceholder});
    auto dates = [&](const QDate& from, const QDate& to) {
        return DiaryListLines(diary, from, to).replaceInStrings("\t", " ");
    };
    // A null date leaves that end of the range open; a given date is itself part of the range.
    QCOMPARE(dates(QDate(), QDate()),
             (QStringList{"1998-12-31 eve", "1999-03-05 fifth", "1999-03-06 sixth"}));
    QCOMPARE(dates(March5, QDate()), (QStringList{"1999-03-05 fifth", "1999-03-06 sixth"}));
    QCOMPARE(dates(QDate(), March5), (QStringList{"1998-12-31 eve", "1999-03-05 fifth"}));
}

QTEST_GUILESS_MAIN(TestDiary)
#include "test_diary.moc"
