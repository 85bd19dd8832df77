/*
 * Drives the special-days editor as a user would, with clicks and keys on its real widgets, and
 * checks the list, the rule table and what is saved. A fixture holds the settings, a fixed clock,
 * prompts that answer from a queue, and a callback that records the table at each save. A test
 * queues the answers before the command that asks for them, then compares the questions, messages
 * and saves that were recorded. Widgets are found by object name, so renaming one in the dialog
 * breaks the tests.
 */
#include "base/language.h"
#include "calendar/special_rules.h"
#include "calendar/ui/special_days_dialog.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/calendar/calendar_widgets.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {
// The order of the members matters. The store needs the path from env and the prompts need the
// store, so both come after what they use. The editor is last and is thus destroyed first, while
// the table and services handed to it still exist.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2024, 6, 12), QTime(9, 0))};
    ScriptedPrompts prompts{&store};
    // The rows are out of order with an empty one between them, so the tests can tell apart what
    // sorts the list, what sorts the table and what drops the empty row.
    StringTable rules = TableOf(SpecialTableColumns, {{"Mum", "W", "5", "", "2", "1"},
                                                      {"", "", "", "", "", ""},
                                                      {"Ann", "M", "3", "14", "", ""}});
    QList<QStringList> saves;  // the table at each save
    std::unique_ptr<SpecialDaysDialog> editor;

    Fixture() { Open(); }
    void Open()
    {
        // The callback stands for writing the file. It copies the lines at that moment, so later
        // edits do not alter an earlier entry, and it reports success each time.
        editor = std::make_unique<SpecialDaysDialog>(rules, store, prompts, clock, [this] {
            saves.append(SpecialRuleLines(rules));
            return true;
        });
        editor->show();
    }
    template <typename T> T* Get(const char* name) const
    {
        return RequireWidget<T>(editor.get(), name);
    }
    // QAbstractButton is the common base of push buttons and radio buttons, so one helper clicks
    // both.
    void Click(const char* name) const { Get<QAbstractButton>(name)->click(); }
    QStringList List() const { return ItemTexts(Get<QListWidget>("lbDays")); }
    QString Selected() const
    {
        auto* list = Get<QListWidget>("lbDays");
        // A list can have a current item that is not selected, so both are checked; an empty
        // string means that nothing is selected.
        return list->currentItem() && list->currentItem()->isSelected()
                   ? list->currentItem()->text()
                   : QString();
    }
    // Clicks the entry with the mouse, so the editor reacts as it does for a user. The entry has
    // to be in the list. The rectangle of an item is in viewport coordinates, which is why the
    // click goes to the viewport and not to the list.
    void Select(const QString& entry) const
    {
        auto* list = Get<QListWidget>("lbDays");
        QListWidgetItem* item = list->findItems(entry, Qt::MatchExactly).value(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    void Type(const QString& text) const
    {
        auto* edit = Get<QLineEdit>("edDescription");
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // An empty text sends no keys and would leave the old text merely selected; Backspace
        // removes it.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // isHidden tells whether the label itself was hidden, while isVisible would also be false
    // whenever the window is not shown.
    bool ModifiedShown() const { return !Get<QLabel>("lblModified")->isHidden(); }
    bool Enabled(const char* name) const { return Get<QWidget>(name)->isEnabled(); }
};
}  // namespace

class TestSpecialEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheFirstRule();
    void modifiedFollowsTheRuleControls();
    void addStoresSortedAndRefusesTwins();
    void changeReplacesTheSelectedRule_data();
    void changeReplacesTheSelectedRule();
    void deleteIsSavedAtOnce();
    void monthAndDayAreTyped();
    void closingAsksAboutUnstoredEdits();
    void needsASelection();
    void confirmedCommandOnAStaleRow_data();
    void confirmedCommandOnAStaleRow();
};

void TestSpecialEditor::opensOnTheFirstRule()
{
    Fixture f;
    // The list is sorted although Mum's row comes before Ann's in the table.
    QCOMPARE(f.List(), (QStringList{"Ann", "Mum"}));
    QCOMPARE(f.Selected(), QStringLiteral("Ann"));
    QCOMPARE(f.Get<QLineEdit>("edDescription")->text(), QStringLiteral("Ann"));
    QVERIFY(f.Get<QRadioButton>("rbMonth")->isChecked());
    QCOMPARE(f.Get<QSpinBox>("spinMonth")->value(), 3);
    QCOMPARE(f.Get<QSpinBox>("spinDay")->value(), 14);
    QVERIFY(!f.Enabled("rgWeek") && !f.Enabled("rgWeekDay") && f.Enabled("spinDay"));
    QVERIFY(!f.Enabled("btnAdd") && !f.Enabled("btnChange") && !f.ModifiedShown());
    // A "W" rule shows its week and weekday; the day of month keeps its value.
    f.Select("Mum");
    QVERIFY(f.Get<QRadioButton>("rbWeek")->isChecked());
    // The buttons count from 0 and the table from 1: week 2 is rgWeek1 and weekday 1 is
    // rgWeekDay0.
    QVERIFY(f.Get<QRadioButton>("rgWeek1")->isChecked());
    QVERIFY(f.Get<QRadioButton>("rgWeekDay0")->isChecked());
    QCOMPARE(f.Get<QSpinBox>("spinMonth")->value(), 5);
    QCOMPARE(f.Get<QSpinBox>("spinDay")->value(), 14);
    QVERIFY(f.Enabled("rgWeek") && !f.Enabled("spinDay"));
    QVERIFY(!f.ModifiedShown());
}

void TestSpecialEditor::modifiedFollowsTheRuleControls()
{
    Fixture f;
    f.Click("rbMonth");  // the kind it already has
    QVERIFY(!f.ModifiedShown());
    f.Type("Ann B.");
    // A new description enables the buttons but does not raise the mark; that takes a change to
    // the rule itself.
    QVERIFY(!f.ModifiedShown());
    QVERIFY(f.Enabled("btnAdd") && f.Enabled("btnChange"));
    f.Type("");
    QVERIFY(!f.Enabled("btnAdd"));
    f.Get<QSpinBox>("spinDay")->stepUp();
    QVERIFY(f.ModifiedShown() && f.Enabled("btnChange"));
    f.Get<QSpinBox>("spinDay")->stepDown();  // back as remembered: still marked until stored
    QVERIFY(f.ModifiedShown());
    // Ann is already selected, yet clicking her again loads the stored rule and clears the mark.
    f.Select("Ann");
    QVERIFY(!f.ModifiedShown());
    f.Click("rbWeek");
    QVERIFY(f.ModifiedShown());
    QVERIFY(f.Enabled("rgWeek") && f.Enabled("rgWeekDay") && !f.Enabled("spinDay"));
}

void TestSpecialEditor::addStoresSortedAndRefusesTwins()
{
    Fixture f;
    f.Click("btnNew");
    QCOMPARE(f.Selected(), QString());
    QCOMPARE(f.Get<QSpinBox>("spinMonth")->value(), 6);  // today's month and day
    QCOMPARE(f.Get<QSpinBox>("spinDay")->value(), 12);
    f.Type("Zoe");
    f.Click("btnAdd");
    QCOMPARE(f.saves.size(), 1);
    QCOMPARE(f.saves.last(),
             (QStringList{"Ann\tM\t3\t14\t\t", "Mum\tW\t5\t\t2\t1", "Zoe\tM\t6\t12\t\t"}));
    // Two rules and an empty row became three rules, so the count of three is unchanged by
    // coincidence of one added and one dropped.
    QCOMPARE(f.rules.RowCount(), 3);  // the empty row is gone
    QCOMPARE(f.List(), (QStringList{"Ann", "Mum", "Zoe"}));
    QCOMPARE(f.Selected(), QStringLiteral("Ann"));  // the first rule is shown again

    f.Type("Mum");
    f.Click("btnAdd");
    // The refused twin brings a warning and no save. It is compared with all the rules, not just
    // the selected one, which is Ann here.
    QCOMPARE(f.prompts.messages, QStringList{MessageText(493)});
    QCOMPARE(f.prompts.kinds.last(), BoxKind::Warning);
    QCOMPARE(f.saves.size(), 1);
    // A description that differs in case is another rule.
    f.Type("mum");
    f.Click("btnAdd");
    QCOMPARE(f.List(), (QStringList{"Ann", "mum", "Mum", "Zoe"}));
    QCOMPARE(f.saves.size(), 2);

    // A pasted TAB is stored as the file keeps it, a blank, and compared so.
    auto paste = [&f](const QString& text) {
        auto* edit = f.Get<QLineEdit>("edDescription");
        edit->selectAll();
        // insert replaces the selection and puts the TAB into the text, whereas a typed Tab key
        // would move the focus to the next widget.
        edit->insert(text);
    };
    paste(QStringLiteral("Two\twords"));
    f.Click("btnAdd");
    QCOMPARE(f.List(), (QStringList{"Ann", "mum", "Mum", "Two words", "Zoe"}));
    paste(QStringLiteral("Two\twords"));
    f.Click("btnAdd");
    QCOMPARE(f.prompts.messages, (QStringList{MessageText(493), MessageText(493)}));
    QCOMPARE(f.saves.size(), 3);
}

void TestSpecialEditor::changeReplacesTheSelectedRule_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("yes");
    QTest::newRow("asked, yes") << true << true;
    QTest::newRow("asked, no") << true << false;
    // The queued answer is No here, yet the change must go through, which shows that the answer
    // was not used.
    QTest::newRow("not asked") << false << false;
}

void TestSpecialEditor::changeReplacesTheSelectedRule()
{
    QFETCH(bool, ask);
    QFETCH(bool, yes);
    Fixture f;
    f.store.Write(keys::ConfirmSpecialChange, ask);
    f.prompts.QueueConfirm(yes);
    f.Click("rbWeek");
    // Button 4 is week 5, the last, and button 6 is weekday 7, Saturday. With the month left at 3,
    // Ann's rule turns from 14 March into the last Saturday in March.
    f.Click("rgWeek4");
    f.Click("rgWeekDay6");
    f.Type("Ann's party");
    f.Click("btnChange");
    QCOMPARE(f.prompts.questions, ask ? QStringList{MessageText(494)} : QStringList());
    if (ask && !yes) {
        QCOMPARE(f.saves.size(), 0);
        // After a No the edit stays in the controls, still marked, and can be stored later.
        QVERIFY(f.ModifiedShown());
        return;
    }
    // The change moved the rows into sorted order, dropped the empty one and cleared the day cell,
    // all in a single save.
    QCOMPARE(f.saves, (QList<QStringList>{{"Ann's party\tW\t3\t\t5\t7", "Mum\tW\t5\t\t2\t1"}}));
    QCOMPARE(f.List(), (QStringList{"Ann's party", "Mum"}));
    QCOMPARE(f.Selected(), QStringLiteral("Ann's party"));
    QVERIFY(!f.ModifiedShown());
}

void TestSpecialEditor::monthAndDayAreTyped()
{
    Fixture f;
    f.store.Write(keys::ConfirmSpecialChange, false);
    f.Select(QStringLiteral("Ann"));  // 14 March
    auto* month = f.Get<QSpinBox>("spinMonth");
    auto* day = f.Get<QSpinBox>("spinDay");
    auto type = [](QSpinBox* box, const QString& text) {
        // Selecting all first makes the keys replace the old number; otherwise they would be added
        // to its digits.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    };
    type(month, QStringLiteral("2"));
    QCOMPARE(month->value(), 2);
    QVERIFY(f.ModifiedShown());
    // February has no 30th: the 0 is not taken.
    type(day, QStringLiteral("30"));
    // The limit is 29 because a rule has no year. The 3 is taken, 30 would pass the limit, and the
    // box stays at 3.
    QCOMPARE(day->value(), 3);
    type(day, QStringLiteral("29"));
    QCOMPARE(day->value(), 29);
    f.Click("btnChange");
    QCOMPARE(f.saves.value(0), (QStringList{"Ann\tM\t2\t29\t\t", "Mum\tW\t5\t\t2\t1"}));
    // A month with fewer days takes the day down to its last.
    type(month, QStringLiteral("1"));
    type(day, QStringLiteral("31"));
    type(month, QStringLiteral("4"));
    // April has 30 days, so the 31 typed for January cannot stay.
    QCOMPARE(day->value(), 30);
}

// Saved as an addition is, so that an editor ended without closing keeps the deletion.
void TestSpecialEditor::deleteIsSavedAtOnce()
{
    Fixture f;
    // One answer for each of the two deletions that follow; both are used up before the later No
    // is queued.
    f.prompts.QueueConfirm(true);
    f.prompts.QueueConfirm(true);
    f.Click("btnDelete");
    QCOMPARE(f.prompts.questions.value(0), MessageText(497) + '\n' + MessageText(498));
    QCOMPARE(f.List(), QStringList{"Mum"});
    QCOMPARE(f.Selected(), QStringLiteral("Mum"));
    QCOMPARE(f.saves, QList<QStringList>{SpecialRuleLines(f.rules)});
    QCOMPARE(f.saves.value(0).size(), 1);
    f.Click("btnDelete");
    QVERIFY(f.List().isEmpty());
    // The last rule gone: a table of one empty row is saved.
    QCOMPARE(f.saves.size(), 2);
    // The one empty row gives no rule line, so the recorded save is an empty list although the
    // table still has a row.
    QCOMPARE(f.saves.last(), QStringList());
    QCOMPARE(f.rules.RowCount(), 1);
    f.Click("btnClose");
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.saves.last(), QStringList());
    // Declining keeps the rule.
    f.Open();
    f.prompts.QueueConfirm(false);
    f.Click("btnNew");
    f.Type("Tom");
    f.Click("btnAdd");
    // After the addition Tom is the first rule and is selected, so the command gets as far as its
    // question and uses the No.
    f.Click("btnDelete");
    QCOMPARE(f.List(), QStringList{"Tom"});
}

void TestSpecialEditor::closingAsksAboutUnstoredEdits()
{
    Fixture f;
    f.Get<QSpinBox>("spinMonth")->stepUp();
    f.prompts.QueueAnswer(Answer::No);
    f.editor->reject();  // Esc and the close box end here too
    QCOMPARE(f.prompts.messages, QStringList{MessageText(502) + '\n' + MessageText(503)});
    // No to the question keeps the editor open, and nothing is saved until it really closes.
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.saves.size(), 0);
    f.prompts.QueueAnswer(Answer::Yes);
    f.Click("btnClose");
    QVERIFY(!f.editor->isVisible());
    // The edit is dropped; the empty row goes and the table is saved.
    QCOMPARE(f.saves, (QList<QStringList>{{"Mum\tW\t5\t\t2\t1", "Ann\tM\t3\t14\t\t"}}));
    QCOMPARE(f.rules.RowCount(), 2);
}

void TestSpecialEditor::needsASelection()
{
    Fixture f;
    f.Click("btnNew");
    // New clears the selection, so the commands below have no rule to work on.
    f.Get<QSpinBox>("spinMonth")->stepUp();  // enables Change
    f.Click("btnChange");
    f.Click("btnDelete");
    QCOMPARE(f.prompts.messages,
             (QStringList{MessageText(496), MessageText(500) + '\n' + MessageText(501)}));
    QCOMPARE(f.prompts.kinds, (QList<BoxKind>{BoxKind::Error, BoxKind::Error}));
    // Changing a rule to an empty description would delete it without asking.
    f.Select("Mum");
    f.Type("x");  // typing enables Change, emptying the box leaves it enabled
    f.Type("");
    f.Click("btnChange");
    QCOMPARE(f.prompts.messages.last(), MessageText(1303));
    // Both refusals come before the confirmation, so no question was asked in this test. Selecting
    // Mum dropped the unstored month without asking, too.
    QVERIFY(f.prompts.questions.isEmpty());
    QCOMPARE(f.List(), (QStringList{"Ann", "Mum"}));
}

void TestSpecialEditor::confirmedCommandOnAStaleRow_data()
{
    QTest::addColumn<bool>("change");  // else delete
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("list");
    const QStringList both{"Ann", "Mum"};
    const QString deleteQuestion = MessageText(497) + '\n' + MessageText(498);
    QTest::newRow("change, stale row") << true << true << true << QStringList{MessageText(494)}
                                       << QStringList{MessageText(495)} << both;
    QTest::newRow("change unasked, stale row")
        << true << false << true << QStringList() << QStringList{MessageText(495)} << both;
    QTest::newRow("delete, stale row") << false << true << true << QStringList{deleteQuestion}
                                       << QStringList{MessageText(499)} << both;
    QTest::newRow("delete unasked, stale row")
        << false << false << true << QStringList() << QStringList{MessageText(499)} << both;
    QTest::newRow("delete unasked")
        << false << false << false << QStringList() << QStringList() << QStringList{"Mum"};
}

// The table's current row no longer being the listed selection (the table changed under the
// editor) must fail the command after its question, touching no rule.
void TestSpecialEditor::confirmedCommandOnAStaleRow()
{
    QFETCH(bool, change);
    QFETCH(bool, ask);
    QFETCH(bool, stale);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, list);
    Fixture f;
    f.store.Write(change ? keys::ConfirmSpecialChange : keys::ConfirmSpecialDeletion, ask);
    // The answer is Yes in each row, so a failing command fails because of the stale row and not
    // because it was declined.
    f.prompts.QueueConfirm(true);
    const QStringList before = SpecialRuleLines(f.rules);
    if (change)
        f.Type("Ann B.");
    // Typing has to come first and the row is moved last, just before the click, so that the
    // editor has no chance to set it back. Ann's own row is 2.
    if (stale)
        f.rules.SetCurrentRow(0);  // Mum's row, while Ann is selected
    f.Click(change ? "btnChange" : "btnDelete");
    QCOMPARE(f.prompts.questions, questions);
    QCOMPARE(f.prompts.messages, messages);
    if (!messages.isEmpty()) {
        QCOMPARE(f.prompts.kinds, QList<BoxKind>{BoxKind::Error});
        QCOMPARE(SpecialRuleLines(f.rules), before);
    }
    // After a failure the list must still show both rules, just as the table does.
    QCOMPARE(f.List(), list);
    // A command carried out saves; a failed one does not.
    QCOMPARE(f.saves.size(), messages.isEmpty() ? 1 : 0);
}

// This test shows widgets and needs the full application object that QTEST_MAIN creates.
QTEST_MAIN(TestSpecialEditor)
#include "test_special_editor.moc"
