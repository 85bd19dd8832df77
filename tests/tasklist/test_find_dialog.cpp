/*
 * Takes the find dialog from a typed text to the place of a result, over the active tasks, the
 * task log and the diary. The tests build a Fixture with a small dataset, start a search through
 * Search, compare the hits through Labels and pick one with GoTo. Hits in tasks and diary go to
 * the callbacks in FindTargets, while a log hit is left in the workspace's LogRowToShow for the
 * log viewer. Refusals and failures are read back from ScriptedPrompts.
 */
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tasklist/ui/find_dialog.h"
#include "tasklist/ui/task_log_dialog.h"
#include "tasklist/view_builder.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_cells.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {
// Two tasks, a log whose file holds blank rows among its entries, two diary days; today is
// 1 March 2000.
struct Fixture {
    // Members are built from top to bottom and destroyed in reverse, so each may use those above
    // it. Moving ws above store or clock would hand it objects that do not exist yet.
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2000, 3, 1), QTime(9, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};
    QList<int> selectedTasks;
    QList<QDate> diaryDays;

    Fixture()
    {
        // DataPath comes before the log is written, because the log's path is derived from the
        // workspace. The log passes through a file and LoadTaskLog, so searches meet it as loading
        // leaves it; tasks and diary are set directly.
        ws.DataPath = env.MakeFolder(QStringLiteral("data"));
        QVERIFY(OpenDatasetLock(ws));
        SetRows(ws.tasks, {TaskRow(QStringLiteral("Buy milk")),
                           TaskRow(QStringLiteral("Milkman")).Notes(QStringLiteral("pay"))});
        ws.Sort.AdvancedSort = false;
        RebuildView(ws, false);
        TestEnv::WriteFile(DataFilePath(ws, DataFile::TaskLog),
                           "250\r\n\r\nFirst entry\t36400\t\t\t36401\r\n\t\t\t\t\t\r\n"
                           "Old milk\t36500\t\t\t36501\r\n");
        QVERIFY(LoadTaskLog(ws, prompts));
        SetRows(ws.diary, {{"2000", "3", "1", EncodeNotesText(QStringLiteral("milk run"))},
                           {"2000", "2", "2", EncodeNotesText(QStringLiteral("rain"))}});
    }
    FindTargets Targets()
    {
        // Both callbacks note their argument and return true for success. They hold a pointer to
        // the fixture, which therefore has to outlive the dialog.
        return {[this](const QDate& d) {
                    diaryDays.append(d);
                    return true;
                },
                [this](int row) {
                    selectedTasks.append(row);
                    return true;
                }};
    }
};

// Goes through the real button, which is disabled once results are shown, so the dialog has to be
// reset or opened again before the next search.
void Search(FindDialog& dialog, const QString& text)
{
    FindWidget<QComboBox>(&dialog, "edFind")->setEditText(text);
    FindWidget<QPushButton>(&dialog, "btnFind")->click();
}

QStringList Labels(const FindDialog& dialog)
{
    QStringList labels;
    for (const SearchHit& hit : dialog.Hits())
        labels.append(SearchSourceLabel(hit.source) + u' ' + hit.column1);
    return labels;
}

// Selects result line `line` and presses "Go to selected result".
void GoTo(FindDialog& dialog, int line)
{
    auto* grid = FindWidget<QTableView>(&dialog, "gridSearch");
    grid->setCurrentIndex(grid->model()->index(line, 0));
    FindWidget<QPushButton>(&dialog, "btnGoto")->click();
}
}  // namespace

class TestFindDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void resetAndTheRadioRule();
    void findChecksAndHistory();
    void resultsAndTheirState();
    void goToEachSource();
    void goToFailures();
    void fromTheLogViewer();
    void logHitSelectsTheSameEntryInTheViewer();
};

void TestFindDialog::initTestCase()
{
    // The hits show dates in the locale's short form, so the expected "3/1/2000" and "2/2/2000"
    // depend on this setting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestFindDialog::resetAndTheRadioRule()
{
    Fixture f;
    f.store.Write(keys::WeekStart, 1);
    FindDialog dialog(f.ws, f.prompts);
    dialog.open();
    QVERIFY(!dialog.Expanded());
    QVERIFY(!FindWidget<QPushButton>(&dialog, "btnGoto")->isEnabled());
    auto* from = FindWidget<QDateEdit>(&dialog, "pckDateFrom");
    auto* days = FindWidget<QSpinBox>(&dialog, "edDays");
    auto* weeks = FindWidget<QSpinBox>(&dialog, "edWeeks");
    QCOMPARE(from->calendarWidget()->firstDayOfWeek(), Qt::Monday);
    // Four-digit years, as the results show dates.
    QCOMPARE(from->text(), ShortDateText(f.ws.Time().Today()));
    QCOMPARE(days->minimum(), 1);
    QCOMPARE(days->maximum(), 10000);
    // No choice that needs one of these fields is active at first. Each radio button then enables
    // its own fields and disables the others.
    QVERIFY(!from->isEnabled() && !days->isEnabled() && !weeks->isEnabled());
    FindWidget<QRadioButton>(&dialog, "rbRange")->click();
    QVERIFY(from->isEnabled() && FindWidget<QDateEdit>(&dialog, "pckDateTo")->isEnabled());
    FindWidget<QRadioButton>(&dialog, "rbLastWeeks")->click();
    QVERIFY(!from->isEnabled() && !days->isEnabled() && weeks->isEnabled());

    // Reset after a search: collapsed, text emptied, the first page, the choices kept.
    weeks->setValue(3);
    FindWidget<QTabWidget>(&dialog, "pcParams")->setCurrentIndex(1);
    Search(dialog, QStringLiteral("milk"));
    // The parameters are locked while results are shown, so weeks is disabled although its radio
    // button is still chosen. Reset enables it again from that choice, with the 3 kept.
    QVERIFY(dialog.Expanded() && !weeks->isEnabled());
    const int expandedHeight = dialog.height();
    FindWidget<QPushButton>(&dialog, "btnReset")->click();
    QVERIFY(!dialog.Expanded());
    QVERIFY(dialog.height() < expandedHeight);
    QCOMPARE(FindWidget<QComboBox>(&dialog, "edFind")->currentText(), QString());
    QCOMPARE(FindWidget<QComboBox>(&dialog, "edFind")->count(), 1);
    QCOMPARE(FindWidget<QTabWidget>(&dialog, "pcParams")->currentIndex(), 0);
    QVERIFY(weeks->isEnabled() && !days->isEnabled());
    QCOMPARE(weeks->value(), 3);
    QVERIFY(!FindWidget<QPushButton>(&dialog, "btnGoto")->isEnabled());
}

void TestFindDialog::findChecksAndHistory()
{
    Fixture f;
    FindDialog dialog(f.ws, f.prompts);
    dialog.open();
    auto* history = FindWidget<QComboBox>(&dialog, "edFind");
    Search(dialog, QString());
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::NothingToFind) + u'\n' +
                                             MessageText(msg::TypeTextToFind)});
    // The empty text still went into the history; nothing was searched.
    QCOMPARE(history->count(), 1);
    QCOMPARE(history->itemText(0), QString());
    QVERIFY(!dialog.Expanded());

    FindWidget<QRadioButton>(&dialog, "rbAll")->click();
    // The start date still stands at today, 1 March 2000, so an end in 1999 lies before it. The
    // check applies even though rbAll is chosen and not the range.
    FindWidget<QDateEdit>(&dialog, "pckDateTo")->setDate(QDate(1999, 1, 1));
    Search(dialog, QStringLiteral("milk"));
    QCOMPARE(f.prompts.messages.last(), MessageText(msg::EndBeforeStart));
    QVERIFY(!dialog.Expanded());
    // A refused text enters the history as well, with the newest on top. The empty text, "milk"
    // and "rain" make up the three entries counted at the end.
    QCOMPARE(history->itemText(0), QStringLiteral("milk"));

    // Enter presses Find.
    FindWidget<QDateEdit>(&dialog, "pckDateTo")->setDate(QDate(2000, 3, 1));
    history->setEditText(QStringLiteral("rain"));
    QTest::keyClick(history, Qt::Key_Return);
    QVERIFY(dialog.Expanded());
    QCOMPARE(Labels(dialog), QStringList{"Diary 2/2/2000"});
    QCOMPARE(history->count(), 3);
}

void TestFindDialog::resultsAndTheirState()
{
    Fixture f;
    FindDialog dialog(f.ws, f.prompts);
    dialog.open();
    Search(dialog, QStringLiteral("MILK"));
    auto* grid = FindWidget<QTableView>(&dialog, "gridSearch");
    // The hits come in the order tasks, log, diary. Without cbCase, "MILK" finds "Milkman" too,
    // and the diary day is found by its note "milk run".
    QCOMPARE(Labels(dialog), (QStringList{"Active tasks Buy milk", "Active tasks Milkman",
                                          "Task Log Old milk", "Diary 3/1/2000"}));
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), MessageText(msg::FoundIn));
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("pay"));
    QCOMPARE(FindWidget<QLabel>(&dialog, "pStatus")->text(), MessageText(msg::MatchesFound) +
                                                                 QStringLiteral("4") +
                                                                 MessageText(msg::MatchesFoundEnd));
    QVERIFY(FindWidget<QPushButton>(&dialog, "btnGoto")->isEnabled());
    QVERIFY(!FindWidget<QPushButton>(&dialog, "btnFind")->isEnabled());
    QVERIFY(!FindWidget<QCheckBox>(&dialog, "cbCase")->isEnabled());

    // cbCase is disabled while results are shown, and click() on a disabled box does nothing, so
    // the reset has to come first.
    FindWidget<QPushButton>(&dialog, "btnReset")->click();
    FindWidget<QCheckBox>(&dialog, "cbCase")->click();
    Search(dialog, QStringLiteral("MILK"));
    QCOMPARE(dialog.Hits().size(), 0);
    // Without hits the model still has one empty line, so its row count cannot tell whether
    // anything was found; Hits() can.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(FindWidget<QLabel>(&dialog, "pStatus")->text(), MessageText(msg::NoMatches));
    QVERIFY(!FindWidget<QPushButton>(&dialog, "btnGoto")->isEnabled());
    // A double click on the empty line does nothing.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 0)).center());
    QVERIFY(dialog.isVisible());
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestFindDialog::goToEachSource()
{
    Fixture f;
    FindDialog dialog(f.ws, f.prompts);
    dialog.SetTargets(f.Targets());
    QList<int> logRows;
    for (int line = 0; line < 4; ++line) {
        dialog.PrepareFromMain();
        dialog.open();
        Search(dialog, QStringLiteral("milk"));
        GoTo(dialog, line);
        QVERIFY(!dialog.isVisible());
        logRows.append(f.ws.LogRowToShow);
    }
    QCOMPARE(f.selectedTasks, (QList<int>{0, 1}));
    QCOMPARE(f.diaryDays, QList<QDate>{QDate(2000, 3, 1)});
    // The log hit is left for the opener (the blank rows above it are gone already); every
    // other go-to clears it.
    QCOMPARE(logRows, (QList<int>{-1, -1, 2, -1}));
    QCOMPARE(f.ws.taskLog.Cell(LogField::TaskName, 2), QStringLiteral("Old milk"));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestFindDialog::goToFailures()
{
    Fixture f;
    FindDialog dialog(f.ws, f.prompts);
    // Both callbacks report failure, so each line has to end in its own message, with the dialog
    // closed all the same.
    dialog.SetTargets({[](const QDate&) { return false; }, [](int) { return false; }});
    const QList<int> messages{msg::TaskNotSelected, msg::TaskNotSelected, msg::LogEntryNotShown,
                              msg::DiaryNotShown};
    for (int line = 0; line < 4; ++line) {
        dialog.open();
        Search(dialog, QStringLiteral("milk"));
        // The log hit is row 2. Cutting the list to one row after the search leaves the hit
        // pointing past the end, which makes it fail without either callback, as a log hit uses
        // neither.
        if (line == 2)
            f.ws.taskLog.SetRowCount(1);  // the hit's row is no row of the list any more
        GoTo(dialog, line);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.prompts.messages.last(), MessageText(messages[line]));
        QCOMPARE(f.ws.LogRowToShow, -1);
        QVERIFY(LoadTaskLog(f.ws, f.prompts));
    }
}

void TestFindDialog::fromTheLogViewer()
{
    Fixture f;
    FindDialog dialog(f.ws, f.prompts);
    // Narrows the search to the log: the boxes for tasks and diary are hidden and their sources
    // left out, although cbActive is still checked, as the end of this test shows.
    dialog.PrepareFromLog();
    dialog.open();
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbActive")->isHidden());
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbDiary")->isHidden());
    Search(dialog, QStringLiteral("milk"));
    QCOMPARE(Labels(dialog), QStringList{"Task Log Old milk"});
    dialog.reject();

    // "Task Log" keeps its state between uses: unchecked, nothing is found.
    dialog.open();
    FindWidget<QCheckBox>(&dialog, "cbLog")->click();
    Search(dialog, QStringLiteral("milk"));
    QVERIFY(dialog.Hits().isEmpty());
    dialog.reject();
    dialog.PrepareFromMain();
    dialog.open();
    QVERIFY(!FindWidget<QCheckBox>(&dialog, "cbLog")->isChecked());
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbActive")->isChecked());
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbDiary")->isVisibleTo(&dialog));
}

void TestFindDialog::logHitSelectsTheSameEntryInTheViewer()
{
    Fixture f;
    TaskLogDialog viewer(f.ws, f.prompts);
    FindDialog dialog(f.ws, f.prompts);
    // The hook runs during the click on the viewer's btnSearch. The find dialog leaves its hit in
    // LogRowToShow, and the viewer has selected that entry by the time the click returns.
    viewer.SetFindHook([&] {
        dialog.PrepareFromLog();
        dialog.open();
        Search(dialog, QStringLiteral("old"));
        GoTo(dialog, 0);
    });
    // Opened from the main window: the log as loaded at start-up, blank rows and all.
    dialog.open();
    Search(dialog, QStringLiteral("old"));
    GoTo(dialog, 0);
    viewer.open();
    // SelectedLogRow is used as a row of the task log, not of the grid. Comparing the name shows
    // that it is the same entry even if row numbers have moved.
    QCOMPARE(f.ws.taskLog.Cell(LogField::TaskName, viewer.SelectedLogRow()),
             QStringLiteral("Old milk"));
    // From the viewer's own Find button.
    f.ws.LogRowToShow = -1;
    FindWidget<QTableView>(&viewer, "LogGrid")->selectRow(0);
    FindWidget<QPushButton>(&viewer, "btnSearch")->click();
    QCOMPARE(f.ws.taskLog.Cell(LogField::TaskName, viewer.SelectedLogRow()),
             QStringLiteral("Old milk"));
}

QTEST_MAIN(TestFindDialog)
#include "test_find_dialog.moc"
