#include "platform/paths.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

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
    // The same tasks (the list sorts them; the table holds them in reverse file order).
    auto sortedLines = [](const QByteArray& file) {
        QList<QByteArray> lines = file.split('\n');
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    QCOMPARE(sortedLines(into.TasksFile()), sortedLines(Tasks));
}

void TestCliExchange::calendarExportCountsAlarmsLeftOut()
{
    TestEnv env;
    const Dataset ds(env, "ds",
                     Header + "0\tundated alarm\t100000\t\t\t\t\t\t 15=0\t0\t\r\n" +
                         "0\ttimed alarm\t45455.4375\t\t\t\t\t\t 15=0\t0\t\r\n");
    const CliRun calendar = ds.Cli({"export", "--format", "ics"});
    QCOMPARE(calendar.status, 0);
    QCOMPARE(calendar.out.count("BEGIN:VALARM"), 1);
    QVERIFY2(calendar.err.contains("Alarms that could not be kept: 1"), qPrintable(calendar.err));
    // A delimited file keeps no alarms anyway, so nothing is told.
    const CliRun delimited = ds.Cli({"export"});
    QCOMPARE(delimited.status, 0);
    QCOMPARE(delimited.err, QString());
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
