/*
 * Pins down how SettingsStore parses, defaults, saves and merges values, both through raw section
 * and name strings and through the typed entries in keys. Most tests write through one store and
 * then open a second one on the same path, because a value the second store sees must have come
 * from the file. The remaining tests stay within one store to check parsing rules and defaults.
 * The last pair covers FirstDayOfWeek, which turns a stored number into a Qt weekday.
 */
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs a slot ending in _data first and then calls its partner once for each row it
    // added.
    void readingRules_data();
    void readingRules();
    void strictColours();
    void firstStartUsesEveryDefault();
    void namesIgnoreCaseAndKeepFirstSpelling();
    void writesReachDiskAtOnceWithMode0600();
    void batchWritesOnce();
    void nameListSectionsAndErase();
    void anotherWriterIsNotOverwritten();
    void damagedFileLoadsWhatItCan();
    void oddNamesAndValuesSurvive();
    void writingMakesAPrivateFolderAndClearsLeftovers();
    void firstDayOfWeek_data();
    void firstDayOfWeek();
};

// The integer default 7 appears in no row as a parsed value, so a result of 7 means the text was
// refused. The bool default is true, which leaves "zero" as the one row that gives false.
void TestSettingsStore::readingRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("asInteger");  // default 7
    QTest::addColumn<bool>("asBool");    // default true
    QTest::newRow("decimal") << "42" << 42 << true;
    QTest::newRow("two reads true") << "2" << 2 << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("negative") << "-5" << -5 << true;
    QTest::newRow("dollar hex") << "$10" << 16 << true;
    QTest::newRow("0x hex") << "0x1F" << 31 << true;
    QTest::newRow("negative hex") << "-$10" << -16 << true;
    // The magnitude 0x80000000 is 2147483648, one more than an int can hold, yet its negative is
    // the lowest int. The sign therefore has to count before the range is judged.
    QTest::newRow("negative hex, all bits") << "-$80000000" << int(0x80000000) << true;
    QTest::newRow("word gives default") << "yes" << 7 << true;
    QTest::newRow("empty gives default") << "" << 7 << true;
    // The whole text must be a number: "5 " gives the default 7, not 5.
    QTest::newRow("trailing blank") << "5 " << 7 << true;
    // 99999999999 is above 2147483647 and must give the default, not a wrapped value.
    QTest::newRow("out of range") << "99999999999" << 7 << true;
}

void TestSettingsStore::readingRules()
{
    QFETCH(QString, stored);
    QFETCH(int, asInteger);
    QFETCH(bool, asBool);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    store.WriteString(QStringLiteral("Size"), QStringLiteral("Value"), stored);
    QCOMPARE(store.ReadInteger(QStringLiteral("Size"), QStringLiteral("Value"), 7), asInteger);
    QCOMPARE(store.ReadBool(QStringLiteral("Size"), QStringLiteral("Value"), true), asBool);
    // Text that fails as a number is still returned unchanged as a string. The empty row also
    // shows that a stored empty value is not the same as an absent one, since the result is empty
    // and not "d".
    QCOMPARE(store.ReadString(QStringLiteral("Size"), QStringLiteral("Value"), QStringLiteral("d")),
             stored);
}

void TestSettingsStore::strictColours()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    QCOMPARE(store.Read(keys::ColorHigh), 0x80);     // default "$000000080"
    // 16711680 is 0xFF0000.
    QCOMPARE(store.Read(keys::ColorLow), 16711680);  // loose colour, integer default
    // A strict colour is written as a dollar sign and nine hex digits, so 0x00FF00 becomes
    // "$00000FF00", the same width as the default "$000000080".
    store.Write(keys::ColorHigh, 0x00FF00);
    QCOMPARE(store.ReadString(QStringLiteral("Colors"), QStringLiteral("High"), QString()),
             QStringLiteral("$00000FF00"));
    QCOMPARE(store.Read(keys::ColorHigh), 0x00FF00);
    store.WriteString(QStringLiteral("Colors"), QStringLiteral("Cursor"), QStringLiteral("yellow"));
    QCOMPARE(store.Read(keys::ColorCursor), 0xFFFF);  // unreadable: the default colour
    store.WriteString(QStringLiteral("Colors"), QStringLiteral("Low"), QStringLiteral("blue"));
    QCOMPARE(store.Read(keys::ColorLow), 16711680);
    store.WriteString(QStringLiteral("Colors"), QStringLiteral("Medium"), QStringLiteral("255"));
    QCOMPARE(store.Read(keys::ColorMedium), 255);  // plain decimal is a colour too
}

void TestSettingsStore::firstStartUsesEveryDefault()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    QCOMPARE(store.Read(keys::SizeWidth), 625);
    QCOMPARE(store.Read(keys::SizeHeight), 400);
    QCOMPARE(store.Read(keys::PrimKey), 3);
    QCOMPARE(store.Read(keys::SecKey), 4);
    QCOMPARE(store.Read(keys::TerKey), 2);
    QVERIFY(store.Read(keys::ConfirmExit));
    QVERIFY(store.Read(keys::AlarmsEnabled));
    QVERIFY(store.Read(keys::FilterProject).isEmpty());
    QCOMPARE(store.Read(keys::StartupDataset), QString());
    // This default depends on the environment, so it is compared with the test's own data folder
    // and not with a fixed path.
    QCOMPARE(store.Read(keys::SourcePath), env.DataHome());
    QCOMPARE(store.Read(keys::ColumnsOrder, 2), -2);
    QVERIFY(!QFileInfo::exists(env.ConfigFile()));  // reading writes nothing
    // Every catalogue entry is unique by section and name.
    QSet<QString> seen;
    for (const CatalogueEntry& e : SettingsCatalogue()) {
        // The id is case-folded because lookups ignore case: two entries that differ in case alone
        // would share one stored value.
        const QString id = QString(e.section + u'/' + e.name).toCaseFolded();
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
    }
}

// The three writes spell the section in three ways, yet all land in "StartUp", the spelling used
// first. The third write replaces the value of the second under the name "SHOWCHECKED", so the
// last read gives true. Reopening the file shows that the spelling is kept on disk as well.
void TestSettingsStore::namesIgnoreCaseAndKeepFirstSpelling()
{
    TestEnv env;
    {
        SettingsStore store(env.ConfigFile());
        store.WriteString(QStringLiteral("StartUp"), QStringLiteral("Language"),
                          QStringLiteral("Deutsch"));
        store.WriteBool(QStringLiteral("Startup"), QStringLiteral("SHOWCHECKED"), false);
        store.WriteBool(QStringLiteral("startup"), QStringLiteral("ShowChecked"), true);
    }
    SettingsStore store(env.ConfigFile());
    QCOMPARE(store.ReadString(QStringLiteral("STARTUP"), QStringLiteral("language"), QString()),
             QStringLiteral("Deutsch"));
    QCOMPARE(store.SectionNames(), QStringList{QStringLiteral("StartUp")});
    QCOMPARE(store.ReadSection(QStringLiteral("StartUp")),
             (QStringList{QStringLiteral("Language"), QStringLiteral("SHOWCHECKED")}));
    QVERIFY(store.Read(keys::ShowChecked));
}

void TestSettingsStore::writesReachDiskAtOnceWithMode0600()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    store.Write(keys::SizeWidth, 800);
    // The first store is still alive here, so 800 was saved by the write itself and not by a
    // destructor. The default would be 625.
    SettingsStore other(env.ConfigFile());
    QCOMPARE(other.Read(keys::SizeWidth), 800);
    QCOMPARE(TestEnv::ModeOf(env.ConfigFile()), 0600);
}

void TestSettingsStore::batchWritesOnce()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    {
        // The batch holds the file back until it goes out of scope, which is why it has a block of
        // its own and why the second store is opened only after that block.
        SettingsBatch batch(store);
        store.Write(keys::SizeWidth, 700);
        store.Write(keys::SizeHeight, 500);
        QCOMPARE(store.Read(keys::SizeWidth), 700);  // reads see the pending value
        QVERIFY(!QFileInfo::exists(env.ConfigFile()));
    }
    SettingsStore other(env.ConfigFile());
    QCOMPARE(other.Read(keys::SizeHeight), 500);
}

void TestSettingsStore::nameListSectionsAndErase()
{
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // The list is kept in the subsection "Filter\Project". The empty name in the middle must
    // survive and keep its position.
    store.Write(keys::FilterProject, {QStringLiteral("Home"), QString(), QStringLiteral("Work")});
    store.WriteString(QStringLiteral("Filter"), QStringLiteral("Date"), QStringLiteral("2"));
    SettingsStore reread(env.ConfigFile());
    QCOMPARE(reread.Read(keys::FilterProject),
             (QStringList{QStringLiteral("Home"), QString(), QStringLiteral("Work")}));
    // Writing an empty list removes the whole subsection but must leave the parent section alone,
    // so Date still reads 2.
    store.Write(keys::FilterProject, {});
    QVERIFY(!store.SectionNames().contains(QStringLiteral("Filter\\Project")));
    QCOMPARE(store.Read(keys::FilterDate), 2);
    store.DeleteKey(QStringLiteral("FILTER"), QStringLiteral("date"));
    QCOMPARE(store.Read(keys::FilterDate), 0);
    store.Write(keys::FilterAssignee, {QStringLiteral("Ann")});
    // Erasing the parent takes "Filter\Assignee" with it, unlike the empty list above, which
    // touched one subsection.
    store.EraseSection(QStringLiteral("Filter"));  // with its subsections
    QVERIFY(store.Read(keys::FilterAssignee).isEmpty());
}

// The first store read the file before the second one added StartupDataset. Its next write must
// take in what is on disk by then; saving just its own copy would drop "Work".
void TestSettingsStore::anotherWriterIsNotOverwritten()
{
    TestEnv env;
    SettingsStore program(env.ConfigFile());
    program.Write(keys::SizeWidth, 640);
    {
        SettingsStore script(env.ConfigFile());  // e.g. the command-line companion
        script.Write(keys::StartupDataset, QStringLiteral("Work"));
    }
    QTest::qWait(5);
    program.Write(keys::SizeHeight, 480);
    SettingsStore check(env.ConfigFile());
    QCOMPARE(check.Read(keys::StartupDataset), QStringLiteral("Work"));
    QCOMPARE(check.Read(keys::SizeWidth), 640);
    QCOMPARE(check.Read(keys::SizeHeight), 480);
}

void TestSettingsStore::damagedFileLoadsWhatItCan()
{
    TestEnv env;
    // Good lines surround the damage on purpose: Width comes before the junk, and the sections
    // Other and StartUp come after the header that lacks its closing bracket.
    QByteArray junk(
        "[Size]\nWidth=900\ngarbage line without equals\n\x01\x02\xff\xfe=\x80\n[Broken\nHeight=1\n"
        "[Other]\nOverdue=0\n[StartUp]\nLangu");
    // The NUL is appended on its own because a QByteArray built from a plain literal stops at the
    // first NUL, which would cut off the rest of the junk.
    junk.append('\0');
    junk.append("age=Nope");
    QDir().mkpath(QFileInfo(env.ConfigFile()).absolutePath());
    TestEnv::WriteFile(env.ConfigFile(), junk);
    SettingsStore store(env.ConfigFile());
    QCOMPARE(store.Read(keys::SizeWidth), 900);
    QCOMPARE(store.Read(keys::SizeHeight), 400);  // below a broken header: not in "Size"
    QVERIFY(!store.Read(keys::Overdue));
    // A name broken by a NUL byte is another name.
    QCOMPARE(store.Read(keys::Language), QStringLiteral("Native"));
    store.Write(keys::SizeWidth, 901);  // and the file can be written again
    // The temporary store reads from disk, which proves that the damaged file was replaced by a
    // readable one.
    QCOMPARE(SettingsStore(env.ConfigFile()).Read(keys::SizeWidth), 901);
}

void TestSettingsStore::oddNamesAndValuesSurvive()
{
    TestEnv env;
    // Each name holds something an INI-style file could misread: the equals sign, a section
    // header, a leading blank, the separator between nested sections, a comment sign, and letters
    // outside ASCII.
    const QStringList names{QStringLiteral("a=b"),   QStringLiteral("[x]"),
                            QStringLiteral(" lead"), QStringLiteral("back\\slash"),
                            QStringLiteral(";semi"), QStringLiteral("Ünï ✓")};
    {
        SettingsStore store(env.ConfigFile());
        store.Write(keys::FilterProject, names);
        // The blanks at both ends, the line break and the tab must all come back; trimming or an
        // unescaped line break would change the value.
        store.WriteString(QStringLiteral("Other"), QStringLiteral("Item0"),
                          QStringLiteral(" two\nlines\t= "));
    }
    SettingsStore store(env.ConfigFile());
    QCOMPARE(store.Read(keys::FilterProject), names);
    QCOMPARE(store.Read(keys::Item0), QStringLiteral(" two\nlines\t= "));
}

void TestSettingsStore::writingMakesAPrivateFolderAndClearsLeftovers()
{
    TestEnv env;
    const QFileInfo file(env.ConfigFile());
    SettingsStore store(env.ConfigFile());
    store.Write(keys::SizeWidth, 800);
    QCOMPARE(TestEnv::ModeOf(file.absolutePath()), 0700);  // the file holds the password hash

    // What a save killed half-way leaves behind goes at the next write under the lock.
    const QString leftover = env.ConfigFile() + QStringLiteral(".tmp-Ab12Cd");
    // This name has the same ending but belongs to another configuration file, so clearing up has
    // to match the full file name and not just the suffix.
    const QString foreign = file.absolutePath() + QStringLiteral("/other.conf.tmp-Ab12Cd");
    TestEnv::WriteFile(leftover, "half a file");
    TestEnv::WriteFile(foreign, "not ours");
    store.Write(keys::SizeHeight, 500);
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(QFileInfo::exists(foreign));
    // The width written before the leftovers appeared is still there after the clearing write.
    QCOMPARE(SettingsStore(env.ConfigFile()).Read(keys::SizeWidth), 800);
}

// Stored days count from 0 for Sunday to 6 for Saturday, while Qt counts Monday as 1 and Sunday as
// 7. So 1 to 6 carry over unchanged and 0 becomes 7. Anything else falls back to Sunday.
void TestSettingsStore::firstDayOfWeek_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("day");
    QTest::newRow("absent") << "" << int(Qt::Sunday);
    QTest::newRow("0 Sunday") << "0" << int(Qt::Sunday);
    QTest::newRow("1 Monday") << "1" << int(Qt::Monday);
    QTest::newRow("6 Saturday") << "6" << int(Qt::Saturday);
    QTest::newRow("7 is out of range") << "7" << int(Qt::Sunday);
    QTest::newRow("8 is out of range") << "8" << int(Qt::Sunday);
    QTest::newRow("negative") << "-1" << int(Qt::Sunday);
    QTest::newRow("a word") << "Monday" << int(Qt::Sunday);
}

void TestSettingsStore::firstDayOfWeek()
{
    QFETCH(QString, stored);
    QFETCH(int, day);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    // The "absent" row leaves the key out of the file altogether, so it tests a missing key and
    // not an empty value.
    if (!stored.isEmpty())
        store.WriteString(QStringLiteral("Calendar"), QStringLiteral("WeekStart"), stored);
    QCOMPARE(int(FirstDayOfWeek(store)), day);
}

// No widgets are used here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
