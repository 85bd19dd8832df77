/*
 * Works the filter and sort dialogs through their widgets, as a user would, and checks which tasks
 * the view shows afterwards. For each test function init builds a new environment, store, clock
 * and workspace with four tasks, and cleanup takes them down. A dialog's choice reaches the
 * workspace through ApplyFilterChoice or ApplySortSetup, and Shown then rebuilds the view. The
 * filter dialog keeps its last state in the settings store, so a second one in the same test
 * starts from what the first one left.
 */
#include "base/language.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tasklist/ui/filter_dialog.h"
#include "tasklist/ui/sort_dialog.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_commands.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {
const QDate Today(2024, 6, 12);

QStringList CheckedItems(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            names.append(list->item(i)->text());
    }
    return names;
}

// Sets the item directly, which works in a disabled list too. If the name is not found exactly
// once, QCOMPARE returns from this helper before first() is reached, but the calling test goes on.
void Check(QListWidget* list, const QString& name)
{
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}
}  // namespace

class TestFilterSortDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void filterDialogFiltersTheView();
    void firstOpeningCaresForNoNames();
    void filterDialogShowsItsLastChoice();
    void filterDialogMasksAndReset();
    void sortDialogSortsTheView();
    void sortDialogRefusesTheSameKeyTwice();

private:
    QStringList Shown();

    // The store uses the environment's file and the workspace uses store and clock, so they are
    // created in this order and released in reverse.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<Workspace> ws;
};

void TestFilterSortDialogs::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(9, 0)));
    ws = std::make_unique<Workspace>(*store, *clock);
    ws->Projects.Assign({"Home", "Home office", "Work"});
    ws->Assignees.Assign({"Ann", "Bob"});
    // The tasks differ where the filters look: "c work" is three days overdue, "b office" has no
    // due date, and "d none" has neither project nor assignee. Their first letters make the order
    // by name predictable.
    FillTasks(ws->tasks,
              {TaskRow("a home").Project("Home").Assignee("Ann").Due(Today).Priority("2"),
               TaskRow("b office").Project("Home office").Assignee("Bob").Priority("1"),
               TaskRow("c work").Project("Work").Assignee("Ann").Due(Today.addDays(-3)),
               TaskRow("d none").Due(Today.addDays(1)).Priority("1")});
    ws->Sort.AdvancedSort = false;
    ws->Sort.SortColumn = ColumnKind::TaskName;
}

void TestFilterSortDialogs::cleanup()
{
    ws.reset();
    clock.reset();
    store.reset();
    env.reset();
}

// Rebuilds first, since a changed filter or sort does not show in the old view. A view without
// tasks gives an empty list.
QStringList TestFilterSortDialogs::Shown()
{
    RebuildView(*ws, false);
    return ViewTaskCount(ws->view) ? Names(ws->view) : QStringList();
}

void TestFilterSortDialogs::filterDialogFiltersTheView()
{
    FilterDialog dialog(*store, ws->Projects.Names(), ws->Assignees.Names());
    dialog.open();
    auto* projects = FindWidget<QListWidget>(&dialog, "clProjects");
    QCOMPARE(projects->count(), 3);
    FindWidget<QCheckBox>(&dialog, "cbProject")->click();  // the projects count
    QVERIFY(projects->isEnabled());
    Check(projects, QStringLiteral("Home"));
    Check(projects, QStringLiteral("Work"));
    auto* assignees = FindWidget<QCheckBox>(&dialog, "cbAssignee");
    assignees->click();
    assignees->click();  // don't care again
    QVERIFY(!FindWidget<QListWidget>(&dialog, "clAssignees")->isEnabled());
    QVERIFY(!FindWidget<QLineEdit>(&dialog, "edMaskAssignee")->isEnabled());
    FindWidget<QRadioButton>(&dialog, "rgDate2")->click();  // today, overdue included
    FindWidget<QPushButton>(&dialog, "btnOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const ViewCommandEffect e = ApplyFilterChoice(*ws, dialog.Choice());
    // "a home" is due today and "c work" is overdue, and both have a checked project. "b office"
    // and "d none" fail on the project and on the date.
    QCOMPARE(Shown(), (QStringList{"a home", "c work"}));
    QCOMPARE(*e.projectPanel, MessageText(201));
    QCOMPARE(*e.assigneePanel, MessageText(200));

    // OK with nothing checked and "Don't care" off: the tasks without a project.
    FilterDialog none(*store, ws->Projects.Names(), ws->Assignees.Names());
    none.open();
    // The dialog starts from the stored choice, so btnClear is needed to uncheck Home and Work and
    // to drop the limit of today, which would hide "d none", due tomorrow.
    FindWidget<QPushButton>(&none, "btnClear")->click();
    FindWidget<QPushButton>(&none, "btnOK")->click();
    ApplyFilterChoice(*ws, none.Choice());
    QCOMPARE(Shown(), QStringList{"d none"});
    // Nothing checked becomes one empty name, which matches the tasks without a project. A list
    // without any name would be no filter.
    QCOMPARE(ws->Filter.ProjectFilter.Names(), QStringList{QString()});
    QCOMPARE(ws->Filter.AssigneeFilter.Names(), QStringList{QString()});
}

void TestFilterSortDialogs::firstOpeningCaresForNoNames()
{
    // Nothing stored yet: only the deadline chosen filters, whatever the names.
    FilterDialog dialog(*store, ws->Projects.Names(), ws->Assignees.Names());
    dialog.open();
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbProject")->isChecked());
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbAssignee")->isChecked());
    QVERIFY(!FindWidget<QListWidget>(&dialog, "clProjects")->isEnabled());
    QVERIFY(!FindWidget<QLineEdit>(&dialog, "edMaskAssignee")->isEnabled());
    FindWidget<QRadioButton>(&dialog, "rgDate4")->click();  // this week
    FindWidget<QPushButton>(&dialog, "btnOK")->click();
    const ViewCommandEffect e = ApplyFilterChoice(*ws, dialog.Choice());
    // Only "b office" drops out, as it has no due date. Texts 199 and 200 are the panels' texts
    // when neither projects nor assignees are filtered.
    QCOMPARE(Shown(), (QStringList{"a home", "c work", "d none"}));
    QCOMPARE(*e.projectPanel, MessageText(199));
    QCOMPARE(*e.assigneePanel, MessageText(200));
}

void TestFilterSortDialogs::filterDialogShowsItsLastChoice()
{
    {
        // This dialog is destroyed at the end of the block, before the second one is built, so its
        // state can only travel through the store.
        FilterDialog dialog(*store, ws->Projects.Names(), ws->Assignees.Names());
        dialog.open();
        // The projects are still at "Don't care" here. Their checks are remembered all the same
        // and come back below in a disabled list.
        Check(FindWidget<QListWidget>(&dialog, "clProjects"), QStringLiteral("Home office"));
        Check(FindWidget<QListWidget>(&dialog, "clAssignees"), QStringLiteral("Bob"));
        FindWidget<QCheckBox>(&dialog, "cbAssignee")->click();  // the assignees count
        FindWidget<QRadioButton>(&dialog, "rgDate6")->click();
        FindWidget<QPushButton>(&dialog, "btnCancel")->click();  // kept all the same
    }
    // Not the current filter: what the dialog showed last time, names no longer listed dropped.
    ShowProject(*ws, QStringLiteral("Work"));
    FilterDialog dialog(*store, {"Home", "Home office"}, ws->Assignees.Names());
    dialog.open();
    QCOMPARE(CheckedItems(FindWidget<QListWidget>(&dialog, "clProjects")),
             QStringList{"Home office"});
    QCOMPARE(CheckedItems(FindWidget<QListWidget>(&dialog, "clAssignees")), QStringList{"Bob"});
    QVERIFY(FindWidget<QCheckBox>(&dialog, "cbProject")->isChecked());
    QVERIFY(!FindWidget<QListWidget>(&dialog, "clProjects")->isEnabled());
    QVERIFY(!FindWidget<QCheckBox>(&dialog, "cbAssignee")->isChecked());
    QVERIFY(FindWidget<QListWidget>(&dialog, "clAssignees")->isEnabled());
    QVERIFY(FindWidget<QRadioButton>(&dialog, "rgDate6")->isChecked());
    const FilterChoice choice = dialog.Choice();
    QVERIFY(choice.projectDontCare);
    QVERIFY(!choice.assigneeDontCare);
    QCOMPARE(choice.deadline, 6);
}

// A mask replaces the checks in its list instead of adding to them: "HOME*" unchecks Work and
// checks both names that begin with Home, whatever the case. Without a star the whole name has to
// match, so "home" leaves out "Home office".
void TestFilterSortDialogs::filterDialogMasksAndReset()
{
    FilterDialog dialog(*store, ws->Projects.Names(), ws->Assignees.Names());
    dialog.open();
    auto* mask = FindWidget<QLineEdit>(&dialog, "edMaskProject");
    auto* projects = FindWidget<QListWidget>(&dialog, "clProjects");
    FindWidget<QCheckBox>(&dialog, "cbProject")->click();  // the names count
    FindWidget<QCheckBox>(&dialog, "cbAssignee")->click();
    Check(projects, QStringLiteral("Work"));
    mask->setText(QStringLiteral("HOME*"));
    // Enter in the mask box applies the mask and leaves the dialog open.
    QTest::keyClick(mask, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(CheckedItems(projects), (QStringList{"Home", "Home office"}));
    mask->setText(QStringLiteral("home"));
    FindWidget<QToolButton>(&dialog, "btnApplyPrj")->click();
    QCOMPARE(CheckedItems(projects), QStringList{"Home"});
    mask->clear();
    FindWidget<QToolButton>(&dialog, "btnApplyPrj")->click();  // an empty mask changes nothing
    QCOMPARE(CheckedItems(projects), QStringList{"Home"});
    FindWidget<QLineEdit>(&dialog, "edMaskAssignee")->setText(QStringLiteral("*"));
    FindWidget<QToolButton>(&dialog, "btnApplyAss")->click();
    QCOMPARE(CheckedItems(FindWidget<QListWidget>(&dialog, "clAssignees")),
             (QStringList{"Ann", "Bob"}));

    // Gives the reset something to undo: "Don't care" on again and another deadline. btnClear
    // unchecks the names, turns "Don't care" off and returns to rgDate0, but leaves the mask text
    // alone.
    mask->setText(QStringLiteral("kept"));
    FindWidget<QCheckBox>(&dialog, "cbProject")->click();
    auto* tomorrow = FindWidget<QRadioButton>(&dialog, "rgDate3");
    QCOMPARE(tomorrow->text(), QStringLiteral("Tomorrow"));
    tomorrow->click();
    FindWidget<QPushButton>(&dialog, "btnClear")->click();
    QCOMPARE(CheckedItems(projects), QStringList{});
    QCOMPARE(CheckedItems(FindWidget<QListWidget>(&dialog, "clAssignees")), QStringList{});
    QVERIFY(!FindWidget<QCheckBox>(&dialog, "cbProject")->isChecked());
    QVERIFY(projects->isEnabled() && mask->isEnabled());
    QCOMPARE(mask->text(), QStringLiteral("kept"));
    QVERIFY(FindWidget<QRadioButton>(&dialog, "rgDate0")->isChecked());
}

void TestFilterSortDialogs::sortDialogSortsTheView()
{
    ScriptedPrompts prompts;
    ws->Sort.Keys[0] = ColumnKind::Priority;
    ws->Sort.Keys[1] = static_cast<ColumnKind>(9);  // no such kind: shown as none
    ws->Sort.Keys[2] = ColumnKind::DueDate;
    ws->Sort.Ascending[0] = false;
    SortDialog dialog(*store, ws->Sort, prompts);
    dialog.open();
    auto* prim = FindWidget<QComboBox>(&dialog, "cbPrimKey");
    auto* sec = FindWidget<QComboBox>(&dialog, "cbSecKey");
    auto* ter = FindWidget<QComboBox>(&dialog, "cbTerKey");
    QCOMPARE(prim->currentIndex(), 5);
    QCOMPARE(sec->currentIndex(), 0);
    // The third key shows the due date although the second is none: opening the dialog does not
    // run the cascade, only a change in a box does.
    QCOMPARE(ter->currentIndex(), 3);
    QCOMPARE(FindWidget<QComboBox>(&dialog, "cbPrimDir")->currentIndex(), 1);

    // The cascade while choosing: no secondary key, no tertiary key.
    sec->setCurrentIndex(2);
    sec->setCurrentIndex(0);
    QCOMPARE(ter->currentIndex(), 0);
    prim->setCurrentIndex(4);  // project
    sec->setCurrentIndex(5);   // priority
    ter->setCurrentIndex(2);   // task name
    FindWidget<QComboBox>(&dialog, "cbPrimDir")->setCurrentIndex(0);
    FindWidget<QComboBox>(&dialog, "cbSecDir")->setCurrentIndex(1);
    FindWidget<QPushButton>(&dialog, "btnSort")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QList<ColumnKind>(dialog.Keys(), dialog.Keys() + 3),
             (QList<ColumnKind>{ColumnKind::Project, ColumnKind::Priority, ColumnKind::TaskName}));
    // Direction 0 means ascending and 1 descending; the third direction was not touched and stays
    // true.
    QCOMPARE(QList<bool>(dialog.Ascending(), dialog.Ascending() + 3),
             (QList<bool>{true, false, true}));
    ApplySortSetup(*ws, prompts, dialog.Keys(), dialog.Ascending());
    QVERIFY(prompts.messages.isEmpty());
    // The projects run Home, Home office, Work, and the task without a project comes last although
    // the order is ascending.
    QCOMPARE(Shown(), (QStringList{"a home", "b office", "c work", "d none"}));

    // Primary key none: the other two follow, and the sort is refused at once.
    SortDialog none(*store, ws->Sort, prompts);
    none.open();
    FindWidget<QComboBox>(&none, "cbPrimKey")->setCurrentIndex(0);
    QCOMPARE(FindWidget<QComboBox>(&none, "cbSecKey")->currentIndex(), 0);
    QCOMPARE(FindWidget<QComboBox>(&none, "cbTerKey")->currentIndex(), 0);
    FindWidget<QPushButton>(&none, "btnSort")->click();
    ApplySortSetup(*ws, prompts, none.Keys(), none.Ascending());
    // There is exactly one prompt for the whole attempt, its two texts joined by a line break. The
    // view then has no sort key and lists the tasks from the last to the first.
    QCOMPARE(prompts.messages, QStringList{MessageText(266) + "\n" + MessageText(267)});
    QCOMPARE(Shown(), (QStringList{"d none", "c work", "b office", "a home"}));  // filter order
}

void TestFilterSortDialogs::sortDialogRefusesTheSameKeyTwice()
{
    ScriptedPrompts prompts;
    SortDialog dialog(*store, ws->Sort, prompts);
    dialog.open();
    FindWidget<QComboBox>(&dialog, "cbPrimKey")->setCurrentIndex(4);
    FindWidget<QComboBox>(&dialog, "cbSecKey")->setCurrentIndex(2);
    // The second key has to be set before this one, since none in the second box would clear the
    // third. The repeated key is the first and third, which comparing neighbours alone would not
    // find.
    FindWidget<QComboBox>(&dialog, "cbTerKey")->setCurrentIndex(4);
    FindWidget<QPushButton>(&dialog, "btnSort")->click();
    QCOMPARE(prompts.messages, QStringList{MessageText(715)});
    QCOMPARE(prompts.kinds, QList<BoxKind>{BoxKind::Warning});
    QVERIFY(dialog.isVisible());
    FindWidget<QPushButton>(&dialog, "btnCancel")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.Keys()[0], NoSortKey);  // nothing handed back
}

// This main creates the QApplication that widgets need. The dialogs are shown with open(), which
// returns at once, so a test can go on clicking; exec() would block until the dialog closed.
QTEST_MAIN(TestFilterSortDialogs)
#include "test_filter_sort_dialogs.moc"
