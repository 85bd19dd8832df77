/*
 * Runs the tasklane-cli companion as a separate process against datasets written to disk, and
 * checks what it exports, imports and refuses. A test usually builds a TestEnv and a Dataset with
 * known bytes, runs the companion with a list of arguments, and then compares the exit status,
 * standard output, standard error and the files left behind. Nothing is shared in memory with the
 * companion, so files, arguments and environment variables are the only way in. Two memory tests
 * use runs of their own: one reads the peak resident size of finished child processes, the other
 * limits the address space of the child. Each test that uses a dataset makes its own, so their
 * order does not matter to the files.
 */
#include "platform/paths.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include <sys/resource.h>

namespace {
// The format line alone, which makes a dataset without tasks. Ten TABs give it the same eleven
// fields as a task line.
const QByteArray Header = "300\t\t\t\t\t\t\t\t\t\t\r\n";
// One open, one done and one partly done task. The third name contains a semicolon, so a
// semicolon-separated export has to quote it, and its due date 100000 is the value of a task
// without one.
const QByteArray Tasks = Header + "0\thome task\t45455.4375\tHome\t1 - High\t\t\t\t 15=0\t4\t\r\n"
                                  "100\twork task\t45456\tWork\t\t\t\t\t\t0\t\r\n"
                                  "40\tundated; home\t100000\tHome\t\t\t\t\t\t0\t\r\n";

// A dataset folder with a tasks, a projects and a log file. The folder is set in the initializer
// list because File() joins names onto it in the constructor body.
struct Dataset {
    QString folder;
    Dataset(const TestEnv& env, const QString& name, const QByteArray& tasks)
        : folder(env.MakeFolder(name))
    {
        TestEnv::WriteFile(File("tasks.tln"), tasks);
        TestEnv::WriteFile(File("projects.tln"), "Home\r\nWork\r\n");
        // The log has one entry, "Old", after its first line. exportsTheLog expects that first
        // line back without its 250 but with its seven TABs.
        TestEnv::WriteFile(File("tasklog.tln"),
                           "250\t\t\t\t\t\t\t\r\nOld\t45000\t\t\t45010\t\t\t\r\n");
    }
    QString File(const char* name) const { return JoinPath(folder, QString::fromLatin1(name)); }
    // Reads the disk again at each call, so a comparison after a run sees what the companion
    // process left there.
    QByteArray TasksFile() const { return TestEnv::ReadFile(File("tasks.tln")); }
    CliRun Cli(const QStringList& args) const { return RunCliOn(folder, args); }
};

// AddressSanitizer reserves terabytes of address space and keeps freed memory aside for a
// while, so under it neither a limit on the address space nor the peak resident size says
// anything about the program's own needs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
// GCC announces the sanitizer with a macro of its own, Clang through __has_feature. The call
// stands in a branch of its own because a compiler without __has_feature could not parse it.
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

// A TAB file of at least `size` bytes as an export writes it: a heading line, then tasks.
QByteArray ExportLikeFile(qsizetype size)
{
    // Nine headings, and each row below has nine cells to match: Notes, Attachments and Time are
    // left empty.
    QByteArray file = "Done?\tTask name\tDue date\tProject\tPriority\tNotes\tAttachments\t"
                      "Assignee\tTime\r\n";
    // The last row starts while the file is still shorter than `size`, so the result overshoots by
    // less than one row. The 256 spare bytes cover that and the array never has to grow.
    file.reserve(size + 256);
    // Only the number in the name is unique; the other values repeat. Row 30 gets the date
    // 6/3/2024 (30 % 28 + 1), Project 5 (30 % 25) and Person 6 (30 % 12). The modulus 28 keeps the
    // day between 1 and 28, so every date exists.
    for (int i = 0; file.size() < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        file += "0\tPrepare the quarterly report, part " + n + "\t6/" +
                QByteArray::number(i % 28 + 1) + "/2024\tProject " + QByteArray::number(i % 25) +
                "\t1 - High\t\t\tPerson " + QByteArray::number(i % 12) + "\t\r\n";
    }
    return file;
}

// The heading in the file stands left of each equals sign, the task field right of it. The three
// columns that ExportLikeFile leaves empty are not mapped.
const QString ExportMap = QStringLiteral("Done?=Done?,Task name=Task name,Due date=Due date,"
                                         "Project=Project,Priority=Priority,Assignee=Assignee");

// A run of the companion with its address space limited to `limit` bytes.
CliRun RunCliLimited(const QStringList& args, rlim_t limit)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The modifier runs in the child after the fork and before the program is started, so the
    // limit holds for the companion and not for the test process. Only async-signal-safe calls may
    // be made there, hence the bare system call and the limit captured by value.
    p.setChildProcessModifier([limit] {
        // Soft and hard limit are the same, so an unprivileged child cannot raise its limit again.
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_AS, &r);
    });
    p.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"), args);
    p.waitForFinished(60000);
    // A crashed process has no exit code of its own. The -1 keeps a crash apart from the status 2
    // that runningOutOfMemoryChangesNothing expects.
    const int status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return {status, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The largest peak resident size of the companions run so far, in bytes.
qint64 ChildrenPeak()
{
    // RUSAGE_CHILDREN covers children that have ended and been waited for, and gives the largest
    // of them, not their sum. The figure never falls, so a caller measures one run by the
    // difference before and after it.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    // Linux gives ru_maxrss in kilobytes.
    return qint64(usage.ru_maxrss) * 1024;
}
}  // namespace

class TestCliExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportsWhatListShows();
    void exportsTheLog();
    void exportEscapesForATerminal();
    void calendarRoundTripIntoANewDataset();
    void clockForComparedRuns();
    void calendarExportCountsAlarmsLeftOut();
    void calendarImportUpdatesTasksByUid();
    void calendarImportSaysWhatItCouldNotKeep();
    void deeplyNestedCalendarIsRefused();
    void otherProgramsReadTheCalendar();
    void importsADelimitedFile();
    void importNeedsASmallMultipleOfTheFile();
    void runningOutOfMemoryChangesNothing();
    // Qt Test pairs this slot with the next by the _data suffix: it fills the table, then the test
    // runs once per row.
    void refusesWhatItCannotDo_data();
    void refusesWhatItCannotDo();
};

void TestCliExchange::exportsWhatListShows()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    // The columns are asked for in the order name, done, but come out in the fixed order of the
    // table. The work task falls to the project filter, and sorting by name puts "home task"
    // before "undated; home".
    const CliRun run = ds.Cli({"export", "--project", "Home", "--sort", "name", "--columns",
                               "Task name,Done?", "--separator", "semicolon"});
    QCOMPARE(run.status, 0);
    // Only the cell that contains the separator is quoted.
    QCOMPARE(run.out, QString("Done?;Task name\r\n0;home task\r\n40;\"undated; home\"\r\n"));

    const QString output = env.Path("out.txt");
    // Hiding completed tasks drops the one at 100 and keeps the one at 40. With --output the text
    // goes to the file and standard output stays empty.
    const CliRun toFile = ds.Cli({"export", "--hide-completed", "--output", output});
    QCOMPARE(toFile.status, 0);
    QVERIFY(toFile.out.isEmpty());
    // Splitting at the line feed leaves the carriage return on each line, so the check of the
    // heading can end in \r and prove that no column follows Time.
    const QList<QByteArray> lines = TestEnv::ReadFile(output).split('\n');
    QVERIFY(lines[0].startsWith("Done?\tTask name\tDue date\tProject\tPriority\tNotes\t"
                                "Attachments\tAssignee\tTime\r"));
    QCOMPARE(lines.size(), 4);  // the heading, two tasks and the end of the last line
    // An export leaves the tasks file as it was, byte for byte.
    QCOMPARE(ds.TasksFile(), Tasks);
}

void TestCliExchange::exportsTheLog()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const CliRun run = ds.Cli({"export", "--what", "log"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("\t\t\t\t\t\t\t\r\nOld\t45000\t\t\t45010\t\t\t\r\n"));
}

void TestCliExchange::exportEscapesForATerminal()
{
    // A name from an imported file that sets the window title, clears the screen and colours.
    TestEnv env;
    const Dataset ds(
        env, "ds", Header + "0\tx\x1b]0;owned\x07\x1b[2J\x1b[31mred\\\t45455\t\t\t\t\t\t\t0\t\r\n");
    const QStringList name{"export", "--columns", "Task name"};
    const QString stored = QString::fromLatin1("x\x1b]0;owned\x07\x1b[2J\x1b[31mred\\");
    // ESC becomes a backslash and an n, because the program's text uses ESC as its line break (the
    // calendar test below reads it back as one). BEL becomes \x07 and the backslash is doubled, so
    // an escaped text cannot be mistaken for a real backslash.
    const QString escaped = QStringLiteral("x\\n]0;owned\\x07\\n[2J\\n[31mred\\\\");
    QCOMPARE(RunCliOnTerminal(QStringList{"--dataset", ds.folder} + name).out,
             "Task name\r\n" + escaped + "\r\n");
    // When the output is no terminal the stored bytes pass unchanged, so a script gets the true
    // name.
    QCOMPARE(ds.Cli(name).out, "Task name\r\n" + stored + "\r\n");
    // The raw format turns the escaping off even on a terminal.
    QCOMPARE(RunCliOnTerminal(QStringList{"--dataset", ds.folder} + name +
                              QStringList{"--format", "raw"})
                 .out,
             "Task name\r\n" + stored + "\r\n");
    // Every column, the separator TABs kept; and the calendar, its line ends kept.
    const CliRun all = RunCliOnTerminal({"--dataset", ds.folder, "export"});
    QCOMPARE(all.status, 0);
    // Nine columns need eight TABs a line; the heading and the one task make 16. An escaped
    // separator would lower the count.
    QCOMPARE(all.out.count(u'\t'), 16);
    QVERIFY(all.out.contains(escaped));
    const CliRun ics = RunCliOnTerminal({"--dataset", ds.folder, "export", "--format", "ics"});
    QCOMPARE(ics.status, 0);
    QVERIFY2(ics.out.startsWith("BEGIN:VCALENDAR\r\n"), qPrintable(ics.out));
    QVERIFY(!ics.out.contains(u'\x1b') && !ics.out.contains(u'\x07'));
}

namespace {
// The task rows of a tasks file, without its format line and empty lines.
QList<QByteArray> TaskLines(const QByteArray& file)
{
    // The first line is the format line. Rows keep their trailing carriage return, since only the
    // line feed is split away.
    QList<QByteArray> lines = file.split('\n').mid(1);
    lines.removeIf([](const QByteArray& line) { return line.trimmed().isEmpty(); });
    return lines;
}

// Field 10 of a task line.
QByteArray Spare(const QByteArray& line)
{
    // trimmed() removes the carriage return, but also the TAB before an empty last field, which
    // leaves ten fields. value() then gives an empty array where an index of 10 would be out of
    // range.
    return line.trimmed().split('\t').value(10);
}
}  // namespace

void TestCliExchange::calendarRoundTripIntoANewDataset()
{
    TestEnv env;
    const Dataset from(env, "from", Tasks);
    const Dataset into(env, "into", Header);
    const QString ics = env.Path("tasks.ics");
    QCOMPARE(from.Cli({"export", "--format", "ics", "--output", ics}).status, 0);
    const CliRun run = into.Cli({"import", ics});
    QCOMPARE(run.status, 0);
    // Standard output holds just the number of imported tasks; the details go to standard error.
    QCOMPARE(run.out, QString("3\n"));
    QVERIFY(run.err.contains("0"));
    // The same tasks (the list sorts them; the table holds them in reverse file order), each
    // with the UID of its to-do in its spare field.
    auto sortedTasks = [](const QByteArray& file) {
        // Cuts each row at its last TAB, which takes off the spare field and the carriage return.
        // The UIDs the import adds therefore do not count as differences, and sorting removes the
        // effect of the reversed order.
        QList<QByteArray> lines = TaskLines(file);
        for (QByteArray& line : lines)
            line = line.left(line.lastIndexOf('\t'));
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    QCOMPARE(sortedTasks(into.TasksFile()), sortedTasks(Tasks));
    for (const QByteArray& line : TaskLines(into.TasksFile()))
        QVERIFY2(Spare(line).endsWith("@tasklane"), line.constData());
}

void TestCliExchange::clockForComparedRuns()
{
    // Runs whose output holds the time compare byte for byte with the clock fixed; the file and
    // the output get the same bytes.
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const QString ics = env.Path("fixed.ics");
    // Set in the test's own environment, from which the companion inherits it. It has to be
    // removed again below, or later tests in this process would run with it.
    qputenv("TASKLANE_CLI_NOW", "2031-02-03T04:05:06Z");
    const CliRun out = ds.Cli({"export", "--format", "ics"});
    const CliRun file = ds.Cli({"export", "--format", "ics", "--output", ics});
    qputenv("TASKLANE_CLI_NOW", "soon");
    const CliRun unreadable = ds.Cli({"export", "--format", "ics"});
    qunsetenv("TASKLANE_CLI_NOW");
    QCOMPARE(out.status, 0);
    // One stamp for each of the three tasks.
    QCOMPARE(out.out.count("DTSTAMP:20310203T040506Z\r\n"), 3);
    QCOMPARE(file.status, 0);
    QCOMPARE(QString::fromUtf8(TestEnv::ReadFile(ics)), out.out);
    // A clock value that cannot be read does not fail the run: the variable is named on standard
    // error and the fixed time of the earlier runs does not appear.
    QCOMPARE(unreadable.status, 0);
    QVERIFY(unreadable.err.contains("TASKLANE_CLI_NOW"));
    QVERIFY(!unreadable.out.contains("DTSTAMP:2031"));
}

void TestCliExchange::calendarExportCountsAlarmsLeftOut()
{
    TestEnv env;
    // One task for each case: an alarm without a due date is lost, an alarm with one is written,
    // and a recurrence without a due date is lost. That gives one VALARM, no RRULE and a count of
    // 1 for each loss.
    const Dataset ds(env, "ds",
                     Header + "0\tundated alarm\t100000\t\t\t\t\t\t 15=0\t0\t\r\n" +
                         "0\ttimed alarm\t45455.4375\t\t\t\t\t\t 15=0\t0\t\r\n" +
                         "0\tundated daily\t100000\t\t\t\t\t\t\t1\t\r\n");
    const CliRun calendar = ds.Cli({"export", "--format", "ics"});
    QCOMPARE(calendar.status, 0);
    QCOMPARE(calendar.out.count("BEGIN:VALARM"), 1);
    QCOMPARE(calendar.out.count("RRULE"), 0);  // nothing anchors a rule without a due date
    QVERIFY2(calendar.err.contains("Alarms that could not be kept: 1"), qPrintable(calendar.err));
    QVERIFY2(calendar.err.contains("Recurrence rules that could not be kept: 1"),
             qPrintable(calendar.err));
    // A delimited file keeps no alarms anyway, so nothing is told.
    const CliRun delimited = ds.Cli({"export"});
    QCOMPARE(delimited.status, 0);
    QCOMPARE(delimited.err, QString());
}

// A to-do with the UID of a task updates it: the same file imported again adds nothing.
void TestCliExchange::calendarImportUpdatesTasksByUid()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const QString ics = env.Path("tasks.ics");
    QCOMPARE(ds.Cli({"export", "--format", "ics", "--output", ics}).status, 0);
    // Back into the dataset it came from: its tasks had no UID, the export gave them one.
    const CliRun back = ds.Cli({"import", ics});
    QCOMPARE(back.status, 0);
    // Both counts matter: three added tasks would mean that the UIDs were not matched, and the
    // dataset would hold six.
    QVERIFY2(back.err.contains("Tasks added: 0") && back.err.contains("Tasks updated: 3"),
             qPrintable(back.err));
    const QList<QByteArray> lines = TaskLines(ds.TasksFile());
    QCOMPARE(lines.size(), 3);
    for (const QByteArray& line : lines)
        QVERIFY2(Spare(line).endsWith("@tasklane"), line.constData());
    // The UIDs now stored are the ones written before.
    const CliRun again = ds.Cli({"export", "--format", "ics"});
    // The count of three, together with the loop, shows that each stored UID is written and that
    // no other is made up beside them.
    QCOMPARE(again.out.toUtf8().count("UID:"), 3);
    for (const QByteArray& line : lines)
        QVERIFY(again.out.contains(QString::fromUtf8("UID:" + Spare(line))));

    // Into another dataset twice: added once, then updated.
    const Dataset other(env, "other", Header);
    QCOMPARE(other.Cli({"import", ics}).status, 0);
    const CliRun twice = other.Cli({"import", ics});
    QCOMPARE(twice.status, 0);
    QVERIFY2(twice.err.contains("Tasks added: 0") && twice.err.contains("Tasks updated: 3"),
             qPrintable(twice.err));
    QCOMPARE(TaskLines(other.TasksFile()).size(), 3);
}

void TestCliExchange::calendarImportSaysWhatItCouldNotKeep()
{
    TestEnv env;
    const Dataset ds(env, "ds", Header);
    const CliRun run =
        ds.Cli({"import", QStringLiteral(TEST_DATA_DIR "/exchange/kept_and_counted.ics")});
    // Values that cannot be kept do not make the import fail. They are only counted on standard
    // error, and a kind with no losses is listed with 0.
    QCOMPARE(run.status, 0);
    for (const char* line :
         {"Alarms that could not be kept: 1", "Other values that could not be kept: 2",
          "Recurrence rules that could not be kept: 0"})
        QVERIFY2(run.err.contains(QString::fromUtf8(line)), qPrintable(run.err));
    const CliRun events =
        ds.Cli({"import", QStringLiteral(TEST_DATA_DIR "/exchange/rules_and_alarms.ics")});
    QVERIFY2(events.err.contains("Calendar entries that could not be kept: 2"),
             qPrintable(events.err));  // an event and a journal entry
}

// Calendars inside calendars, far deeper than any program writes them: refused with a
// message, the task table untouched.
void TestCliExchange::deeplyNestedCalendarIsRefused()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const QString ics = env.Path("nested.ics");
    // At 32 bytes a level this makes a file of about 9.6 MB. A reader that calls itself for each
    // level would run out of stack long before the innermost to-do.
    const int depth = 300000;
    // Every BEGIN has its END and the to-do is well formed, so the depth is the only thing to
    // refuse.
    TestEnv::WriteFile(ics, QByteArray("BEGIN:VCALENDAR\r\n").repeated(depth) +
                                "BEGIN:VTODO\r\nSUMMARY:deep\r\nEND:VTODO\r\n" +
                                QByteArray("END:VCALENDAR\r\n").repeated(depth));
    const CliRun run = ds.Cli({"import", ics});
    QVERIFY(run.status != 0);
    // A nonzero status alone could come from some other failure; the message shows that the depth
    // was the reason.
    QVERIFY2(run.err.contains("nested too deeply"), qPrintable(run.err));
    QCOMPARE(ds.TasksFile(), Tasks);
}

// Two common readers take the calendar as it is: dates after 3000, recurring to-dos, text
// with escapes and controls.
void TestCliExchange::otherProgramsReadTheCalendar()
{
    // Debian's own interpreter, where its packages are.
    const QString python3 = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // execute() also gives a nonzero value when the interpreter cannot be started, so a machine
    // without Python skips the test too.
    if (QProcess::execute(python3, {"-c", "import icalendar, vobject"}) != 0)
        QSKIP("python3-icalendar and python3-vobject are not installed");
    TestEnv env;
    // The first name holds a comma, a semicolon, quotes, a backslash, DEL and U+0085, and its
    // notes use ESC as line break. The third task brings its own UID, which must come out
    // unchanged.
    const Dataset ds(env, "ds",
                     Header + "40\tCall Bob, then; ask \"why\"\\ \x7f\xc2\x85\t2958465.75\tA, B\t"
                              "1 - High\tline 1\x1bline 2\x1b\t/tmp/a b\tAnn\t 15=0\t9\t\r\n"
                              "0\tfar\t402133\t\t\t\t\t\t  2=2\t6\t\r\n"
                              "0\tundated\t100000\t\t\t\t\t\t\t1\tuid-1@example.org\r\n");
    const QString ics = env.Path("tasks.ics");
    QCOMPARE(ds.Cli({"export", "--format", "ics", "--output", ics}).status, 0);
    // A raw string, so the backslashes reach Python as written. The key for the first task ends in
    // a backslash and a space: DEL and U+0085 must be gone from the summary. The largest date has
    // to be read as the year 9999, and a to-do with a start must have it before its due time.
    const char* script = R"(
import sys, icalendar, vobject
data = open(sys.argv[1], 'rb').read()
cal = icalendar.Calendar.from_ical(data)
todos = {str(c['SUMMARY']): c for c in cal.walk('VTODO')}
assert len(todos) == 3, list(todos)
for t in todos.values():
    if 'DUE' in t and 'DTSTART' in t:
        assert t.decoded('DTSTART') < t.decoded('DUE')
first = todos['Call Bob, then; ask "why"\\ ']
assert str(first['DESCRIPTION']) == 'line 1\nline 2'
assert first.decoded('DUE').year == 9999
assert str(todos['undated']['UID']) == 'uid-1@example.org'
v = vobject.readOne(data.decode('utf-8'))
vt = {t.summary.value: t for t in v.vtodo_list}
assert len(vt) == 3
for t in vt.values():
    if hasattr(t, 'rrule'):
        assert t.getrruleset() is not None
assert vt['far'].due.value.year == 3000
print('ok')
)";
    QProcess python;
    // The arguments after the script text start at sys.argv[1], so the script finds the calendar's
    // path there.
    python.start(python3, {"-c", script, ics});
    QVERIFY(python.waitForFinished(30000));
    // A failed assert ends Python with a nonzero code and a traceback, which becomes the message
    // of this check.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // The "ok" is printed last, so it shows that the script ran to its end.
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

void TestCliExchange::importsADelimitedFile()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const QString file = env.Path("in.csv");
    // The first name contains the separator inside quotes, and the last row has an empty group.
    TestEnv::WriteFile(file, "Subject;Percent;Group\r\n\"Call Bob; ask\";0.5;Home\r\nPlan;1;\r\n");
    // The map names columns in three ways: by heading, by number counted from 0 (1 is Percent) and
    // by a heading in other letter case. --first-row 2 keeps the heading line from becoming a
    // task.
    const CliRun run = ds.Cli({"import", file, "--separator", "semicolon", "--first-row", "2",
                               "--map", "Subject=Task name,1=Done?,group=Project"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("2\n"));
    const QList<QByteArray> lines = ds.TasksFile().split('\n');
    // New tasks go to the top one by one, so the last row of the file comes first. A percent of 1
    // is stored as 1, while 0.5 on the next line becomes 50.
    QCOMPARE(lines[1], QByteArray("1\tPlan\t\t\t\t\t\t\t\t\t\r"));
    QCOMPARE(lines[2], QByteArray("50\tCall Bob; ask\t\tHome\t\t\t\t\t\t\t\r"));
    // The tasks that were there before follow unchanged.
    QCOMPARE(lines[3], QByteArray("0\thome task\t45455.4375\tHome\t1 - High\t\t\t\t 15=0\t4\t\r"));
}

void TestCliExchange::importNeedsASmallMultipleOfTheFile()
{
    if (AddressSanitizer)
        QSKIP("memory figures mean nothing under AddressSanitizer");
    TestEnv env;
    const Dataset ds(env, "ds", Header);
    const QString small = env.Path("small.txt");
    TestEnv::WriteFile(small, ExportLikeFile(1000));
    // A tiny import comes first, so that the base includes what the companion needs just to start
    // and import.
    QCOMPARE(ds.Cli({"import", small, "--first-row", "2", "--map", ExportMap}).status, 0);
    const qint64 base = ChildrenPeak();
    const QString large = env.Path("large.txt");
    const QByteArray file = ExportLikeFile(16 << 20);
    TestEnv::WriteFile(large, file);
    const CliRun run = ds.Cli({"import", large, "--first-row", "2", "--map", ExportMap});
    QCOMPARE(run.status, 0);
    // The new tasks themselves, the file they are saved into and some room for reading.
    const qint64 used = ChildrenPeak() - base;
    // For the file of 16 MB the growth over the base has to stay below about 64 MB.
    QVERIFY2(
        used < 4 * file.size(),
        qPrintable(
            QStringLiteral("%1 MB for a file of %2 MB").arg(used >> 20).arg(file.size() >> 20)));
}

void TestCliExchange::runningOutOfMemoryChangesNothing()
{
    if (AddressSanitizer)
        QSKIP("AddressSanitizer cannot run in a limited address space");
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    constexpr rlim_t Limit = rlim_t(160) << 20;
    const QString small = env.Path("small.txt");
    TestEnv::WriteFile(small, ExportLikeFile(1000));
    // The trial import goes into a dataset of its own, because `ds` must still hold exactly its
    // first bytes at the end.
    const Dataset probe(env, "probe", Header);
    const QStringList smallArgs = {"--dataset", probe.folder, "import", small, "--map", ExportMap};
    // If even the small import fails under the limit, a failure of the large one would say nothing
    // about how running out of memory is handled.
    if (RunCliLimited(smallArgs, Limit).status != 0)
        QSKIP("the companion needs more address space than the limit just to start");

    const QString large = env.Path("large.txt");
    TestEnv::WriteFile(large, ExportLikeFile(64 << 20));
    const CliRun run =
        RunCliLimited({"--dataset", ds.folder, "import", large, "--map", ExportMap}, Limit);
    // An orderly exit with a message is required here; a companion killed by a signal would give
    // -1.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("not enough memory"), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(ds.TasksFile(), Tasks);
    // Nothing but the dataset's own files, no half-written one beside them.
    const QStringList own = {"assignees.tln", "diary.tln", "projects.tln", "special.tln",
                             "tasklog.tln",   "tasks.tln", "tlanepro.dta"};
    for (const QString& name : QDir(ds.folder).entryList(QDir::Files))
        QVERIFY2(own.contains(name), qPrintable(name));
}

void TestCliExchange::refusesWhatItCannotDo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Status 1 goes with arguments that are wrong in themselves, status 2 with a request that
    // fails on the file: a heading it does not have, or no file at all.
    QTest::newRow("unknown column") << QStringList{"export", "--columns", "Colour"} << 1;
    QTest::newRow("unknown format") << QStringList{"export", "--format", "xml"} << 1;
    // The @ marks a name to be placed in the test's folder, which does not exist yet while this
    // table is filled.
    QTest::newRow("no map") << QStringList{"import", "@in.txt"} << 1;
    QTest::newRow("no file") << QStringList{"import"} << 1;
    QTest::newRow("export separator") << QStringList{"export", "--separator", "comma"} << 1;
    QTest::newRow("import separator")
        << QStringList{"import", "@in.txt", "--separator", "Tab", "--map", "0=Task name"} << 1;
    QTest::newRow("a column the file lacks")
        << QStringList{"import", "@in.txt", "--map", "Owner=Task name"} << 2;
    QTest::newRow("missing file") << QStringList{"import", "@missing.txt", "--map", "0=Task name"}
                                  << 2;
}

void TestCliExchange::refusesWhatItCannotDo()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    // The only column is Subject, so a map from column 0 is valid and one from Owner is not.
    TestEnv::WriteFile(env.Path("in.txt"), "Subject\r\nx\r\n");
    // Replaces "@in.txt" by its path in this run's folder. "@missing.txt" is treated the same way,
    // but nothing writes that file.
    for (QString& arg : args) {
        if (arg.startsWith(u'@'))
            arg = env.Path(arg.mid(1));
    }
    const CliRun run = ds.Cli(args);
    QCOMPARE(run.status, status);
    // Every refusal names the program on standard error, prints nothing on standard output and
    // leaves the tasks untouched.
    QVERIFY(run.err.startsWith("tasklane-cli: "));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(ds.TasksFile(), Tasks);
}

// The guiless main creates no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCliExchange)
#include "test_cli_exchange.moc"
