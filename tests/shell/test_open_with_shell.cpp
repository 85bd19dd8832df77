/*
 * Checks what happens when there is nothing to open, and how a text is told to be an address or a
 * file path. Scripted prompts record the messages in place of real boxes. No test here hands a
 * non-empty target to the desktop.
 */
#include "platform/shell_open.h"
#include "shell/language.h"
#include "shell/open_with_shell.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTest>

class TestOpenWithShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingToOpenIsMessage188_data();
    void nothingToOpenIsMessage188();
    void pathsAreNeverAddresses_data();
    void pathsAreNeverAddresses();
};

void TestOpenWithShell::nothingToOpenIsMessage188_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    // The scheme alone names no recipient, so it is treated like an empty text.
    QTest::newRow("bare mailto") << "mailto:";
}

void TestOpenWithShell::nothingToOpenIsMessage188()
{
    QFETCH(QString, text);
    LanguageCatalog catalog(QStringLiteral(TEST_RESOURCES_DIR));
    // Set before the call, because the expected text is looked up in the active catalogue.
    SetActiveLanguageCatalog(&catalog);
    ScriptedPrompts prompts;
    OpenWithShell(text, prompts);
    // Comparing the whole list proves that exactly one message came, which also makes first()
    // below valid.
    QCOMPARE(prompts.messages, QStringList{MessageText(188)});
    QCOMPARE(prompts.kinds.first(), BoxKind::Warning);
    SetActiveLanguageCatalog(nullptr);
}

void TestOpenWithShell::pathsAreNeverAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");
    QTest::newRow("web") << "https://example.org/x" << true;
    QTest::newRow("mail") << "mailto:someone@example.org" << true;
    QTest::newRow("absolute path") << "/home/me/report.pdf" << false;
    // A drive letter has the form of a one-letter scheme, and "meeting:" below that of a longer
    // one. Neither may count as an address.
    QTest::newRow("drive letter") << "C:\\notes.txt" << false;
    QTest::newRow("relative") << "report.pdf" << false;
    QTest::newRow("colon in a file name") << "meeting: notes.txt" << false;
}

void TestOpenWithShell::pathsAreNeverAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, address);
    QCOMPARE(LooksLikeAddress(text), address);
    // A file that exists is a file, even when its name looks like an address.
    TestEnv env;
    // "http:x" is a relative name and is looked up in the current folder, so the test has to move
    // to where the file will be.
    QDir::setCurrent(env.Path());
    TestEnv::WriteFile(env.Path(QStringLiteral("http:x")), "x");
    QVERIFY(!LooksLikeAddress(QStringLiteral("http:x")));
}

QTEST_GUILESS_MAIN(TestOpenWithShell)
#include "test_open_with_shell.moc"
