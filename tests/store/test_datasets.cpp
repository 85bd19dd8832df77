/*
 * Checks the list of datasets and the operations that delete or move a dataset's files. The list
 * tests write or save the list file, load it back and look up the startup entry. The file tests
 * fill a folder with one tagged file for each name in DatasetFiles(), call RemoveDatasetFiles or
 * MoveDatasetFiles, and compare the outcome, the remaining names and the contents. A lock held
 * elsewhere must stop both operations, and a change left half done in the journal must be
 * completed before either starts.
 */
#include "base/language.h"
#include "platform/atomic_file.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// Each file holds the tag followed by its own name, such as "old tasks.tln", so its content shows
// both which file it was and which folder it came from.
void FillDataset(const QString& folder, const QByteArray& tag)
{
    for (const QString& name : DatasetFiles())
        TestEnv::WriteFile(JoinPath(folder, name), tag + name.toUtf8());
}
}  // namespace

class TestDatasets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listFile_data();
    void listFile();
    void listRoundTrip();
    void startupNameIsExactAndLast();
    void removeDeletesTheSixFiles();
    void moveLeavesTakenNamesInPlace();
    void filesOfADatasetInUseStayUntouched();
    void aChangeCutShortIsFinishedFirst_data();
    void aChangeCutShortIsFinishedFirst();
};

void TestDatasets::listFile_data()
{
    QTest::addColumn<QByteArray>("file");  // "-" = no file
    QTest::addColumn<QString>("sourcePath");
    // The value 821 stands for MessageText(821), which listFile looks up; other values are
    // compared as they are, joined by commas.
    QTest::addColumn<QString>("names");
    QTest::newRow("missing: the default in the program data folder") << QByteArray("-") << ""
                                                                     << "821";
    QTest::newRow("missing: the default in SourcePath") << QByteArray("-") << "/data/mine"
                                                        << "821";
    // A file that exists but is empty gives the same default entry as a missing one.
    QTest::newRow("empty file names no dataset") << QByteArray() << ""
                                                 << "821";
    // Lines may end in CR LF or LF, and the last needs no line end. A line without a tab is kept
    // as a name with no folder.
    QTest::newRow("rows, empty lines skipped")
        << QByteArray("Work\t/w\r\n\r\nHome\t/h\nNo folder") << ""
        << "Work,Home,No folder";
}

void TestDatasets::listFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, sourcePath);
    QFETCH(QString, names);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // With an empty sourcePath the setting is not written at all, so the default folder comes from
    // ProgramDataFolder().
    if (!sourcePath.isEmpty())
        store.Write(keys::SourcePath, sourcePath);
    // An empty QByteArray still creates a file here; only "-" leaves it missing.
    if (file != "-")
        TestEnv::WriteFile(DatasetsFilePath(), file);
    const DatasetList list = LoadDatasetList(store);
    QStringList got;
    for (const DatasetEntry& e : list)
        got.append(e.Name);
    QCOMPARE(got.join(u','), names == QLatin1String("821") ? MessageText(821) : names);
    if (names == QLatin1String("821")) {
        QCOMPARE(list.first().Folder, sourcePath.isEmpty() ? ProgramDataFolder() : sourcePath);
        // The list file must lie under the test's own data folder, since these tests overwrite it.
        QVERIFY(DatasetsFilePath().startsWith(env.DataHome()));
    }
}

void TestDatasets::listRoundTrip()
{
    TestEnv env;
    // Covers text outside ASCII in both columns, and the root folder, whose single slash must not
    // be trimmed away.
    const DatasetList list{{QStringLiteral("Arbeit – Büro"), QStringLiteral("/srv/büro")},
                           {QStringLiteral("Root"), QStringLiteral("/")}};
    QVERIFY(SaveDatasetList(list));
    // The bytes are spelled out to fix the format: UTF-8, a tab between name and folder, CR LF
    // after each row. A hex escape runs on through further hex digits, so a letter from a to f
    // right after one would change the byte.
    QCOMPARE(TestEnv::ReadFile(DatasetsFilePath()),
             QByteArray("Arbeit \xe2\x80\x93 B\xc3\xbcro\t/srv/b\xc3\xbcro\r\nRoot\t/\r\n"));
    SettingsStore store(env.ConfigFile());
    QCOMPARE(LoadDatasetList(store), list);
}

void TestDatasets::startupNameIsExactAndLast()
{
    const DatasetList list{{QStringLiteral("Work"), QStringLiteral("/a")},
                           {QStringLiteral("Home"), QStringLiteral("/b")},
                           {QStringLiteral("Work"), QStringLiteral("/c")}};
    // "Work" stands at 0 and 2, and the later one wins.
    QCOMPARE(FindStartupDataset(list, QStringLiteral("Work")), 2);
    // Case counts here, so "home" does not find "Home"; -1 means no match, as for an empty name.
    QCOMPARE(FindStartupDataset(list, QStringLiteral("home")), -1);
    QCOMPARE(FindStartupDataset(list, QString()), -1);
}

void TestDatasets::removeDeletesTheSixFiles()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("old"));
    FillDataset(folder, "x");
    // A file of the user's own in the same folder must survive, and so must the lock file.
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("mine.txt")), "keep");
    TestEnv::WriteFile(JoinPath(folder, QString::fromLatin1(DatasetLock::FileName)), "");
    ScriptedPrompts prompts;
    QCOMPARE(RemoveDatasetFiles(folder, prompts), FilesOutcome::Done);
    // entryList sorts by name, so the order of the expected list matters.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"mine.txt", QString::fromLatin1(DatasetLock::FileName)}));
    QVERIFY(prompts.messages.isEmpty());
    // A folder that is gone has nothing to delete.
    QCOMPARE(RemoveDatasetFiles(env.Path(QStringLiteral("none")), prompts), FilesOutcome::Done);
}

void TestDatasets::moveLeavesTakenNamesInPlace()
{
    TestEnv env;
    const QString from = env.MakeFolder(QStringLiteral("from"));
    const QString to = env.MakeFolder(QStringLiteral("to"));
    FillDataset(from, "old ");
    // The target already has one of the names. Its content differs from what FillDataset writes,
    // so an overwrite would show.
    TestEnv::WriteFile(JoinPath(to, QStringLiteral("tasks.tln")), "already here");
    ScriptedPrompts prompts;
    // A name that is taken is not an error and raises no question; the outcome is still Done.
    QCOMPARE(MoveDatasetFiles(from, to, prompts), FilesOutcome::Done);
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(TestEnv::ReadFile(JoinPath(to, QStringLiteral("tasks.tln"))),
             QByteArray("already here"));
    // The file that could not move keeps its content at the source, so neither version is lost.
    QCOMPARE(TestEnv::ReadFile(JoinPath(from, QStringLiteral("tasks.tln"))),
             QByteArray("old tasks.tln"));
    QCOMPARE(TestEnv::ReadFile(JoinPath(to, QStringLiteral("diary.tln"))),
             QByteArray("old diary.tln"));
    QCOMPARE(QDir(from).entryList({QStringLiteral("*.tln")}, QDir::Files),
             QStringList{QStringLiteral("tasks.tln")});
}

void TestDatasets::filesOfADatasetInUseStayUntouched()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("busy"));
    const QString to = env.MakeFolder(QStringLiteral("to"));
    FillDataset(folder, "x");
    DatasetLock holder;  // another program has the dataset open
    QVERIFY(holder.Open(folder));
    ScriptedPrompts prompts;
    // The lock is tested before any file is touched: both calls return InUse, and the loop below
    // finds every file still there.
    QCOMPARE(RemoveDatasetFiles(folder, prompts), FilesOutcome::InUse);
    QCOMPARE(MoveDatasetFiles(folder, to, prompts), FilesOutcome::InUse);
    for (const QString& name : DatasetFiles())
        QVERIFY2(QFile::exists(JoinPath(folder, name)), qPrintable(name));
    // Nothing may have been copied to the target either.
    QVERIFY(QDir(to).entryList({QStringLiteral("*.tln")}, QDir::Files).isEmpty());
    QVERIFY(DatasetInUseText().startsWith(MessageText(190) + u'\n' + MessageText(191)));
}

void TestDatasets::aChangeCutShortIsFinishedFirst_data()
{
    QTest::addColumn<bool>("move");  // else remove
    QTest::newRow("move") << true;
    QTest::newRow("remove") << false;
}

// A program killed while it put a change of two files in place: the journal is written, no file
// is in place yet. Moving the files must not carry the half of it, nor removing leave the rest.
void TestDatasets::aChangeCutShortIsFinishedFirst()
{
    QFETCH(bool, move);
    TestEnv env;
    const QString from = env.MakeFolder(QStringLiteral("from"));
    const QString to = env.MakeFolder(QStringLiteral("to"));
    FillDataset(from, "old ");
    const QString tasks = JoinPath(from, QStringLiteral("tasks.tln"));
    const QString diary = JoinPath(from, QStringLiteral("diary.tln"));
    // The injected kill ends the whole process, so the interrupted write has to run in a child.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child takes the lock itself, and its death must free it, or the parent's call below
        // would return InUse.
        DatasetLock lock;
        lock.Open(from);
        InjectKillBeforeRename(1);  // the journal's rename is the first
        WriteFilesTogether(JoinPath(from, QString::fromLatin1(ChangeJournal)),
                           {{tasks, "new tasks"}, {diary, "new diary"}});
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Proves that the child died from a signal and did not get as far as _exit(0).
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(QFile::exists(JoinPath(from, QString::fromLatin1(ChangeJournal))));

    ScriptedPrompts prompts;
    if (move) {
        QCOMPARE(MoveDatasetFiles(from, to, prompts), FilesOutcome::Done);
        // FillDataset wrote "old tasks.tln", so "new tasks" can only come from the journal,
        // applied before the move.
        QCOMPARE(TestEnv::ReadFile(JoinPath(to, QStringLiteral("tasks.tln"))), "new tasks");
        QCOMPARE(TestEnv::ReadFile(JoinPath(to, QStringLiteral("diary.tln"))), "new diary");
    } else {
        QCOMPARE(RemoveDatasetFiles(from, prompts), FilesOutcome::Done);
    }
    QVERIFY(prompts.messages.isEmpty());
    // Hidden files are listed too, so a leftover journal or temporary file would be seen. Only the
    // lock file may remain, after a move as after a removal.
    QCOMPARE(QDir(from).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(DatasetLock::FileName)});
}

QTEST_GUILESS_MAIN(TestDatasets)
#include "test_datasets.moc"
