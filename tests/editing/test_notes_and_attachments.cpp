/*
 * Checks the notes boxes with their shared menu and the attachment box with its own. Inserted
 * dates and times go to the open task dialog if there is one and otherwise to the main window's
 * box, while clipboard items act on the box the menu was opened on. Edited notes travel from the
 * box through a commit into the task table and the view. A fixed clock makes the inserted texts
 * predictable.
 */
#include "base/date_texts.h"
#include "base/language.h"
#include "editing/ui/attachment_box.h"
#include "editing/ui/notes_box.h"
#include "editing/ui/notes_menu.h"
#include "editing/ui/task_dialog.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace {
// The caret ends at "to". Equal positions just place the caret without selecting. textCursor
// returns a copy, so the box does not change until the cursor is set back.
void Select(QPlainTextEdit* box, int from, int to)
{
    QTextCursor c = box->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}

// The order of the members matters: each is built from those above it. The menu is a child of the
// window but also a member, so it has to be declared after the window. It is then destroyed first,
// and the window does not delete it a second time.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource clock{QDateTime(QDate(2024, 3, 9), QTime(9, 5, 7))};
    Workspace ws{store, clock};
    ScriptedPrompts prompts{&store};
    QWidget window;
    QPlainTextEdit* preview = new QPlainTextEdit(&window);
    NotesMenu menu{clock, &window};

    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        preview->setObjectName(QStringLiteral("memoPreview"));
        // SetMainBox names the box that receives inserted text when no dialog is open. Attach is a
        // separate step, and other boxes can be attached as well.
        menu.SetMainBox(preview);
        menu.Attach(preview);
    }
};
}  // namespace

class TestNotesAndAttachments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateGoesIntoTheTaskDialogWhileItIsOpen();
    void shortcutReplacesTheSelectionAtTheCaret();
    void dateTimeAtMidnightIsTheDateAlone();
    void clipboardItemsActOnTheBoxTheMenuWasOpenedOn();
    void editedNotesReachTheTaskOnCommit();
    void attachmentBoxTextAndHint();
    void runAttachmentWithoutOneSays188();
    void explorerMenuFollowsTheFile();
};

void TestNotesAndAttachments::dateGoesIntoTheTaskDialogWhileItIsOpen()
{
    Fixture f;
    // The expected text comes from the same function and clock as the inserted one, so the test
    // does not depend on the date format.
    const QString date = DateInsertText(f.clock.Now());
    f.preview->setPlainText(QStringLiteral("x"));
    // Text goes in at the caret, so it is moved behind the "x" first.
    f.preview->moveCursor(QTextCursor::End);
    QVERIFY(!f.menu.TaskDialogShowing());
    {
        // The dialog makes itself known to the menu when it is built and takes itself off again
        // when it is destroyed at the end of this block.
        TaskDialog dialog(f.ws, f.prompts, &f.menu);
        QVERIFY(f.menu.TaskDialogShowing());
        auto* notes = FindWidget<QPlainTextEdit>(&dialog, "memoNotes");
        notes->setPlainText(QStringLiteral("ab"));
        // Puts the caret between "a" and "b", so the date must appear in the middle.
        Select(notes, 1, 1);
        f.menu.insertDate();  // chosen from the main window's box: the target is the dialog's
        QCOMPARE(notes->toPlainText(), QStringLiteral("a") + date + QStringLiteral("b"));
        QCOMPARE(f.preview->toPlainText(), QStringLiteral("x"));
    }
    QVERIFY(!f.menu.TaskDialogShowing());
    f.menu.insertTime();
    QCOMPARE(f.preview->toPlainText(), QStringLiteral("x") + TimeInsertText(f.clock.Now()));
    // An insertion has to count as an edit, because a box whose document is unmodified is not
    // stored on commit.
    QVERIFY(f.preview->document()->isModified());
}

void TestNotesAndAttachments::shortcutReplacesTheSelectionAtTheCaret()
{
    Fixture f;
    TaskDialog dialog(f.ws, f.prompts, &f.menu);
    dialog.show();
    // Key presses reach a shortcut only in the active window, so the test waits for the window
    // system to activate the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* notes = FindWidget<QPlainTextEdit>(&dialog, "memoNotes");
    notes->setPlainText(QStringLiteral("due: TODAY!"));
    notes->setFocus();
    // Positions 5 to 10 cover TODAY: "due: " takes 0 to 4, and the exclamation mark stands at 10.
    Select(notes, 5, 10);
    QTest::keyClick(notes, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(notes->toPlainText(), QStringLiteral("due: ") + DateInsertText(f.clock.Now()) + u'!');
    // After the first shortcut the caret is behind the date with nothing selected, so the second
    // text lands between the date and the exclamation mark.
    QTest::keyClick(notes, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(notes->toPlainText(), QStringLiteral("due: ") + DateInsertText(f.clock.Now()) +
                                       DateTimeInsertText(f.clock.Now()) + u'!');
}

void TestNotesAndAttachments::dateTimeAtMidnightIsTheDateAlone()
{
    Fixture f;
    f.clock.Set(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    // No dialog is open, so the text goes into the main box. At 00:00 the time part is left out.
    f.menu.insertDateTime();
    QCOMPARE(f.preview->toPlainText(), DateInsertText(f.clock.Now()));
}

void TestNotesAndAttachments::clipboardItemsActOnTheBoxTheMenuWasOpenedOn()
{
    Fixture f;
    auto* other = new QPlainTextEdit(&f.window);
    f.menu.Attach(other);
    f.preview->setPlainText(QStringLiteral("preview text"));
    other->setPlainText(QStringLiteral("other text"));
    Select(other, 0, 5);
    // This call sets the box that the clipboard items work on. It returns with the menu open, so
    // the test can trigger an item and then hide the menu itself.
    f.menu.PopupFor(other, QPoint());
    FindWidget<QAction>(&f.menu, "Copy1")->trigger();
    f.menu.hide();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
    f.menu.PopupFor(f.preview, QPoint());
    // The object name has to match the action's name letter for letter, including this spelling.
    FindWidget<QAction>(&f.menu, "Seectall1")->trigger();
    f.menu.hide();
    QCOMPARE(f.preview->textCursor().selectedText(), QStringLiteral("preview text"));
    // The selection in the other box is untouched, so the second opening really changed the
    // target.
    QCOMPARE(other->textCursor().selectedText(), QStringLiteral("other"));
}

void TestNotesAndAttachments::editedNotesReachTheTaskOnCommit()
{
    Fixture f;
    // The two tasks differ in their notes alone. A commit that looked for the task by its name or
    // date could hit the wrong one, so it has to go by the row.
    const QStringList twin{"0", "Twin", "45361", "",  "", EncodeNotesText(QStringLiteral("one")),
                           "",  "",     "",      "0", ""};
    QStringList second = twin;
    second[Col(TaskField::Notes)] = EncodeNotesText(QStringLiteral("two"));
    f.ws.tasks.SetRow(0, twin);
    f.ws.tasks.AppendRow(second);
    // The number with each view row matches the place of that task in the task table.
    f.ws.view.ReplaceRows({StringTableRow{twin, 0}, StringTableRow{second, 1}});

    ShowTaskNotes(f.preview, f.ws.view, 1);
    QCOMPARE(f.preview->toPlainText(), QStringLiteral("two"));
    // The caret is at the end of "two", position 3, so typing continues the notes.
    QCOMPARE(f.preview->textCursor().position(), 3);
    CommitNotesBox(f.ws, 1, f.preview);  // not edited: nothing to store
    QCOMPARE(f.ws.tasks.Cell(TaskField::Notes, 1), second[Col(TaskField::Notes)]);

    // Inserting through a cursor marks the document as modified, as typing does, which
    // setPlainText would not.
    f.preview->textCursor().insertText(QStringLiteral(" and more\nline"));
    CommitNotesBox(f.ws, 1, f.preview);
    // The commit clears the flag, so committing again without a new edit has nothing to store.
    QVERIFY(!f.preview->document()->isModified());
    QCOMPARE(DecodeNotesText(f.ws.tasks.Cell(TaskField::Notes, 1)),
             QStringLiteral("two and more\nline"));
    // The view holds its own copy of the row, so the commit has to update it as well as the task
    // table.
    QCOMPARE(DecodeNotesText(f.ws.view.Cell(TaskField::Notes, 1)),
             QStringLiteral("two and more\nline"));
    QCOMPARE(DecodeNotesText(f.ws.tasks.Cell(TaskField::Notes, 0)), QStringLiteral("one"));
}

void TestNotesAndAttachments::attachmentBoxTextAndHint()
{
    StringTable view(TaskTableColumns);
    view.SetCell(TaskField::TaskName, 0, QStringLiteral("t"));
    view.SetCell(TaskField::Attachment, 0, QStringLiteral("/home/ann/plan.odt"));
    QLineEdit box;
    UpdateAttachmentBox(&box, view, 0);
    QCOMPARE(box.text(), QStringLiteral("/home/ann/plan.odt"));
    QCOMPARE(box.toolTip(), MessageText(222) + QStringLiteral("/home/ann/plan.odt"));
    // The last argument picks the message in front of the path. Left out, as above, it is 222.
    UpdateAttachmentBox(&box, view, 0, 223);
    QCOMPARE(box.toolTip(), MessageText(223) + QStringLiteral("/home/ann/plan.odt"));
    // The table has no row 5. The box is emptied, so the path of an earlier task does not stay on
    // show.
    UpdateAttachmentBox(&box, view, 5);
    QCOMPARE(box.text(), QString());
}

void TestNotesAndAttachments::runAttachmentWithoutOneSays188()
{
    ScriptedPrompts prompts;
    StringTable view(TaskTableColumns);
    view.SetCell(TaskField::TaskName, 0, QStringLiteral("t"));
    RunAttachment(view, 0, prompts);
    // A mailto: without an address counts as no attachment and gives the same message as the empty
    // cell.
    view.SetCell(TaskField::Attachment, 0, QStringLiteral("mailto:"));
    RunAttachment(view, 0, prompts);
    QCOMPARE(prompts.messages, (QStringList{MessageText(188), MessageText(188)}));
    QCOMPARE(prompts.kinds.value(0), BoxKind::Warning);
}

void TestNotesAndAttachments::explorerMenuFollowsTheFile()
{
    TestEnv env;
    ScriptedPrompts prompts;
    QLineEdit box;
    AttachmentMenu menu(prompts, &box);
    // These two folders do not exist, which keeps applications set up for the current user out of
    // the menu.
    XdgFolders none;
    none.configHome = env.Path(QStringLiteral("no-config"));
    none.dataHome = env.Path(QStringLiteral("no-data"));
    menu.SetFolders(none);

    box.setText(env.Path(QStringLiteral("gone.txt")));
    menu.RebuildExplorer();
    // For a missing file the sub-menu is hidden, but the menu's own item checked next stays
    // available.
    QVERIFY(!menu.ExplorerMenu()->menuAction()->isVisible());
    QVERIFY(FindWidget<QAction>(&menu, "Customitem11")->isVisible());

    const QString file = env.Path(QStringLiteral("plan.txt"));
    TestEnv::WriteFile(file, "plan\n");
    box.setText(file);
    // The menu takes the path from the box at this call. Changing the text alone does not update
    // the sub-menu.
    menu.RebuildExplorer();
    QVERIFY(menu.ExplorerMenu()->menuAction()->isVisible());
    QAction* copy = menu.ExplorerMenu()->findChild<QAction*>(QStringLiteral("miCopyPath"));
    QVERIFY(copy);
    QVERIFY(menu.ExplorerMenu()->findChild<QAction*>(QStringLiteral("miOpenFolder")));
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), file);

    // The sub-menu is rebuilt at every opening, not added to.
    const int items = menu.ExplorerMenu()->actions().size();
    menu.RebuildExplorer();
    QCOMPARE(menu.ExplorerMenu()->actions().size(), items);
}

// Widgets and the clipboard need a full QApplication, so this test cannot use the main function
// without a GUI.
QTEST_MAIN(TestNotesAndAttachments)
#include "test_notes_and_attachments.moc"
