/*
 * Checks the shipped help text and the window that shows it. The help file is parsed once before
 * the first test, and the resulting topics serve both the content tests and the window built
 * directly from them. The other tests open help through the Help functions, as the program's
 * dialogs would, and fetch the window afterwards. They hold it in a QPointer because a closed help
 * window is destroyed a little later, from the event loop, so each waits for the pointer to clear
 * before going on.
 */
#include "base/ui/help_window.h"
#include "settings/settings_store.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_helpers.h"

#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

class TestHelp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyTopicIdExists_data();
    void everyTopicIdExists();
    void linksPointToTopics();
    void windowOpensAtTopicAndSearches();
    void helpOfAModalDialogCanBeUsed();
    void windowFitsOnTheScreen();
    void escClosesTheHelpOnly();

private:
    QList<HelpTopic> topics;
};

void TestHelp::initTestCase()
{
    QFile f(QStringLiteral(TEST_RESOURCES_DIR "/help/tlanepro.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    topics = ParseHelpFile(QString::fromUtf8(f.readAll()));
    // When this setup function fails, Qt Test skips the test functions, so the loops over the
    // topics cannot pass just because the list is empty.
    QVERIFY(topics.size() > 10);
}

void TestHelp::everyTopicIdExists_data()
{
    QTest::addColumn<QString>("id");
    for (const char* id : {"GetStart", "task", "ProjName", "filter", "Sort", "search", "alarm",
                           "special", "database", "error", "cleanup", "log", "export", "Print",
                           "preview", "preferences", "setpassword", "startuppassword"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

void TestHelp::everyTopicIdExists()
{
    QFETCH(QString, id);
    // Counting through the whole list, instead of stopping at the first match, makes an id used
    // twice fail just like a missing one.
    int found = 0;
    for (const HelpTopic& t : topics) {
        if (t.id == id) {
            ++found;
            QVERIFY(!t.title.isEmpty());
            QVERIFY(t.html.size() > 100);
        }
    }
    QCOMPARE(found, 1);
}

void TestHelp::linksPointToTopics()
{
    QSet<QString> ids;
    for (const HelpTopic& t : topics)
        ids.insert(t.id);
    // Captures what stands between the # and the closing quote: href="#task" gives task. Links
    // that do not begin with # are passed over.
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (const HelpTopic& t : topics) {
        auto it = link.globalMatch(t.html);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            QVERIFY2(ids.contains(target), qPrintable(t.id + QStringLiteral(" -> ") + target));
        }
    }
}

void TestHelp::windowOpensAtTopicAndSearches()
{
    HelpWindow window(topics);
    QVERIFY(window.ShowTopic(QStringLiteral("task")));
    QCOMPARE(window.CurrentTopic(), QStringLiteral("task"));
    // An unknown id is refused without leaving the page, so the topic is read once more after the
    // failed call.
    QVERIFY(!window.ShowTopic(QStringLiteral("no-such-topic")));
    QCOMPARE(window.CurrentTopic(), QStringLiteral("task"));
    QVERIFY(window.Search(QStringLiteral("recurrence")).contains(QStringLiteral("task")));
    QVERIFY(window.Search(QStringLiteral("zzzqqq")).isEmpty());
}

void TestHelp::helpOfAModalDialogCanBeUsed()
{
    QWidget main;
    main.show();
    QDialog dialog(&main);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Help::ShowTopic(QStringLiteral("database"));
    QPointer<HelpWindow> help = Help::Window();
    QVERIFY(help && QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->CurrentTopic(), QStringLiteral("database"));
    // Keys reach the help window although the dialog is modal.
    FindWidget<QListWidget>(help, "lbContents")->setFocus();
    // The key goes to the QWindow and so passes Qt's modality check. Sent straight to the list
    // widget, it would arrive even if the dialog blocked the help window.
    QTest::keyClick(help->windowHandle(), Qt::Key_Down);
    QVERIFY(help->CurrentTopic() != QStringLiteral("database"));
    // It stays open when the dialog closes, and is closed on its own later.
    dialog.accept();
    QVERIFY(help && help->isVisible());
    // A help window parented to the dialog would have been hidden along with it.
    QCOMPARE(help->parentWidget(), nullptr);
    QVERIFY(help->close());
    QTRY_VERIFY(!help);
}

void TestHelp::windowFitsOnTheScreen()
{
    // A place stored when the window ran off the bottom of the screen, and a first opening.
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    Help::Install(&store);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen of 1920 by 1080 at the origin the first place is "40,879,820,900": a height of
    // 900 from 879 ends at 1779, far below the last line, 1079.
    for (const QString& stored :
         {QStringLiteral("%1,%2,820,900").arg(screen.left() + 40).arg(screen.bottom() - 200),
          QString()}) {
        store.WriteString(QStringLiteral("Forms\\HelpForm"), QStringLiteral("NormPos"), stored);
        Help::ShowContents();
        QPointer<HelpWindow> help = Help::Window();
        QVERIFY(help && QTest::qWaitForWindowExposed(help));
        QVERIFY2(screen.contains(help->frameGeometry()), qPrintable(stored));
        help->close();
        // The old window must be gone before the next pass, so that ShowContents builds a new one
        // that reads the place just written.
        QTRY_VERIFY(!help);
    }
    // The store is local to this test, so Help must let go of its pointer before the store is
    // destroyed.
    Help::Install(nullptr);
}

void TestHelp::escClosesTheHelpOnly()
{
    QWidget main;
    main.show();
    QDialog dialog(&main);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Both the list and the edit field get the focus in turn, since either could take Esc for
    // itself.
    for (const char* focus : {"lbContents", "edIndex"}) {
        Help::ShowContents();
        QPointer<HelpWindow> help = Help::Window();
        QVERIFY(help && QTest::qWaitForWindowExposed(help));
        help->activateWindow();
        FindWidget<QWidget>(help, focus)->setFocus();
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY2(!help, focus);
        QVERIFY(dialog.isVisible());
    }
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
