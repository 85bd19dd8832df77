/*
 * Runs the command line program against a dataset in a temporary folder and compares its exit
 * status, its output and the tasks file with what is expected. The editing commands are covered:
 * add, check, uncheck, roll and delete. In these tests status 0 means done, 1 a command line that
 * cannot be understood, and 2 a well-formed request that the data or the task rules do not allow.
 * Where a refusal is tested, the file must also be unchanged byte for byte.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/paths.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QProcess>
#include <QTest>

namespace {
using Run = CliRun;

// Takes the dataset folder before the arguments. Commands that need no dataset, such as config, go
// through RunCli instead.
constexpr auto Cli = &RunCliOn;

// The first line of a tasks file is not a task. It has 11 cells like the task rows, and row
// numbers count from the line after it.
const QByteArray Header = "300\t\t\t\t\t\t\t\t\t\t\r\n";
// Row 0 done, row 1 at 40 % recurring daily, row 2 once.
const QByteArray ThreeTasks = Header + "100\tFiled\t45361.5\t\t\t\t\t\t\t0\t\r\n"
                                       "40\tWater the plants\t45361.375\t\t\t\t\t\t 15=0\t1\t\r\n"
                                       "0\tBuy stamps\t100000\t\t\t\t\t\t\t0\t\r\n";

// env is declared before folder because the folder is made inside it. By default the tasks file
// holds its first line alone, so an added task is the first row.
struct Dataset {
    TestEnv env;
    QString folder = env.MakeFolder(QStringLiteral("ds"));
    explicit Dataset(const QByteArray& tasks = Header)
    {
        TestEnv::WriteFile(File("tasks.tln"), tasks);
        TestEnv::WriteFile(File("projects.tln"), "Beta\r\nAlpha\r\n");
        TestEnv::WriteFile(File("assignees.tln"), "Ann\r\n");
    }
    // The projects and assignees written here are the names that add can choose from.
    QString File(const char* name) const { return JoinPath(folder, QString::fromLatin1(name)); }
    QByteArray Tasks() const { return TestEnv::ReadFile(File("tasks.tln")); }
    // The task rows of the tasks file, each as its cells.
    QList<QStringList> Rows() const
    {
        QList<QStringList> rows;
        const QStringList lines = QString::fromUtf8(Tasks()).split(QStringLiteral("\r\n"));
        // Starts at 1 to skip the first line. The file ends in a line break, so the last piece of
        // the split is empty and is left out.
        for (int i = 1; i < lines.size(); ++i) {
            if (!lines[i].isEmpty())
                rows.append(lines[i].split(u'\t'));
        }
        return rows;
    }
};
}  // namespace

class TestCliEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addWritesTheDialogsRow();
    void addReadsTheNotesAsListWritesThem_data();
    void addReadsTheNotesAsListWritesThem();
    void addRefuses_data();
    void addRefuses();
    void rowCommands();
    void checkRollsOverWhenAsked();
    void rollSaysWhyATaskCannotRoll_data();
    void rollSaysWhyATaskCannotRoll();
};

void TestCliEdit::addWritesTheDialogsRow()
{
    Dataset d;
    // Several values change on their way into the file. "beta" is stored as the list spells it,
    // "Beta". "every week-day" becomes 2, and 15 hours becomes " 15=1", where minutes would end in
    // 0. The quotes around the attachment go. The notes mix an escaped line break with a real one,
    // and both end a line.
    const Run r = Cli(d.folder, {"add",
                                 "--name",
                                 "Report",
                                 "--due",
                                 "2024-03-08T16:30",
                                 "--project",
                                 "beta",
                                 "--assignee",
                                 "Ann",
                                 "--priority",
                                 "urgent",
                                 "--percent",
                                 "40",
                                 "--recurrence",
                                 "every week-day",
                                 "--alarm",
                                 "15:hours",
                                 "--notes",
                                 "line one\\nline two\nline three",
                                 "--attach",
                                 "\"/tmp/x y.txt\""});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString());
    const QString esc(QChar(27));
    const QList<QStringList> rows = d.Rows();
    QCOMPARE(rows.size(), 1);
    // A due date is stored as a day number whose fraction is the time of day: 16:30 is 16.5 / 24 =
    // 0.6875. The date is a Friday, as a week-day recurrence needs a due date on a week-day.
    QCOMPARE(
        rows[0],
        (QStringList{"40", "Report", FormatDayNumber(DateToDay(QDate(2024, 3, 8)) + 16.5 / 24),
                     "Beta", "urgent", "line one" + esc + "line two" + esc + "line three" + esc,
                     "/tmp/x y.txt", "Ann", " 15=1", "2", ""}));

    // A second task goes in front; without options it takes the defaults of a new task.
    QCOMPARE(Cli(d.folder, {"add", "--name", "Call Ann", "--recurrence", "7"}).status, 0);
    const QList<QStringList> two = d.Rows();
    QCOMPARE(two.size(), 2);
    // Without --due the cell holds 100000, the mark for no due date. The recurrence was given as a
    // number and is stored unchanged.
    QCOMPARE(two[0],
             (QStringList{"0", "Call Ann", "100000", "", "3 - Low", "", "", "", "", "7", ""}));
    // The older task has moved from row 0 to row 1, so adding a task shifts the row numbers the
    // other commands use.
    QCOMPARE(two[1][1], QStringLiteral("Report"));

    const Run list = Cli(d.folder, {"list", "--format", "tsv"});
    QCOMPARE(list.status, 0);
    QVERIFY(list.out.contains(QStringLiteral("Report")));
    QVERIFY(list.out.contains(QStringLiteral("Call Ann")));
}

void TestCliEdit::addReadsTheNotesAsListWritesThem_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("cell");  // the stored notes, ESC after each line
    const QString esc(QChar(27));
    // These are C++ literals: the program receives two backslashes in each place and stores one.
    QTest::newRow("a path's backslashes")
        << QStringList{"--notes", "C:\\\\new\\\\notes.txt"} << "C:\\new\\notes.txt" + esc;
    // \x41 is the letter A. The line break at the end closes the second line and does not add an
    // empty third one.
    QTest::newRow("lines and a character")
        << QStringList{"--notes", "one\\ntwo\\x41\\n"} << "one" + esc + "twoA" + esc;
    // With --raw the backslashes are kept as typed, but a real line break still separates lines.
    QTest::newRow("raw: taken as given") << QStringList{"--raw", "--notes", "C:\\new\\x41\nline"}
                                         << "C:\\new\\x41" + esc + "line" + esc;
}

void TestCliEdit::addReadsTheNotesAsListWritesThem()
{
    QFETCH(QStringList, args);
    QFETCH(QString, cell);
    Dataset d;
    const Run r = Cli(d.folder, QStringList{"add", "--name", "t"} + args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(d.Rows().value(0).value(Col(TaskField::Notes)), cell);
    // What list prints comes back unchanged.
    const QString printed =
        Cli(d.folder, {"list"}).out.section(u'\n', 0, 0).split(u'\t').value(Col(TaskField::Notes));
    // The printed form is escaped, so it goes back in without --raw, even where the first add used
    // it. The new task is again row 0, which is why the same row is read below.
    QCOMPARE(Cli(d.folder, {"add", "--name", "t", "--notes", printed}).status, 0);
    QCOMPARE(d.Rows().value(0).value(Col(TaskField::Notes)), cell);
}

void TestCliEdit::addRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // part of standard error
    // An empty name is a value the task rules refuse, hence status 2. Leaving --name out
    // altogether is a usage error with status 1, as a later row shows.
    QTest::newRow("empty name") << QStringList{"--name", ""} << 2 << MessageText(437);
    // 9 March 2024 is a Saturday, and 2 is the number of the week-day recurrence. The next row is
    // the opposite case, a Friday with the week-end recurrence given by name.
    QTest::newRow("week-days from a Saturday")
        << QStringList{"--name", "t", "--due", "2024-03-09", "--recurrence", "2"} << 2
        << MessageText(438);
    QTest::newRow("week-ends from a Friday")
        << QStringList{"--name", "t", "--due", "2024-03-08", "--recurrence", "every week-end"} << 2
        << MessageText(439);
    QTest::newRow("due before the year 100")
        << QStringList{"--name", "t", "--due", "0001-01-01"} << 2 << MessageText(1100);
    // The dataset lists Beta and Alpha. A name outside the list is refused, not added to it.
    QTest::newRow("project not in the list")
        << QStringList{"--name", "t", "--project", "Gamma"} << 2 << "Gamma";
    QTest::newRow("no name") << QStringList{"--due", "2024-03-08"} << 1 << "--name";
    QTest::newRow("bad alarm unit")
        << QStringList{"--name", "t", "--alarm", "5:fortnights"} << 1 << "--alarm";
    // One above the limit, like the 101 percent below, so a limit that moves by one is noticed.
    QTest::newRow("alarm over 99")
        << QStringList{"--name", "t", "--alarm", "100:minutes"} << 1 << "--alarm";
    // 2024 is a leap year, but February still ends on the 29th. The date is refused instead of
    // running over into March.
    QTest::newRow("bad date") << QStringList{"--name", "t", "--due", "2024-02-30"} << 1 << "--due";
    QTest::newRow("bad percent") << QStringList{"--name", "t", "--percent", "101"} << 1
                                 << "--percent";
    QTest::newRow("unknown recurrence")
        << QStringList{"--name", "t", "--recurrence", "hourly"} << 1 << "hourly";
    // Guessing what a lone backslash meant could change the text.
    QTest::newRow("notes with a backslash of no escape")
        << QStringList{"--name", "t", "--notes", "C:\\temp"} << 1 << "--raw";
    QTest::newRow("notes ending in a backslash")
        << QStringList{"--name", "t", "--notes", "up\\"} << 1 << "--raw";
    // --raw says how to read the notes, so without --notes it has nothing to act on.
    QTest::newRow("raw without notes") << QStringList{"--name", "t", "--raw"} << 1 << "--raw";
}

void TestCliEdit::addRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    Dataset d;
    const Run r = Cli(d.folder, QStringList{"add"} + args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused add leaves the file as the fixture wrote it, without a partial row.
    QCOMPARE(d.Tasks(), Header);
}

void TestCliEdit::rowCommands()
{
    Dataset d(ThreeTasks);
    QCOMPARE(Cli(d.folder, {"uncheck", "0"}).status, 0);
    QCOMPARE(d.Rows()[0][0], QStringLiteral("0"));
    // Row 1 recurs, but the roll-over option has not been turned on here, so check completes it
    // and leaves the date to roll.
    QCOMPARE(Cli(d.folder, {"check", "1"}).status, 0);
    QCOMPARE(d.Rows()[1][0], QStringLiteral("100"));

    const double before = ParseDue(d.Rows()[1][2]);
    const Run roll = Cli(d.folder, {"roll", "1"});
    QCOMPARE(roll.status, 0);
    QCOMPARE(roll.out + roll.err, QString());
    const double after = ParseDue(d.Rows()[1][2]);
    // Daily, same time of day, first alarm moment after now.
    QVERIFY(after > before);
    // The alarm " 15=0" is 15 minutes before the due time, and a day has 1440 minutes. That alarm
    // moment must lie after now, so a due time less than 15 minutes away is not enough. The slack
    // of 1e-6 days, under a tenth of a second, absorbs rounding.
    QVERIFY(after - 15.0 / 1440 > DateTimeToDay(QDateTime::currentDateTime()) - 1e-6);
    // 0.375 of a day is 09:00, the time of day in the original due date 45361.375.
    QVERIFY(qAbs(TimeOfDay(after) - 0.375) < 1e-6);

    QCOMPARE(Cli(d.folder, {"delete", "0"}).status, 0);
    QCOMPARE(d.Rows().size(), 2);
    // Deleting row 0 moves the later tasks up, so the old row 1 is now row 0.
    QCOMPARE(d.Rows()[0][1], QStringLiteral("Water the plants"));

    const QByteArray kept = d.Tasks();
    // Row 7 is a valid number without a task, hence status 2. A word in place of a number and a
    // missing row are usage errors, hence 1.
    QCOMPARE(Cli(d.folder, {"check", "7"}).status, 2);
    QCOMPARE(Cli(d.folder, {"check", "one"}).status, 1);
    QCOMPARE(Cli(d.folder, {"delete"}).status, 1);
    QCOMPARE(d.Tasks(), kept);
}

void TestCliEdit::checkRollsOverWhenAsked()
{
    Dataset d(ThreeTasks);
    // The setting is changed through the program itself, as a user would do it, and the following
    // check has to pick it up.
    QCOMPARE(RunCli({"config", "set", "Editing", "RollOverOnCheck", "true"}).status, 0);
    const double before = ParseDue(d.Rows()[1][2]);
    const Run rolled = Cli(d.folder, {"check", "1"});
    QCOMPARE(rolled.status, 0);
    const QStringList row = d.Rows()[1];
    // Rolling over starts the task afresh: the 40 percent it had is back to 0.
    QCOMPARE(row[0], QStringLiteral("0"));
    const QDateTime due = DayToDateTime(ParseDue(row[2]));
    QVERIFY(ParseDue(row[2]) > before);
    // The new date is printed, so a caller can tell a roll-over from a plain check, which prints
    // "checked". Status 0 is the same for both.
    QCOMPARE(rolled.out, QStringLiteral("rolled over to ") +
                             due.toString(QStringLiteral("yyyy-MM-ddTHH:mm")) + u'\n');
    QCOMPARE(rolled.err, QString());

    // Without a due date it cannot move: it is checked.
    const Run checked = Cli(d.folder, {"check", "--name", "Buy stamps"});
    QCOMPARE(checked.status, 0);
    QCOMPARE(checked.out, QStringLiteral("checked\n"));
    QCOMPARE(d.Rows()[2][0], QStringLiteral("100"));

    // With the option off again the same task is completed, and its due date stays where the
    // roll-over had put it.
    QCOMPARE(RunCli({"config", "set", "Editing", "RollOverOnCheck", "false"}).status, 0);
    QCOMPARE(Cli(d.folder, {"check", "1"}).out, QStringLiteral("checked\n"));
    QCOMPARE(d.Rows()[1][0], QStringLiteral("100"));
    QCOMPARE(d.Rows()[1][2], row[2]);
}

void TestCliEdit::rollSaysWhyATaskCannotRoll_data()
{
    QTest::addColumn<QByteArray>("task");
    QTest::addColumn<int>("message");
    // This task has no due date either, so the row also fixes the order of the checks: not
    // recurring is reported first.
    QTest::newRow("does not recur")
        << QByteArray("0\tBuy stamps\t100000\t\t\t\t\t\t\t0\t") << int(msg::NotRecurring);
    QTest::newRow("no due date") << QByteArray("0\tSomeday\t100000\t\t\t\t\t\t\t1\t")
                                 << int(msg::RollNoDueDate);
    // The day number is readable as a number but lies before the year 100, the limit that add
    // enforces too.
    QTest::newRow("due in year 1")
        << QByteArray("0\tAncient\t-693593\t\t\t\t\t\t\t6\t") << int(msg::RollDueUnreadable);
    QTest::newRow("unknown recurrence")
        << QByteArray("0\tOdd\t45361.5\t\t\t\t\t\t\t11\t") << int(msg::RollUnknownRecurrence);
    // 2958465 is the last day of the year 9999, so one step forward leaves the range of dates that
    // can be stored.
    QTest::newRow("next after 9999")
        << QByteArray("0\tLast\t2958465.5\t\t\t\t\t\t\t9\t") << int(msg::RollPastLastDay);
}

void TestCliEdit::rollSaysWhyATaskCannotRoll()
{
    // As for a row that holds no task: the reason on standard error, status 2, nothing written.
    QFETCH(QByteArray, task);
    QFETCH(int, message);
    const QByteArray tasks = Header + task + "\r\n";
    Dataset d(tasks);
    const Run r = Cli(d.folder, {"roll", "0"});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(MessageText(message)), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // The file is compared as a whole, so even a rewrite that changed nothing but the formatting
    // would fail.
    QCOMPARE(d.Tasks(), tasks);
}

// The test itself has no windows, so it runs on a plain QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestCliEdit)
#include "test_cli_edit.moc"
