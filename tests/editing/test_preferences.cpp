/*
 * Presses the buttons of the options dialog and the name entry dialog and checks what reaches the
 * lists, the data files, the settings and the tasks. A fixture first writes the files and fills
 * the task table; the options dialog is then built on that workspace, and its nested name dialog
 * is answered from a queue of names. Renames and deletions are collected as name edits, and the
 * tasks change when a test hands those edits to the task store. OK writes changed lists and
 * defaults, whereas Cancel leaves the project file alone but keeps the edits.
 */
#include "base/language.h"
#include "editing/ui/name_entry_dialog.h"
#include "platform/time_source.h"
#include "preferences/ui/options_dialog.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
// Out of order and with two spellings of one name, so that loading has something to do: the dialog
// lists Alpha and beta, sorted without regard to case, and the later alpha is dropped as a
// duplicate.
const QByteArray ProjectsFile = "beta\r\nAlpha\r\nalpha\r\n";

// Members are constructed in the order they are declared, and that order matters: the store needs
// the path from env, the workspace takes the store and the clock, and the prompts take the store.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};
    QStringList names;  // the answers of the name entry dialog, in order ("" = Cancel)
    QStringList captions;

    // Two tasks belong to Alpha, one to beta, one to alpha2, which merely starts like Alpha, and
    // the last has no project. The edits in the tests are counted against this mix.
    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        TestEnv::WriteFile(DataFilePath(ws, DataFile::Projects), ProjectsFile);
        TestEnv::WriteFile(DataFilePath(ws, DataFile::Assignees), "Ann\r\n");
        const char* tasks[][2] = {
            {"a1", "Alpha"}, {"b1", "beta"}, {"a2", "Alpha"}, {"x", "alpha2"}, {"none", ""}};
        for (int i = 0; i < 5; ++i) {
            // The table already has one blank row, so the first task fills it and four rows are
            // appended for the others.
            if (i > 0)
                ws.tasks.AppendRow({});
            ws.tasks.SetCell(TaskField::TaskName, i, QString::fromLatin1(tasks[i][0]));
            ws.tasks.SetCell(TaskField::Project, i, QString::fromLatin1(tasks[i][1]));
        }
    }
    void Prepare(OptionsDialog& options)
    {
        // Takes the place of running a nested dialog modally, which would block the test. The
        // lambda reads the queue through this, so names may be filled after Prepare, and the
        // fixture must outlive the options dialog.
        options.SetDialogRunner([this](QDialog& d) {
            auto* entry = qobject_cast<NameEntryDialog*>(&d);
            if (!entry || names.isEmpty())
                return int(QDialog::Rejected);
            // The caption is noted before the answer is looked at, so a cancelled dialog leaves
            // one too, while an empty queue rejects without a caption.
            captions.append(entry->windowTitle());
            const QString name = names.takeFirst();
            if (name.isEmpty())
                return int(QDialog::Rejected);
            // Fills the field and reports Accepted without pressing OK, so the refusal of an empty
            // name behind that button plays no part here.
            FindWidget<QLineEdit>(entry, "editName")->setText(name);
            return int(QDialog::Accepted);
        });
    }
    QStringList Tasks() const
    {
        QStringList out;
        for (int r = 0; r < ws.tasks.RowCount(); ++r)
            out.append(ws.tasks.Cell(TaskField::TaskName, r) + u'/' +
                       ws.tasks.Cell(TaskField::Project, r));
        return out;
    }
};

// Matches the whole text with its case, so Alpha does not find alpha2. When nothing matches,
// QVERIFY returns from this helper alone and the calling test runs on.
void Select(QListWidget* list, const QString& name)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    list->setCurrentItem(found.first());
}

void Click(QWidget* form, const char* button)
{
    FindWidget<QPushButton>(form, button)->click();
}
}  // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheProjectsPage();
    void newRenameDeleteSurviveCancel();
    void okWritesTheListsAndTheDefaults();
    void refusals_data();
    void refusals();
    void ticksAreRadioStyle();
    void unchangedListsAreNotWritten();
    void nameDialogRefusesAnEmptyName();
    void pastedNamesAreCleanedBeforeTheyReachListsAndTasks();
};

void TestPreferences::opensOnTheProjectsPage()
{
    Fixture f;
    OptionsDialog options(f.ws, f.prompts);
    options.ShowPage(QStringLiteral("tsProject"));
    auto* pages = FindWidget<QTabWidget>(&options, "pcOptions");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsProject"));
    QCOMPARE(Items(FindWidget<QListWidget>(&options, "lbProject")), (QStringList{"Alpha", "beta"}));
    QVERIFY(!options.ProjectsChanged());
    QVERIFY(!options.AssigneesChanged());
}

void TestPreferences::newRenameDeleteSurviveCancel()
{
    Fixture f;
    OptionsDialog options(f.ws, f.prompts);
    f.Prepare(options);
    auto* list = FindWidget<QListWidget>(&options, "lbProject");
    // The queue is used up in click order: New takes Gamma, Rename takes Delta. Delete asks
    // through the prompts instead, so its Yes is queued there.
    f.names = QStringList{"Gamma", "Delta"};
    Click(&options, "btnNewProject");
    Select(list, QStringLiteral("beta"));
    Click(&options, "btnRenameProject");
    Select(list, QStringLiteral("Alpha"));
    f.prompts.QueueAnswer(Answer::Yes);
    Click(&options, "btnDeleteProject");
    QCOMPARE(f.captions, (QStringList{MessageText(951) + MessageText(388),
                                      MessageText(951) + MessageText(382)}));
    QCOMPARE(f.prompts.messages.value(0), MessageText(376) + MessageText(952) + u'?' + u'\n' +
                                              MessageText(377) + MessageText(952) +
                                              MessageText(378));
    QCOMPARE(Items(list), (QStringList{"Delta", "Gamma"}));
    // CurrentName leads from a name as it was before the edits to what it is called now; a deleted
    // name gives an empty string.
    QCOMPARE(options.CurrentName(TaskField::Project, QStringLiteral("beta")),
             QStringLiteral("Delta"));
    QCOMPARE(options.CurrentName(TaskField::Project, QStringLiteral("Alpha")), QString());
    // The tasks wait for the dialog to close; the edits come back in their order.
    const QStringList before{"a1/Alpha", "b1/beta", "a2/Alpha", "x/alpha2", "none/"};
    QCOMPARE(f.Tasks(), before);
    // Adding Gamma leaves no edit. An edit pairs an old name with a new one, and an empty new name
    // stands for a deletion.
    const std::vector<NameEdit> edits{
        {TaskField::Project, QStringLiteral("beta"), QStringLiteral("Delta")},
        {TaskField::Project, QStringLiteral("Alpha"), QString()}};
    QVERIFY(options.NameEdits() == edits);

    // Cancel keeps them: applied as the dialog closes, exact names only ("alpha2" stays), and
    // the kept row follows.
    FindWidget<QPushButton>(&options, "btnCancel")->click();
    QCOMPARE(TestEnv::ReadFile(DataFilePath(f.ws, DataFile::Projects)), ProjectsFile);
    QVERIFY(options.NameEdits() == edits);
    QList<int> announced;
    connect(&f.ws.taskStore, &TaskStore::changed,
            [&announced](const TaskChange& change) { announced.append(int(change.kind)); });
    // Row 4 is the task without a project. Deleting a1 and a2, at rows 0 and 2, moves it up to row
    // 2. The count of 3 is the renamed b1 plus those two deleted tasks.
    int tracked = 4;
    QCOMPARE(f.ws.taskStore.ApplyNameEdits(options.NameEdits(), &tracked), 3);
    QCOMPARE(f.Tasks(), (QStringList{"b1/Delta", "x/alpha2", "none/"}));
    QCOMPARE(tracked, 2);
    // Two edits that touch three tasks are announced as one change.
    QCOMPARE(announced, QList<int>{int(TaskChangeKind::NamesChanged)});
}

void TestPreferences::okWritesTheListsAndTheDefaults()
{
    Fixture f;
    {
        // The inner block destroys the dialog before anything is read back, so the checks below
        // see what was stored and not the state of a live dialog.
        OptionsDialog options(f.ws, f.prompts);
        f.Prepare(options);
        f.names = QStringList{"Gamma", "Bob"};
        Click(&options, "btnNewProject");
        Click(&options, "btnNewAssignee");
        auto* list = FindWidget<QListWidget>(&options, "lbProject");
        list->findItems(QStringLiteral("Gamma"), Qt::MatchExactly)
            .first()
            ->setCheckState(Qt::Checked);
        FindWidget<QCheckBox>(&options, "cbNoDefProject")->setChecked(false);
        // open() shows the dialog and returns at once, unlike exec(), so the test can go on to
        // press OK.
        options.open();
        Click(&options, "btnOK");
        QCOMPARE(options.result(), int(QDialog::Accepted));
    }
    NameList projects, assignees;
    QVERIFY(ReadNameListFile(DataFilePath(f.ws, DataFile::Projects), projects));
    QVERIFY(ReadNameListFile(DataFilePath(f.ws, DataFile::Assignees), assignees));
    QCOMPARE(projects.Names(), (QStringList{"Alpha", "beta", "Gamma"}));
    QCOMPARE(assignees.Names(), (QStringList{"Ann", "Bob"}));
    // The default is stored as a row index in the sorted list: Alpha 0, beta 1, Gamma 2. No
    // default assignee was ticked, which is kept as -1 while the no-default setting stays on.
    QCOMPARE(f.store.Read(keys::DefaultProject), 2);
    QVERIFY(!f.store.Read(keys::NoDefProject));
    QCOMPARE(f.store.Read(keys::DefaultAssignee), -1);
    QVERIFY(f.store.Read(keys::NoDefAssignee));

    // Opened again, the tick is where OK left it.
    OptionsDialog again(f.ws, f.prompts);
    QCOMPARE(Items(FindWidget<QListWidget>(&again, "lbProject")),
             (QStringList{"Alpha", "beta", "Gamma*"}));
}

void TestPreferences::refusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("selected");  // empty: nothing selected
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // ALPHA clashes with Alpha because case does not make a new name; the message repeats the text
    // as it was typed.
    QTest::newRow("new name already there in other case")
        << "btnNewProject"
        << ""
        << "ALPHA" << QString("ALPHA" + MessageText(389));
    QTest::newRow("rename to its own name")
        << "btnRenameProject"
        << "beta"
        << "beta" << QString("beta" + MessageText(383) + u'\n' + MessageText(384));
    // In this row and the next the missing selection is what gets refused. The queued empty name
    // would mean Cancel if the name dialog did come up.
    QTest::newRow("rename without a selection")
        << "btnRenameProject"
        << ""
        << ""
        << QString(MessageText(385) + u'\n' + MessageText(386) + MessageText(951) +
                   MessageText(387));
    QTest::newRow("delete without a selection")
        << "btnDeleteAssignee"
        << ""
        << ""
        << QString(MessageText(379) + u'\n' + MessageText(380) + MessageText(954) +
                   MessageText(381));
}

void TestPreferences::refusals()
{
    QFETCH(QString, button);
    QFETCH(QString, selected);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Fixture f;
    const QStringList tasks = f.Tasks();
    OptionsDialog options(f.ws, f.prompts);
    f.Prepare(options);
    if (!selected.isEmpty())
        Select(FindWidget<QListWidget>(&options, "lbProject"), selected);
    f.names = QStringList{name};
    Click(&options, button.toLatin1().constData());
    // Comparing with a list of one element also rules out a second message. After it, the project
    // list and the tasks must be as they were.
    QCOMPARE(f.prompts.messages, QStringList{message});
    QCOMPARE(Items(FindWidget<QListWidget>(&options, "lbProject")), (QStringList{"Alpha", "beta"}));
    QCOMPARE(f.Tasks(), tasks);
}

void TestPreferences::ticksAreRadioStyle()
{
    Fixture f;
    // The stored default is a row index, so 1 ticks beta.
    f.store.Write(keys::DefaultProject, 1);
    OptionsDialog options(f.ws, f.prompts);
    auto* list = FindWidget<QListWidget>(&options, "lbProject");
    QCOMPARE(Items(list), (QStringList{"Alpha", "beta*"}));
    list->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(Items(list), (QStringList{"Alpha*", "beta"}));
    list->item(0)->setCheckState(Qt::Unchecked);  // a radio tick is moved, not cleared
    QCOMPARE(Items(list), (QStringList{"Alpha*", "beta"}));
    // The names are the same as before; the moved tick alone counts as a change.
    QVERIFY(options.ProjectsChanged());

    // Text where a number belongs replaces the 1 written above. The new dialog then ticks row 0,
    // neither the row stored before nor none at all.
    f.store.WriteString(QStringLiteral("Defaults"), QStringLiteral("Project"), QStringLiteral("x"));
    OptionsDialog unreadable(f.ws, f.prompts);
    QCOMPARE(Items(FindWidget<QListWidget>(&unreadable, "lbProject")),
             (QStringList{"Alpha*", "beta"}));
}

// Saving the dialog's list would turn the unsorted file with its duplicate into Alpha and beta.
// Equal bytes therefore mean that OK skipped the write.
void TestPreferences::unchangedListsAreNotWritten()
{
    Fixture f;
    OptionsDialog options(f.ws, f.prompts);
    options.open();
    Click(&options, "btnOK");
    QCOMPARE(options.result(), int(QDialog::Accepted));
    QCOMPARE(TestEnv::ReadFile(DataFilePath(f.ws, DataFile::Projects)), ProjectsFile);
    QCOMPARE(f.store.Read(keys::DefaultProject), -1);
}

// An empty name brings a message and leaves the dialog open for another try. Two blanks do count
// as a name: they are neither refused nor trimmed.
void TestPreferences::nameDialogRefusesAnEmptyName()
{
    ScriptedPrompts prompts;
    NameEntryDialog dialog(prompts);
    dialog.open();
    Click(&dialog, "btnOK");
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts.messages, QStringList{MessageText(446)});
    FindWidget<QLineEdit>(&dialog, "editName")->setText(QStringLiteral("  "));
    Click(&dialog, "btnOK");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Name(), QStringLiteral("  "));
}

// Tab, carriage return and line feed each become one blank, so a CR LF pair leaves two. The list
// files hold one name per line, so a line break kept inside a name would split it into two
// entries.
void TestPreferences::pastedNamesAreCleanedBeforeTheyReachListsAndTasks()
{
    Fixture f;
    OptionsDialog options(f.ws, f.prompts);
    f.Prepare(options);
    auto* list = FindWidget<QListWidget>(&options, "lbProject");
    f.names = QStringList{"New\tone", "Re\r\nnamed"};
    Click(&options, "btnNewProject");
    Select(list, QStringLiteral("beta"));
    Click(&options, "btnRenameProject");
    // The list and the tasks hold the same text, so a filter on the new name finds the tasks.
    QCOMPARE(Items(list), (QStringList{"Alpha", "New one", "Re  named"}));
    // No row is passed to be tracked, which the call allows. Task row 1 is b1, the one that
    // belonged to beta.
    f.ws.taskStore.ApplyNameEdits(options.NameEdits());
    QCOMPARE(f.ws.tasks.Cell(TaskField::Project, 1), QStringLiteral("Re  named"));
    QCOMPARE(options.CurrentName(TaskField::Project, QStringLiteral("beta")),
             QStringLiteral("Re  named"));
}

// The dialogs are widgets, so the test needs the GUI application that QTEST_MAIN creates. The moc
// include below is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestPreferences)
#include "test_preferences.moc"
