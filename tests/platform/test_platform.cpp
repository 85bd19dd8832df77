#include "platform/autostart.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QTest>

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void joinPath_data();
    void joinPath();
    void runEntry();
};

void TestPlatform::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("joined");
    QTest::newRow("plain") << "/data/work"
                           << "/data/work/tasks.tln";
    QTest::newRow("trailing slash") << "/data/work/"
                                    << "/data/work/tasks.tln";
    QTest::newRow("root") << "/"
                          << "/tasks.tln";
    // An empty folder must give the bare name. Adding the slash anyway would yield "/tasks.tln", a
    // file in the root folder.
    QTest::newRow("empty") << ""
                           << "tasks.tln";
}

void TestPlatform::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, joined);
    QCOMPARE(JoinPath(folder, QStringLiteral("tasks.tln")), joined);
}

void TestPlatform::runEntry()
{
    TestEnv env;
    UpdateRunEntry(QStringLiteral("Tasklane PRO"), QStringLiteral("/opt/my apps/tasklane"));
    const QString entry = QString::fromUtf8(TestEnv::ReadFile(RunEntryPath()));
    QVERIFY(RunEntryPath().startsWith(env.Path()));
    QVERIFY(entry.contains(QStringLiteral("Name=Tasklane PRO\n")));
    // The path contains a blank, and an unquoted Exec value would be split there into a program
    // and an argument.
    QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/my apps/tasklane\"\n")));
    // An empty program path means "do not start": the entry file is removed, not left with an
    // empty Exec.
    UpdateRunEntry(QStringLiteral("Tasklane PRO"), QString());
    QVERIFY(!QFile::exists(RunEntryPath()));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
