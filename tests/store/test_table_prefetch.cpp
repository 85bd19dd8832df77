/*
 * Checks that the rows a TablePrefetch splits from a tasks file ahead of time match the ones the
 * loader would split itself. Most tests write a file under the test's home, start a prefetch on
 * its path and pass Take the bytes a loader would have read. Take gives rows only when those bytes
 * equal what was read ahead, and gives them once. The last test covers the step before that, where
 * the dataset list and the start-up setting decide which path is read ahead.
 */
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/data_formats.h"
#include "store/string_table.h"
#include "store/table_prefetch.h"
#include "store/task_fields.h"
#include "store/text_codec.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {
// A format line, tasks, a Windows-1252 line and empty lines the loader drops.
const QByteArray TasksBytes("300\t\t\t\t\t\t\t\t\t\t\r\n"
                            "0\tCall Ann\t46445.5\tHome\t1 - High\t\t\tEva\t\t0\t\r\n"
                            "\r\n"
                            "50\tM\xfcll rausbringen\t46446\t\t\t\t\t\t\t0\t\r\n"
                            "100\tDone\t\tWork\t\t\t\tBen\t\t0\t\r\n\r\n");

QList<QStringList> RowsOf(const StringTable& t)
{
    QList<QStringList> rows;
    for (int r = 0; r < t.RowCount(); ++r)
        rows.append(t.Row(r));
    return rows;
}

// The tasks file of a dataset folder in the test's home.
QString WriteTasksFile(const TestEnv& env)
{
    // LoadTasks is given only the folder of this path, so the file must have the name the loader
    // looks for there.
    const QString path =
        JoinPath(env.MakeFolder(QStringLiteral("ds")), QStringLiteral("tasks.tln"));
    TestEnv::WriteFile(path, TasksBytes);
    return path;
}

// Splits the bytes without a TablePrefetch, which gives the expected rows an independent source.
QList<QStringList> SplitHere(const QByteArray& bytes)
{
    StringTable rows(TaskTableColumns);
    ReadTableBytes(bytes, rows, true);
    return RowsOf(rows);
}
}  // namespace

class TestTablePrefetch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameBytesGiveTheSameRowsOnce();
    void changedFileIsLeftToTheLoader();
    void onlyPlainFilesAreReadAhead();
    void startupTasksFile_data();
    void startupTasksFile();
};

void TestTablePrefetch::sameBytesGiveTheSameRowsOnce()
{
    TestEnv env;
    const QString path = WriteTasksFile(env);
    {
        TablePrefetch prefetch(path);
        const std::optional<StringTable> rows = prefetch.Take(TasksBytes);
        QVERIFY(rows);
        QCOMPARE(RowsOf(*rows), SplitHere(TasksBytes));
        QVERIFY(!prefetch.Take(TasksBytes));  // used up
    }
    // The dataset loader's result is the same with and without the rows split ahead.
    SettingsStore store(env.ConfigFile());
    FixedTimeSource clock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    ScriptedPrompts prompts;
    Workspace alone{store, clock};
    alone.DataPath = QFileInfo(path).absolutePath();
    QVERIFY(LoadTasks(alone, prompts));
    TablePrefetch prefetch(path);
    Workspace ahead{store, clock};
    ahead.DataPath = alone.DataPath;
    // A plain pointer: the prefetch is declared before this workspace and so outlives it.
    // LoadTasks sets the pointer back to null, as checked below.
    ahead.ReadAhead = &prefetch;
    QVERIFY(LoadTasks(ahead, prompts));
    QVERIFY(!ahead.ReadAhead);
    QCOMPARE(RowsOf(ahead.tasks), RowsOf(alone.tasks));
    // Six lines in the file, less the format line and two empty ones, leave three tasks.
    QCOMPARE(alone.tasks.RowCount(), 3);
    // Equal rows alone would also come from a loader that ignored the prefetch. That nothing is
    // left to take shows the loader used it.
    QVERIFY(!prefetch.Take(TasksBytes));
}

void TestTablePrefetch::changedFileIsLeftToTheLoader()
{
    TestEnv env;
    const QString path = WriteTasksFile(env);
    TablePrefetch prefetch(path);
    // Another writer between the read ahead and the loader's own read.
    QByteArray changed = TasksBytes;
    // Both names have the same length, so the size of the file cannot give the change away; only
    // the content differs.
    changed.replace("Call Ann", "Call Bob");
    QVERIFY(!prefetch.Take(changed));
    ScriptedPrompts prompts;
    StringTable rows(TaskTableColumns);
    ReadTasksBytes(changed, rows, prompts);
    QCOMPARE(rows.Cell(TaskField::TaskName, 0), QStringLiteral("Call Bob"));
    // Without a prefetch running there is nothing to take.
    TablePrefetch none{QString()};
    QVERIFY(!none.Take(TasksBytes));
}

void TestTablePrefetch::onlyPlainFilesAreReadAhead()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("ds"));
    // A pipe with no writer would keep a reader waiting; a folder has no bytes.
    const QString fifo = JoinPath(folder, QStringLiteral("tasks.tln"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, folder, JoinPath(folder, QStringLiteral("missing.tln"))}) {
        TablePrefetch prefetch(path);
        // Empty bytes are the hard case: a path that cannot be read must give no rows at all, not
        // count as an empty file that matches.
        QVERIFY(!prefetch.Take(QByteArray()));
    }
}

void TestTablePrefetch::startupTasksFile_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("startup");
    QTest::addColumn<QString>("file");
    // Home is the second entry, so the first row below passes only if the name is looked up. Loose
    // has a relative folder.
    const QByteArray list("Work\t/data/work\r\nHome\t/data/home\r\nLoose\tdata/loose\r\n");
    QTest::newRow("the start-up dataset's tasks") << list << "Home"
                                                  << "/data/home/tasks.tln";
    QTest::newRow("none set: the manager asks") << list << ""
                                                << "";
    QTest::newRow("not in the list: the manager asks") << list << "Away"
                                                       << "";
    QTest::newRow("no full folder: nothing is read") << list << "Loose"
                                                     << "";
    // The default dataset in the program data folder, whatever its name in the language.
    QTest::newRow("no list: the default dataset") << QByteArray("-") << "Default"
                                                  << "<data>/tasks.tln";
}

void TestTablePrefetch::startupTasksFile()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, startup);
    QFETCH(QString, file);
    TestEnv env;
    // A list of "-" means that no datasets.ini is written, which is a different case from an empty
    // file.
    if (list != "-")
        TestEnv::WriteFile(JoinPath(env.DataHome(), QStringLiteral("datasets.ini")), list);
    SettingsStore store(env.ConfigFile());
    store.Write(keys::StartupDataset, startup);
    // The data rows are built before any TestEnv exists, so they write <data> for its folder and
    // it is filled in here.
    QCOMPARE(StartupTasksFile(store),
             QString(file).replace(QStringLiteral("<data>"), env.DataHome()));
}

QTEST_GUILESS_MAIN(TestTablePrefetch)
#include "test_table_prefetch.moc"
