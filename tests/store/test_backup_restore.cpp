/*
 * Tests backup and restore on real files, with the dataset's tables held in memory and dialogs
 * answered by a script. A test typically queues an answer or passes a restore mode, makes the
 * call, then compares the tables in memory, the bytes on disk and the messages shown. The data
 * folder starts without table files, so one found there later was written by the call under test
 * or saved by the test itself. Write errors must leave no half-changed set of files, and a merge
 * must not repeat what is already there. The last case runs MergeTable on bare tables without a
 * dataset.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/backup_restore.h"
#include "store/data_files.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTest>

namespace {
// An open dataset with a task of each kind, a log entry, a diary entry, a special day and one
// project and assignee; `backup` is an empty folder beside it.
struct Fixture {
    // Declared first because members below take their paths from it. Members are built from top to
    // bottom and destroyed in reverse, so it also outlives them.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2024, 3, 10), QTime(12, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};
    QString backup = env.MakeFolder(QStringLiteral("backup"));

    // Fills the tables in memory and saves none of them, so a test can tell by a missing data file
    // that a restore did not write it. DataPath is set before the lock is opened, since that call
    // gets the folder only through the workspace.
    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("data"));
        QVERIFY(OpenDatasetLock(ws));
        SetRows(ws.tasks, {TaskRow(QStringLiteral("Pay rent")).Notes(QStringLiteral("bank")),
                           TaskRow(QStringLiteral("Call Bob")).Project(QStringLiteral("Home"))});
        // The log's first row is an empty placeholder above the entries; a backup writes it out as
        // an empty line.
        SetRows(ws.taskLog, {QStringList(), {"Old", "36000", "", "", "36001"}});
        SetRows(ws.diary, {{"2024", "3", "9", EncodeNotesText(QStringLiteral("rain"))}});
        SetRows(ws.specialDays, {{"Ann's birthday", "M", "5", "12", "", ""}});
        ws.Projects.Assign({QStringLiteral("Home")});
        ws.Assignees.Assign({QStringLiteral("Ann")});
    }
    QString Backup(const char* name) const { return backup + u'/' + QLatin1String(name); }
    QString Data(const char* name) const { return DataFilePath(ws, name); }
};
}  // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupIntoEmptyThenUsedFolder();
    void failedBackupKeepsTheOlderSet();
    void backupKeepsAnUnreadableTableOut_data();
    void backupKeepsAnUnreadableTableOut();
    void restoreOnlyTheDiary();
    void replaceReachesTheDisk();
    void mergeBackupOfTheSameDataset();
    void noFilesAndCancel_data();
    void noFilesAndCancel();
    void errorEndsTheRestore();
    void damagedBackupChangesNothing_data();
    void damagedBackupChangesNothing();
    void mergeTable_data();
    void mergeTable();
};

void TestBackupRestore::backupIntoEmptyThenUsedFolder()
{
    Fixture f;
    QCOMPARE(BackupData(f.ws, f.prompts, f.backup), BackupResult::Written);
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::BackupFinished)});
    QStringList files;
    QVERIFY(FindBackupFiles(f.backup, files));
    QCOMPARE(files.size(), 6);
    QCOMPARE(QFileInfo(files[0]).fileName(), QStringLiteral("tasks.tln"));
    QCOMPARE(QFileInfo(files[5]).fileName(), QStringLiteral("assignees.tln"));
    // The files of a dataset, byte for byte.
    QCOMPARE(TestEnv::ReadFile(f.Backup(DataFile::Tasks)), FormatTasksBytes(f.ws.tasks));
    QVERIFY(TestEnv::ReadFile(f.Backup(DataFile::Tasks)).startsWith("300\t"));
    QVERIFY(TestEnv::ReadFile(f.Backup(DataFile::TaskLog)).startsWith("250\t"));
    // Three date fields, then the encoded text, which ends in the byte 0x1b. This table has no
    // format line, unlike the tasks (300) and the log (250).
    QCOMPARE(TestEnv::ReadFile(f.Backup(DataFile::Diary)), QByteArray("2024\t3\t9\train\x1b\r\n"));
    QCOMPARE(TestEnv::ReadFile(f.Backup(DataFile::Projects)), QByteArray("Home\r\n"));

    // Again: the question, and No writes nothing but still finishes with 253.
    const QByteArray before = TestEnv::ReadFile(f.Backup(DataFile::Tasks));
    // Changed before the second backup, so a file written in spite of the No would differ from the
    // bytes kept above.
    f.ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Changed"));
    f.prompts.messages.clear();
    f.prompts.QueueAnswer(Answer::No);
    QCOMPARE(BackupData(f.ws, f.prompts, f.backup), BackupResult::Declined);
    QCOMPARE(f.prompts.messages,
             (QStringList{MessageText(msg::BackupExists) + u'\n' + MessageText(msg::ReplaceBackup),
                          MessageText(msg::BackupFinished)}));
    QCOMPARE(TestEnv::ReadFile(f.Backup(DataFile::Tasks)), before);
    f.prompts.QueueAnswer(Answer::Yes);
    QCOMPARE(BackupData(f.ws, f.prompts, f.backup), BackupResult::Written);
    QVERIFY(TestEnv::ReadFile(f.Backup(DataFile::Tasks)).contains("Changed"));
    // Other files of the folder are left alone.
    QVERIFY(!QFileInfo::exists(f.Backup("tlanepro.dta")));
}

// A disk that fills up partway through a backup. The set of files is replaced as a whole or not at
// all, so tables that did fit may not take the place of their older copies.
void TestBackupRestore::failedBackupKeepsTheOlderSet()
{
    Fixture f;
    QVERIFY(WriteBackupFiles(f.ws, f.backup));
    QHash<QString, QByteArray> older;
    for (const QString& name : BackupFileNames())
        older[name] = TestEnv::ReadFile(JoinPath(f.backup, name));
    // Since then: a task added and a long diary entry, which fills the disk.
    f.ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Changed"));
    // 8000 characters cannot fit in the 4096 bytes allowed below, while the small tasks and log
    // tables can, so the write that fails is the diary's.
    SetRows(f.ws.diary, {{"2024", "3", "9", QString(8000, u'x')}});
    InjectWriteFailureAfter(4096);
    QString error;
    const bool written = WriteBackupFiles(f.ws, f.backup, &error);
    // Switched off before the first check: a failing QVERIFY returns from the function at once,
    // and the limit would then stay on for the tests that follow.
    InjectWriteFailureAfter(-1);
    QVERIFY(!written);
    QVERIFY2(error.contains(QStringLiteral("diary.tln")), qPrintable(error));
    // Never the new tasks beside the old diary: the older set stays as it was, whole.
    for (const QString& name : BackupFileNames())
        QCOMPARE(TestEnv::ReadFile(JoinPath(f.backup, name)), older[name]);
    // Still six files, so the failed run has left no partial or temporary file in the folder.
    QCOMPARE(QDir(f.backup).entryList(QDir::Files).size(), 6);
}

void TestBackupRestore::backupKeepsAnUnreadableTableOut_data()
{
    QTest::addColumn<QStringList>("unreadable");
    QTest::addColumn<bool>("olderCopy");
    QTest::newRow("diary, empty folder") << QStringList{DataFile::Diary} << false;
    QTest::newRow("diary, older copy kept") << QStringList{DataFile::Diary} << true;
    QTest::newRow("first and last") << QStringList{DataFile::Tasks, DataFile::Assignees} << false;
}

// A table listed in UnreadableFiles is left out of the backup. The rest is still written, the
// result is Failed, and an older copy of the table in the backup folder stays as it is.
void TestBackupRestore::backupKeepsAnUnreadableTableOut()
{
    QFETCH(QStringList, unreadable);
    QFETCH(bool, olderCopy);
    Fixture f;
    const QByteArray older = "2020\t1\t1\tkeep me\r\n";
    if (olderCopy) {
        // One older file is enough to bring up the question about replacing, hence the queued Yes.
        // The other rows start with an empty folder and need no answer.
        TestEnv::WriteFile(f.Backup(DataFile::Diary), older);
        f.prompts.QueueAnswer(Answer::Yes);
    }
    for (const QString& name : unreadable)
        f.ws.UnreadableFiles.insert(name);
    QCOMPARE(BackupData(f.ws, f.prompts, f.backup), BackupResult::Failed);
    const QString told = f.prompts.messages.last();
    QVERIFY(told.startsWith(MessageText(msg::BackupError)));
    QCOMPARE(f.prompts.kinds.last(), BoxKind::Error);
    // Every other table is in the backup; each one left out is named and not written.
    for (const QString& name : BackupFileNames()) {
        const QByteArray file = name.toLatin1();
        const bool out = unreadable.contains(name);
        // Checked both ways: the error holds the data file's path exactly when the table was left
        // out, so a good table named by mistake fails as well.
        QCOMPARE(told.contains(QDir::toNativeSeparators(f.Data(file.constData()))), out);
        if (!out)
            QVERIFY2(QFileInfo::exists(f.Backup(file.constData())), file.constData());
        else if (olderCopy)
            QCOMPARE(TestEnv::ReadFile(f.Backup(file.constData())), older);
        else
            QVERIFY(!QFileInfo::exists(f.Backup(file.constData())));
    }
    QCOMPARE(TestEnv::ReadFile(f.Backup(DataFile::Projects)), QByteArray("Home\r\n"));
}

void TestBackupRestore::restoreOnlyTheDiary()
{
    for (RestoreMode mode : {RestoreMode::Replace, RestoreMode::Merge}) {
        Fixture f;
        // Three rows against the dataset's single entry for 9 March: a new day, a row with no
        // date, and the same day and text again.
        TestEnv::WriteFile(f.Backup(DataFile::Diary),
                           "2024\t3\t8\tsun\x1b\r\n\t\t\t\r\n2024\t3\t9\train\x1b\r\n");
        const QStringList tasks = Column(f.ws.tasks, Col(TaskField::TaskName));
        // To this question Yes means replace, No means merge and Cancel restores nothing. It is
        // asked here because no mode is passed to RestoreData.
        f.prompts.QueueAnswer(mode == RestoreMode::Replace ? Answer::Yes : Answer::No);
        const RestoreOutcome outcome = RestoreData(f.ws, f.prompts, f.backup);
        QVERIFY(outcome.diary && !outcome.tasks && !outcome.log && !outcome.special);
        QCOMPARE(f.prompts.messages.value(0), MessageText(msg::ConfirmReplaceData) +
                                                  QStringLiteral("\n\n") +
                                                  MessageText(msg::ReplaceOrMerge));
        QCOMPARE(f.prompts.messages.last(), MessageText(msg::RestoreFinished));
        // The undated row is dropped; a merge keeps the entry it already had once.
        const QStringList days =
            mode == RestoreMode::Replace ? QStringList{"8", "9"} : QStringList{"9", "8"};
        // Replace takes the file's order, 8 then 9. Merge starts with the dataset's 9, appends 8
        // and finds the file's 9 already there.
        QCOMPARE(Column(f.ws.diary, DiaryField::DiaryDay), days);
        QVERIFY(TestEnv::ReadFile(f.Data(DataFile::Diary)).contains("sun"));
        QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), tasks);
        // The fixture never saved the tasks, so a file here would mean that the restore wrote a
        // table the backup does not have.
        QVERIFY(!QFileInfo::exists(f.Data(DataFile::Tasks)));
        QCOMPARE(f.ws.Projects.Names(), QStringList{"Home"});
    }
}

void TestBackupRestore::replaceReachesTheDisk()
{
    Fixture f;
    QVERIFY(WriteBackupFiles(f.ws, f.backup));
    const QByteArray tasks = TestEnv::ReadFile(f.Backup(DataFile::Tasks));
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Other"))});
    SetRows(f.ws.taskLog, {QStringList()});
    f.ws.Projects.Assign({QStringLiteral("Work")});
    // The tasks change through the store, once, before the restore says it has finished.
    QList<TaskChange> announced;
    // Starts non-empty so that the isEmpty check below fails if the signal never comes; the
    // handler replaces it with the messages shown up to that moment.
    QStringList toldBefore{QStringLiteral("none yet")};
    QObject::connect(&f.ws.taskStore, &TaskStore::changed, [&](const TaskChange& change) {
        announced.append(change);
        toldBefore = f.prompts.messages;
    });
    const RestoreOutcome outcome = RestoreData(f.ws, f.prompts, f.backup, RestoreMode::Replace);
    QVERIFY(outcome.tasks && outcome.log && outcome.diary && outcome.special && outcome.projects &&
            outcome.assignees && !outcome.failed);
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), (QStringList{"Pay rent", "Call Bob"}));
    // Read as the loader reads the log: the saved placeholder is an empty line under a new one.
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName), (QStringList{"", "", "Old"}));
    QCOMPARE(f.ws.Projects.Names(), QStringList{"Home"});
    // The whole table is announced as one change, not one per row, and it carries the label under
    // which the restore can be undone.
    QCOMPARE(announced.size(), 1);
    QCOMPARE(int(announced[0].kind), int(TaskChangeKind::TasksReplaced));
    QCOMPARE(announced[0].label, int(msg::UndoRestore));
    QVERIFY(toldBefore.isEmpty());
    // Every table is on disk at the end of the restore, the tasks too.
    QCOMPARE(TestEnv::ReadFile(f.Data(DataFile::Tasks)), tasks);
    QCOMPARE(TestEnv::ReadFile(f.Data(DataFile::Projects)), QByteArray("Home\r\n"));
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::RestoreFinished)});
}

void TestBackupRestore::mergeBackupOfTheSameDataset()
{
    Fixture f;
    QVERIFY(WriteBackupFiles(f.ws, f.backup));
    // Since the backup: notes edited, a task added, a name added.
    f.ws.tasks.SetCell(TaskField::Notes, 0, EncodeNotesText(QStringLiteral("bank, paid")));
    // The notes were edited while the task was row 0. After this insert the same task is row 1,
    // and "New" takes row 0.
    f.ws.tasks.InsertRow(0);
    f.ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("New"));
    f.ws.Projects.Add(QStringLiteral("Work"));
    // Differs from the backup's "Ann" only in case. The merge takes the two as one name and keeps
    // the dataset's spelling.
    f.ws.Assignees.Assign({QStringLiteral("ann")});
    RestoreData(f.ws, f.prompts, f.backup, RestoreMode::Merge);

    // No duplicates; the edited task is held twice, the old version appended at the end.
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)),
             (QStringList{"New", "Pay rent", "Call Bob", "Pay rent"}));
    // Row 3 is the appended copy. Its notes "bank" differ from "bank, paid" in row 1, which is why
    // the two tasks did not match.
    QCOMPARE(DecodeNotesText(f.ws.tasks.Cell(TaskField::Notes, 3)), QStringLiteral("bank"));
    // No second blank row comes in from the backup's log, unlike the replace in the test above,
    // which ends with two.
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName), (QStringList{"", "Old"}));
    QCOMPARE(f.ws.diary.RowCount(), 1);
    QCOMPARE(f.ws.specialDays.RowCount(), 1);
    QCOMPARE(f.ws.Projects.Names(), (QStringList{"Home", "Work"}));
    QCOMPARE(f.ws.Assignees.Names(), QStringList{"ann"});
    // The edit was made in memory only, so finding it in the file shows that the merge saved the
    // dataset's own rows along with the added ones.
    QVERIFY(TestEnv::ReadFile(f.Data(DataFile::Tasks)).contains("bank, paid"));
}

void TestBackupRestore::noFilesAndCancel_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<QStringList>("messages");
    const QString question = MessageText(msg::ConfirmReplaceData) + QStringLiteral("\n\n") +
                             MessageText(msg::ReplaceOrMerge);
    QTest::newRow("no backup files") << false
                                     << QStringList{MessageText(msg::NoBackupFiles) + u'\n' +
                                                        MessageText(msg::ChooseBackupFolder),
                                                    MessageText(msg::RestoreFinished)};
    QTest::newRow("cancel") << true
                            << QStringList{question, MessageText(msg::NothingRestored),
                                           MessageText(msg::RestoreFinished)};
}

void TestBackupRestore::noFilesAndCancel()
{
    QFETCH(bool, withFiles);
    QFETCH(QStringList, messages);
    Fixture f;
    if (withFiles)
        TestEnv::WriteFile(f.Backup(DataFile::Projects), "Other\r\n");
    f.prompts.QueueAnswer(Answer::Cancel);
    const RestoreOutcome outcome = RestoreData(f.ws, f.prompts, f.backup);
    QVERIFY(!outcome.Any());
    QCOMPARE(f.prompts.messages, messages);
    QCOMPARE(f.ws.Projects.Names(), QStringList{"Home"});
}

void TestBackupRestore::errorEndsTheRestore()
{
    Fixture f;
    QVERIFY(WriteBackupFiles(f.ws, f.backup));
    // Tasks, projects and diary get values that differ from the backup's, so the checks at the end
    // can tell the dataset's own rows from restored ones.
    SetRows(f.ws.tasks, {TaskRow(QStringLiteral("Other"))});
    f.ws.Projects.Assign({QStringLiteral("Work")});
    SetRows(f.ws.diary, {{"2024", "3", "1", EncodeNotesText(QStringLiteral("fog"))}});
    // The dataset's special days file cannot be written: the restore is one change, so none of
    // the backup's files is restored, in memory or on disk.
    QVERIFY(QDir().mkpath(f.Data(DataFile::Special)));
    // The folder made above has the name of the special days file, which is what makes writing
    // that file fail.
    const RestoreOutcome outcome = RestoreData(f.ws, f.prompts, f.backup, RestoreMode::Replace);
    QVERIFY(outcome.failed && !outcome.Any());
    QVERIFY(f.prompts.messages.last().startsWith(MessageText(msg::RestoreError)));
    QVERIFY(
        f.prompts.messages.last().contains(QDir::toNativeSeparators(f.Data(DataFile::Special))));
    QCOMPARE(f.ws.Projects.Names(), QStringList{"Work"});
    QCOMPARE(Column(f.ws.diary, DiaryField::DiaryDay), QStringList{"1"});
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), QStringList{"Other"});
    // None of these had a file before the call, so a restore that changed nothing on disk leaves
    // them missing.
    for (const char* name : {DataFile::Tasks, DataFile::Diary, DataFile::Projects})
        QVERIFY2(!QFileInfo::exists(f.Data(name)), name);
}

// In these tests a tasks file begins with a line for format 300 and a log file with one for 250.
// The rows give files without such a line: empty ones, and plain text whose tabs and line ends
// would still split into cells.
void TestBackupRestore::damagedBackupChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("merge");
    const QByteArray prose("Shopping list\r\nmilk\tbread\r\n");
    QTest::newRow("empty tasks file, replace") << "tasks.tln" << QByteArray("") << false;
    QTest::newRow("empty tasks file, merge") << "tasks.tln" << QByteArray("") << true;
    QTest::newRow("tasks without a format line, replace") << "tasks.tln" << prose << false;
    QTest::newRow("tasks without a format line, merge") << "tasks.tln" << prose << true;
    QTest::newRow("empty task log, replace") << "tasklog.tln" << QByteArray("") << false;
    QTest::newRow("task log without a format line, replace") << "tasklog.tln" << prose << false;
    QTest::newRow("task log without a format line, merge") << "tasklog.tln" << prose << true;
}

void TestBackupRestore::damagedBackupChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, merge);
    Fixture f;
    QVERIFY(WriteBackupFiles(f.ws, f.backup));
    // Overwrites one file of a complete backup. The other five stay good, so a restore that went
    // file by file could have taken them in.
    TestEnv::WriteFile(f.backup + u'/' + file, bytes);
    // Since the backup: a task added and logged, a project renamed; all of it saved.
    f.ws.tasks.InsertRow(0);
    f.ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Since the backup"));
    SetRows(f.ws.taskLog, {QStringList(), {"Logged since", "36000", "", "", "36001"}});
    f.ws.Projects.Assign({QStringLiteral("Work")});
    // Saved so that the data files hold the current state; the byte comparison at the end then
    // shows whether the restore touched them. The six functions must share one signature to stand
    // in one list.
    for (auto save :
         {&SaveTasks, &SaveTaskLog, &SaveDiary, &SaveSpecialDays, &SaveProjects, &SaveAssignees})
        QVERIFY(save(f.ws, nullptr));
    QHash<QString, QByteArray> onDisk;
    for (const QString& name : BackupFileNames())
        onDisk[name] = TestEnv::ReadFile(JoinPath(f.ws.DataPath, name));
    const QStringList tasks = Column(f.ws.tasks, Col(TaskField::TaskName));
    const QStringList log = Column(f.ws.taskLog, LogField::TaskName);

    const RestoreOutcome outcome =
        RestoreData(f.ws, f.prompts, f.backup, merge ? RestoreMode::Merge : RestoreMode::Replace);
    QVERIFY(outcome.failed);
    QVERIFY(!outcome.Any());
    // One error naming the damaged file; no conversion of it, no "finished".
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.kinds[0], BoxKind::Error);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::RestoreError)));
    QVERIFY2(f.prompts.messages[0].contains(QDir::toNativeSeparators(f.backup + u'/' + file)),
             qPrintable(f.prompts.messages[0]));
    // Memory is compared as well as disk, since a table could be replaced without being saved.
    QCOMPARE(Column(f.ws.tasks, Col(TaskField::TaskName)), tasks);
    QCOMPARE(Column(f.ws.taskLog, LogField::TaskName), log);
    QCOMPARE(f.ws.Projects.Names(), QStringList{"Work"});
    for (const QString& name : BackupFileNames())
        QCOMPARE(TestEnv::ReadFile(JoinPath(f.ws.DataPath, name)), onDisk[name]);
}

// In the first row the file holds y|1 twice and z|1 once, so two rows are added from three. Their
// third cell stays empty because it is beyond the two fields that are copied.
void TestBackupRestore::mergeTable_data()
{
    QTest::addColumn<QStringList>("destination");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<int>("added");
    // Rows are "a|b|c"; two fields are compared and copied.
    QTest::newRow("new rows at the end in file order, repeats in the file once")
        << QStringList{"x|1|p"} << QStringList{"y|1|p", "z|1|p", "y|1|p"}
        << QStringList{"x|1|p", "y|1|", "z|1|"} << 2;
    // x|1|q equals x|1|p in its first two cells and is dropped. X|1 differs in case and x|2 in the
    // second cell, so two rows are added.
    QTest::newRow("only the compared fields count, exact case")
        << QStringList{"x|1|p"} << QStringList{"x|1|q", "X|1|p", "x|2|p"}
        << QStringList{"x|1|p", "X|1|", "x|2|"} << 2;
    QTest::newRow("an empty source row matches an empty destination row")
        << QStringList{"||"} << QStringList{"||"} << QStringList{"||"} << 0;
    // A row with a TAB in a cell keeps a byte order mark that starts another.
    const QString marked = QChar(0xFEFF) + QStringLiteral("y|1\t2|");
    QTest::newRow("a TAB beside a byte order mark")
        << QStringList{"x|1|p"} << QStringList{marked} << QStringList{"x|1|p", marked} << 1;
}

void TestBackupRestore::mergeTable()
{
    QFETCH(QStringList, destination);
    QFETCH(QStringList, source);
    QFETCH(QStringList, merged);
    QFETCH(int, added);
    // split keeps empty parts, so a row of two bars gives three empty cells, one for each column
    // of the table.
    auto table = [](const QStringList& rows) {
        StringTable t(3);
        QList<QStringList> cells;
        for (const QString& row : rows)
            cells.append(row.split(u'|'));
        SetRows(t, cells);
        return t;
    };
    StringTable dest = table(destination);
    QCOMPARE(MergeTable(dest, table(source), 2), added);
    QStringList rows;
    // Joins all three columns again, so a third cell copied by mistake would show in the
    // comparison.
    for (int r = 0; r < dest.RowCount(); ++r)
        rows.append(dest.Cell(0, r) + u'|' + dest.Cell(1, r) + u'|' + dest.Cell(2, r));
    QCOMPARE(rows, merged);
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "test_backup_restore.moc"
