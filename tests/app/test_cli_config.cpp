/*
 * Runs the command-line program's config commands and checks what they print and the status they
 * end with. Each test body makes its own TestEnv first, whose settings file the program then reads
 * and writes, so no test sees another's values. Reading is lenient and falls back to a default,
 * while writing is strict and refuses a text that does not fit the value's type. Two data tables
 * drive the get and set tests; the others cover listing, escapes on a terminal and many writers at
 * once.
 */
#include "settings/settings_store.h"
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
    void setStoresTheTypesForm_data();
    void setStoresTheTypesForm();
    void listAndUsage();
    void controlCharactersOnATerminal();
    void concurrentWritersLoseNothing();
};

// The type column holds the option to pass, or nothing to ask for the plain text. With an option,
// a value missing from the file prints its default; as plain text it prints an empty line.
void TestCliConfig::getWithReadingRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");  // empty = nothing stored
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("printed");
    // The dollar sign marks hexadecimal, so $10 is read as 16; without --int the next row gets the
    // text back untouched.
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
    // Section and name are found whatever their letter case: "size" and "HEIGHT" lead to the
    // default of Height in Size.
    QTest::newRow("absent int is the catalogue default") << "size"
                                                         << "HEIGHT"
                                                         << ""
                                                         << "--int"
                                                         << "400";
    // A text that is no number counts like a missing value, so this gives the default 400 and not
    // 0.
    QTest::newRow("word as int is the default") << "Size"
                                                << "Height"
                                                << "tall"
                                                << "--int"
                                                << "400";
    // Reading takes 2 as true and prints it as 1, though config set refuses to store a 2.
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
    // A value the catalogue does not know has no default to give, so as a number it reads as 0.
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
    // Written straight into the file: `config set` refuses texts these readers must cope with.
    if (!stored.isEmpty())
        QVERIFY(SettingsStore(env.ConfigFile()).WriteString(section, name, stored));
    QStringList args{QStringLiteral("config"), QStringLiteral("get"), section, name};
    if (!type.isEmpty())
        args.append(type);
    const CliRun r = RunCli(args);
    // A missing value is no error: the status is still 0, and an empty text still ends in a
    // newline.
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, printed + u'\n');
}

// An empty last column means that the value must be taken; otherwise the column holds a piece of
// the error text. A row that expects a refusal therefore leaves the stored column empty.
void TestCliConfig::setStoresTheTypesForm_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");    // what `config get` prints; empty when refused
    QTest::addColumn<QString>("accepted");  // a word of the refusal, which names the choices
    const QString bools = QStringLiteral("on, off");
    // The words for a boolean are stored as 0 or 1, whatever their letter case.
    QTest::newRow("false") << "Alarms"
                           << "Enabled"
                           << "false"
                           << "0"
                           << "";
    QTest::newRow("TRUE") << "Alarms"
                          << "Enabled"
                          << "TRUE"
                          << "1"
                          << "";
    QTest::newRow("yes") << "Confirmations"
                         << "Exit"
                         << "yes"
                         << "1"
                         << "";
    QTest::newRow("No") << "Confirmations"
                        << "Exit"
                        << "No"
                        << "0"
                        << "";
    QTest::newRow("on") << "Other"
                        << "Overdue"
                        << "on"
                        << "1"
                        << "";
    QTest::newRow("off") << "Other"
                         << "Overdue"
                         << "off"
                         << "0"
                         << "";
    QTest::newRow("0") << "Other"
                       << "Overdue"
                       << "0"
                       << "0"
                       << "";
    // A numbered name takes the type of its family, so false is stored as 0 and not as a word.
    QTest::newRow("indexed boolean") << "VisibleColumns"
                                     << "3"
                                     << "false"
                                     << "0"
                                     << "";
    QTest::newRow("word as boolean") << "Alarms"
                                     << "Enabled"
                                     << "maybe"
                                     << "" << bools;
    QTest::newRow("2 as boolean") << "Alarms"
                                  << "Enabled"
                                  << "2"
                                  << "" << bools;
    QTest::newRow("empty boolean") << "Alarms"
                                   << "Enabled"
                                   << ""
                                   << "" << bools;
    QTest::newRow("integer") << "Size"
                             << "Width"
                             << "-700"
                             << "-700"
                             << "";
    // Checked as a number but stored as typed: $2BC is 700, and the file keeps the hexadecimal
    // form.
    QTest::newRow("hexadecimal integer") << "Size"
                                         << "Width"
                                         << "$2BC"
                                         << "$2BC"
                                         << "";
    QTest::newRow("word as integer") << "Size"
                                     << "Width"
                                     << "wide"
                                     << ""
                                     << "$";
    // Above 2147483647, the largest signed 32-bit integer, so it is refused and not wrapped round.
    QTest::newRow("integer too large") << "Size"
                                       << "Width"
                                       << "3000000000"
                                       << ""
                                       << "$";
    QTest::newRow("empty integer") << "Size"
                                   << "Width"
                                   << ""
                                   << ""
                                   << "$";
    QTest::newRow("indexed integer") << "ColumnsOrder"
                                     << "2"
                                     << "x"
                                     << ""
                                     << "$";
    QTest::newRow("colour") << "Colors"
                            << "High"
                            << "$000000080"
                            << "$000000080"
                            << "";
    // The refusal spells out the form of a colour. The bytes run blue, green, red, so red is the
    // lowest one.
    QTest::newRow("word as colour") << "Colors"
                                    << "Low"
                                    << "red"
                                    << ""
                                    << "$00BBGGRR";
    // A font's name is text, so here "true" is not turned into 1.
    QTest::newRow("text") << "Font"
                          << "Name"
                          << "true"
                          << "true"
                          << "";
    QTest::newRow("unknown value keeps the text") << "Mine"
                                                  << "Thing"
                                                  << "maybe"
                                                  << "maybe"
                                                  << "";
}

void TestCliConfig::setStoresTheTypesForm()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, accepted);
    TestEnv env;
    const CliRun set =
        RunCli({QStringLiteral("config"), QStringLiteral("set"), section, name, typed});
    // Read back without a type option, which shows the stored text itself and not an
    // interpretation of it.
    const CliRun get = RunCli({QStringLiteral("config"), QStringLiteral("get"), section, name});
    if (accepted.isEmpty()) {
        QCOMPARE(set.status, 0);
        QCOMPARE(get.out, stored + u'\n');
    } else {
        // Status 2 tells a refused value from a misused command, which ends with 1.
        QCOMPARE(set.status, 2);
        QVERIFY2(set.err.contains(accepted), qPrintable(set.err));
        QCOMPARE(get.out, QStringLiteral("\n"));  // nothing was stored
    }
}

void TestCliConfig::listAndUsage()
{
    TestEnv env;
    RunCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Size"),
            QStringLiteral("Width"), QStringLiteral("700")});
    // An empty text is a stored value too: the name is listed with nothing after the equals sign,
    // where a name that was never set would not appear.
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

void TestCliConfig::controlCharactersOnATerminal()
{
    // A settings file can hold any character; a terminal must not take one as a command.
    TestEnv env;
    // The literal is split because a hex escape takes in every hex digit that follows: \x9b2 would
    // be read as one escape, with the digit 2 swallowed.
    const QString value = QStringLiteral("a\x1b]0;x\x07\x9b"
                                         "2Jb\\c");
    // The bell becomes the four characters \x07, and 9B is written in capitals. The backslash is
    // doubled, so that a real one cannot be mistaken for the start of an escape.
    const QString escaped = QStringLiteral("a\\n]0;x\\x07\\x9B"
                                           "2Jb\\\\c");
    {
        // The block ends the store's life before the program opens the same file.
        SettingsStore store(env.ConfigFile());
        QVERIFY(store.WriteString(QStringLiteral("Mine"), QStringLiteral("Title"), value));
        QVERIFY(store.WriteString(QStringLiteral("Mine"), QStringLiteral("Bell\x07"), value));
        QVERIFY(store.WriteString(QStringLiteral("Filter\\Pro\x1bject"), QStringLiteral("Home"),
                                  QString()));
    }
    const QStringList get{QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("Mine"),
                          QStringLiteral("Title")};
    // The same get runs on a terminal here and with captured output further down. Only the
    // terminal gets escapes, so a script reads back exactly what was stored.
    QCOMPARE(RunCliOnTerminal(get).out, escaped + u'\n');
    QCOMPARE(RunCliOnTerminal({QStringLiteral("config"), QStringLiteral("list")}).out,
             "[Mine]\nTitle=" + escaped + "\nBell\\x07=" + escaped +
                 "\n\n[Filter\\Pro\\nject]\nHome=\n");
    // Scripts read the stored text.
    QCOMPARE(RunCli(get).out, value + u'\n');
    QCOMPARE(RunCli({QStringLiteral("config"), QStringLiteral("list"), QStringLiteral("Mine")}).out,
             "Title=" + value + "\nBell\x07=" + value + u'\n');
}

// Each process changes one name in a file they all share. If one wrote back an older copy of the
// file over another's change, that other name would be gone.
void TestCliConfig::concurrentWritersLoseNothing()
{
    TestEnv env;
    constexpr int Writers = 30;
    std::vector<std::unique_ptr<QProcess>> writers;
    // All are started before the first is waited for; waiting inside this loop would run them one
    // after another, and no two would ever meet at the file.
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
    // The output ends in a newline, which would give an empty last part and spoil the count.
    const QStringList stored =
        RunCli({QStringLiteral("config"), QStringLiteral("list"), QStringLiteral("Par")})
            .out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(stored.size(), Writers);
    // With exactly 30 lines, finding all 30 pairs means that nothing was lost, doubled or mixed
    // up. Their order is left open. arg() fills both places, so 7 gives k7=7.
    for (int i = 1; i <= Writers; ++i)
        QVERIFY(stored.contains(QStringLiteral("k%1=%1").arg(i)));
}

QTEST_GUILESS_MAIN(TestCliConfig)
#include "test_cli_config.moc"
