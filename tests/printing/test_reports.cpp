/*
 * Lays reports out on a PagePrinter and checks the recorded drawing: which texts appear, in what
 * order, at which x and y, and where the lines run. Most tests fill the workspace and the options
 * of a Fixture, call Build, and look into the recorded pages with Find, Body or BoldTexts.
 * Positions are in dots of 1/300 inch, with y growing downwards and the body starting at 225 in
 * both directions, so expected places are sums of column widths or multiples of the line height
 * that Build stores. The last test puts a QPrinter underneath to vary the paper and checks that a
 * report without room is refused.
 */
#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "printing/report_layout.h"
#include "printing/report_options.h"
#include "settings/settings_store.h"
#include "store/task_log.h"
#include "store/workspace.h"
#include "tests/printing/page_recording.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QPrinter>
#include <QScopeGuard>
#include <QTest>

namespace {
// The clock each Fixture starts with. specialDaysList moves its own on to 2027, because it needs a
// year without 29 February.
const QDateTime Moment(QDate(2024, 3, 5), QTime(9, 0));

// The order of the members is the order of construction: env gives the store its path, and the
// workspace takes the store and the clock. The options start from their defaults apart from what
// the constructor sets, so a test states just what it varies.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource time{Moment};
    Workspace ws{store, time};
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
    ReportOptions options;
    int line = 0;  // the body's line height in the last build

    Fixture()
    {
        SetActiveLanguageCatalog(&language);
        // BuildReport gets the options and the workspace but not the store, so the font is set
        // here. Line heights and the places where text wraps depend on it.
        options.font = QFont(QStringLiteral("Arial"));
        options.font.setPointSize(9);
        // Body() takes the body to be 9 inches high, so this margin and its limit of 225 + 9 * 300
        // have to change together.
        options.marginBottom = 1;
    }
    // Unsets the active catalog while language, a member, is still alive.
    ~Fixture() { SetActiveLanguageCatalog(nullptr); }

    // Builds the report on a page printer without a printer (8.5 x 11 inches at 300 dpi) and
    // replays every page.
    QList<PageRecording> Build()
    {
        // The preset goes onto the printer before the report is built, and the number of pages is
        // known only after that. The printer is gone when Build returns; the tests work on the
        // recordings.
        PagePrinter prn(time);
        ApplyReportPreset(prn);
        BuildReport(prn, options, ws);
        // Stays 0 until a report has been built, so a check that counts in lines has to come after
        // a Build call.
        line = prn.LineHeight();
        QList<PageRecording> pages;
        for (int p = 0; p < prn.PageCount(); ++p)
            pages.append(RecordPage(prn, p));
        return pages;
    }
};

// The body texts of a page: everything between the header and the footer.
QStringList Body(const PageRecording& page)
{
    // The limits are dots 225 and 225 + 2700 = 2925, both exclusive. The texts keep the order in
    // which they were drawn, which lets the tests use positions in this list to tell what follows
    // what.
    QStringList texts;
    for (const DrawnText& t : page.texts)
        if (t.at.y() > 225 && t.at.y() < 225 + 9 * 300)
            texts.append(t.text);
    return texts;
}

// Goes through the whole page, header and footer included. The tests compare the result with the
// column headings alone, so bold text anywhere else on the page makes them fail.
QStringList BoldTexts(const PageRecording& page)
{
    QStringList texts;
    for (const DrawnText& t : page.texts)
        if (t.font.bold())
            texts.append(t.text);
    return texts;
}

}  // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which Qt Test then runs
// once per row. The tests build their own Fixture, so options and tables don't carry over from one
// row or test to the next.
class TestReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsPerReport_data();
    void columnsPerReport();
    void taskRowCells();
    void dueBeforeIncludesTheDay();
    void visibleNowFollowsTheList();
    void projectGroups_data();
    void projectGroups();
    void specificAssignee();
    void separatePagePerGroup();
    void taskLogReport();
    void taskLogPrintsTheViewersRows();
    void specialDaysList();
    void diaryInDateOrderFromACopy();
    void dailySchedule();
    void roomForTheReport_data();
    void roomForTheReport();
};

// The headings are listed in drawing order. The test uses the first two for its position checks,
// so a row needs at least two and has to begin with the name column. The done mark has no heading
// and is therefore missing from the lists.
void TestReports::columnsPerReport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("project");
    QTest::addColumn<bool>("assignee");
    QTest::addColumn<QStringList>("headings");
    const QString name = QStringLiteral("Task name"), due = QStringLiteral("Due date"),
                  project = QStringLiteral("Project"), priority = QStringLiteral("Priority"),
                  assign = QStringLiteral("Assign");
    QTest::newRow("active, all boxes") << int(ReportKind::ActiveTasks) << true << true
                                       << QStringList{name, due, project, priority, assign};
    QTest::newRow("active, project and assignee off")
        << int(ReportKind::ActiveTasks) << false << false << QStringList{name, due, priority};
    // Both boxes are on, yet the project column is dropped, because the groups already tell the
    // project. The same holds for the assignee in the next row.
    QTest::newRow("by projects never prints the project")
        << int(ReportKind::TasksByProject) << true << true
        << QStringList{name, due, priority, assign};
    QTest::newRow("by assignees never prints the assignee")
        << int(ReportKind::TasksByAssignee) << true << true
        << QStringList{name, due, project, priority};
}

void TestReports::columnsPerReport()
{
    QFETCH(int, kind);
    QFETCH(bool, project);
    QFETCH(bool, assignee);
    QFETCH(QStringList, headings);
    Fixture f;
    FillTasks(f.ws.tasks, {TaskRow(QStringLiteral("Paint")).Project(QStringLiteral("Home"))});
    f.options.kind = ReportKind(kind);
    f.options.columns.project = project;
    f.options.columns.assignee = assignee;
    const QList<PageRecording> pages = f.Build();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(BoldTexts(pages[0]), headings);
    // The name column takes what the fixed columns leave of the 6.5 inch line.
    const PageRecording& page = pages[0];
    const DrawnText* name = page.Find(headings[0]);
    const DrawnText* next = page.Find(headings[1]);
    // 0.4 inch is 120 dots, and 6 dots is the distance of a text from the left edge of its cell:
    // 225 + 120 + 6 = 351.
    QCOMPARE(qRound(name->at.x()), 225 + 120 + 6);  // after the 0.4 inch done mark
    double others = 0;
    // Starts at 1 to leave out the name, whose width is what is being checked. With all five
    // headings the others take 0.8 + 1.0 + 0.7 + 0.7 = 3.2 inches, so the due date starts 3.3
    // inches into the line, at 225 + 990 + 6 = 1221.
    for (qsizetype i = 1; i < headings.size(); ++i) {
        const QString& h = headings[i];
        others += h == QLatin1String("Due date") ? 0.8 : h == QLatin1String("Project") ? 1.0 : 0.7;
    }
    QCOMPARE(qRound(next->at.x()), qRound(225 + (6.5 - others) * 300) + 6);
}

void TestReports::taskRowCells()
{
    Fixture f;
    FillTasks(f.ws.tasks,
              {TaskRow(QStringLiteral("Half done"))
                   .Done(QStringLiteral("50"))
                   .Due(QDate(2024, 3, 9), QTime(14, 30))
                   .Notes(QStringLiteral("first line\nsecond line")),
               TaskRow(QStringLiteral("Finished")).Done().Due(QDate(2024, 3, 8)),
               TaskRow(QStringLiteral("Untouched")).Priority(QStringLiteral("1 - High"))});
    f.ws.Sort.Keys[0] = ColumnKind::TaskName;  // by name
    // Leaves the name as the sole sort key, whatever the default second and third keys are.
    f.ws.Sort.Keys[1] = f.ws.Sort.Keys[2] = NoSortKey;
    const QList<PageRecording> pages = f.Build();
    const PageRecording& page = pages[0];
    const QStringList body = Body(page);
    // Name order, notes in the name cell on the lines below it, the done mark with "%".
    QCOMPARE(body.indexOf(QStringLiteral("Finished")), body.indexOf(QStringLiteral("100%")) + 1);
    const DrawnText* half = page.Find(QStringLiteral("Half done"));
    // The two lines of the note are separate texts. They start at the same x as the name and
    // follow it at one line height each.
    QCOMPARE(page.Find(QStringLiteral("first line"))->at.x(), half->at.x());
    QCOMPARE(page.Find(QStringLiteral("first line"))->at.y(), half->at.y() + f.line);
    QCOMPARE(page.Find(QStringLiteral("second line"))->at.y(), half->at.y() + 2 * f.line);
    QVERIFY(page.Find(QStringLiteral("50%")));
    // contains() on a list compares whole entries, so "50%" and "100%" don't count as "0%".
    QVERIFY(!body.contains(QStringLiteral("0%")));  // no mark for an untouched task
    QVERIFY(page.Find(QStringLiteral("1 - High")));
    // The date with its time; a task due at midnight shows the date alone.
    const QLocale locale;
    QVERIFY(page.Find(locale.toString(QDate(2024, 3, 9), QStringLiteral("yyyy"))));
    // The due cell may be split into several texts, so the body is joined first. Looking for the
    // minutes alone, "30", works with 12-hour and 24-hour clocks.
    QVERIFY(body.join(u' ').contains(locale.toString(QTime(14, 30), QStringLiteral("mm"))));
    // Only the completed task is struck out: a line through the middle of its name.
    const DrawnText* finished = page.Find(QStringLiteral("Finished"));
    auto struck = [&](const DrawnText* t) {
        for (const QLineF& l : page.Horizontal())
            if (l.y1() < t->at.y() - 5 && l.y1() > t->at.y() - 30 && l.x1() <= t->at.x() + 1 &&
                l.x2() >= t->at.x() + t->width - 1)
                return true;
        return false;
    };
    QVERIFY(struck(finished));
    QVERIFY(!struck(half));
    QVERIFY(!struck(page.Find(QStringLiteral("Untouched"))));
}

void TestReports::dueBeforeIncludesTheDay()
{
    Fixture f;
    FillTasks(f.ws.tasks,
              {TaskRow(QStringLiteral("On the day")).Due(QDate(2024, 3, 10), QTime(23, 0)),
               TaskRow(QStringLiteral("Before")).Due(QDate(2024, 3, 1)),
               TaskRow(QStringLiteral("After")).Due(QDate(2024, 3, 11)),
               TaskRow(QStringLiteral("Undated"))});
    // With a time, a due date lies past midnight of its day; 23:00 is about 0.96 of a day later.
    // Comparing it with the start of 10 March would drop "On the day", so the limit has to reach
    // up to 11 March, whose midnight is the first moment left out.
    f.options.active = ActiveTasksChoice::DueBefore;
    f.options.activeDueDate = QDate(2024, 3, 10);
    const QStringList body = Body(f.Build()[0]);
    QVERIFY(body.contains(QStringLiteral("On the day")));
    QVERIFY(body.contains(QStringLiteral("Before")));
    QVERIFY(!body.contains(QStringLiteral("After")));
    // A task without a due date is not taken as due before everything.
    QVERIFY(!body.contains(QStringLiteral("Undated")));
}

void TestReports::visibleNowFollowsTheList()
{
    Fixture f;
    FillTasks(f.ws.tasks,
              {TaskRow(QStringLiteral("Home task")).Project(QStringLiteral("Home")),
               TaskRow(QStringLiteral("Work task")).Project(QStringLiteral("Work")),
               TaskRow(QStringLiteral("Checked home")).Project(QStringLiteral("Home")).Done()});
    f.ws.Filter.ProjectFilter.Assign({QStringLiteral("Home")});
    f.ws.Filter.ShowChecked = false;
    f.options.active = ActiveTasksChoice::VisibleNow;
    // filter() is case-sensitive, so the column heading "Task name" isn't picked up with the
    // tasks.
    QCOMPARE(Body(f.Build()[0]).filter(QStringLiteral("task")),
             QStringList{QStringLiteral("Home task")});
    // "All tasks" ignores the list's filter but, like the list, leaves out completed tasks.
    f.options.active = ActiveTasksChoice::All;
    // The list's filter is still set to Home here, so finding "Work task" proves that this choice
    // passes it by.
    const QStringList all = Body(f.Build()[0]);
    QVERIFY(all.contains(QStringLiteral("Work task")));
    QVERIFY(!all.contains(QStringLiteral("Checked home")));
}

void TestReports::projectGroups_data()
{
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("headings");
    // The tasks without a project sort after every name, so their group comes last.
    QTest::newRow("empty project last")
        << QStringList{QStringLiteral("Work"), QString(), QStringLiteral("Žilina")}
        << QStringList{QStringLiteral("Group: Work"), QStringLiteral("Group: Žilina"),
                       QStringLiteral("Last, no project")};
    // The last group has texts of its own even when it has a name: Home gets the usual heading,
    // and Work, last in name order, the other one.
    QTest::newRow("named groups only")
        << QStringList{QStringLiteral("Work"), QStringLiteral("Home")}
        << QStringList{QStringLiteral("Group: Home"), QStringLiteral("Last group: Work")};
}

void TestReports::projectGroups()
{
    QFETCH(QStringList, projects);
    QFETCH(QStringList, headings);
    Fixture f;
    // A language whose texts tell the last group's headings from the others.
    const QString folder = f.env.MakeFolder(QStringLiteral("lang"));
    QFile::copy(QStringLiteral(TEST_RESOURCES_DIR "/native.lng"),
                folder + QStringLiteral("/native.lng"));
    // 655 and 656 are the headings of a group with and without a project, 659 and 660 those of the
    // last group. The blank after "Group:" matters, since the project name is put straight behind
    // it. "No project" is expected in neither row, because a group without a project comes last
    // and takes 660.
    TestEnv::WriteFile(folder + QStringLiteral("/Test.lng"),
                       "[Messages]\n655=Group: \n656=No project\n659=Last group: \n"
                       "660=Last, no project\n");
    LanguageCatalog test(folder);
    test.SetCurrent(QStringLiteral("Test"));
    // From here on the report takes its texts from this catalog instead of the fixture's.
    SetActiveLanguageCatalog(&test);
    QList<QStringList> rows;
    for (const QString& p : projects)
        rows.append(TaskRow(QStringLiteral("task of ") + p).Project(p));
    FillTasks(f.ws.tasks, rows);
    f.options.kind = ReportKind::TasksByProject;
    const QStringList body = Body(f.Build()[0]);
    QStringList seen;
    // "roup" finds both "Group" and "Last group", and "project" finds either text for tasks
    // without one. The task names contain neither, so what is left is the group headings in
    // drawing order.
    for (const QString& text : body)
        if (text.contains(QLatin1String("roup")) || text.contains(QLatin1String("project")))
            seen.append(text);
    QCOMPARE(seen, headings);
    // Each group has its own column headings above its tasks.
    QCOMPARE(body.count(QStringLiteral("Task name")), headings.size());
    // Searches for "Task name" from the group's heading onwards; it has to be the very next text.
    for (qsizetype g = 0; g < headings.size(); ++g)
        QCOMPARE(body.indexOf(QStringLiteral("Task name"), body.indexOf(headings[g])),
                 body.indexOf(headings[g]) + 1);
    // test is destroyed before f, so the active pointer goes back to the fixture's catalog while
    // test still exists.
    SetActiveLanguageCatalog(&f.language);
}

void TestReports::specificAssignee()
{
    Fixture f;
    FillTasks(f.ws.tasks, {TaskRow(QStringLiteral("Ann's")).Assignee(QStringLiteral("Ann")),
                           TaskRow(QStringLiteral("Nobody's"))});
    f.options.kind = ReportKind::TasksByAssignee;
    // With allAssignees off, an empty name doesn't lift the restriction. It selects the tasks that
    // have no assignee.
    f.options.allAssignees = false;
    f.options.assignee = QString();
    QStringList body = Body(f.Build()[0]);
    QCOMPARE(body.first(), QStringLiteral("Tasks without an assignee"));
    QVERIFY(body.contains(QStringLiteral("Nobody's")));
    QVERIFY(!body.contains(QStringLiteral("Ann's")));
    f.options.assignee = QStringLiteral("Ann");
    body = Body(f.Build()[0]);
    QCOMPARE(body.first(), QStringLiteral("Tasks assigned to: Ann"));
    // Both task names contain "'s" and the heading doesn't, so this shows that Ann's task is the
    // single one printed.
    QCOMPARE(body.filter(QStringLiteral("'s")), QStringList{QStringLiteral("Ann's")});
}

void TestReports::separatePagePerGroup()
{
    Fixture f;
    // The two Alpha tasks are apart in the list, so they can share a page only when the tasks are
    // brought together by project first.
    FillTasks(f.ws.tasks, {TaskRow(QStringLiteral("a1")).Project(QStringLiteral("Alpha")),
                           TaskRow(QStringLiteral("b1")).Project(QStringLiteral("Beta")),
                           TaskRow(QStringLiteral("a2")).Project(QStringLiteral("Alpha")),
                           TaskRow(QStringLiteral("none"))});
    f.options.kind = ReportKind::TasksByProject;
    f.options.projectSeparate = true;
    const QList<PageRecording> pages = f.Build();
    // Three groups, Alpha, Beta and the one without a project, need two breaks. A break after the
    // last group would add an empty fourth page.
    QCOMPARE(pages.size(), 3);  // no page break after the last group
    QCOMPARE(Body(pages[0]).first(), QStringLiteral("Project: Alpha"));
    QVERIFY(Body(pages[0]).contains(QStringLiteral("a2")));
    QCOMPARE(Body(pages[1]).first(), QStringLiteral("Project: Beta"));
    // The last group uses the texts for the last run.
    QCOMPARE(Body(pages[2]).first(), QStringLiteral("Tasks without a project"));
    // Without the box the groups follow each other after two empty lines.
    f.options.projectSeparate = false;
    const QList<PageRecording> one = f.Build();
    QCOMPARE(one.size(), 1);
    const PageRecording& page = one[0];
    const DrawnText* lastTask = page.Find(QStringLiteral("a1"));  // equal keys keep list order
    const DrawnText* beta = page.Find(QStringLiteral("Project: Beta"));
    // Two empty lines and the step onto the heading's own line make 3 line heights. Anything
    // beyond that has to stay under one more line, or there would be a third empty line.
    const double gap = beta->at.y() - lastTask->at.y();  // two empty lines between
    QVERIFY2(gap >= 3 * f.line && gap < 4 * f.line, qPrintable(QString::number(gap)));
}

void TestReports::taskLogReport()
{
    Fixture f;
    StringTable& log = f.ws.taskLog;
    // Row 0 is the placeholder, so the records start at row 1.
    log.SetRowCount(3);
    log.SetCell(LogField::TaskName, 1, QStringLiteral("Old task"));
    log.SetCell(LogField::Due, 1, QStringLiteral("100000"));
    // Dates are kept in the log as day numbers in text form, and notes in the encoded form that
    // EncodeNotesText gives. Plain text in either cell would not be what the report reads.
    log.SetCell(LogField::Logged, 1, FormatDayNumber(DateToDay(QDate(2024, 2, 1))));
    log.SetCell(LogField::Notes, 1, EncodeNotesText(QStringLiteral("kept note")));
    log.SetCell(LogField::TaskName, 2, QStringLiteral("Other"));
    log.SetCell(LogField::Project, 2, QStringLiteral("Garden"));
    f.options.kind = ReportKind::TaskLog;
    // With these two boxes off, four headings remain, as checked below.
    f.options.logColumns.priority = false;
    f.options.logColumns.assignee = false;
    // The dates read as in the log viewer, whatever the task list's own date format.
    const QLocale before;
    // Fixes the date order, month first, so that 1 February 2024 is expected as 2/1/2024 on any
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale belongs to the whole process. The guard puts the old one back even when a
    // failing check leaves the function early, so later tests keep their own date texts.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // The fraction of a day number is the time of day: 0.75 is 18:00.
    log.SetCell(LogField::Due, 2, FormatDayNumber(DateToDay(QDate(2027, 1, 1)) + 0.75));
    const PageRecording page = f.Build()[0];
    QVERIFY(page.Find(QStringLiteral("2/1/2024")));
    // A time after the date, as the viewer shows it (wrapped in the narrow column).
    QVERIFY(LogViewText(log, 1, 2).startsWith(QLatin1String("1/1/2027 ")));
    QVERIFY(page.Find(QStringLiteral("1/1/2027")));
    QCOMPARE(BoldTexts(page), (QStringList{QStringLiteral("Task name"), QStringLiteral("Due date"),
                                           QStringLiteral("Project"), QStringLiteral("Log date")}));
    const DrawnText* old = page.Find(QStringLiteral("Old task"));
    QCOMPARE(page.Find(QStringLiteral("kept note"))->at.y(), old->at.y() + f.line);
    QVERIFY(page.Find(QStringLiteral("Garden")));
    f.options.logColumns.notes = false;
    QVERIFY(!f.Build()[0].Find(QStringLiteral("kept note")));
}

void TestReports::taskLogPrintsTheViewersRows()
{
    Fixture f;
    StringTable& log = f.ws.taskLog;
    // As a log file loads: the placeholder row, blank lines between and after the records.
    log.SetRowCount(6);
    // Rows 1 and 3 are records. Row 2 is blank, and row 4 has a note but no task name, which is
    // not enough to count as a record.
    log.SetCell(LogField::TaskName, 1, QStringLiteral("First"));
    log.SetCell(LogField::TaskName, 3, QStringLiteral("Second"));
    log.SetCell(LogField::Notes, 3, EncodeNotesText(QStringLiteral("its note")));
    log.SetCell(LogField::Notes, 4, EncodeNotesText(QStringLiteral("no record")));
    f.options.kind = ReportKind::TaskLog;
    const PageRecording page = f.Build()[0];
    const DrawnText* first = page.Find(QStringLiteral("First"));
    // Stops the test here if the text is missing, since the checks below dereference the pointer.
    QVERIFY(first);
    // Second stands directly under First, so the blank row between them takes no space.
    QCOMPARE(page.Find(QStringLiteral("Second"))->at.y(), first->at.y() + f.line);
    QCOMPARE(page.Find(QStringLiteral("its note"))->at.y(), first->at.y() + 2 * f.line);
    QVERIFY(!page.Find(QStringLiteral("no record")));
    // The table's boxes end under the last record's note: no empty rows below it.
    double lowest = 0;
    // y grows downwards, so the largest value is the lowest line on the paper. Lines from 225 +
    // 2700 on are skipped, because they belong to the footer and not to the table.
    for (const QLineF& l : page.Horizontal())
        if (l.y1() < 225 + 9 * 300)
            lowest = std::max(lowest, l.y1());
    // First, Second and the note take three lines, the last one 2 line heights below First. The
    // closing border comes before the place where a fourth line would stand.
    QVERIFY2(lowest < first->at.y() + 3 * f.line, qPrintable(QString::number(lowest)));
    QCOMPARE(log.RowCount(), 6);  // the log itself is only read

    // A cleared log keeps its rows, all empty: nothing to print, not pages of empty boxes.
    log.Clear();
    log.SetRowCount(10000);
    // Built by hand and not through Build(), because HasBodyText has to be asked of the printer
    // itself.
    PagePrinter prn(f.time);
    ApplyReportPreset(prn);
    BuildReport(prn, f.options, f.ws);
    // A report without rows still has one page, so the page count alone can't tell that there is
    // nothing to print.
    QCOMPARE(prn.PageCount(), 1);
    QVERIFY(!prn.HasBodyText());
}

namespace {
// The cells are the name, "W" or "M", the month, the day of the month, the week and the weekday.
// "W" rules use the last two and "M" rules the day. The first rule takes row 0, which an unused
// table already has, and later ones are appended. An empty name in row 0 would make the next rule
// overwrite it.
void AddRule(StringTable& rules, const QStringList& cells)
{
    const int row = rules.Cell(0, 0).isEmpty() ? 0 : rules.RowCount();
    if (row > 0)
        rules.SetRowCount(row + 1);
    for (int c = 0; c < cells.size(); ++c)
        rules.SetCell(c, row, cells[c]);
}

// Appends behind the existing rows, so row 0 stays the placeholder and the first entry lands in
// row 1.
void AddDiary(StringTable& diary, const QDate& date, const QString& text)
{
    const int row = diary.RowCount();
    diary.SetRowCount(row + 1);
    diary.SetCell(DiaryField::DiaryYear, row, QString::number(date.year()));
    diary.SetCell(DiaryField::DiaryMonth, row, QString::number(date.month()));
    diary.SetCell(DiaryField::DiaryDay, row, QString::number(date.day()));
    diary.SetCell(DiaryField::DiaryText, row, EncodeNotesText(text));
}

// The C locale gives English names on any machine. Index 0 is January, while the months in the
// options count from 1.
QStringList Months()
{
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names.append(QLocale::c().monthName(m));
    return names;
}
}  // namespace

void TestReports::specialDaysList()
{
    Fixture f;
    f.time.Set(QDateTime(QDate(2027, 6, 1), QTime(9, 0)));  // not a leap year
    StringTable& rules = f.ws.specialDays;
    // Weekday rules fall on this year's dates, as the calendar shows them: 25 November 2027
    // and 31 May 2027 (in 2000 they were the 23rd and the 29th).
    AddRule(rules, {QStringLiteral("Thanksgiving"), QStringLiteral("W"), QStringLiteral("11"),
                    QString(), QStringLiteral("4"), QStringLiteral("5")});
    // Week 5 and weekday 2 mean the fifth Monday, with Sunday as 1. In May 2027 the Mondays are 3,
    // 10, 17, 24 and 31, so the rule falls on the 31st.
    AddRule(rules, {QStringLiteral("Memorial Day"), QStringLiteral("W"), QStringLiteral("5"),
                    QString(), QStringLiteral("5"), QStringLiteral("2")});
    // The same date as Thanksgiving in 2027, the fourth Thursday of November, so that two kinds of
    // rule meet on one day.
    AddRule(rules, {QStringLiteral("Aunt's birthday"), QStringLiteral("M"), QStringLiteral("11"),
                    QStringLiteral("25"), QString(), QString()});
    AddRule(rules, {QStringLiteral("Leap day"), QStringLiteral("M"), QStringLiteral("2"),
                    QStringLiteral("29"), QString(), QString()});
    AddRule(rules, {QStringLiteral("Christmas"), QStringLiteral("M"), QStringLiteral("12"),
                    QStringLiteral("25"), QString(), QString()});
    AddRule(rules, {QStringLiteral("Gift day"), QStringLiteral("M"), QStringLiteral("12"),
                    QStringLiteral("25"), QString(), QString()});
    f.options.kind = ReportKind::SpecialDays;
    f.options.monthNames = Months();
    const PageRecording page = f.Build()[0];
    const QStringList body = Body(page);
    // September, October, November and December contain "ber". The first two have no special day
    // in this table and are still printed.
    QCOMPARE(body.filter(QStringLiteral("ber")).size(), 4);  // every month is listed
    // 29 February has its place under February whatever the year.
    QCOMPARE(body.indexOf(QStringLiteral("29")), body.indexOf(QStringLiteral("February")) + 1);
    QCOMPARE(body.indexOf(QStringLiteral("Leap day")), body.indexOf(QStringLiteral("29")) + 1);
    // Two special days of one date share its row, one line each; the day is right-aligned.
    // The day number drawn on a description's row.
    auto dayOf = [&](const QString& description) -> const DrawnText* {
        // The number and the description are drawn at the same y, the number to the left. The
        // result points into page.texts and lasts as long as page does. It is null when no number
        // stands on that line, so the checks ask for the first description of a date.
        const DrawnText* entry = page.Find(description);
        for (const DrawnText& t : page.texts)
            if (t.at.y() == entry->at.y() && t.at.x() < entry->at.x())
                return &t;
        return nullptr;
    };
    const DrawnText* christmas = page.Find(QStringLiteral("Christmas"));
    const DrawnText* day = dayOf(QStringLiteral("Christmas"));
    QCOMPARE(page.Find(QStringLiteral("Gift day"))->at.y(), christmas->at.y() + f.line);
    QCOMPARE(day->text, QStringLiteral("25"));
    // The day column is 0.5 inch wide, 150 dots, and the text ends 6 dots before its right edge:
    // 225 + 150 - 6 = 369.
    QCOMPARE(qRound(day->at.x() + day->width), 225 + 150 - 6);
    QCOMPARE(dayOf(QStringLiteral("Thanksgiving"))->text, QStringLiteral("25"));
    QCOMPARE(dayOf(QStringLiteral("Memorial Day"))->text, QStringLiteral("31"));
    // A weekday rule and a day-of-month rule of one date share its row in table order.
    QCOMPARE(page.Find(QStringLiteral("Aunt's birthday"))->at.y(),
             page.Find(QStringLiteral("Thanksgiving"))->at.y() + f.line);

    f.options.allMonths = false;
    // Just this month is printed, with its heading, and the others are left out altogether.
    f.options.month = 2;
    QCOMPARE(Body(f.Build()[0]), (QStringList{QStringLiteral("February"), QStringLiteral("29"),
                                              QStringLiteral("Leap day")}));
    f.options.month = 0;  // no month chosen: nothing
    QVERIFY(Body(f.Build()[0]).isEmpty());
}

void TestReports::diaryInDateOrderFromACopy()
{
    Fixture f;
    StringTable& diary = f.ws.diary;
    diary.SetCell(DiaryField::DiaryYear, 0, QStringLiteral("1"));  // the placeholder row
    diary.SetCell(DiaryField::DiaryMonth, 0, QStringLiteral("1"));
    diary.SetCell(DiaryField::DiaryDay, 0, QStringLiteral("1"));
    // The entries go in out of date order, with an empty one and two for 1 March, so that sorting,
    // leaving out and duplicates are covered by one table.
    AddDiary(diary, QDate(2024, 3, 5), QStringLiteral("later day\nsecond line"));
    AddDiary(diary, QDate(2024, 3, 1), QStringLiteral("first day"));
    AddDiary(diary, QDate(2024, 3, 3), QString());
    AddDiary(diary, QDate(2024, 3, 1), QStringLiteral("older copy"));
    // Remembers the texts in row order before the first build, to prove afterwards that sorting
    // for the report didn't move the table's rows.
    const QStringList before = [&] {
        QStringList cells;
        for (int r = 0; r < diary.RowCount(); ++r)
            cells.append(diary.Cell(DiaryField::DiaryText, r));
        return cells;
    }();
    const QLocale locale;
    auto date = [&](int day) { return locale.toString(QDate(2024, 3, day), ShortDateFormat()); };
    f.options.kind = ReportKind::Diary;
    f.options.diary = DiaryRangeChoice::AllDays;
    // The dates ascend, and the two entries of 1 March keep their table order, each under its own
    // date. The placeholder and the empty entry of 3 March print nothing, not even a date.
    QCOMPARE(
        Body(f.Build()[0]),
        (QStringList{date(1), QStringLiteral("first day"), date(1), QStringLiteral("older copy"),
                     date(5), QStringLiteral("later day"), QStringLiteral("second line")}));
    // The table keeps its own order: the first row of a date is still the one the program finds.
    for (int r = 0; r < diary.RowCount(); ++r)
        QCOMPARE(diary.Cell(DiaryField::DiaryText, r), before[r]);
    // For a single day just the first row of that date is printed, so "older copy" is missing
    // although it has the same date.
    f.options.diary = DiaryRangeChoice::SpecificDay;
    f.options.diaryDay = QDate(2024, 3, 1);
    QCOMPARE(Body(f.Build()[0]), (QStringList{date(1), QStringLiteral("first day")}));
    f.options.diary = DiaryRangeChoice::FromTo;
    f.options.diaryFrom = QDate(2024, 3, 2);
    f.options.diaryTo = QDate(2024, 3, 5);  // both ends included; the empty note is left out
    // 1 March lies before the range and 3 March has no text, so the first thing printed is the
    // date of the 5th, the last day of the range.
    QCOMPARE(Body(f.Build()[0]).first(), date(5));
}

void TestReports::dailySchedule()
{
    Fixture f;
    const QDate day(2024, 3, 5);
    FillTasks(f.ws.tasks, {TaskRow(QStringLiteral("Due that day")).Due(day, QTime(18, 0)),
                           TaskRow(QStringLiteral("Due later")).Due(day.addDays(1))});
    f.options.kind = ReportKind::DailySchedule;
    f.options.scheduleDate = day;
    PageRecording page = f.Build()[0];
    QStringList body = Body(page);
    QVERIFY2(body[0].startsWith(ShortDateText(day)) && body[0].contains(QLatin1String("Day: ")) &&
                 body[0].endsWith(QStringLiteral("Week: ") + WeekNumberCaption(day)),
             qPrintable(body[0]));
    // There is no special day yet, and its label is left out. The diary label stays even without
    // an entry.
    QCOMPARE(body[1], MessageText(msg::ScheduleDiary));
    QCOMPARE(body[2], MessageText(msg::ScheduleTasksDue));
    // Without diary text the label is followed by one empty line.
    QCOMPARE(qRound(page.Find(body[2])->at.y() - page.Find(body[1])->at.y()), 2 * f.line);
    QVERIFY(body.contains(QStringLiteral("Due that day")));
    QVERIFY(!body.contains(QStringLiteral("Due later")));
    // With a note and a special day both come before the tasks.
    AddDiary(f.ws.diary, day, QStringLiteral("Dentist at 9"));
    AddRule(f.ws.specialDays, {QStringLiteral("Pancake day"), QStringLiteral("M"),
                               QStringLiteral("3"), QStringLiteral("5"), QString(), QString()});
    body = Body(f.Build()[0]);
    // Skips the heading line and takes the next five texts, which fixes the order of diary,
    // special days and tasks.
    QCOMPARE(body.mid(1, 5),
             (QStringList{MessageText(msg::ScheduleDiary), QStringLiteral("Dentist at 9"),
                          MessageText(msg::ScheduleSpecialDays), QStringLiteral("Pancake day"),
                          MessageText(msg::ScheduleTasksDue)}));
}

// The rows change paper, margins, columns and kind around the points where room runs out. Widths
// are the paper less both side margins: 8.5 - 2 = 6.5 inches on Letter, but 5.83 - 2 = 3.83 on A5.
// Margins are given in the row's own unit.
void TestReports::roomForTheReport_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("extraColumns");
    QTest::addColumn<bool>("mm");
    QTest::addColumn<QList<double>>("margins");  // left, right, top, bottom
    QTest::addColumn<int>("problem");            // the message, 0 when there is room
    QTest::addColumn<QStringList>("figures");    // what the message names
    const int active = int(ReportKind::ActiveTasks);
    // In inches. The rows in millimetres write the same margins as 25.4 and 50.8.
    const QList<double> usual{1, 1, 1, 2};
    QTest::newRow("Letter") << int(QPageSize::Letter) << false << active << true << false << usual
                            << 0 << QStringList();
    QTest::newRow("A4") << int(QPageSize::A4) << false << active << true << false << usual << 0
                        << QStringList();
    // Paper sizes come in whole points: A5 is 420 points (5.83 inches) wide.
    QTest::newRow("A5 leaves a 0.23 inch name column")
        << int(QPageSize::A5) << false << active << true << false << usual << msg::RoomTooNarrow
        << QStringList{QStringLiteral("4.60 in"), QStringLiteral("3.83 in")};
    // 4.60 inches are 116.84 mm and appear as 116.9, while the 97.37 mm at hand appear as 97.3.
    // With the need rounded up and the room rounded down, the message can't show two equal figures
    // for a report that doesn't fit.
    QTest::newRow("A5 in millimetres")
        << int(QPageSize::A5) << false << active << true << true
        << QList<double>{25.4, 25.4, 25.4, 50.8} << msg::RoomTooNarrow
        << QStringList{QStringLiteral("116.9 mm"), QStringLiteral("97.3 mm")};
    // Turned, A5 is 595 points or 8.26 inches wide. That leaves 6.26 inches, more than the 4.60
    // asked for above.
    QTest::newRow("A5 landscape") << int(QPageSize::A5) << true << active << true << false << usual
                                  << 0 << QStringList();
    QTest::newRow("A5 without extra columns")
        << int(QPageSize::A5) << false << active << false << false << usual << 0 << QStringList();
    QTest::newRow("A5 by projects, without extra columns")
        << int(QPageSize::A5) << false << int(ReportKind::TasksByProject) << false << false << usual
        << 0 << QStringList();
    // The task log has column boxes of its own in logColumns, which the test leaves at their
    // defaults.
    QTest::newRow("A5 task log") << int(QPageSize::A5) << false << int(ReportKind::TaskLog) << true
                                 << false << usual << msg::RoomTooNarrow << QStringList();
    QTest::newRow("A5 diary") << int(QPageSize::A5) << false << int(ReportKind::Diary) << true
                              << false << usual << 0 << QStringList();
    // These margins leave 8.5 - 7.1 = 1.4 inches and the next row's leave 1.5, so the two rows
    // enclose the smallest width that is accepted.
    QTest::newRow("special days between wide margins")
        << int(QPageSize::Letter) << false << int(ReportKind::SpecialDays) << true << false
        << QList<double>{3.6, 3.5, 1, 2} << msg::RoomTooNarrow << QStringList();
    QTest::newRow("special days just fit")
        << int(QPageSize::Letter) << false << int(ReportKind::SpecialDays) << true << false
        << QList<double>{3.5, 3.5, 1, 2} << 0 << QStringList();
    // The margin is larger than the 11 inch page. This has to end in a message with the height
    // needed, not in a layout with a negative body.
    QTest::newRow("top 50 inches: one line a page")
        << int(QPageSize::Letter) << false << active << true << false << QList<double>{1, 1, 50, 2}
        << msg::RoomTooLow << QStringList{QStringLiteral("0.38 in")};
    // 11 - 10.6 leaves 0.40 inch, just over the 0.38 named in the row above. The next row leaves
    // 0.35 and is refused.
    QTest::newRow("room for two lines")
        << int(QPageSize::Letter) << false << active << true << false
        << QList<double>{1, 1, 5.3, 5.3} << 0 << QStringList();
    QTest::newRow("room for one line")
        << int(QPageSize::Letter) << false << active << true << false
        << QList<double>{1, 1, 5.35, 5.3} << msg::RoomTooLow << QStringList();
    // A small top margin gives the body more room but takes it from the header, so this is a
    // problem of its own although width and height suffice.
    QTest::newRow("top 5 mm: the header over the rule")
        << int(QPageSize::A4) << false << active << true << true
        << QList<double>{25.4, 25.4, 5, 50.8} << msg::RoomNoHeader << QStringList();
    QTest::newRow("bottom 5 mm: the footer under the rule")
        << int(QPageSize::A4) << false << active << true << true
        << QList<double>{25.4, 25.4, 25.4, 5} << msg::RoomNoFooter << QStringList();
}

void TestReports::roomForTheReport()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(int, kind);
    QFETCH(bool, extraColumns);
    QFETCH(bool, mm);
    QFETCH(QList<double>, margins);
    QFETCH(int, problem);
    QFETCH(QStringList, figures);
    Fixture f;
    f.ws.tasks.SetRowCount(1);
    f.ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Water the garden"));
    // With PDF as the output format no printer has to be installed, and the page size comes from
    // the row.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    f.options.kind = ReportKind(kind);
    f.options.landscape = landscape;
    f.options.unit = mm ? LengthUnit::Millimeters : LengthUnit::Inches;
    f.options.marginLeft = margins[0];
    f.options.marginRight = margins[1];
    f.options.marginTop = margins[2];
    f.options.marginBottom = margins[3];
    // Sets all five column boxes at once, so a row compares the full table with the narrowest one.
    f.options.columns = {extraColumns, extraColumns, extraColumns, extraColumns, extraColumns};
    f.options.diary = DiaryRangeChoice::AllDays;
    PagePrinter prn(f.time, &printer);
    ApplyReportPreset(prn);
    // Hands the options to the printer without laying anything out. The room is asked for after
    // this, because it depends on the margins and orientation.
    SetUpReport(prn, f.options);
    const QString told = ReportRoomProblem(prn, f.options);
    // Where no problem is reported the layout has to succeed as well, on the same printer. An
    // exception from BuildReport would fail the row.
    if (problem == 0) {
        QVERIFY2(told.isEmpty(), qPrintable(told));
        BuildReport(prn, f.options, f.ws);
        QVERIFY(prn.PageCount() >= 1);
        return;
    }
    // The message begins with its fixed text, and the figures follow.
    QVERIFY2(told.startsWith(MessageText(problem)), qPrintable(told));
    for (const QString& figure : figures)
        QVERIFY2(told.contains(figure), qPrintable(told));
    // The command line's reports, which build in one step, are refused with the same reason.
    PagePrinter again(f.time, &printer);
    ApplyReportPreset(again);
    // SetUpReport is not called for this printer, so BuildReport has to set it up and check the
    // room by itself. It throws the same text that ReportRoomProblem returned.
    try {
        BuildReport(again, f.options, f.ws);
        QFAIL("laid out without room");
    } catch (const PagePrinterError& e) {
        QCOMPARE(e.Message(), told);
    }
    // The refusal comes before the first page is begun, so no half-built report is left behind.
    QCOMPARE(again.PageCount(), 0);
}

QTEST_MAIN(TestReports)
#include "test_reports.moc"
