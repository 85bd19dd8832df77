/*
 * Checks the shipped help text and the window that shows it. The file is parsed once before the
 * other tests, which share the resulting topic list and do not change it. Ids and links are
 * checked on the parsed topics, while opening and searching go through a real window.
 */
#include "shell/help_window.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestHelp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyTopicIdExists_data();
    void everyTopicIdExists();
    void linksPointToTopics();
    void windowOpensAtTopicAndSearches();

private:
    QList<HelpTopic> topics;
};

void TestHelp::initTestCase()
{
    QFile f(QStringLiteral(TEST_RESOURCES_DIR "/help/tlanepro.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    topics = ParseHelpFile(QString::fromUtf8(f.readAll()));
    // The link test loops over the topics and would pass on an empty list, so a failed parse has
    // to stop here.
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
    int found = 0;
    for (const HelpTopic& t : topics) {
        if (t.id == id) {
            ++found;
            QVERIFY(!t.title.isEmpty());
            QVERIFY(t.html.size() > 100);
        }
    }
    // Zero means the topic is missing, and two would leave it open which one an id stands for. The
    // comparison respects case, so "Sort" and "sort" differ.
    QCOMPARE(found, 1);
}

void TestHelp::linksPointToTopics()
{
    // All ids are gathered before any link is checked, since a topic may link to one further down.
    QSet<QString> ids;
    for (const HelpTopic& t : topics)
        ids.insert(t.id);
    // Captures what stands between "#" and the closing quote: href="#task" gives "task". Links
    // without "#" are not matched.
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
    QVERIFY(!window.ShowTopic(QStringLiteral("no-such-topic")));
    // A failed request leaves the window on the topic it showed before.
    QCOMPARE(window.CurrentTopic(), QStringLiteral("task"));
    QVERIFY(window.Search(QStringLiteral("recurrence")).contains(QStringLiteral("task")));
    QVERIFY(window.Search(QStringLiteral("zzzqqq")).isEmpty());
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
