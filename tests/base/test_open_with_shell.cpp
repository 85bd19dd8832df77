/*
 * Checks how addresses, files and folders are handed to the desktop and how a failure is reported.
 * Small shell scripts take the place of the desktop's openers: PATH is pointed at a folder holding
 * only them, they write down their arguments, and they end with a chosen status. Messages are
 * collected by ScriptedPrompts instead of being shown. The opener runs as a separate process, so
 * its arguments and any complaint turn up later and are waited for, whereas a text with nothing to
 * open is answered before the call returns.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/open_with_shell.h"
#include "platform/ui/shell_open.h"
#include "shell/ui/about_dialog.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {
// A stand-in for the desktop's opener: records its arguments and ends with `status`.
void PlantOpener(const QString& bin, const QString& name, int status)
{
    // The script writes to its own path plus ".args", which puts the record beside it in bin. With
    // "xdg-open" that is bin/xdg-open.args.
    const QString path = bin + u'/' + name;
    // QString::arg fills in %1 alone; the %s belongs to printf and stays. Each argument gets its
    // own line, so two arguments can be told from one that holds a blank.
    TestEnv::WriteFile(path,
                       QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit %1\n")
                           .arg(status)
                           .toUtf8());
    // Without the execute right the script could not be started, and each row would look like a
    // desktop without an opener.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
}  // namespace

class TestOpenWithShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nothingToOpenIsMessage188_data();
    void nothingToOpenIsMessage188();
    void desktopFailureIsTold_data();
    void desktopFailureIsTold();
    void aboutBoxLinksTellToo();
    void pathsAreNeverAddresses_data();
    void pathsAreNeverAddresses();

private:
    // Owned here for the whole run, since the active catalog is set as a plain pointer.
    std::unique_ptr<LanguageCatalog> catalog;
};

void TestOpenWithShell::initTestCase()
{
    catalog = std::make_unique<LanguageCatalog>(QStringLiteral(TEST_RESOURCES_DIR));
    SetActiveLanguageCatalog(catalog.get());
}

void TestOpenWithShell::cleanupTestCase()
{
    // Runs before the test object and its catalog are destroyed, so the global pointer does not
    // dangle.
    SetActiveLanguageCatalog(nullptr);
}

void TestOpenWithShell::nothingToOpenIsMessage188_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("bare mailto") << "mailto:";
}

void TestOpenWithShell::nothingToOpenIsMessage188()
{
    QFETCH(QString, text);
    ScriptedPrompts prompts;
    OpenWithShell(text, prompts);
    // Comparing the whole list also proves that there was one message and no second one. No
    // waiting is needed, because no program is started.
    QCOMPARE(prompts.messages, QStringList{MessageText(188)});
    QCOMPARE(prompts.kinds.first(), BoxKind::Warning);
}

void TestOpenWithShell::desktopFailureIsTold_data()
{
    QTest::addColumn<QString>("opener");  // planted opener: "" none, "xdg-open" or "gio"
    QTest::addColumn<int>("status");      // its exit status
    QTest::addColumn<QString>("target");  // "@" stands for the test's folder
    QTest::addColumn<QString>("handedOver");
    QTest::addColumn<int>("message");  // 0: no message
    QTest::newRow("opened") << "xdg-open" << 0 << "https://example.org/a b"
                            << "https://example.org/a%20b" << 0;
    QTest::newRow("file opened") << "xdg-open" << 0 << "@/plan.odt"
                                 << "@/plan.odt" << 0;
    QTest::newRow("no program for it") << "xdg-open" << 4 << "mailto:ann@example.org"
                                       << "mailto:ann@example.org" << msg::DesktopCannotOpen;
    // gio needs the word "open" before the path, hence two recorded lines.
    QTest::newRow("through gio") << "gio" << 2 << "@/plan.odt"
                                 << "open\n@/plan.odt" << msg::DesktopCannotOpen;
    // With nothing planted there is no record to read, so only the message is checked.
    QTest::newRow("no opener at all") << "" << 0 << "https://example.org/"
                                      << "" << msg::DesktopCannotOpen;
    QTest::newRow("folder opened") << "xdg-open" << 0 << "folder:@"
                                   << "@" << 0;
    QTest::newRow("folder not opened") << "xdg-open" << 3 << "folder:@"
                                       << "@" << msg::DesktopCannotOpenFolder;
}

void TestOpenWithShell::desktopFailureIsTold()
{
    QFETCH(QString, opener);
    QFETCH(int, status);
    QFETCH(QString, target);
    QFETCH(QString, handedOver);
    QFETCH(int, message);
    TestEnv env;
    const QString bin = env.MakeFolder(QStringLiteral("bin"));
    if (!opener.isEmpty())
        PlantOpener(bin, opener, status);
    // PATH holds the planted openers only, so the machine's own are never run.
    const ScopedEnv path("PATH", QFile::encodeName(bin));
    // The folder's path is known only now, so the rows use a mark for it. Both columns are
    // replaced alike and still match afterwards.
    target.replace(u'@', env.Path());
    handedOver.replace(u'@', env.Path());
    ScriptedPrompts prompts;
    QObject asker;
    // The "folder:" prefix belongs to this table only. Its 7 characters are cut off with mid(7)
    // before the call.
    const bool folder = target.startsWith(QLatin1String("folder:"));
    if (folder)
        OpenFolderWithShell(target.mid(7), prompts, &asker);
    else
        OpenWithShell(target, prompts, &asker);

    const QString args = bin + u'/' + opener + QStringLiteral(".args");
    if (!opener.isEmpty()) {
        QTRY_VERIFY(QFile::exists(args));
        // The shell creates the record before printf has filled it, so the content has to be
        // waited for as well as the file.
        QTRY_COMPARE(QString::fromUtf8(TestEnv::ReadFile(args)), handedOver + u'\n');
    }
    if (message == 0) {
        QTest::qWait(300);  // time for a failure to come back, had there been one
        QCOMPARE(prompts.messages, QStringList());
    } else {
        QTRY_COMPARE(prompts.messages.size(), 1);
        // The message names the target as it was asked for, on a line of its own, and not the form
        // handed to the opener.
        QCOMPARE(prompts.messages.first(),
                 MessageText(message) + u'\n' +
                     QDir::toNativeSeparators(folder ? target.mid(7) : target));
        QCOMPARE(prompts.kinds.first(), BoxKind::Warning);
    }
}

void TestOpenWithShell::aboutBoxLinksTellToo()
{
    TestEnv env;
    const QString bin = env.MakeFolder(QStringLiteral("bin"));
    PlantOpener(bin, QStringLiteral("xdg-open"), 4);
    const ScopedEnv path("PATH", QFile::encodeName(bin));
    ScriptedPrompts prompts;
    // The prompts and the owner are declared outside the inner block, so both are still there when
    // the opener fails after the box is gone.
    QWidget owner;
    {
        AboutDialog box(prompts, &owner);
        auto* web = box.findChild<QLabel*>(QStringLiteral("lblWebLink"));
        QVERIFY(web);
        Q_EMIT web->linkActivated(QString());
    }
    // Told although the box has closed meanwhile.
    QTRY_COMPARE(prompts.messages.size(), 1);
    QVERIFY(prompts.messages.first().startsWith(MessageText(msg::DesktopCannotOpen)));
}

void TestOpenWithShell::pathsAreNeverAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");
    QTest::newRow("web") << "https://example.org/x" << true;
    QTest::newRow("mail") << "mailto:someone@example.org" << true;
    QTest::newRow("absolute path") << "/home/me/report.pdf" << false;
    // A single letter before the colon is a drive, not a scheme.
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
    // The name is tested as a relative path, so the current folder must be the one that holds the
    // file.
    QDir::setCurrent(env.Path());
    TestEnv::WriteFile(env.Path(QStringLiteral("http:x")), "x");
    QVERIFY(!LooksLikeAddress(QStringLiteral("http:x")));
}

QTEST_MAIN(TestOpenWithShell)
#include "test_open_with_shell.moc"
