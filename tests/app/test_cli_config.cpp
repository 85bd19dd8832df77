#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

class TestCliConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getWithReadingRules_data();
    void getWithReadingRules();
    void listAndUsage();
    void concurrentWritersLoseNothing();
};

void TestCliConfig::getWithReadingRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");  // empty = nothing stored
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("printed");
    QTest::newRow("hex as int") << "Size"
                                << "Width"
                                << "$10"
                                << "--int"
                                << "16";
    QTest::newRow("text as stored") << "Size"
                                    << "Width"
                                    << "$10"
                                    << ""
                                    << "$10";
    QTest::newRow("absent text is an empty line") << "Size"
                                                  << "Width"
                                                  << ""
                                                  << ""
                                                  << "";
    QTest::newRow("absent int is the catalogue default") << "size"
                                                         << "HEIGHT"
                                                         << ""
                                                         << "--int"
                                                         << "400";
    QTest::newRow("word as int is the default") << "Size"
                                                << "Height"
                                                << "tall"
                                                << "--int"
                                                << "400";
    QTest::newRow("2 as bool") << "Other"
                               << "Overdue"
                               << "2"
                               << "--bool"
                               << "1";
    QTest::newRow("absent bool default") << "Confirmations"
                                         << "Exit"
                                         << ""
                                         << "--bool"
                                         << "1";
    QTest::newRow("unknown value is 0") << "Mine"
                                        << "Thing"
                                        << ""
                                        << "--int"
                                        << "0";
    QTest::newRow("strict colour default") << "Colors"
                                           << "High"
                                           << ""
                                           << "--int"
                                           << "128";
    QTest::newRow("indexed default") << "ColumnsOrder"
                                     << "3"
                                     << ""
                                     << "--int"
                                     << "-2";
}

void TestCliConfig::getWithReadingRules()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, type);
    QFETCH(QString, printed);
    TestEnv env;
    if (!stored.isEmpty())
        QCOMPARE(
            RunCli({QStringLiteral("config"), QStringLiteral("set"), section, name, stored}).status,
            0);
    QStringList args{QStringLiteral("config"), QStringLiteral("get"), section, name};
    if (!type.isEmpty())
        args.append(type);
    const CliRun r = RunCli(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, printed + u'\n');
}

void TestCliConfig::listAndUsage()
{
    TestEnv env;
    RunCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Size"),
            QStringLiteral("Width"), QStringLiteral("700")});
    RunCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Filter\\Project"),
            QStringLiteral("Home"), QString()});
    QCOMPARE(RunCli({QStringLiteral("config"), QStringLiteral("list"), QStringLiteral("size")}).out,
             QStringLiteral("Width=700\n"));
    const CliRun all = RunCli({QStringLiteral("config"), QStringLiteral("list")});
    QVERIFY(all.out.contains(QStringLiteral("[Filter\\Project]\nHome=\n")));
    QCOMPARE(RunCli({QStringLiteral("config"), QStringLiteral("frobnicate")}).status, 1);
    QCOMPARE(RunCli({}).status, 1);
    QVERIFY(RunCli({QStringLiteral("--version")}).out.startsWith(QStringLiteral("Tasklane PRO ")));
    QVERIFY(RunCli({QStringLiteral("--help")}).out.contains(QStringLiteral("config get")));
}

void TestCliConfig::concurrentWritersLoseNothing()
{
    TestEnv env;
    constexpr int Writers = 30;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 1; i <= Writers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"),
                 {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Par"),
                  QStringLiteral("k%1").arg(i), QString::number(i)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
    }
    const QStringList stored =
        RunCli({QStringLiteral("config"), QStringLiteral("list"), QStringLiteral("Par")})
            .out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(stored.size(), Writers);
    for (int i = 1; i <= Writers; ++i)
        QVERIFY(stored.contains(QStringLiteral("k%1=%1").arg(i)));
}

QTEST_GUILESS_MAIN(TestCliConfig)
#include "test_cli_config.moc"
