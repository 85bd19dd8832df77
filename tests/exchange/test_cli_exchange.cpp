#include "platform/paths.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

namespace {
const QByteArray Header = "300\t\t\t\t\t\t\t\t\t\t\r\n";
const QByteArray Tasks = Header + "0\thome task\t45455.4375\tHome\t1 - High\t\t\t\t 15=0\t4\t\r\n"
                                  "100\twork task\t45456\tWork\t\t\t\t\t\t0\t\r\n"
                                  "40\tundated; home\t100000\tHome\t\t\t\t\t\t0\t\r\n";

struct Dataset {
    QString folder;
    Dataset(const TestEnv& env, const QString& name, const QByteArray& tasks)
        : folder(env.MakeFolder(name))
    {
        TestEnv::WriteFile(File("tasks.tln"), tasks);
        TestEnv::WriteFile(File("projects.tln"), "Home\r\nWork\r\n");
        TestEnv::WriteFile(File("tasklog.tln"),
                           "250\t\t\t\t\t\t\t\r\nOld\t45000\t\t\t45010\t\t\t\r\n");
    }
    QString File(const char* name) const { return JoinPath(folder, QString::fromLatin1(name)); }
    QByteArray TasksFile() const { return TestEnv::ReadFile(File("tasks.tln")); }
    CliRun Cli(const QStringList& args) const { return RunCliOn(folder, args); }
};
}  // namespace

class TestCliExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportsWhatListShows();
    void exportsTheLog();
    void exportEscapesForATerminal();
    void calendarRoundTripIntoANewDataset();
    void calendarExportCountsAlarmsLeftOut();
    void calendarImportUpdatesTasksByUid();
    void calendarImportSaysWhatItCouldNotKeep();
    void deeplyNestedCalendarIsRefused();
    void otherProgramsReadTheCalendar();
    void importsADelimitedFile();
    void refusesWhatItCannotDo_data();
    void refusesWhatItCannotDo();
};

void TestCliExchange::exportsWhatListShows()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const CliRun run = ds.Cli({"export", "--project", "Home", "--sort", "name", "--columns",
                               "Task name,Done?", "--separator", "semicolon"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("Done?;Task name\r\n0;home task\r\n40;\"undated; home\"\r\n"));

    const QString output = env.Path("out.txt");
    const CliRun toFile = ds.Cli({"export", "--hide-completed", "--output", output});
    QCOMPARE(toFile.status, 0);
    QVERIFY(toFile.out.isEmpty());
    const QList<QByteArray> lines = TestEnv::ReadFile(output).split('\n');
    QVERIFY(lines[0].startsWith("Done?\tTask name\tDue date\tProject\tPriority\tNotes\t"
                                "Attachments\tAssignee\tTime\r"));
    QCOMPARE(lines.size(), 4);  // the heading, two tasks and the end of the last line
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
    const QString escaped = QStringLiteral("x\\n]0;owned\\x07\\n[2J\\n[31mred\\\\");
    QCOMPARE(RunCliOnTerminal(QStringList{"--dataset", ds.folder} + name).out,
             "Task name\r\n" + escaped + "\r\n");
    QCOMPARE(ds.Cli(name).out, "Task name\r\n" + stored + "\r\n");
    QCOMPARE(RunCliOnTerminal(QStringList{"--dataset", ds.folder} + name +
                              QStringList{"--format", "raw"})
                 .out,
             "Task name\r\n" + stored + "\r\n");
    // Every column, the separator TABs kept; and the calendar, its line ends kept.
    const CliRun all = RunCliOnTerminal({"--dataset", ds.folder, "export"});
    QCOMPARE(all.status, 0);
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
    QList<QByteArray> lines = file.split('\n').mid(1);
    lines.removeIf([](const QByteArray& line) { return line.trimmed().isEmpty(); });
    return lines;
}

// Field 10 of a task line.
QByteArray Spare(const QByteArray& line)
{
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
    QCOMPARE(run.out, QString("3\n"));
    QVERIFY(run.err.contains("0"));
    // The same tasks (the list sorts them; the table holds them in reverse file order), each
    // with the UID of its to-do in its spare field.
    auto sortedTasks = [](const QByteArray& file) {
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

void TestCliExchange::calendarExportCountsAlarmsLeftOut()
{
    TestEnv env;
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
    QVERIFY2(back.err.contains("Tasks added: 0") && back.err.contains("Tasks updated: 3"),
             qPrintable(back.err));
    const QList<QByteArray> lines = TaskLines(ds.TasksFile());
    QCOMPARE(lines.size(), 3);
    for (const QByteArray& line : lines)
        QVERIFY2(Spare(line).endsWith("@tasklane"), line.constData());
    // The UIDs now stored are the ones written before.
    const CliRun again = ds.Cli({"export", "--format", "ics"});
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
    const int depth = 300000;
    TestEnv::WriteFile(ics, QByteArray("BEGIN:VCALENDAR\r\n").repeated(depth) +
                                "BEGIN:VTODO\r\nSUMMARY:deep\r\nEND:VTODO\r\n" +
                                QByteArray("END:VCALENDAR\r\n").repeated(depth));
    const CliRun run = ds.Cli({"import", ics});
    QVERIFY(run.status != 0);
    QVERIFY2(run.err.contains("nested too deeply"), qPrintable(run.err));
    QCOMPARE(ds.TasksFile(), Tasks);
}

// Two common readers take the calendar as it is: dates after 3000, recurring to-dos, text
// with escapes and controls.
void TestCliExchange::otherProgramsReadTheCalendar()
{
    // Debian's own interpreter, where its packages are.
    const QString python3 = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (QProcess::execute(python3, {"-c", "import icalendar, vobject"}) != 0)
        QSKIP("python3-icalendar and python3-vobject are not installed");
    TestEnv env;
    const Dataset ds(env, "ds",
                     Header + "40\tCall Bob, then; ask \"why\"\\ \x7f\xc2\x85\t2958465.75\tA, B\t"
                              "1 - High\tline 1\x1bline 2\x1b\t/tmp/a b\tAnn\t 15=0\t9\t\r\n"
                              "0\tfar\t402133\t\t\t\t\t\t  2=2\t6\t\r\n"
                              "0\tundated\t100000\t\t\t\t\t\t\t1\tuid-1@example.org\r\n");
    const QString ics = env.Path("tasks.ics");
    QCOMPARE(ds.Cli({"export", "--format", "ics", "--output", ics}).status, 0);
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
    python.start(python3, {"-c", script, ics});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

void TestCliExchange::importsADelimitedFile()
{
    TestEnv env;
    const Dataset ds(env, "ds", Tasks);
    const QString file = env.Path("in.csv");
    TestEnv::WriteFile(file, "Subject;Percent;Group\r\n\"Call Bob; ask\";0.5;Home\r\nPlan;1;\r\n");
    const CliRun run = ds.Cli({"import", file, "--separator", "semicolon", "--first-row", "2",
                               "--map", "Subject=Task name,1=Done?,group=Project"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("2\n"));
    const QList<QByteArray> lines = ds.TasksFile().split('\n');
    QCOMPARE(lines[1], QByteArray("1\tPlan\t\t\t\t\t\t\t\t\t\r"));
    QCOMPARE(lines[2], QByteArray("50\tCall Bob; ask\t\tHome\t\t\t\t\t\t\t\r"));
    QCOMPARE(lines[3], QByteArray("0\thome task\t45455.4375\tHome\t1 - High\t\t\t\t 15=0\t4\t\r"));
}

void TestCliExchange::refusesWhatItCannotDo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown column") << QStringList{"export", "--columns", "Colour"} << 1;
    QTest::newRow("unknown format") << QStringList{"export", "--format", "xml"} << 1;
    QTest::newRow("no map") << QStringList{"import", "@in.txt"} << 1;
    QTest::newRow("no file") << QStringList{"import"} << 1;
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
    TestEnv::WriteFile(env.Path("in.txt"), "Subject\r\nx\r\n");
    for (QString& arg : args) {
        if (arg.startsWith(u'@'))
            arg = env.Path(arg.mid(1));
    }
    const CliRun run = ds.Cli(args);
    QCOMPARE(run.status, status);
    QVERIFY(run.err.startsWith("tasklane-cli: "));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(ds.TasksFile(), Tasks);
}

QTEST_GUILESS_MAIN(TestCliExchange)
#include "test_cli_exchange.moc"
