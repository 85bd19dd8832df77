/*
 * Checks a text search over the task list as shown, the task log and the diary, together with its
 * date limits, its input checks and its output text. Fixture builds a small workspace on a fixed
 * date, and its Find() turns the hits into strings that are compared whole, so the order of the
 * hits counts too. Task hits carry row numbers of the view, so a test that changes tasks or
 * filters calls RebuildView() again before it searches. The expected dates are in US style, which
 * depends on the default locale set in initTestCase().
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/search.h"
#include "tasklist/view_builder.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QLocale>
#include <QTest>

namespace {
QStringList LogRow(const QString& name, const QString& due, const QString& notes = QString())
{
    // Sized to the whole table first, as the assignments below go by index; the columns not set
    // here stay empty.
    QStringList row(LogTableColumns);
    row[LogField::TaskName] = name;
    row[LogField::Due] = due;
    // With day 100000 on 14 October 2173, day 36500 is 6 December 1999. That is outside the "last
    // 1 day" range, so a log hit in that range has to come from the due date.
    row[LogField::Logged] = QStringLiteral("36500");
    row[LogField::Notes] = EncodeNotesText(notes);
    return row;
}

QStringList DiaryRow(const QDate& date, const QString& text)
{
    return {QString::number(date.year()), QString::number(date.month()),
            QString::number(date.day()), EncodeNotesText(text)};
}

// One line per hit: label, then row, then column 1.
QStringList Describe(const QList<SearchHit>& hits)
{
    QStringList lines;
    for (const SearchHit& hit : hits)
        lines.append(SearchSourceLabel(hit.source) + u' ' + QString::number(hit.row) + u' ' +
                     hit.column1);
    return lines;
}

// Today is 1 March 2000. The view shows every task, newest task-table row first.
struct Fixture {
    // The store takes its path from env, and ws is built on store and clock. Members are
    // initialised in the order of their declaration, so this order has to stay.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2000, 3, 1), QTime(9, 0))};
    Workspace ws{store, clock};
    // Given to RunSearch() as the day the ranges count back from; keep it on the same date as
    // clock.
    const QDate today{2000, 3, 1};

    Fixture()
    {
        ws.Sort.AdvancedSort = false;
        ws.Sort.SortColumn = ColumnKind::TaskName;  // by name
        // The due dates 29 and 28 February lie just inside and just outside "last 1 day". The
        // other tasks have no due date.
        SetRows(ws.tasks,
                {TaskRow(QStringLiteral("ABC Ltd")).Project(QStringLiteral("Work")),
                 TaskRow(QStringLiteral("ab")).Notes(QStringLiteral("cat food")).Done(),
                 TaskRow(QStringLiteral("Undated abc")),
                 TaskRow(QStringLiteral("Leap abc")).Due(QDate(2000, 2, 29), QTime(22, 0)),
                 TaskRow(QStringLiteral("Old abc")).Due(QDate(2000, 2, 28))});
        // The empty first row matches nothing but still counts, so the log's hits are rows 1 and
        // 2. Day 36585 is 29 February 2000; "bad" cannot be read as a day.
        SetRows(ws.taskLog,
                {QStringList(), LogRow(QStringLiteral("Logged abc"), QStringLiteral("36585")),
                 LogRow(QStringLiteral("x"), QStringLiteral("bad"), QStringLiteral("..abc"))});
        SetRows(ws.diary, {DiaryRow(QDate(2000, 3, 1), QStringLiteral("About Abc")),
                           DiaryRow(QDate(1999, 12, 31), QStringLiteral("abc in 1999, étude")),
                           {"1", "1", "1", ""}});
        // Comes last, because the view is made from the tasks and the sort set above.
        RebuildView(ws, false);
    }
    QStringList Find(const SearchCriteria& c) const { return Describe(RunSearch(ws, c, today)); }
};

// Leaves the other criteria at their defaults: all three sources, either case, no date limit.
SearchCriteria Text(const QString& text)
{
    SearchCriteria c;
    c.text = text;
    return c;
}
}  // namespace

// For a slot with a namesake ending in _data, Qt Test fills the table first and then runs the slot
// once for each row.
class TestSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void caseAndSubject_data();
    void caseAndSubject();
    void turkishUpperCase();
    void onlyTheTasksTheListShows();
    void blankTaskRowIsNoTask();
    void ranges_data();
    void ranges();
    void dateLimitedSearch_data();
    void dateLimitedSearch();
    void problems_data();
    void problems();
    void output();
};

void TestSearch::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSearch::caseAndSubject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("hits");
    // View order by name: "ab", "ABC Ltd", "Leap abc", "Old abc", "Undated abc".
    QTest::newRow("any case, in the list's order, then log, then diary")
        << "abc" << false
        << QStringList{
               "Active tasks 0 ab",      "Active tasks 1 ABC Ltd",     "Active tasks 2 Leap abc",
               "Active tasks 3 Old abc", "Active tasks 4 Undated abc", "Task Log 1 Logged abc",
               "Task Log 2 x",           "Diary 0 3/1/2000",           "Diary 1 12/31/1999"};
    QTest::newRow("case sensitive: neither ABC Ltd nor Abc, but ab + c from the notes")
        << "abc" << true << QStringList{"Active tasks 0 ab",      "Active tasks 2 Leap abc",
                                        "Active tasks 3 Old abc", "Active tasks 4 Undated abc",
                                        "Task Log 1 Logged abc",  "Task Log 2 x",
                                        "Diary 1 12/31/1999"};
    // Name and notes are searched as one string with nothing between them: "ab" + "cat food" gives
    // "abcat food", which holds "bca".
    QTest::newRow("a piece running from the name into the notes")
        << "BCA" << false << QStringList{"Active tasks 0 ab"};
    QTest::newRow("upper case beyond ASCII")
        << "ÉTUDE" << false << QStringList{"Diary 1 12/31/1999"};
}

void TestSearch::caseAndSubject()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, hits);
    Fixture f;
    SearchCriteria c = Text(text);
    c.caseSensitive = caseSensitive;
    QCOMPARE(f.Find(c), hits);
}

void TestSearch::turkishUpperCase()
{
    // In Turkish the upper case of i is İ and that of ı is I.
    Fixture f;
    SetRows(f.ws.diary, {DiaryRow(QDate(2000, 3, 1), QStringLiteral("kitap")),
                         DiaryRow(QDate(2000, 3, 2), QStringLiteral("kırmızı"))});
    SearchCriteria c = Text(QStringLiteral("KIT"));
    c.tasks = c.log = false;
    QCOMPARE(f.Find(c).size(), 1);
    // Elsewhere too the upper case of ı is I.
    c.text = QStringLiteral("KIR");
    QCOMPARE(f.Find(c), QStringList{"Diary 1 3/2/2000"});
    c.text = QStringLiteral("KIT");
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The results are collected first and checked after the locale is put back: a failing check
    // returns from the test at once and would leave Turkish set for the tests that follow. Just
    // the number of hits is checked, so the date style of column 1 does not matter.
    const QStringList turkish = f.Find(c);
    c.text = QStringLiteral("KIR");
    const QStringList dotless = f.Find(c);
    // The dotted i and İ are one letter in either direction.
    c.text = QStringLiteral("İTAP");
    const QStringList dottedCapital = f.Find(c);
    SetRows(f.ws.diary, {DiaryRow(QDate(2000, 3, 3), QStringLiteral("İstanbul"))});
    c.text = QStringLiteral("istan");
    const QStringList dottedSmall = f.Find(c);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(turkish.isEmpty());
    QCOMPARE(dotless.size(), 1);
    QCOMPARE(dottedCapital.size(), 1);
    QCOMPARE(dottedSmall.size(), 1);
}

void TestSearch::onlyTheTasksTheListShows()
{
    Fixture f;
    SearchCriteria c = Text(QStringLiteral("abc"));
    c.log = c.diary = false;
    f.ws.Filter.ProjectFilter.Assign({QStringLiteral("Work")});
    RebuildView(f.ws, false);
    // Row 0, although "ABC Ltd" is row 1 without the filter: the hit counts rows in the filtered
    // view.
    QCOMPARE(f.Find(c), QStringList{"Active tasks 0 ABC Ltd"});
    f.ws.Filter.ProjectFilter.Clear();
    f.ws.Filter.ShowChecked = false;
    RebuildView(f.ws, false);
    // The completed "ab" is hidden, so not searched.
    QCOMPARE(f.Find(Text(QStringLiteral("cat"))), QStringList());
    SearchCriteria none = Text(QStringLiteral("abc"));
    none.tasks = none.log = none.diary = false;
    QCOMPARE(f.Find(none), QStringList());
}

void TestSearch::blankTaskRowIsNoTask()
{
    // The row left of a task table whose tasks are all blank: a row without name, due date,
    // project and priority, whatever its notes say. The list shows no task; find finds none.
    Fixture f;
    QStringList blank(TaskTableColumns);
    blank[Col(TaskField::Completion)] = QStringLiteral("300");
    blank[Col(TaskField::Notes)] = EncodeNotesText(QStringLiteral("abc invoice"));
    SetRows(f.ws.tasks, {blank, blank});
    RebuildView(f.ws, false);
    // Two blank tasks leave one row in the view, so the row count alone does not tell whether
    // there is a task. The search has to pass over this row even though its notes hold the text.
    QCOMPARE(f.ws.view.RowCount(), 1);
    QCOMPARE(f.Find(Text(QStringLiteral("invoice"))), QStringList());
    // The task log and the diary are still searched.
    QCOMPARE(f.Find(Text(QStringLiteral("abc"))),
             (QStringList{"Task Log 1 Logged abc", "Task Log 2 x", "Diary 0 3/1/2000",
                          "Diary 1 12/31/1999"}));
}

void TestSearch::ranges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("dates");
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate march1(2000, 3, 1);
    // "Last 1 day" covers yesterday and today. 2000 is a leap year, so yesterday is 29 February.
    QTest::newRow("last 1 day on 1 March 2000")
        << march1 << int(SearchDates::LastDays) << 1 << QDate(2000, 2, 29) << march1;
    // 2 weeks are 14 days back from 1 March, which is 16 February; both ends belong to the range.
    QTest::newRow("last 2 weeks: 15 days ending today")
        << march1 << int(SearchDates::LastWeeks) << 2 << QDate(2000, 2, 16) << march1;
    QTest::newRow("last 1 day on 1 January") << QDate(2001, 1, 1) << int(SearchDates::LastDays) << 1
                                             << QDate(2000, 12, 31) << QDate(2001, 1, 1);
    QTest::newRow("from/to") << march1 << int(SearchDates::Range) << 0 << QDate(2173, 10, 1)
                             << QDate(2173, 10, 31);
}

void TestSearch::ranges()
{
    QFETCH(QDate, today);
    QFETCH(int, dates);
    QFETCH(int, count);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    SearchCriteria c = Text(QStringLiteral("x"));
    c.dates = SearchDates(dates);
    c.days = c.weeks = count;
    // Set for every row, so that the LastDays and LastWeeks rows also show that these two dates
    // are ignored there.
    c.from = QDate(2173, 10, 1);
    c.to = QDate(2173, 10, 31);
    const SearchRange range = SearchRangeFor(c, today);
    QVERIFY(range.limited);
    QCOMPARE(range.from, from);
    QCOMPARE(range.to, to);
    c.dates = SearchDates::All;
    QVERIFY(!SearchRangeFor(c, today).limited);
}

void TestSearch::dateLimitedSearch_data()
{
    QTest::addColumn<int>("dates");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("hits");
    // The test sets no number of days, so this row relies on the default of one. "Old abc", due on
    // 28 February, misses the range by a day.
    QTest::newRow("last 1 day: 29 February 22:00 and 1 March, no undated task")
        << int(SearchDates::LastDays) << QDate() << QDate()
        << QStringList{"Active tasks 2 Leap abc", "Task Log 1 Logged abc", "Diary 0 3/1/2000"};
    // A row without a readable due date counts as day 100000, which is 14 October 2173. That holds
    // for three of the tasks and for the log row with "bad".
    QTest::newRow("a range holding day 100000 finds undated rows and unreadable dates")
        << int(SearchDates::Range) << QDate(2173, 10, 14) << QDate(2173, 10, 14)
        << QStringList{"Active tasks 0 ab", "Active tasks 1 ABC Ltd", "Active tasks 4 Undated abc",
                       "Task Log 2 x"};
}

void TestSearch::dateLimitedSearch()
{
    QFETCH(int, dates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, hits);
    Fixture f;
    SearchCriteria c = Text(QStringLiteral("abc"));
    c.dates = SearchDates(dates);
    c.from = from;
    c.to = to;
    QCOMPARE(f.Find(c), hits);
}

void TestSearch::problems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("problem");
    const QDate from(2000, 3, 1);
    // To equals From here, which is allowed, so the empty text is the one problem reported.
    QTest::newRow("empty text") << "" << from
                                << MessageText(msg::NothingToFind) + u'\n' +
                                       MessageText(msg::TypeTextToFind);
    // The date choice stays at its default, which sets no limit, and the two dates are compared
    // all the same.
    QTest::newRow("To before From, whatever the date choice")
        << "x" << from.addDays(-1) << MessageText(msg::EndBeforeStart);
    QTest::newRow("fine") << "x" << from << QString();
}

void TestSearch::problems()
{
    QFETCH(QString, text);
    QFETCH(QDate, to);
    QFETCH(QString, problem);
    SearchCriteria c = Text(text);
    c.from = QDate(2000, 3, 1);
    c.to = to;
    QCOMPARE(SearchProblem(c), problem);
}

void TestSearch::output()
{
    // A hit has to stay on one line with tabs between its fields, so a backslash is doubled, a
    // line break becomes \n and the control character becomes \x01. The encoded notes come out
    // with a further \n after the "e". The row numbers 3 and 0 do not appear.
    const QList<SearchHit> hits{
        {SearchSource::Tasks, 3, QStringLiteral("ab"), EncodeNotesText(QStringLiteral("c\\d\ne"))},
        {SearchSource::Diary, 0, QStringLiteral("3/1/2000"), QStringLiteral("x\x01")}};
    QCOMPARE(FormatSearchHits(hits),
             QStringLiteral("Active tasks\tab\tc\\\\d\\ne\\n\nDiary\t3/1/2000\tx\\x01\n"));
    // For display a line break becomes a visible sign with spaces around it, and none is added at
    // the end of the text.
    QCOMPARE(HitTextForDisplay(EncodeNotesText(QStringLiteral("one\ntwo"))),
             QStringLiteral("one \u23CE two"));
    for (SearchSource s : {SearchSource::Tasks, SearchSource::TaskLog, SearchSource::Diary})
        QCOMPARE(SearchSourceFromLabel(SearchSourceLabel(s)), s);
    // Labels are matched exactly: "diary" with a small d gives no source.
    QVERIFY(!SearchSourceFromLabel(QStringLiteral("diary")));
}

// No test needs a window, so a main function without a GUI will do. The .moc file is included
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
