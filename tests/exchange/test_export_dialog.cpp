/*
 * Works the export dialog through its buttons and checks the files it writes, the messages it
 * shows and the settings it stores. init() builds a new environment, settings store, prompts and
 * dialog for each test and cleanup() takes the dialog down first. A typical test sets a file
 * chooser with ChooseFile, turns to the columns page with OpenColumns, moves entries from SrcList
 * to DstList and presses btnOK again to export. The chooser and the scripted prompts answer in
 * place of real windows, so nothing waits for a user.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/ui/export_dialog.h"
#include "platform/atomic_file.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/task_fields.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {
// A fixed day for the clock and the due dates, so results do not depend on when the tests run.
const QDate Today(2024, 6, 12);

QStringList Entries(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

void Select(QListWidget* list, const QStringList& texts)
{
    // Cleared first, because the dialog selects entries by itself after a move and those would be
    // moved along.
    list->clearSelection();
    for (const QString& text : texts) {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        // Exactly one match is required, so a misspelt or doubled entry fails here. The check
        // leaves Select only; the test goes on.
        QCOMPARE(items.size(), 1);
        items.first()->setSelected(true);
    }
}

void Click(QWidget* form, const char* name)
{
    auto* button = FindWidget<QAbstractButton>(form, name);
    // click() on a disabled button does nothing and reports nothing, so the state is checked
    // before it.
    QVERIFY2(button && button->isEnabled(), name);
    button->click();
}
}  // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dualListMovesAndEnables();
    void writesTheChosenColumns_data();
    void writesTheChosenColumns();
    void noColumnKeepsTheDialogOpen();
    void writesTheTaskLog();
    void writesACalendar();
    void cancelledSaveWritesNothing();
    void failedWriteIsTold();

private:
    // Runs the dialog up to its columns page.
    void OpenColumns();
    // A file chooser that answers with `path` and `type` and notes the folder it was shown.
    void ChooseFile(const QString& path, ExportFileType type);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<ScriptedPrompts> prompts;
    // The dialog works on these two tables, so they have to outlive it.
    StringTable view{MirrorDeclaredWidth};
    StringTable log{LogTableColumns};
    std::unique_ptr<ExportDialog> dialog;
    QStringList shownFolders;
};

void TestExportDialog::init()
{
    // Qt Test calls init() before each test function and each data row, so no settings, messages
    // or files carry over.
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(9, 0)));
    prompts = std::make_unique<ScriptedPrompts>();
    // The semicolon in the first name makes the CSV export quote it; the second task has no due
    // date and gives an empty time.
    view.Assign({TaskRow("Call Bob; ask about rent").Done("50").Due(Today, QTime(10, 30)),
                 TaskRow("Undated")});
    // The empty first row is the log's placeholder, which is exported as a line too.
    log.Assign({QStringList(), {"Old", "45000", "", "", "45010", "", "", ""}});
    dialog = std::make_unique<ExportDialog>(view, log, *store, *prompts, *clock);
    shownFolders.clear();
    dialog->show();
}

void TestExportDialog::cleanup()
{
    // The dialog goes before the next init() replaces the store, prompts and clock it was given.
    dialog.reset();
    // Qt Test runs cleanup() after a failed test as well, so an injected failure cannot reach the
    // next one.
    InjectWriteFailureAfter(-1);
}

void TestExportDialog::OpenColumns()
{
    // On the opening page, with tasks chosen, btnOK only turns to the columns page; the same
    // button exports from there.
    Click(dialog.get(), "btnOK");
    QCOMPARE(FindWidget<QStackedWidget>(dialog.get(), "Notebook")->currentWidget()->objectName(),
             QString("Cols"));
}

void TestExportDialog::ChooseFile(const QString& path, ExportFileType type)
{
    // Notes each call, so the tests can tell how often the dialog asked for a file and which
    // folder it offered.
    dialog->SetFileChooser([this, path, type](QWidget*, const QString& folder) {
        shownFolders.append(folder);
        return std::optional<ExportTarget>(ExportTarget{path, type});
    });
}

void TestExportDialog::dualListMovesAndEnables()
{
    OpenColumns();
    auto* src = FindWidget<QListWidget>(dialog.get(), "SrcList");
    auto* dst = FindWidget<QListWidget>(dialog.get(), "DstList");
    auto* ok = FindWidget<QPushButton>(dialog.get(), "btnOK");
    auto enabled = [this](const char* name) {
        return FindWidget<QAbstractButton>(dialog.get(), name)->isEnabled();
    };
    // The source list is sorted by text, which differs from the order the columns have in the
    // file.
    QCOMPARE(Entries(src), QStringList({"Assignee", "Attachments", "Done?", "Due date", "Notes",
                                        "Priority", "Project", "Task name", "Time"}));
    QVERIFY(!enabled("ExcludeBtn") && !enabled("ExAllBtn"));

    // Several entries arrive in reverse order; the entry now at the first selection is selected.
    Select(src, {"Done?", "Time"});
    // "Done?" stood at index 2 and "Time" at 8. With both gone, index 2 holds "Due date", which
    // gets the selection.
    Click(dialog.get(), "IncludeBtn");
    QCOMPARE(Entries(dst), QStringList({"Time", "Done?"}));
    QCOMPARE(src->selectedItems().value(0)->text(), QString("Due date"));
    QVERIFY(enabled("ExcludeBtn") && enabled("ExAllBtn") && ok->isEnabled());

    // Back to its sorted place; "<" disables Export! only when the list becomes empty.
    Select(dst, {"Done?"});
    Click(dialog.get(), "ExcludeBtn");
    QCOMPARE(Entries(src).indexOf("Done?"), 2);
    QCOMPARE(dst->selectedItems().value(0)->text(), QString("Time"));  // past the end: the last
    QVERIFY(ok->isEnabled());
    // No Select is needed: the move before it left "Time" selected.
    Click(dialog.get(), "ExcludeBtn");
    QVERIFY(dst->count() == 0 && !ok->isEnabled() && !enabled("ExcludeBtn"));

    Click(dialog.get(), "IncAllBtn");
    QCOMPARE(dst->count(), 9);
    QCOMPARE(Entries(dst).first(), QString("Assignee"));  // first to last
    QVERIFY(!enabled("IncludeBtn") && !enabled("IncAllBtn") && ok->isEnabled());
    Click(dialog.get(), "ExAllBtn");
    QVERIFY(src->count() == 9 && !ok->isEnabled());
    // Nothing selected: the first entry gets the selection.
    src->clearSelection();
    // "Assignee" is still in the source list after this click, so it was selected and not moved.
    Click(dialog.get(), "IncludeBtn");
    QCOMPARE(src->selectedItems().value(0)->text(), QString("Assignee"));
    QVERIFY(ok->isEnabled());
}

void TestExportDialog::writesTheChosenColumns_data()
{
    QTest::addColumn<ExportFileType>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("expected");
    // With a tab as separator the semicolon in the name needs no quotes. The undated task ends
    // with an empty time cell, so its line ends with the separator.
    QTest::newRow("TAB") << ExportFileType::Tab << "tasks.txt"
                         << QByteArray("Done?\tTask name\tTime\r\n50\tCall Bob; ask about rent\t"
                                       "10:30\r\n0\tUndated\t\r\n");
    QTest::newRow("CSV quotes the separator")
        << ExportFileType::Csv << "tasks.csv"
        << QByteArray("Done?;Task name;Time\r\n50;\"Call Bob; ask about rent\";10:30\r\n"
                      "0;Undated;\r\n");
    QTest::newRow("all files is TAB whatever the extension")
        << ExportFileType::AllFiles << "tasks.csv"
        << QByteArray("Done?\tTask name\tTime\r\n50\tCall Bob; ask about rent\t10:30\r\n"
                      "0\tUndated\t\r\n");
}

void TestExportDialog::writesTheChosenColumns()
{
    QFETCH(ExportFileType, type);
    QFETCH(QString, file);
    QFETCH(QByteArray, expected);
    const QString folder = env->MakeFolder("exports");
    ChooseFile(folder + "/" + file, type);
    OpenColumns();
    auto* src = FindWidget<QListWidget>(dialog.get(), "SrcList");
    // The columns are added as Time, Task name, Done?, while the file has them the other way
    // round: the order of clicks has no effect on it.
    Select(src, {"Time"});
    Click(dialog.get(), "IncludeBtn");
    Select(src, {"Task name"});
    Click(dialog.get(), "IncludeBtn");
    Select(src, {"Done?"});
    Click(dialog.get(), "IncludeBtn");
    Click(dialog.get(), "btnOK");

    QCOMPARE(TestEnv::ReadFile(folder + "/" + file), expected);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(prompts->messages, QStringList{MessageText(msg::ExportFinished)});
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Information});
    // Pressing btnOK to turn the page must not ask for a file; only the export does.
    QCOMPARE(shownFolders.size(), 1);
    QCOMPARE(store->Read(keys::ExportPath), folder);  // the folder of the chosen file
}

void TestExportDialog::noColumnKeepsTheDialogOpen()
{
    ChooseFile(env->Path("never.txt"), ExportFileType::Tab);
    OpenColumns();
    // On a fresh columns page the button is enabled although no column is chosen yet. The empty
    // choice is caught by the click, before a file is asked for, which is why no folder was noted.
    Click(dialog.get(), "btnOK");
    QCOMPARE(prompts->messages, QStringList{MessageText(msg::NoExportColumn)});
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Warning});
    QVERIFY(dialog->isVisible());
    QVERIFY(shownFolders.isEmpty());
}

void TestExportDialog::writesTheTaskLog()
{
    // The stored path comes back as the folder offered to the chooser.
    store->Write(keys::ExportPath, env->MakeFolder("before"));
    const QString path = env->MakeFolder("logs") + "/log.csv";
    ChooseFile(path, ExportFileType::Csv);
    FindWidget<QRadioButton>(dialog.get(), "rgWhat1")->setChecked(true);
    // With the log chosen, the first btnOK exports at once; there is no columns page to pass.
    Click(dialog.get(), "btnOK");
    QCOMPARE(shownFolders, QStringList{env->Path("before")});
    QCOMPARE(TestEnv::ReadFile(path), QByteArray(";;;;;;;\r\nOld;45000;;;45010;;;\r\n"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(prompts->messages, QStringList{MessageText(msg::ExportFinished)});
}

void TestExportDialog::writesACalendar()
{
    QStringList timed = TaskRow("Timed").Due(Today, QTime(10, 30));
    QStringList undated = TaskRow("Undated");
    // Both tasks get the same alarm, 15 minutes ahead, so only the missing due time makes the
    // difference.
    timed[Col(TaskField::Alarm)] = undated[Col(TaskField::Alarm)] = " 15=0";
    // The dialog was built in init() and exports these new rows all the same: it reads the table
    // when it exports, not when it is created.
    view.Assign({timed, undated});  // the undated alarm has no due time to lead: left out, told
    const QString path = env->Path("tasks.ics");
    ChooseFile(path, ExportFileType::ICalendar);
    OpenColumns();
    Click(dialog.get(), "IncAllBtn");
    Click(dialog.get(), "btnOK");
    const QByteArray bytes = TestEnv::ReadFile(path);
    QVERIFY(bytes.startsWith("BEGIN:VCALENDAR\r\n"));
    QCOMPARE(bytes.count("BEGIN:VTODO"), 2);
    QCOMPARE(bytes.count("BEGIN:VALARM"), 1);
    QVERIFY(bytes.contains("DTSTAMP:"));
    // The count of alarms left out is added to the end of the message, in the same box as the
    // success text.
    QCOMPARE(prompts->messages, QStringList{MessageText(msg::ExportFinished) + "\n" +
                                            MessageText(msg::AlarmsNotKept) + "1"});
}

void TestExportDialog::cancelledSaveWritesNothing()
{
    // An empty optional is the answer of a chooser that was cancelled. The dialog then closes
    // without a message.
    dialog->SetFileChooser([](QWidget*, const QString&) { return std::optional<ExportTarget>(); });
    OpenColumns();
    Click(dialog.get(), "IncAllBtn");
    Click(dialog.get(), "btnOK");
    QVERIFY(prompts->messages.isEmpty());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(QDir(env->Path()).entryList({"*.txt"}, QDir::Files), QStringList());
}

void TestExportDialog::failedWriteIsTold()
{
    const QString path = env->Path("tasks.txt");
    TestEnv::WriteFile(path, "old\r\n");
    ChooseFile(path, ExportFileType::Tab);
    OpenColumns();
    Click(dialog.get(), "IncAllBtn");
    // Switched on last, so the old file and the dialog are ready before a write can fail;
    // cleanup() switches it off.
    InjectWriteFailureAfter(0);
    Click(dialog.get(), "btnOK");
    QCOMPARE(prompts->messages.size(), 1);
    QVERIFY(prompts->messages[0].startsWith(MessageText(msg::ExportNotWritten)));
    // Longer than the fixed text means that a reason follows it; the wording of the reason is left
    // open.
    QVERIFY(prompts->messages[0].size() >
            MessageText(msg::ExportNotWritten).size());  // with the reason
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Error});
    QCOMPARE(TestEnv::ReadFile(path), QByteArray("old\r\n"));
}

QTEST_MAIN(TestExportDialog)
#include "test_export_dialog.moc"
