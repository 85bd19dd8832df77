#include "platform/paths.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTest>

#include <algorithm>

#include <sys/resource.h>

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

// AddressSanitizer reserves terabytes of address space and keeps freed memory aside for a
// while, so under it neither a limit on the address space nor the peak resident size says
// anything about the program's own needs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

// A TAB file of at least `size` bytes as an export writes it: a heading line, then tasks.
QByteArray ExportLikeFile(qsizetype size)
{
    QByteArray file = "Done?\tTask name\tDue date\tProject\tPriority\tNotes\tAttachments\t"
                      "Assignee\tTime\r\n";
    file.reserve(size + 256);
    for (int i = 0; file.size() < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        file += "0\tPrepare the quarterly report, part " + n + "\t6/" +
                QByteArray::number(i % 28 + 1) + "/2024\tProject " + QByteArray::number(i % 25) +
                "\t1 - High\t\t\tPerson " + QByteArray::number(i % 12) + "\t\r\n";
    }
    return file;
}

const QString ExportMap = QStringLiteral("Done?=Done?,Task name=Task name,Due date=Due date,"
                                         "Project=Project,Priority=Priority,Assignee=Assignee");

// A run of the companion with its address space limited to `limit` bytes.
CliRun RunCliLimited(const QStringList& args, rlim_t limit)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.setChildProcessModifier([limit] {
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_AS, &r);
    });
    p.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"), args);
    p.waitForFinished(60000);
    const int status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return {status, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The largest peak resident size of the companions run so far, in bytes.
qint64 ChildrenPeak()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}
}  // namespace

class TestCliExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportsWhatListShows();
    void exportsTheLog();
    void calendarRoundTripIntoANewDataset();
    void calendarExportCountsAlarmsLeftOut();
    void importsADelimitedFile();
    void importNeedsASmallMultipleOfTheFile();
    void runningOutOfMemoryChangesNothing();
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

void TestCliExchange::importNeedsASmallMultipleOfTheFile()
{
    if (AddressSanitizer)
        QSKIP("memory figures mean nothing under AddressSanitizer");
    TestEnv env;
    const Dataset ds(env, "ds", Header);
    const QString small = env.Path("small.txt");
    TestEnv::WriteFile(small, ExportLikeFile(1000));
    QCOMPARE(ds.Cli({"import", small, "--first-row", "2", "--map", ExportMap}).status, 0);
    const qint64 base = ChildrenPeak();
    const QString large = env.Path("large.txt");
    const QByteArray file = ExportLikeFile(16 << 20);
    TestEnv::WriteFile(large, file);
    const CliRun run = ds.Cli({"import", large, "--first-row", "2", "--map", ExportMap});
    QCOMPARE(run.status, 0);
    // The new tasks themselves, the file they are saved into and some room for reading.
    const qint64 used = ChildrenPeak() - base;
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
    const Dataset probe(env, "probe", Header);
    const QStringList smallArgs = {"--dataset", probe.folder, "import", small, "--map", ExportMap};
    if (RunCliLimited(smallArgs, Limit).status != 0)
        QSKIP("the companion needs more address space than the limit just to start");

    const QString large = env.Path("large.txt");
    TestEnv::WriteFile(large, ExportLikeFile(64 << 20));
    const CliRun run =
        RunCliLimited({"--dataset", ds.folder, "import", large, "--map", ExportMap}, Limit);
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
