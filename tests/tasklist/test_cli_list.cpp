/*
 * Checks the list command against ListTasks called directly: the same options go to RunCli as
 * arguments and to Expected as a ListOptions, and both texts must be equal. Before each test or
 * data row, init makes a new environment with a copy of the fixture dataset and two saved
 * settings. Expected reads that same settings file but takes its tasks from the fixture folder
 * itself, so both sides start from the same data. The remaining tests cover listing under a lock,
 * files left unchanged, and the exit status of bad calls.
 */
#include "platform/dataset_lock.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tasklist/list_output.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
// The inline variable is defined earlier in this translation unit, so it is initialised before
// this copy is made.
const QString Fixture = ListFixtureFolder;

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(folder + u'/' + name);
        // A file that cannot be opened is left out, so it shows up as a difference if it was
        // readable in the other snapshot.
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}
}  // namespace

class TestCliList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sameRowsAsTheWindow_data();
    void sameRowsAsTheWindow();
    void readsWhileLockedAndWritesNothing();
    void errors();

private:
    // Not a slot, so Qt Test does not run it as a test.
    QString Expected(const ListOptions& options);

    std::unique_ptr<TestEnv> env;
    QString dataset;
};

void TestCliList::init()
{
    env = std::make_unique<TestEnv>();
    dataset = env->MakeFolder(QStringLiteral("dataset"));
    // QFile::copy does not overwrite, so the target folder has to be new. A failed check here
    // makes Qt Test skip the test that follows.
    for (const QString& name : QDir(Fixture).entryList(QDir::Files))
        QVERIFY(QFile::copy(Fixture + u'/' + name, dataset + u'/' + name));
    SettingsStore store(env->ConfigFile());
    // The saved view depends on these: with --saved-view the data expects 2 lines, and without
    // options all 7, so the saved filter must not affect a plain listing.
    store.Write(keys::FilterAssignee, {"Ann"});
    store.Write(keys::SortingColumn, 2);
}

void TestCliList::cleanup()
{
    // Destroys the old environment before init builds the next; the assignment in init alone would
    // construct the new one first.
    env.reset();
}

// The view the program builds for the same options, today.
QString TestCliList::Expected(const ListOptions& options)
{
    SettingsStore store(env->ConfigFile());
    SystemTimeSource clock;
    Workspace ws(store, clock);
    FillTasks(ws.tasks, ListFixtureRows());
    return QString::fromUtf8(ListTasks(ws, options));
}

void TestCliList::sameRowsAsTheWindow_data()
{
    QTest::addColumn<QStringList>("args");
    // The number of line ends in the output. It is checked apart from the text, so two equally
    // wrong outputs, such as two empty ones, still fail.
    QTest::addColumn<int>("rows");
    QTest::newRow("every task") << QStringList{} << 7;
    QTest::newRow("filters") << QStringList{"--project", "home", "--project", "",
                                            "--hide-completed"}
                             << 3;
    QTest::newRow("deadline and header-click sort")
        << QStringList{"--deadline", "none", "--sort", "name:desc", "--with-row"} << 2;
    QTest::newRow("three-level sort") << QStringList{"--sort3", "assignee:desc,priority"} << 7;
    QTest::newRow("saved view") << QStringList{"--saved-view"} << 2;
    QTest::newRow("table") << QStringList{"--format", "table", "--assignee", "Bob"} << 3;
}

void TestCliList::sameRowsAsTheWindow()
{
    QFETCH(QStringList, args);
    QFETCH(int, rows);
    ListOptions o;
    // Translates the arguments by hand, apart from the command's own parsing. An option with a
    // value takes it with ++i, so for "--deadline none --sort name:desc --with-row" the loop sees
    // indexes 0, 2 and 4. An argument without a branch here is passed over silently, so a data row
    // with a new option needs a branch too.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--project"))
            o.hasProjects = true, o.projects.append(args[++i]);
        else if (a == QLatin1String("--assignee"))
            o.hasAssignees = true, o.assignees.append(args[++i]);
        else if (a == QLatin1String("--hide-completed"))
            o.hideCompleted = true;
        else if (a == QLatin1String("--deadline"))
            o.deadline = DeadlineChoiceFromName(args[++i]);
        else if (a == QLatin1String("--sort"))
            o.order = ListOptions::Order::HeaderClick,
            ParseSortOption(args[++i], o.sortColumn, o.sortAscending);
        else if (a == QLatin1String("--sort3"))
            o.order = ListOptions::Order::ThreeLevel,
            ParseThreeLevelOption(args[++i], o.keys, o.ascending, nullptr);
        else if (a == QLatin1String("--with-row"))
            o.withRow = true;
        else if (a == QLatin1String("--saved-view"))
            o.savedView = true;
        else if (a == QLatin1String("--format"))
            o.format = args[++i] == QLatin1String("table") ? ListOptions::Format::Table
                                                           : ListOptions::Format::Tsv;
    }
    const CliRun run = RunCli(QStringList{"--dataset", dataset, "list"} + args);
    // Compared before the status, so that a failing run reports its error text.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString expected = Expected(o);
    QCOMPARE(run.out, expected);
    QCOMPARE(run.out.count(u'\n'), rows);
}

void TestCliList::readsWhileLockedAndWritesNothing()
{
    // Taken before the lock is opened, so the lock's own file has to be removed from the later
    // snapshot alone.
    const QMap<QString, QByteArray> before = Snapshot(dataset);
    const QByteArray settingsBefore = TestEnv::ReadFile(env->ConfigFile());
    DatasetLock lock;
    QVERIFY(lock.Open(dataset));
    const CliRun run = RunCli({"--dataset", dataset, "list", "--saved-view"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.count(u'\n'), 2);
    lock.Close();
    QMap<QString, QByteArray> after = Snapshot(dataset);
    after.remove(QString::fromLatin1(DatasetLock::FileName));
    QCOMPARE(after, before);
    // Snapshot covers just the dataset folder, so the settings file, which --saved-view relies on,
    // is compared separately.
    QCOMPARE(TestEnv::ReadFile(env->ConfigFile()), settingsBefore);
}

void TestCliList::errors()
{
    CliRun run = RunCli({"--dataset", env->Path("missing"), "list"});
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(run.out, QString());
    // One kind of mistake per list: unknown deadline, unknown column, two sort options together, a
    // repeated sort key, unknown format, a missing value, an unknown option. The dataset exists
    // here, so status 1 comes from the arguments, unlike the 2 above.
    for (const QStringList& bad :
         {QStringList{"--deadline", "soon"}, QStringList{"--sort", "colour"},
          QStringList{"--sort", "name", "--sort3", "due"}, QStringList{"--sort3", "due,due"},
          QStringList{"--format", "html"}, QStringList{"--project"}, QStringList{"--verbose"}}) {
        run = RunCli(QStringList{"--dataset", dataset, "list"} + bad);
        // The message names the arguments, since the line number is the same for each pass of the
        // loop.
        QVERIFY2(run.status == 1, qPrintable(bad.join(u' ')));
        QVERIFY(run.out.isEmpty());
    }
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCliList)
#include "test_cli_list.moc"
