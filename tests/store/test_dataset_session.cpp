/*
 * Runs a DatasetSession against real dataset folders, with questions answered by scripted prompts
 * instead of dialogs. A test builds a Fixture, makes one or two datasets, opens one and edits its
 * tables in memory through Work(). It then saves, closes or opens another folder, and checks three
 * things: the bytes on disk, the prompts recorded in f.prompts.messages, and what the session
 * still holds. Write failures are switched on through a free function, outside the fixture, so
 * tests that use it switch it off again with -1.
 */
#include "base/language.h"
#include "platform/atomic_file.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/data_folder.h"
#include "store/dataset_session.h"
#include "tests/support/app_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

// Opening, saving, switching and closing a dataset, without a window.
class TestDatasetSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedTaskSavesAreToldOnce();
    void closeAsksRetryDiscardOrKeepRunning();
    void leavingWritesOnlyWhatChanged();
    void leavingAfterACommandWritesItsEdits();
    void refusedLockKeepsTheOpenDataset();
    void anotherWriterIsNotOverwrittenSilently_data();
    void anotherWriterIsNotOverwrittenSilently();
    void folderMadeAgainGetsEveryTable_data();
    void folderMadeAgainGetsEveryTable();
};

namespace {
// The session is built from members of AppFixture. A base is constructed before the members of the
// derived struct and destroyed after them, so store, clock and prompts outlive the session.
struct Fixture : AppFixture {
    DatasetSession session{store, clock, prompts};

    // The dataset's name is taken from the last part of the path, so a folder ending in "/a" opens
    // as "a".
    DatasetSession::OpenResult Open(const QString& folder)
    {
        return session.Open({QFileInfo(folder).fileName(), folder});
    }
};

QByteArray Read(const QString& folder, const char* file)
{
    return TestEnv::ReadFile(JoinPath(folder, QString::fromLatin1(file)));
}

// A file rewritten atomically gets a new inode.
qint64 Inode(const QString& folder, const char* file)
{
    struct stat st {};
    // A file that cannot be examined gives -1. Two missing files would therefore compare equal, so
    // a test that compares inodes needs the content compared as well.
    if (::stat(QFile::encodeName(JoinPath(folder, QString::fromLatin1(file))).constData(), &st))
        return -1;
    return qint64(st.st_ino);
}

// Puts the folder back, empty, when the session waits for it.
class FolderComesBack final : public DataFolderCheck {
public:
    // Tells a save that had to wait for the folder from one that found it in place.
    int waits = 0;
    FolderState WaitForFolder(Workspace& ws) override
    {
        ++waits;
        // The folder must exist before Ready is returned, because the session goes on to write
        // into it.
        QDir().mkpath(ws.DataPath);
        return FolderState::Ready;
    }
};
}  // namespace

void TestDatasetSession::failedTaskSavesAreToldOnce()
{
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    QCOMPARE(f.Open(a), DatasetSession::OpenResult::Opened);
    f.session.Work().tasks.SetCell(1, 0, QStringLiteral("changed"));
    // Writes fail from here until the call with -1.
    InjectWriteFailureAfter(10);
    QVERIFY(!f.session.SaveTasks());
    QVERIFY(!f.session.SaveTasks());
    // Two failed saves in a row give one message; the second fails silently but still returns
    // false.
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(900)));
    InjectWriteFailureAfter(-1);
    // A save that succeeds also arms the message again, which is why the next failure brings the
    // count to 2.
    QVERIFY(f.session.SaveTasks());
    QVERIFY(Read(a, DataFile::Tasks).contains("\tchanged\t"));
    InjectWriteFailureAfter(10);
    QVERIFY(!f.session.SaveTasks());
    InjectWriteFailureAfter(-1);
    QCOMPARE(f.prompts.messages.size(), 2);
}

void TestDatasetSession::closeAsksRetryDiscardOrKeepRunning()
{
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    QCOMPARE(f.Open(a), DatasetSession::OpenResult::Opened);
    const QByteArray saved = Read(a, DataFile::Tasks);
    f.session.Work().tasks.SetCell(1, 0, QStringLiteral("unsaved"));
    // The spy must exist before the first SaveAtClose, or that call's signal would be missed.
    QSignalSpy notes(&f.session, &DatasetSession::CommitPendingNotes);
    InjectWriteFailureAfter(10);
    // Answers are used up in the order they are queued. Cancel ends the first close with false,
    // and the edit stays in memory.
    f.prompts.QueueAnswer(Answer::Cancel);
    QVERIFY(!f.session.SaveAtClose());  // keep running
    f.prompts.QueueAnswer(Answer::Retry);
    // The retry fails as well because the injected failure is still on, so a second question comes
    // up and takes Discard. One message from the first call and two from this one make 3.
    f.prompts.QueueAnswer(Answer::Discard);
    QVERIFY(f.session.SaveAtClose());  // asked once for both files after the retry
    InjectWriteFailureAfter(-1);
    QCOMPARE(f.prompts.messages.size(), 3);
    for (const QString& m : f.prompts.messages)
        QVERIFY(m.startsWith(MessageText(901)));
    // Discard lets the program close without touching the file, which still holds the bytes read
    // after opening.
    QCOMPARE(Read(a, DataFile::Tasks), saved);
    // Two calls of SaveAtClose have run by now; the retry inside the second does not send the
    // signal again.
    QCOMPARE(notes.size(), 2);  // the notes box is committed before each attempt
    // Discarding did not mark the edit as saved, so a later close with working writes still stores
    // it.
    QVERIFY(f.session.SaveAtClose());
    QVERIFY(Read(a, DataFile::Tasks).contains("\tunsaved\t"));
}

void TestDatasetSession::leavingWritesOnlyWhatChanged()
{
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    const QString b = f.MakeDataset(QStringLiteral("b"));
    QCOMPARE(f.Open(a), DatasetSession::OpenResult::Opened);
    const QByteArray tasksBefore = Read(a, DataFile::Tasks);
    // Equal bytes alone would not show that the tasks file was left alone, since a rewrite with
    // the same content looks identical. The inode settles it.
    const qint64 tasksStamp = Inode(a, DataFile::Tasks);
    // The diary box's pending text reaches the table when the session asks for it.
    connect(&f.session, &DatasetSession::StorePendingDiary, this, [&f] {
        // SetCell takes the column first, then the row: the four values fill row 0 and come out in
        // the file as one line separated by tabs. The ESC at the end of the note closes its single
        // line.
        StringTable& diary = f.session.Work().diary;
        for (int c = 0; c < 4; ++c)
            diary.SetCell(c, 0, QStringList{"2026", "12", "22", "note\x1b"}[c]);
    });
    // Created after a was opened, so it counts the loading of b alone.
    QSignalSpy loaded(&f.session, &DatasetSession::Loaded);
    // Opening b first has to save a: the signal above fills the diary, which is then written,
    // while the unchanged tasks are skipped.
    QCOMPARE(f.Open(b), DatasetSession::OpenResult::Opened);
    QCOMPARE(loaded.size(), 1);
    QVERIFY(Read(a, DataFile::Diary).startsWith("2026\t12\t22\tnote"));
    QCOMPARE(Read(a, DataFile::Tasks), tasksBefore);
    QCOMPARE(Inode(a, DataFile::Tasks), tasksStamp);
    QCOMPARE(f.session.Work().DataPath, b);
    QCOMPARE(f.session.Work().tasks.Cell(1, 0), QStringLiteral("b task"));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestDatasetSession::leavingAfterACommandWritesItsEdits()
{
    // A command's session keeps no copy of what it read; left for another dataset, it writes
    // its tables rather than lose an edit.
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    const QString b = f.MakeDataset(QStringLiteral("b"));
    QString problem;
    // Write access is what lets the later switch store the edit in a.
    QCOMPARE(f.session.OpenForCommand(a, DatasetSession::Access::Write, DatasetSession::AllTables,
                                      &problem),
             DatasetSession::CommandOpen::Ok);
    f.session.Work().tasks.SetCell(1, 0, QStringLiteral("edited by the command"));
    // No explicit save comes before this; leaving a is what must write the edit.
    QCOMPARE(f.Open(b), DatasetSession::OpenResult::Opened);
    QVERIFY(Read(a, DataFile::Tasks).contains("\tedited by the command\t"));
    QCOMPARE(f.session.Work().tasks.Cell(1, 0), QStringLiteral("b task"));
}

void TestDatasetSession::refusedLockKeepsTheOpenDataset()
{
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    const QString b = f.MakeDataset(QStringLiteral("b"));
    QCOMPARE(f.Open(a), DatasetSession::OpenResult::Opened);
    // A second lock object conflicts even within one process, so it can stand for another program.
    DatasetLock other;
    QVERIFY(other.Open(b));
    QCOMPARE(f.Open(b), DatasetSession::OpenResult::InUse);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(190)));
    // The refusal must come before a is given up: path, lock and tables all still belong to a.
    QCOMPARE(f.session.Work().DataPath, a);
    QVERIFY(f.session.HoldsLock());
    QCOMPARE(f.session.Work().tasks.Cell(1, 0), QStringLiteral("a task"));
}

void TestDatasetSession::anotherWriterIsNotOverwrittenSilently_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("reload takes the other writer's tasks") << true;
    QTest::newRow("overwrite keeps this program's") << false;
}

void TestDatasetSession::anotherWriterIsNotOverwrittenSilently()
{
    QFETCH(bool, reload);
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    QCOMPARE(f.Open(a), DatasetSession::OpenResult::Opened);
    // The lock file is removed while the program runs; a command then locks and writes.
    QVERIFY(QFile::remove(JoinPath(a, QString::fromLatin1(DatasetLock::FileName))));
    {
        // The command gets its own prompts, so nothing it asks is counted in f.prompts.messages.
        // The block also ends its session before the first one saves.
        ScriptedPrompts quiet;
        DatasetSession command(f.store, f.clock, quiet);
        QString problem;
        QCOMPARE(command.OpenForCommand(a, DatasetSession::Access::Write,
                                        DatasetSession::TasksAndNames, &problem),
                 DatasetSession::CommandOpen::Ok);
        command.Work().tasks.SetCell(1, 0, QStringLiteral("from the command line"));
        QVERIFY(command.WriteTasks(&problem));
    }
    // Both sessions change the same cell, so only one text can survive.
    f.session.Work().tasks.SetCell(1, 0, QStringLiteral("from the window"));
    // Yes reloads the other writer's tasks and drops this edit; No writes this edit over them.
    // SaveTasks returns true either way.
    f.prompts.QueueAnswer(reload ? Answer::Yes : Answer::No);
    QVERIFY(f.session.SaveTasks());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(1500)));
    const QByteArray onDisk = Read(a, DataFile::Tasks);
    const QString expected =
        reload ? QStringLiteral("from the command line") : QStringLiteral("from the window");
    QVERIFY(onDisk.contains(QByteArray('\t' + expected.toUtf8() + '\t')));
    // Memory and disk must agree after either answer, or the next save would bring the rejected
    // text back.
    QCOMPARE(f.session.Work().tasks.Cell(1, 0), expected);
    QVERIFY(f.session.HoldsLock());  // the lock is taken again
    // Asked once: the next save writes without a question.
    QVERIFY(f.session.SaveTasks());
    QCOMPARE(f.prompts.messages.size(), 1);
}

void TestDatasetSession::folderMadeAgainGetsEveryTable_data()
{
    // True leaves the folder absent when the save starts, so the folder check has to bring it
    // back.
    QTest::addColumn<bool>("missingAtSave");
    QTest::addColumn<bool>("atExit");
    QTest::newRow("missing at the save, then made again") << true << false;
    QTest::newRow("made again before the next save") << false << false;
    QTest::newRow("made again before the exit") << false << true;
}

void TestDatasetSession::folderMadeAgainGetsEveryTable()
{
    QFETCH(bool, missingAtSave);
    QFETCH(bool, atExit);
    Fixture f;
    const QString a = f.MakeDataset(QStringLiteral("a"));
    FolderComesBack check;
    f.session.SetFolderCheck(&check);
    QCOMPARE(f.Open(a), DatasetSession::OpenResult::Opened);
    // The lock file goes with the folder, so the session is left holding a lock on a file that is
    // no longer there.
    QVERIFY(QDir(a).removeRecursively());
    if (!missingAtSave)
        QVERIFY(QDir().mkpath(a));
    // No cell was edited since opening, so a save of changes alone would write nothing. The new,
    // empty folder must make the session write all its tables, even through SaveTasks.
    QVERIFY(atExit ? f.session.SaveAtClose() : f.session.SaveTasks());
    QCOMPARE(check.waits, missingAtSave ? 1 : 0);
    QVERIFY(Read(a, DataFile::Tasks).contains("\ta task\t"));
    QCOMPARE(Read(a, DataFile::Projects), QByteArray("Garden\r\n"));
    QCOMPARE(Read(a, DataFile::Assignees), QByteArray("Ann\r\n"));
    QVERIFY(Read(a, DataFile::Special).startsWith("Birthday\tM\t5\t4"));
    QVERIFY(QFileInfo::exists(JoinPath(a, QString::fromLatin1(DataFile::Diary))));
    QVERIFY(QFileInfo::exists(JoinPath(a, QString::fromLatin1(DataFile::TaskLog))));
    QVERIFY(f.session.HoldsLock());  // the lock is taken again in the new folder
    QVERIFY(f.prompts.messages.isEmpty());
    // check is declared after f and so destroyed before it; the session must not be left with a
    // pointer to it.
    f.session.SetFolderCheck(nullptr);
}

// No display is needed, as this main creates a QCoreApplication. The moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDatasetSession)
#include "test_dataset_session.moc"
