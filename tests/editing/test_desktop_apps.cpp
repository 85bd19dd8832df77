/*
 * Finds the applications that can open a file from desktop entries and MIME associations, turns an
 * Exec line into program arguments, and starts the result. The lookup tests read a fixed tree of
 * test folders, so what is installed on the machine does not decide which entries they find. The
 * Exec tests work on text alone, and the last test starts a real process to see which arguments
 * arrive.
 */
#include "editing/desktop_apps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// TEST_DATA_DIR has to be a string literal set by the build, because it is joined to the text
// beside it at compile time.
const QString Fixture = QStringLiteral(TEST_DATA_DIR "/desktop-apps");

// The one entry in configDirs does not exist, so the lookup also has to cope with a missing
// folder. dataHome holds the user's own entries, and dataDirs the system's.
XdgFolders FixtureFolders(const QStringList& desktops = {})
{
    XdgFolders f;
    f.configHome = Fixture + QStringLiteral("/config");
    f.configDirs = {Fixture + QStringLiteral("/no-such-config")};
    f.dataHome = Fixture + QStringLiteral("/home");
    f.dataDirs = {Fixture + QStringLiteral("/system"), Fixture + QStringLiteral("/system2")};
    f.desktops = desktops;
    return f;
}

// Puts id, order and default mark into one list, so a single comparison covers them together.
QStringList Ids(const QList<DesktopApp>& apps)
{
    QStringList ids;
    for (const DesktopApp& a : apps)
        ids.append(a.id + (a.isDefault ? QStringLiteral("*") : QString()));
    return ids;
}
}  // namespace

class TestDesktopApps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void associations_data();
    void associations();
    void userEntriesWinAndAreLocalized();
    void environmentFolders();
    void execArguments_data();
    void execArguments();
    void launchPassesTheFileAsOneArgument();
};

void TestDesktopApps::associations_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QStringList>("desktops");
    QTest::addColumn<QStringList>("ids");  // "*" marks the default
    // Not listed: a removed association, an entry hidden by the user's own copy, a missing
    // program or TryExec, a link, a terminal program, a default that is not installed.
    QTest::newRow("defaults, added, entries, cache")
        << "text/plain" << QStringList{}
        << QStringList{"editor-b.desktop*", "added.desktop", "editor-a.desktop", "cached.desktop"};
    // text/x-csrc is a kind of text/plain. Its own application comes first, then the four of the
    // parent. editor-b loses its "*", because a default for the parent is not one for the subtype.
    QTest::newRow("a subtype offers its parent's applications after its own")
        << "text/x-csrc" << QStringList{}
        << QStringList{"sub-nested.desktop", "editor-b.desktop", "added.desktop",
                       "editor-a.desktop", "cached.desktop"};
    QTest::newRow("desktop-specific default")
        << "image/png" << QStringList{"testdesk"} << QStringList{"viewer.desktop*"};
    // The application is still offered. It is just not the default, since that choice is tied to
    // the desktop named testdesk.
    QTest::newRow("without that desktop")
        << "image/png" << QStringList{"other"} << QStringList{"viewer.desktop"};
    QTest::newRow("nothing for the type")
        << "application/x-tasklane-none" << QStringList{} << QStringList{};
}

void TestDesktopApps::associations()
{
    QFETCH(QString, mimeType);
    QFETCH(QStringList, desktops);
    QFETCH(QStringList, ids);
    QCOMPARE(Ids(AssociatedApplications(mimeType, FixtureFolders(desktops))), ids);
}

void TestDesktopApps::userEntriesWinAndAreLocalized()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("plain words\n");
    // Closing writes out the buffered text, so the file has its content when its type is looked
    // up.
    f.close();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<DesktopApp> apps = ApplicationsForFile(file, FixtureFolders());
    // The default locale is put back before the first comparison, because a failing QCOMPARE
    // returns at once and would leave German set for the tests after it.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(apps.size(), 4);
    // Index 2 is editor-a in the order that the text/plain row above expects. The entry exists in
    // the user's folder and in a system folder. Name, command and path must come from the user's
    // copy.
    const DesktopApp& mine = apps[2];
    QCOMPARE(mine.id, QStringLiteral("editor-a.desktop"));
    QCOMPARE(mine.name, QStringLiteral("Editor A (meiner)"));
    QCOMPARE(mine.exec, QStringLiteral("true --mine %f"));
    QCOMPARE(mine.path, Fixture + QStringLiteral("/home/applications/editor-a.desktop"));
    QCOMPARE(apps[0].name, QStringLiteral("Editor B"));
}

void TestDesktopApps::environmentFolders()
{
    // The relative path and the empty part after the last colon are dropped, which leaves
    // /opt/share.
    qputenv("XDG_DATA_DIRS", "relative/ignored:/opt/share:");
    // An empty variable counts as unset and gives the standard /etc/xdg.
    qputenv("XDG_CONFIG_DIRS", "");
    // The desktop names keep their order but are turned to lower case.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const XdgFolders f = XdgFolders::FromEnvironment();
    QCOMPARE(f.dataDirs, QStringList{"/opt/share"});
    QCOMPARE(f.configDirs, QStringList{"/etc/xdg"});
    QCOMPARE(f.desktops, (QStringList{"ubuntu", "gnome"}));
}

void TestDesktopApps::execArguments_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("args");
    // A name full of characters that a shell would act on. It has to come through as one unchanged
    // argument, which shows that no shell reads the line.
    const QString f = QStringLiteral("/tmp/a b;$(rm -rf ~)'\".txt");
    QTest::newRow("%f is one argument") << "viewer %f" << f << QStringList{"viewer", f};
    QTest::newRow("%F likewise") << "viewer --new %F" << f << QStringList{"viewer", "--new", f};
    QTest::newRow("%u gives the file URL")
        << "viewer %u"
        << "/tmp/a b.txt" << QStringList{"viewer", "file:///tmp/a%20b.txt"};
    // The dropped codes leave no empty arguments behind: --name is directly followed by the file.
    QTest::newRow("other field codes are dropped")
        << "viewer %i --name %c %k %f"
        << "/tmp/x" << QStringList{"viewer", "--name", "/tmp/x"};
    QTest::newRow("no file code appends the file")
        << "viewer -n" << f << QStringList{"viewer", "-n", f};
    QTest::newRow("quoted program path")
        << R"("/opt/My Viewer/bin/viewer" --open %f)"
        << "/tmp/x" << QStringList{"/opt/My Viewer/bin/viewer", "--open", "/tmp/x"};
    // Inside quotes a backslash protects the quote, the backslash and the dollar sign. The quoted
    // part becomes a single argument, and $HOME stays plain text.
    QTest::newRow("escapes inside quotes")
        << R"(viewer "say \"hi\" \\ \$HOME" %f)"
        << "/tmp/x" << QStringList{"viewer", R"(say "hi" \ $HOME)", "/tmp/x"};
    // Putting the name into the script would let sh run parts of it. The code is left as it is,
    // and since it was not expanded, the file is appended as for a line without a code.
    QTest::newRow("a code inside a quoted script stays literal")
        << R"(sh -c "cat %f")" << f << QStringList{"sh", "-c", "cat %f", f};
    QTest::newRow("a quoted code of its own is expanded")
        << R"(viewer "%f")"
        << "/tmp/x" << QStringList{"viewer", "/tmp/x"};
    QTest::newRow("code inside an argument") << "viewer --file=%f"
                                             << "/tmp/x" << QStringList{"viewer", "--file=/tmp/x"};
    QTest::newRow("percent sign") << "viewer --zoom=100%% %f"
                                  << "/tmp/x" << QStringList{"viewer", "--zoom=100%", "/tmp/x"};
    // A bare "-rf" would be read as an option, so the current folder is put in front of it.
    QTest::newRow("a file named like an option becomes a path")
        << "viewer %f"
        << "-rf" << QStringList{"viewer", QDir::currentPath() + "/-rf"};
    // An empty result means that there is nothing to run. The same goes for a line without a
    // program, and for one where the file would be the program or part of its path.
    QTest::newRow("unterminated quote") << R"(viewer "oops %f)" << f << QStringList{};
    QTest::newRow("empty line") << "" << f << QStringList{};
    QTest::newRow("only field codes") << "%i %c" << f << QStringList{};
    QTest::newRow("the file as the program") << "%f --view" << f << QStringList{};
    QTest::newRow("the file in the program") << "/opt/%u/run" << f << QStringList{};
    QTest::newRow("program after a dropped code")
        << "%i viewer %f" << f << QStringList{"viewer", f};
}

void TestDesktopApps::execArguments()
{
    QFETCH(QString, exec);
    QFETCH(QString, file);
    QFETCH(QStringList, args);
    QCOMPARE(ExecArguments(exec, file), args);
}

void TestDesktopApps::launchPassesTheFileAsOneArgument()
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("record.sh"));
    const QString out = dir.filePath(QStringLiteral("args.out"));
    QFile s(script);
    QVERIFY(s.open(QIODevice::WriteOnly));
    // Writes the number of arguments and then each on its own line. The text goes to a temporary
    // name and is renamed at the end, so once args.out exists it is complete.
    s.write("printf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" +
            QFile::encodeName(out) + "\"\n");
    s.close();
    const QString file = dir.filePath(QStringLiteral("my file; echo pwned $(id).txt"));
    DesktopApp app;
    // arg() fills in %1 and leaves %f for the launcher. The script is handed to sh, so it needs no
    // execute permission.
    app.exec = QStringLiteral("sh \"%1\" %f").arg(script);
    QVERIFY(LaunchApplication(app, file));
    // The script runs in a process of its own, so the test polls for its output for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    // The leading 1 is the argument count: spaces and semicolon did not split the name, and $(id)
    // was not run.
    QCOMPARE(QString::fromLocal8Bit(result.readAll()), QStringLiteral("1\n") + file + u'\n');
}

QTEST_GUILESS_MAIN(TestDesktopApps)
#include "test_desktop_apps.moc"
