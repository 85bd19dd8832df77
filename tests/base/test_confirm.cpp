/*
 * Checks the yes/no question boxes: what each way of answering returns and stores, and which
 * window a box belongs to. The first test drives a ConfirmDialog directly and reads the setting
 * back from the store. The second asks through WidgetPrompts, or through PromptsOver wrapped
 * around it, with a runner that notes each box's parent and flags and answers it with Y. Each row
 * starts with its own TestEnv and settings store, so no stored answer reaches the next row.
 */
#include "base/ui/confirm_dialog.h"
#include "base/ui/widget_prompts.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestConfirm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void boxesShowOverTheAskingWindow_data();
    void boxesShowOverTheAskingWindow();
};

void TestConfirm::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("accepted");
    // With the box ticked, a yes or a no stores "0"; unticked, nothing is written.
    QTest::addColumn<QString>("stored");  // the setting afterwards; empty = not written
    QTest::newRow("yes") << "yes" << false << true << "";
    QTest::newRow("no") << "no" << false << false << "";
    QTest::newRow("yes, don't ask") << "yes" << true << true << "0";
    QTest::newRow("no, don't ask") << "no" << true << false << "0";
    QTest::newRow("enter answers no") << "enter" << true << false << "0";
    QTest::newRow("esc answers no") << "esc" << true << false << "0";
    // Closing the window counts as no, like Esc, but does not take up the tick: the setting is
    // written as "1", so the question comes again.
    QTest::newRow("close box keeps asking") << "close" << true << false << "1";
    QTest::newRow("Y answers yes") << "y" << true << true << "0";
    QTest::newRow("N answers no") << "n" << false << false << "";
}

void TestConfirm::answers()
{
    QFETCH(QString, how);
    QFETCH(bool, ticked);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // The dialog works on the store, so the store is declared first and outlives it.
    ConfirmDialog box(store);
    box.SetQuestion(QStringLiteral("Delete?"));
    box.SetConfirmTarget(keys::ConfirmTaskDeletion);
    QCOMPARE(FindWidget<QLabel>(&box, "lblMessage")->text(), QStringLiteral("Delete?"));
    FindWidget<QCheckBox>(&box, "cbAsk")->setChecked(ticked);
    // open() shows the dialog and returns at once; exec() would block here, before the test could
    // press anything.
    box.open();
    // The last branch closes the box for any other word, so a new way of answering needs its own
    // branch as well as a row.
    if (how == QLatin1String("yes"))
        FindWidget<QPushButton>(&box, "btnYes")->click();
    else if (how == QLatin1String("no"))
        FindWidget<QPushButton>(&box, "btnNo")->click();
    else if (how == QLatin1String("enter"))
        QTest::keyClick(&box, Qt::Key_Return);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(&box, Qt::Key_Escape);
    else if (how == QLatin1String("y"))
        QTest::keyClick(&box, Qt::Key_Y);
    else if (how == QLatin1String("n"))
        QTest::keyClick(&box, Qt::Key_N);
    else
        box.close();
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result() == QDialog::Accepted, accepted);
    // Read by its raw section and name, with an empty default, so that "not written" can be told
    // from a stored "0" or "1".
    QCOMPARE(store.ReadString(QStringLiteral("Confirmations"), QStringLiteral("TaskDeletion"),
                              QString()),
             stored);
}

void TestConfirm::boxesShowOverTheAskingWindow_data()
{
    QTest::addColumn<bool>("ownerShown");
    QTest::addColumn<bool>("modalOpen");
    QTest::addColumn<bool>("askingThrough");  // asked through PromptsOver(asking)
    QTest::addColumn<QString>("parent");      // the box's parent: owner, modal, asking or none
    QTest::newRow("the owner on screen") << true << false << false << "owner";
    QTest::newRow("a hidden owner: a box of its own") << false << false << false << "none";
    // An open modal dialog wins over the owner, whether the owner is on screen or hidden.
    QTest::newRow("a modal dialog in front") << true << true << false << "modal";
    QTest::newRow("a modal dialog over a hidden owner") << false << true << false << "modal";
    QTest::newRow("the window that asked") << false << false << true << "asking";
}

void TestConfirm::boxesShowOverTheAskingWindow()
{
    QFETCH(bool, ownerShown);
    QFETCH(bool, modalOpen);
    QFETCH(bool, askingThrough);
    QFETCH(QString, parent);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    QWidget owner;
    if (ownerShown)
        owner.show();
    // Declared after its parent, so it is destroyed first and the owner does not try to delete an
    // object on the stack.
    QDialog modal(&owner);
    if (modalOpen)
        modal.open();
    QWidget asking;
    // Set before show(), because changing the flags of a visible window hides it. This window is
    // on screen in every row, yet is the parent only when asked through.
    asking.setWindowFlag(Qt::WindowStaysOnTopHint);
    asking.show();
    const QMap<QString, QWidget*> parents{
        {"owner", &owner}, {"modal", &modal}, {"asking", &asking}, {"none", nullptr}};

    WidgetPrompts widgetPrompts(store, &owner);
    PromptsOver over(widgetPrompts, &asking);
    // The cast names the common base, so that both branches yield a Prompts reference.
    Prompts& prompts = askingThrough ? static_cast<Prompts&>(over) : widgetPrompts;
    QStringList seen;
    QList<QWidget*> boxParents;
    QList<bool> onTop;
    QList<bool> answered;
    // Stands in for the normal running of a box. It only records, since QVERIFY and QCOMPARE
    // contain a bare return, which a lambda returning a value cannot have; the lists are compared
    // after both questions.
    widgetPrompts.SetRunner([&](QDialog& box) {
        seen.append(box.objectName().isEmpty() ? QString::fromLatin1(box.metaObject()->className())
                                               : box.objectName());
        boxParents.append(box.parentWidget());
        onTop.append(box.windowFlags() & Qt::WindowStaysOnTopHint);
        box.open();
        // Y answers Yes, without Alt.
        QTest::keyClick(&box, Qt::Key_Y);
        // Runs the event loop until the box is gone; after two seconds it notes false instead of
        // hanging.
        answered.append(QTest::qWaitFor([&box] { return !box.isVisible(); }, 2000));
        return box.result();
    });
    QCOMPARE(prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, QStringLiteral("Sure?")),
             Answer::Yes);
    // Nothing is stored for this setting yet, so the question has to appear and be answered, not
    // skipped.
    QVERIFY(prompts.Confirm(keys::ConfirmTaskDeletion, QStringLiteral("Delete?")));
    QCOMPARE(seen, (QStringList{"QMessageBox", "TfmConfirm"}));
    // A row's name that is missing from the map also yields nullptr, the same as "none".
    QCOMPARE(boxParents, (QList<QWidget*>{parents.value(parent), parents.value(parent)}));
    // Over a window that stays on top, the box stays on top too.
    QCOMPARE(onTop, (QList<bool>{parent == "asking", parent == "asking"}));
    QCOMPARE(answered, (QList<bool>{true, true}));
}

QTEST_MAIN(TestConfirm)
#include "test_confirm.moc"
