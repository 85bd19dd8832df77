/*
 * Checks the rules behind the shell without any window: loading and saving the toolbar list,
 * finding the command for a picture, choosing the tray icon and deciding whether a restore asks
 * for the password. The toolbar state lives in two places that have to fit together, the order
 * file with one text per line and the store with one visibility flag per position. LoadToolbarList
 * joins them into a list, and ToolbarControls turns that into what the bar shows. Each test works
 * in its own TestEnv with its own store, and files and settings are put in place before the load.
 */
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/toolbar_list.h"
#include "shell/window_options.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTest>

namespace {
// Takes the text of every item, hidden ones and separators too, so it shows the order as loaded
// and not what the bar displays.
QStringList Texts(const ToolbarList& list)
{
    QStringList out;
    for (const ToolbarItem& item : list)
        out.append(item.text);
    return out;
}

// Turns the result of ToolbarControls into readable names: a negative number is a separator, any
// other an index into ToolbarEntries.
QStringList Captions(const QList<int>& controls)
{
    QStringList out;
    for (int entry : controls)
        out.append(entry < 0 ? QStringLiteral("|")
                             : QString::fromLatin1(ToolbarEntries()[entry].caption));
    return out;
}

// Ends each line with CR LF, the last one too. An empty last text therefore becomes an empty line
// of its own and does not vanish.
QByteArray Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}
}  // namespace

class TestToolbarList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunWritesTheWholeDefaultToolbar();
    void orderFileCases_data();
    void orderFileCases();
    void emptyLinesAtTheEnd_data();
    void emptyLinesAtTheEnd();
    void unwritableOrderFileLeavesTheSettings();
    void commandsFollowThePicture();
    void trayIconChoice_data();
    void trayIconChoice();
    void restoreAsksThePassword_data();
    void restoreAsksThePassword();
};

void TestToolbarList::firstRunWritesTheWholeDefaultToolbar()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    store.Write(keys::ToolbarButtons, 0, true);  // stale, and not consulted without a file
    ToolbarList list;
    LoadToolbarList(store, list);
    QCOMPARE(list.size(), ToolbarEntryCount);
    QVERIFY(!list[0].checked);
    // 15 items: 12 buttons and 3 separators. Save and Load come first in the list but are hidden,
    // so the bar starts with Purge.
    QCOMPARE(Captions(ToolbarControls(list)),
             QStringList({"Purge", "Task Log", "Print", "|", "Add", "Delete", "Edit", "|", "Filter",
                          "Show All", "Checked", "SortSetup", "|", "Holidays", "Options"}));

    QVERIFY(SaveToolbarList(store, list));
    const QByteArray file = TestEnv::ReadFile(ToolbarOrderFilePath());
    QCOMPARE(file.count("\r\n"), 38);
    QVERIFY(file.startsWith("File-Save data\r\nFile-Load data\r\nFile-Purge tasks to log\r\n"));
    // About is followed by 8 spare separators, which puts it at position 29 of the 38 counted from
    // 0. The cases below move it from there.
    const QByteArray tail = "Help-About\r\n" + QByteArray("[Separator]\r\n").repeated(8);
    QVERIFY(file.endsWith(tail));
    // Each flag is read with the opposite of the expected value as default, so a position that was
    // not written fails instead of passing by luck.
    for (int i = 0; i < ToolbarEntryCount; ++i)
        QCOMPARE(store.Read(keys::ToolbarButtons, i, !ToolbarEntries()[i].defaultVisible),
                 ToolbarEntries()[i].defaultVisible);
}

void TestToolbarList::orderFileCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("texts");     // the list's first texts
    QTest::addColumn<QStringList>("captions");  // what the toolbar shows first

    // Short: the table order, but each position's stored visibility (0 and 1 are stored on,
    // 2 off).
    QTest::newRow("short file") << QByteArray("Help-About\r\nFile-Print\r\n")
                                << QStringList({"File-Save data", "File-Load data"})
                                << QStringList({"Save", "Load", "Task Log", "Print", "|", "Add",
                                                "Delete", "Edit", "|", "Filter", "Show All",
                                                "Checked", "SortSetup", "|", "Holidays",
                                                "Options"});
    QStringList full;
    for (const ToolbarEntry& e : ToolbarEntries())
        full.append(QString::fromLatin1(e.menuPath));
    // The user's order: About first, an unknown line third (kept, shows nothing), a twin of Add.
    QStringList own = full;
    // Gives About, Save, Load, Purge and so on. The insert makes Load the fourth line, and the
    // next step overwrites it with Add. Flags belong to positions, not commands: 0, 1 and 3 are
    // on, so the bar starts with About, Save, Add.
    own.move(29, 0);
    own.insert(2, QStringLiteral("View-Something gone"));
    own[3] = QStringLiteral("Task-Add");
    QTest::newRow("reordered, unknown line, twin")
        << Lines(own) << QStringList({"Help-About", "File-Save data", "View-Something gone"})
        << QStringList({"About", "Save", "Add"});
}

void TestToolbarList::orderFileCases()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, captions);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // Stored: 0 and 1 on, 2 off, 3 on (later positions keep their defaults).
    store.Write(keys::ToolbarButtons, 0, true);
    store.Write(keys::ToolbarButtons, 1, true);
    store.Write(keys::ToolbarButtons, 2, false);
    store.Write(keys::ToolbarButtons, 3, true);
    TestEnv::WriteFile(ToolbarOrderFilePath(), file);
    ToolbarList list;
    LoadToolbarList(store, list);
    // Only as many items are compared as the row lists, so a row can describe just the beginning.
    QCOMPARE(Texts(list).mid(0, texts.size()), texts);
    QCOMPARE(Captions(ToolbarControls(list)).mid(0, captions.size()), captions);
}

void TestToolbarList::emptyLinesAtTheEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("texts");
    QStringList own;
    for (const ToolbarEntry& e : ToolbarEntries())
        own.append(QString::fromLatin1(e.menuPath));
    own.move(29, 0);
    // The user's order stays in both cases; only a line beyond the full list is dropped.
    QStringList lastEmpty = own;
    // Still the full number of lines, so the empty text is a real item and stays at the last
    // position. In the other row the empty line comes after a complete list and is dropped.
    lastEmpty.last().clear();
    QTest::newRow("the last of the lines is empty") << Lines(lastEmpty) << lastEmpty;
    QTest::newRow("an empty line after the last") << Lines(own) + "\r\n" << own;
}

void TestToolbarList::emptyLinesAtTheEnd()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, texts);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    TestEnv::WriteFile(ToolbarOrderFilePath(), file);
    ToolbarList list;
    LoadToolbarList(store, list);
    // The whole list is compared, so one item too many fails as well as one too few.
    QCOMPARE(Texts(list), texts);
}

void TestToolbarList::unwritableOrderFileLeavesTheSettings()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    QVERIFY(QDir().mkpath(ToolbarOrderFilePath()));  // a folder where the file should be
    ToolbarList list;
    // A folder cannot be read as an order file, so the load falls back to the full default list.
    LoadToolbarList(store, list);
    QCOMPARE(list.size(), ToolbarEntryCount);
    QString error;
    QVERIFY(!SaveToolbarList(store, list, &error));
    QVERIFY(!error.isEmpty());
    // Position 2, Purge, is visible by default. Had the failed save written the flags anyway, true
    // would be stored here and win over the default of false.
    QCOMPARE(store.Read(keys::ToolbarButtons, 2, false), false);
}

void TestToolbarList::commandsFollowThePicture()
{
    // The command comes from the picture, not the name; the pictures without a row have none.
    QCOMPARE(ToolbarCommandId(26)->Text(), QStringLiteral("miFilter"));
    QCOMPARE(ToolbarCommandId(17)->Text(), QStringLiteral("miShowChecked"));
    QCOMPARE(ToolbarCommandId(13)->Text(), QStringLiteral("Specialdays1"));
    // Pictures in the gap of the table and a negative number give an empty result, so a caller has
    // to test it before using the id.
    for (int picture : {23, 24, 25, 27, -1})
        QVERIFY(!ToolbarCommandId(picture));
}

void TestToolbarList::trayIconChoice_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("star");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("special");
    QTest::addColumn<int>("picture");   // -1: unchanged
    QTest::addColumn<int>("tracking");  // -1: unchanged

    // With style 1 the picture number is the day itself, 31 here. On a special day with the star
    // on, 33 takes its place.
    QTest::newRow("date icon on the 31st") << 1 << true << 31 << false << 31 << 1;
    QTest::newRow("date icon, special day, star") << 1 << true << 31 << true << 33 << 1;
    QTest::newRow("date icon, special day, no star") << 1 << false << 5 << true << 5 << 1;
    // Style 0 does not depend on the date, but the star does, so the date has to be followed as
    // soon as the star is on.
    QTest::newRow("original icon, special day, star") << 0 << true << 5 << true << 33 << 1;
    QTest::newRow("original icon, no star") << 0 << false << 5 << true << 0 << 0;
    QTest::newRow("unknown style") << 7 << false << 5 << false << -1 << -1;
    // The two results are independent: an unknown style on an ordinary day leaves the picture
    // alone, while the star still turns date tracking on.
    QTest::newRow("unknown style, star") << 7 << true << 5 << false << -1 << 1;
}

void TestToolbarList::trayIconChoice()
{
    QFETCH(int, style);
    QFETCH(bool, star);
    QFETCH(int, day);
    QFETCH(bool, special);
    QFETCH(int, picture);
    QFETCH(int, tracking);
    const TrayIconChoice choice = ChooseTrayIcon(style, star, day, special);
    // Both results may be empty, meaning that the caller keeps what it has. The rows write that as
    // -1, which no picture or flag in them uses.
    QCOMPARE(choice.picture.value_or(-1), picture);
    QCOMPARE(choice.dateTracking ? int(*choice.dateTracking) : -1, tracking);
}

// The first row meets all three conditions, and each other row takes away one of them. Any single
// one missing is enough for the prompt not to come.
void TestToolbarList::restoreAsksThePassword_data()
{
    QTest::addColumn<int>("every");
    QTest::addColumn<bool>("protection");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("asks");
    QTest::newRow("every activation, hidden") << 1 << true << true << true;
    QTest::newRow("at start only") << 0 << true << true << false;
    QTest::newRow("protection off") << 1 << false << true << false;
    QTest::newRow("not hidden: only brought to the front") << 1 << true << false << false;
}

void TestToolbarList::restoreAsksThePassword()
{
    QFETCH(int, every);
    QFETCH(bool, protection);
    QFETCH(bool, hidden);
    QFETCH(bool, asks);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    store.Write(keys::EveryInfo, every);
    store.Write(keys::MoreInfo, protection);
    QCOMPARE(RestoreAsksPassword(store, hidden), asks);
}

// Runs without a GUI application, so tests added here must not create widgets.
QTEST_GUILESS_MAIN(TestToolbarList)
#include "test_toolbar_list.moc"
