/*
 * Checks the yes/no question box together with its "don't ask again" tick, over each way of
 * leaving it. A row names the way out, the state of the tick, the expected result and the text
 * expected in the settings afterwards. The box receives its question and the setting it controls
 * before it opens, and may write that setting when it is answered.
 */
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/confirm.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestConfirm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
};

void TestConfirm::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");  // the setting afterwards; empty = not written
    QTest::newRow("yes") << "yes" << false << true << "";
    QTest::newRow("no") << "no" << false << false << "";
    // The tick turns the question off whatever the answer was: yes and no both store "0".
    QTest::newRow("yes, don't ask") << "yes" << true << true << "0";
    QTest::newRow("no, don't ask") << "no" << true << false << "0";
    QTest::newRow("enter answers no") << "enter" << true << false << "0";
    QTest::newRow("esc answers no") << "esc" << true << false << "0";
    // Closing the window counts as no, but unlike Esc it overrides the tick: "1" is stored and the
    // question stays on.
    QTest::newRow("close box keeps asking") << "close" << true << false << "1";
}

void TestConfirm::answers()
{
    QFETCH(QString, how);
    QFETCH(bool, ticked);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    TfmConfirm box(store);
    box.SetQuestion(QStringLiteral("Delete?"));
    box.SetConfirmTarget(keys::ConfirmTaskDeletion);
    QCOMPARE(FindWidget<QLabel>(&box, "lblMessage")->text(), QStringLiteral("Delete?"));
    FindWidget<QCheckBox>(&box, "cbAsk")->setChecked(ticked);
    // open() returns at once, unlike exec(), so the test can go on and press the buttons.
    box.open();
    if (how == QLatin1String("yes"))
        FindWidget<QPushButton>(&box, "btnYes")->click();
    else if (how == QLatin1String("no"))
        FindWidget<QPushButton>(&box, "btnNo")->click();
    else if (how == QLatin1String("enter"))
        QTest::keyClick(&box, Qt::Key_Return);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(&box, Qt::Key_Escape);
    else
        box.close();
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result() == QDialog::Accepted, accepted);
    // The empty default tells "never written" from a stored "0" or "1", which a typed read could
    // not do.
    QCOMPARE(store.ReadString(QStringLiteral("Confirmations"), QStringLiteral("TaskDeletion"),
                              QString()),
             stored);
}

QTEST_MAIN(TestConfirm)
#include "test_confirm.moc"
