/*
 * Drives the import wizard through its buttons and lists as a user would, and checks the pages,
 * message boxes and resulting task table. Before each test, init builds a new environment and a
 * table with one task, then shows a wizard over them; widgets are found by object name. A
 * delimited file passes through the pages start, grid, columns and Finish, and the import runs on
 * leaving columns, while a calendar goes from start to Finish at once. The table handed in must
 * stay as it was until the caller takes the result over.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/ui/import_wizard.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <new>

namespace {
const QDate Today(2024, 6, 12);

QStringList Entries(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Makes the entry with exactly this text current, which in a single-selection list also selects
// it. A failing QVERIFY2 marks the test as failed but returns only from this helper, so the
// calling test runs on.
void Pick(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    list->setCurrentItem(items.first());
}

// Three lines: headings, a task with its percentage as a fraction, and a task with an empty date
// and a whole-number percentage. Tests rely on the line count: first data row 2 skips the
// headings, 4 lies past the end.
const QByteArray TabFile = "Subject\tDue\tPercent\r\n"
                           "first\t6/1/2024\t0.5\r\n"
                           "second\t\t100\r\n";
}  // namespace

class TestImportWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startPageNeedsFileAndDelimiter_data();
    void startPageNeedsFileAndDelimiter();
    void unreadableFileStaysOnStart();
    void pairsColumnsAndImports();
    void backAndForwardRefillsTheColumns();
    void finishesWithoutImporting_data();
    void finishesWithoutImporting();
    void cancelLeavesTheTasks();
    void semicolonFileWithQuotes();
    void calendarGoesStraightToFinish();
    void calendarAgainUpdatesAndDeepNestingIsRefused();
    void runningOutOfMemoryIsToldAndChangesNothing();

private:
    QString Page() const;
    void Next();
    QString WriteFile(const QString& name, const QByteArray& bytes);
    // Opens `bytes` as a file and goes on to the columns page with first data row `first`.
    void OpenColumns(const QByteArray& bytes, int first);
    template <typename T> T* W(const char* name) { return FindWidget<T>(wizard.get(), name); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<ScriptedPrompts> prompts;
    StringTable main{TaskTableColumns};
    std::unique_ptr<ImportWizard> wizard;
};

void TestImportWizard::initTestCase()
{
    // Fixes the default locale so that the machine's settings do not matter; 6/1/2024 in TabFile
    // is expected to come out as 1 June, month first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestImportWizard::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(9, 0)));
    prompts = std::make_unique<ScriptedPrompts>();
    main.Assign({TaskRow("existing")});
    wizard = std::make_unique<ImportWizard>(main, *store, *prompts, *clock);
    wizard->show();
}

void TestImportWizard::cleanup()
{
    // The next init replaces the store, clock and prompts one after the other, so the wizard built
    // with them has to be gone by then.
    wizard.reset();
}

QString TestImportWizard::Page() const
{
    return FindWidget<QStackedWidget>(wizard.get(), "Notebook")->currentWidget()->objectName();
}

void TestImportWizard::Next()
{
    // A click on a disabled button does nothing, so the check reports that case here instead of
    // leaving it to a later page check.
    auto* next = W<QPushButton>("btnNext");
    QVERIFY(next->isEnabled());
    next->click();
}

QString TestImportWizard::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = env->Path(name);
    TestEnv::WriteFile(path, bytes);
    return path;
}

void TestImportWizard::OpenColumns(const QByteArray& bytes, int first)
{
    W<QLineEdit>("fe")->setText(WriteFile("import.txt", bytes));
    Next();
    QCOMPARE(Page(), QString("grid"));
    // Rows are counted from 1 with the heading line included: for TabFile, 2 means the line of
    // `first`.
    W<QSpinBox>("se")->setValue(first);
    Next();
    QCOMPARE(Page(), QString("columns"));
}

void TestImportWizard::startPageNeedsFileAndDelimiter_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("delimiter");
    // Either condition alone keeps the wizard on the start page: a listed delimiter without a
    // file, or an existing file with a delimiter typed in. Both give the same message.
    QTest::newRow("no file") << false << "TAB";
    QTest::newRow("typed delimiter") << true << ",";
}

void TestImportWizard::startPageNeedsFileAndDelimiter()
{
    QFETCH(bool, withFile);
    QFETCH(QString, delimiter);
    if (withFile)
        W<QLineEdit>("fe")->setText(WriteFile("import.txt", TabFile));
    W<QComboBox>("cbDelimiter")->setEditText(delimiter);
    Next();
    QCOMPARE(prompts->messages, QStringList{MessageText(msg::ChooseImportFile)});
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Warning});
    QCOMPARE(Page(), QString("start"));
    QVERIFY(!W<QPushButton>("btnBack")->isEnabled());
}

void TestImportWizard::unreadableFileStaysOnStart()
{
    W<QLineEdit>("fe")->setText(env->Path("missing.txt"));
    Next();
    QCOMPARE(prompts->messages.size(), 1);
    QVERIFY(prompts->messages[0].startsWith(MessageText(msg::ImportFileNotRead)));
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Error});
    QCOMPARE(Page(), QString("start"));
}

void TestImportWizard::pairsColumnsAndImports()
{
    W<QLineEdit>("fe")->setText(WriteFile("import.txt", TabFile));
    QCOMPARE(W<QComboBox>("cbDelimiter")->currentText(), QString("TAB"));
    Next();
    QCOMPARE(Page(), QString("grid"));
    QVERIFY(W<QPushButton>("btnBack")->isEnabled());
    // The preview shows the whole file: line 1 as headings, the other lines as rows.
    QAbstractItemModel* preview = W<QTableView>("Grid")->model();
    QCOMPARE(preview->rowCount(), 2);
    QCOMPARE(preview->columnCount(), 3);
    QCOMPARE(preview->headerData(0, Qt::Horizontal).toString(), QString("Subject"));
    QCOMPARE(preview->index(1, 2).data().toString(), QString("100"));
    W<QSpinBox>("se")->setValue(2);
    Next();

    auto* source = W<QListWidget>("Source");
    auto* list = W<QListWidget>("List");
    auto* match = W<QListWidget>("match");
    QCOMPARE(Entries(list), QStringList({"0 - Subject", "1 - Due", "2 - Percent"}));
    QCOMPARE(Entries(source), QStringList({"Done?", "Task name", "Due date", "Project", "Assignee",
                                           "Priority", "Attached file", "Notes"}));
    Pick(source, "Task name");
    Pick(list, "0 - Subject");
    W<QPushButton>("btnMatch")->click();
    QCOMPARE(Entries(match), QStringList{"0 - Subject >> Task name"});
    QVERIFY(!Entries(source).contains("Task name"));
    QCOMPARE(Entries(list), QStringList({"1 - Due", "2 - Percent"}));
    // Nothing is chosen for the next pair until the user chooses it.
    QVERIFY(source->selectedItems().isEmpty() && list->selectedItems().isEmpty());
    // With nothing selected the click must add no pair, so the count stays at 1.
    W<QPushButton>("btnMatch")->click();
    QCOMPARE(match->count(), 1);
    Pick(source, "Due date");
    Pick(list, "1 - Due");
    W<QPushButton>("btnMatch")->click();
    Pick(source, "Done?");
    Pick(list, "2 - Percent");
    W<QPushButton>("btnMatch")->click();

    // unMatch puts both entries at the end of their lists.
    Pick(match, "1 - Due >> Due date");
    W<QPushButton>("btnUnMatch")->click();
    QCOMPARE(Entries(source).last(), QString("Due date"));
    QCOMPARE(Entries(list), QStringList{"1 - Due"});
    Pick(source, "Due date");
    Pick(list, "1 - Due");
    W<QPushButton>("btnMatch")->click();
    // Leaving the columns page runs the import itself. After that there is nothing to go back to
    // or cancel, hence the two disabled buttons on Finish.
    Next();

    QCOMPARE(Page(), QString("Finish"));
    QCOMPARE(W<QPushButton>("btnNext")->text(), MessageText(msg::FinishButton));
    QVERIFY(!W<QPushButton>("btnBack")->isEnabled());
    QVERIFY(!W<QPushButton>("btnCancel")->isEnabled());
    QCOMPARE(wizard->Imported().tasks, 2);
    QVERIFY(W<QLabel>("lblSummary")->text().contains(MessageText(msg::TasksImported) + "2"));
    // Imported tasks go in at the top one after the other, so the file's order comes out reversed:
    // row 0 is `second`, row 1 is `first`, and the task from init is last.
    QCOMPARE(Names(wizard->Result()), QStringList({"second", "first", "existing"}));
    // The wizard hands the table back; the table handed in is the caller's to change.
    QCOMPARE(Names(main), QStringList{"existing"});
    QCOMPARE(wizard->Result().Cell(TaskField::Due, 1),
             FormatDayNumber(DateToDay(QDate(2024, 6, 1))));
    // The column paired with "Done?" lands in Completion. 0.5 is taken as a fraction and becomes
    // 50, while 100 is already a percentage and stays 100.
    QCOMPARE(wizard->Result().Cell(TaskField::Completion, 1), QString("50"));
    QCOMPARE(wizard->Result().Cell(TaskField::Completion, 0), QString("100"));
    Next();
    QVERIFY(!wizard->isVisible());
}

void TestImportWizard::backAndForwardRefillsTheColumns()
{
    OpenColumns(TabFile, 2);
    Pick(W<QListWidget>("Source"), "Task name");
    Pick(W<QListWidget>("List"), "0 - Subject");
    W<QPushButton>("btnMatch")->click();
    W<QPushButton>("btnBack")->click();
    QCOMPARE(Page(), QString("grid"));
    Next();
    // Every file column again, the paired one too; the pair stays.
    QCOMPARE(Entries(W<QListWidget>("List")),
             QStringList({"0 - Subject", "1 - Due", "2 - Percent"}));
    QCOMPARE(Entries(W<QListWidget>("match")), QStringList{"0 - Subject >> Task name"});
    // The same column may go to a second field.
    Pick(W<QListWidget>("Source"), "Notes");
    Pick(W<QListWidget>("List"), "0 - Subject");
    W<QPushButton>("btnMatch")->click();
    W<QPushButton>("btnBack")->click();
    W<QPushButton>("btnBack")->click();
    QCOMPARE(Page(), QString("start"));
    QVERIFY(!W<QPushButton>("btnBack")->isEnabled());
    // Going back as far as the start page keeps the pairs and the first data row 2, so three steps
    // forward are enough to import: start to grid, grid to columns, columns to Finish.
    Next();
    Next();
    Next();
    QCOMPARE(Names(wizard->Result()), QStringList({"second", "first", "existing"}));
    QCOMPARE(wizard->Result().Cell(TaskField::Notes, 0), QString("second"));
}

void TestImportWizard::finishesWithoutImporting_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("pair");
    // TabFile has three lines, so row 4 leaves nothing to read although a pair exists; in the
    // other case the lines are there but no column has a field to go to. Both still reach Finish,
    // with zero rows imported.
    QTest::newRow("first row past the end") << 4 << true;
    QTest::newRow("no pairs") << 1 << false;
}

void TestImportWizard::finishesWithoutImporting()
{
    QFETCH(int, first);
    QFETCH(bool, pair);
    OpenColumns(TabFile, first);
    if (pair) {
        Pick(W<QListWidget>("Source"), "Task name");
        Pick(W<QListWidget>("List"), "0 - Subject");
        W<QPushButton>("btnMatch")->click();
    }
    Next();
    QCOMPARE(Page(), QString("Finish"));
    QCOMPARE(wizard->Imported().rows, 0);
    QCOMPARE(Names(wizard->Result()), QStringList{"existing"});
}

void TestImportWizard::cancelLeavesTheTasks()
{
    OpenColumns(TabFile, 1);
    Pick(W<QListWidget>("Source"), "Task name");
    Pick(W<QListWidget>("List"), "0 - Subject");
    W<QPushButton>("btnMatch")->click();
    W<QPushButton>("btnCancel")->click();
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->Imported().rows, 0);
    QCOMPARE(Names(wizard->Result()), QStringList{"existing"});
}

void TestImportWizard::semicolonFileWithQuotes()
{
    // Entry 1 splits at semicolons. It has to be chosen before OpenColumns, which leaves the start
    // page. The semicolon inside the quotes belongs to the text, so the second line still has two
    // columns.
    W<QComboBox>("cbDelimiter")->setCurrentIndex(1);
    OpenColumns("Name;Project\r\n\"Call Bob; ask about rent\";Home\r\n", 2);
    QCOMPARE(Entries(W<QListWidget>("List")), QStringList({"0 - Name", "1 - Project"}));
    Pick(W<QListWidget>("Source"), "Task name");
    Pick(W<QListWidget>("List"), "0 - Name");
    W<QPushButton>("btnMatch")->click();
    Next();
    QCOMPARE(Names(wizard->Result()), QStringList({"Call Bob; ask about rent", "existing"}));
}

void TestImportWizard::calendarGoesStraightToFinish()
{
    W<QLineEdit>("fe")->setText(QStringLiteral(TEST_DATA_DIR "/exchange/rules_and_alarms.ics"));
    Next();
    QCOMPARE(Page(), QString("Finish"));
    QCOMPARE(wizard->Imported().tasks, 13);
    // The 13 imported tasks and the one from init make 14 rows. The new ones take rows 0 to 12 in
    // reversed order, so row 12 holds the first task taken from the file.
    QCOMPARE(wizard->Result().RowCount(), 14);
    QCOMPARE(wizard->Result().Cell(TaskField::TaskName, 12),
             QString("Weekly on its weekday"));  // reversed
    const QString summary = W<QLabel>("lblSummary")->text();
    QVERIFY(summary.contains(MessageText(msg::TasksImported) + "13"));
    QVERIFY(summary.contains(MessageText(msg::RulesNotKept) + "2"));
    QVERIFY(summary.contains(MessageText(msg::AlarmsNotKept) + "2"));
    QVERIFY(summary.contains(MessageText(msg::TasksAdded) + "13"));
    QVERIFY(summary.contains(MessageText(msg::EntriesNotKept) + "2"));
    QVERIFY(!W<QPushButton>("btnBack")->isEnabled());
}

// The window reads a calendar as the command line does: the same file again updates its
// tasks, and a calendar nested too deeply is refused with a message, the table untouched.
void TestImportWizard::calendarAgainUpdatesAndDeepNestingIsRefused()
{
    // Plays the part of the calling window. The result must be taken before the new wizard is
    // built, since that one starts from `main`; otherwise the second import would find none of the
    // 13 tasks to update.
    auto Reopen = [this] {
        // The window applies what the wizard hands back before it opens one again.
        if (wizard->ChangedTasks())
            main = wizard->TakeResult();
        wizard = std::make_unique<ImportWizard>(main, *store, *prompts, *clock);
        wizard->show();
    };
    W<QLineEdit>("fe")->setText(QStringLiteral(TEST_DATA_DIR "/exchange/rules_and_alarms.ics"));
    Next();
    QVERIFY(wizard->ChangedTasks());
    const int rows = wizard->Result().RowCount();
    Reopen();
    W<QLineEdit>("fe")->setText(QStringLiteral(TEST_DATA_DIR "/exchange/rules_and_alarms.ics"));
    Next();
    // The second run finds its 13 tasks in the table and updates them, so no row is added, yet it
    // still counts as a change.
    QCOMPARE(wizard->Result().RowCount(), rows);
    QVERIFY(wizard->ChangedTasks());
    QVERIFY(W<QLabel>("lblSummary")->text().contains(MessageText(msg::TasksUpdated) + "13"));

    Reopen();
    const QString deep = env->Path("deep.ics");
    // The calendars are opened one inside the other and none is closed, so the task sits 100000
    // levels down.
    TestEnv::WriteFile(deep, QByteArray("BEGIN:VCALENDAR\r\n").repeated(100000) +
                                 "BEGIN:VTODO\r\nSUMMARY:deep\r\nEND:VTODO\r\n");
    W<QLineEdit>("fe")->setText(deep);
    Next();
    QCOMPARE(Page(), QString("start"));
    // The same prompts object serves all three wizards, so a list of exactly one box also shows
    // that the two imports before raised none.
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Error});
    QVERIFY(prompts->messages.value(0).contains("nested too deeply"));
    QCOMPARE(wizard->Result().RowCount(), rows);
}

void TestImportWizard::runningOutOfMemoryIsToldAndChangesNothing()
{
    OpenColumns(TabFile, 2);
    Pick(W<QListWidget>("Source"), "Task name");
    Pick(W<QListWidget>("List"), "0 - Subject");
    W<QPushButton>("btnMatch")->click();
    const StringTable before = wizard->Result();
    {
        // An allocation that fails at the second task.
        struct Probe {
            Probe()
            {
                // The argument counts tasks from 0: the call with 0 returns, the call with 1
                // throws. One task has been handled by then, so a half-done import must leave no
                // trace in the result.
                SetImportProbe([](int tasks) { tasks < 1 ? void() : throw std::bad_alloc(); });
            }
            // Clearing the probe in the destructor removes it however the block is left; otherwise
            // the second Next below would throw again.
            ~Probe() { SetImportProbe(nullptr); }
        } probe;
        Next();
    }
    QCOMPARE(prompts->messages, QStringList{MessageText(msg::ImportOutOfMemory)});
    QCOMPARE(prompts->kinds, QList<BoxKind>{BoxKind::Error});
    // The wizard stays on the page with the pairs, so the user can try again without choosing
    // anew.
    QCOMPARE(Page(), QString("columns"));
    QCOMPARE(wizard->Imported().rows, 0);
    QVERIFY(wizard->Result().SameRows(before));
    // With memory back, the same choice imports.
    Next();
    QCOMPARE(Page(), QString("Finish"));
    QCOMPARE(Names(wizard->Result()), QStringList({"second", "first", "existing"}));
}

QTEST_MAIN(TestImportWizard)
#include "test_import_wizard.moc"
