/*
 * Runs the command line program on a small dataset and checks its exit status, its output and the
 * exact bytes left in the files. The tests share one scheme of statuses: 0 for success, 1 for a
 * call that is malformed, 2 for a description that is already there or not found, and 3 when
 * another holder has the dataset locked. Refused changes are checked by comparing a file before
 * and after. Much of the rest concerns text: what get and list print in escaped form must be
 * accepted by set and delete and lead back to the stored bytes.
 */
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"

#include <QTest>

namespace {
// A fresh folder for each test, centred on Thursday 21 October 1999. env must stay declared before
// folder, whose initializer calls it. The helpers are const, so a test can hold a const Dataset
// and still rewrite its files.
struct Dataset {
    TestEnv env;
    QString folder = env.MakeFolder(QStringLiteral("ds"));
    Dataset()
    {
        // 36454 is 21 October 1999 as a day count, and .375 is nine o'clock. All three tasks fall
        // on that day, but "Filed" has 100 in its first cell, is complete and so must not show up
        // among the tasks to do.
        Write("tasks.tln", "300\t\t\t\t\t\t\t\t\t\t\r\n"
                           "0\tCall Ann\t36454.375\t\t\t\t\t\t\t0\t\r\n"
                           "100\tFiled\t36454.5\t\t\t\t\t\t\t0\t\r\n"
                           "0\tWrap gift\t36454\t\t\t\t\t\t\t0\t\r\n");
        // The fields are description, kind, month, day, week and weekday. M names a fixed day; W
        // names a weekday of the month, counted from Sunday as 1. Fair is thus the third Thursday
        // of October, after the 7th and 14th the 21st, the same day as Anniversary.
        Write("special.tln", "Anniversary\tM\t10\t21\t\t\r\nFair\tW\t10\t\t3\t5\r\n");
        // A stored note ends each of its lines with ESC. The literal is split after \x1b because
        // the "a" of "at" would otherwise be read as another hex digit.
        Write("diary.tln", "1999\t10\t5\tDentist\x1b"
                           "at ten\x1b\r\n1\t1\t1\t\r\n");
    }
    QString File(const char* name) const { return JoinPath(folder, QString::fromLatin1(name)); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        TestEnv::WriteFile(File(name), bytes);
    }
    QByteArray Read(const char* name) const { return TestEnv::ReadFile(File(name)); }
    CliRun Cli(const QStringList& args) const { return RunCliOn(folder, args); }
};
}  // namespace

class TestCliCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the program's dates come out in the C locale's form,
    // such as "21 Oct 1999".
    void initTestCase() { qputenv("LC_ALL", "C"); }
    void dayShowsTheDayInfo();
    void specialDays();
    void specialUsage_data();
    void specialUsage();
    void diaryNotes();
    void diaryNoteCopiedThroughGetAndSet_data();
    void diaryNoteCopiedThroughGetAndSet();
    void diaryRawTextAndBadEscapes();
    void changesNeedTheLock();
    void controlCharactersAreEscaped();
    void descriptionsAreComparedAsStored();
    void deleteTakesTheDescriptionAsListWritesIt();
};

void TestCliCalendar::dayShowsTheDayInfo()
{
    const Dataset d;
    const CliRun r = d.Cli({"day", "1999-10-21"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("21 Oct 1999\nThursday\nDay: 294/365\nWeek: 42/53\n"
                                   "Anniversary\nFair\n\nTasks to do:\nCall Ann\nWrap gift\n"));
    // A day earlier neither special day matches and no task is due, yet the heading for the tasks
    // is still printed.
    QCOMPARE(d.Cli({"day", "1999-10-20"}).out,
             QStringLiteral("20 Oct 1999\nWednesday\nDay: 293/365\nWeek: 42/53\n\nTasks to do:\n"));
    // Dates are taken as year-month-day only, whatever form the output uses.
    QCOMPARE(d.Cli({"day", "21.10.1999"}).status, 1);
    // The window's heading: the locale's short date (here the C locale's), four digits for every
    // year of the calendar, and nothing outside it.
    QCOMPARE(d.Cli({"day", "0100-03-01"}).out.section(u'\n', 0, 0), QStringLiteral("1 Mar 0100"));
    // The days just outside the accepted range, which runs from year 100 to year 9999.
    for (const char* outside : {"0099-12-31", "10000-01-01"}) {
        const CliRun r = d.Cli({"day", outside});
        QCOMPARE(r.status, 1);
        QVERIFY(r.out.isEmpty());
    }
}

void TestCliCalendar::specialDays()
{
    const Dataset d;
    // Options are given both as two arguments and with an equals sign; the two forms may be mixed
    // in one call.
    QCOMPARE(d.Cli({"special", "add", "--description", "Zoe", "--month", "5", "--week", "5",
                    "--weekday=2"})
                 .status,
             0);
    // 29 February is a day of February (in leap years); 30 February is refused below.
    QCOMPARE(d.Cli({"special", "add", "--description=Ann", "--month", "2", "--day", "29"}).status,
             0);
    // The editor's rules: sorted by description, a description in the list refused.
    const QByteArray before = d.Read("special.tln");
    // The date differs from that of the stored Fair, so the description alone makes it a
    // duplicate.
    const CliRun twin =
        d.Cli({"special", "add", "--description", "Fair", "--month", "1", "--day", "1"});
    QCOMPARE(twin.status, 2);
    QVERIFY(twin.err.contains(QStringLiteral("already in the list")));
    QCOMPARE(d.Read("special.tln"), before);
    QCOMPARE(d.Cli({"special", "list"}).out,
             QStringLiteral("Ann\tM\t2\t29\t\t\nAnniversary\tM\t10\t21\t\t\nFair\tW\t10\t\t3\t5\n"
                            "Zoe\tW\t5\t\t5\t2\n"));
    // Week 5 means the last one: May 2024 has Mondays on the 6th, 13th, 20th and 27th, so the
    // fourth matches. Section 4 is the fifth line, the first after the date, weekday, day and week
    // lines.
    QCOMPARE(d.Cli({"day", "2024-05-27"}).out.section(u'\n', 4, 4), QStringLiteral("Zoe"));

    QCOMPARE(d.Cli({"special", "delete", "Fair"}).status, 0);
    // With Fair deleted, this finds nothing. The call itself is well formed, so the status is 2
    // and not 1.
    QCOMPARE(d.Cli({"special", "delete", "fair"}).status, 2);
    for (const char* name : {"Ann", "Anniversary", "Zoe"})
        QCOMPARE(d.Cli({"special", "delete", name}).status, 0);
    QCOMPARE(d.Cli({"special", "list"}).out, QString());
    QCOMPARE(d.Read("special.tln"), QByteArray("\t\t\t\t\t\r\n"));  // the empty list's row
}

void TestCliCalendar::specialUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no description") << QStringList{"add", "--month", "1", "--day", "1"};
    QTest::newRow("no month") << QStringList{"add", "--description", "X", "--day", "1"};
    // A day and a week with weekday are two ways to place a special day, and a call must use
    // exactly one of them.
    QTest::newRow("day and week") << QStringList{
        "add", "--description", "X", "--month", "1", "--day", "1", "--week", "1", "--weekday", "1"};
    QTest::newRow("week without weekday")
        << QStringList{"add", "--description", "X", "--month", "1", "--week", "1"};
    QTest::newRow("week 6") << QStringList{"add", "--description", "X", "--month", "1", "--week",
                                           "6",   "--weekday",     "1"};
    QTest::newRow("day 32") << QStringList{"add", "--description", "X", "--month",
                                           "2",   "--day",         "32"};
    // The limit depends on the month: 30 is refused here and 31 for April, while 29 February is
    // accepted in specialDays.
    QTest::newRow("30 February") << QStringList{"add", "--description", "X", "--month",
                                                "2",   "--day",         "30"};
    QTest::newRow("31 April") << QStringList{"add", "--description", "X", "--month",
                                             "4",   "--day",         "31"};
    QTest::newRow("options to list") << QStringList{"list", "--month", "1"};
    QTest::newRow("unknown verb") << QStringList{"remove", "X"};
}

void TestCliCalendar::specialUsage()
{
    QFETCH(QStringList, args);
    const Dataset d;
    const QByteArray before = d.Read("special.tln");
    const CliRun r = d.Cli(QStringList{"special"} + args);
    QCOMPARE(r.status, 1);
    // The pointer to the help text marks a usage error, and the file must be the same as before
    // the call.
    QVERIFY(r.err.contains(QStringLiteral("see tasklane-cli special --help")));
    QCOMPARE(d.Read("special.tln"), before);
}

void TestCliCalendar::diaryNotes()
{
    const Dataset d;
    // One line per note: its line ends as \n, the form set takes.
    QCOMPARE(d.Cli({"diary", "get", "1999-10-05"}).out, QStringLiteral("Dentist\\nat ten\n"));
    // The two characters \n become a line end, stored as ESC, while the real TAB becomes a blank,
    // since TAB separates the fields of a row.
    QCOMPARE(d.Cli({"diary", "set", "1999-10-21", "Cake\\nand\tcandles"}).status, 0);
    QVERIFY(d.Read("diary.tln")
                .startsWith("1999\t10\t21\tCake\x1b"
                            "and candles\x1b\r\n"));
    QCOMPARE(d.Cli({"diary", "get", "1999-10-21"}).out, QStringLiteral("Cake\\nand candles\n"));
    // A day without a note prints nothing at all, not even an empty line.
    QCOMPARE(d.Cli({"diary", "get", "1999-10-22"}).out, QString());
    // Sorted by date, although the newer note stands first in the file, and cut to the first line
    // of each note.
    QCOMPARE(d.Cli({"diary", "list"}).out,
             QStringLiteral("1999-10-05\tDentist\n1999-10-21\tCake\n"));
    QCOMPARE(d.Cli({"diary", "list", "--from", "1999-10-06", "--to=1999-12-31"}).out,
             QStringLiteral("1999-10-21\tCake\n"));
    // An empty text removes the note.
    QCOMPARE(d.Cli({"diary", "set", "1999-10-05", ""}).status, 0);
    QCOMPARE(d.Cli({"diary", "list"}).out, QStringLiteral("1999-10-21\tCake\n"));
    QCOMPARE(d.Cli({"diary", "list", "--from", "yesterday"}).status, 1);
    // The range options belong to list; get refuses them.
    QCOMPARE(d.Cli({"diary", "get", "1999-10-05", "--from", "1999-01-01"}).status, 1);
}

void TestCliCalendar::diaryNoteCopiedThroughGetAndSet_data()
{
    QTest::addColumn<QByteArray>("cell");  // the stored note
    QTest::addColumn<QString>("printed");  // what get prints
    // Each backslash is doubled. Left single, the \n in this path would come back from set as a
    // line end.
    QTest::newRow("backslash n of a path")
        << QByteArray("C:\\new folder\\notes.txt\x1b") << "C:\\\\new folder\\\\notes.txt";
    // BEL prints as \x07, the backslash is doubled, and two ESCs in a row give two \n with an
    // empty line between them. The closing ESC isn't printed, because set adds it again.
    QTest::newRow("lines, a bell and a backslash")
        << QByteArray("Ring\x07\\\x1b\x1bsecond\x1b") << "Ring\\x07\\\\\\n\\nsecond";
    QTest::newRow("ends in a backslash") << QByteArray("up\\\x1b") << "up\\\\";
    // The bytes c2 9b are the control character U+009B and are escaped as \x9B; c3 a9 is a letter
    // and passes through unchanged.
    QTest::newRow("DEL and C1 control")
        << QByteArray("a\x7f\xc2\x9b\xc3\xa9\x1b") << QString::fromUtf8("a\\x7F\\x9B\xc3\xa9");
}

void TestCliCalendar::diaryNoteCopiedThroughGetAndSet()
{
    QFETCH(QByteArray, cell);
    QFETCH(QString, printed);
    const Dataset d;
    d.Write("diary.tln", "1999\t10\t21\t" + cell + "\r\n");
    const CliRun get = d.Cli({"diary", "get", "1999-10-21"});
    QCOMPARE(get.out, printed + u'\n');
    // chopped(1) drops the newline that get adds after the note; it is not part of the text.
    QCOMPARE(d.Cli({"diary", "set", "1999-10-22", get.out.chopped(1)}).status, 0);
    // Both rows must hold the same bytes, which shows that nothing is lost on the way out and in
    // again. The new note is put first.
    QCOMPARE(d.Read("diary.tln"), "1999\t10\t22\t" + cell + "\r\n1999\t10\t21\t" + cell + "\r\n");
}

void TestCliCalendar::diaryRawTextAndBadEscapes()
{
    const Dataset d;
    // With --raw the backslashes stay as typed, so \x41 remains four characters. Only the real
    // line feed is converted, to the ESC that ends a line.
    QCOMPARE(d.Cli({"diary", "set", "--raw", "1999-10-21", "C:\\new\\x41\nline"}).status, 0);
    QVERIFY(d.Read("diary.tln").startsWith("1999\t10\t21\tC:\\new\\x41\x1bline\x1b\r\n"));
    QCOMPARE(d.Cli({"diary", "get", "--raw", "1999-10-21"}).out,
             QStringLiteral("C:\\new\\x41\nline\n"));
    QCOMPARE(d.Cli({"diary", "get", "1999-10-21"}).out,
             QStringLiteral("C:\\\\new\\\\x41\\nline\n"));
    // A backslash that starts no escape get writes is refused rather than guessed at.
    const QByteArray before = d.Read("diary.tln");
    // In turn: a letter that names no escape, a backslash with nothing after it, one hex digit
    // where two are needed, and two characters that aren't hex digits. The message has to mention
    // --raw, the way to store such text.
    for (const char* text : {"C:\\temp", "ends\\", "\\x4", "\\xZZ"}) {
        const CliRun r = d.Cli({"diary", "set", "1999-10-21", QString::fromLatin1(text)});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("--raw")), qPrintable(r.err));
    }
    QCOMPARE(d.Read("diary.tln"), before);
    QCOMPARE(d.Cli({"diary", "list", "--raw"}).status, 1);
}

void TestCliCalendar::changesNeedTheLock()
{
    const Dataset d;
    // Holding the lock here plays the part of the running program. Changes then end with status 3
    // and leave the diary untouched.
    DatasetLock program;
    QVERIFY(program.Open(d.folder));
    const QByteArray diary = d.Read("diary.tln");
    QCOMPARE(d.Cli({"diary", "set", "1999-10-06", "x"}).status, 3);
    QCOMPARE(d.Cli({"special", "delete", "Fair"}).status, 3);
    QCOMPARE(d.Read("diary.tln"), diary);
    // Reading works while the program has the dataset open.
    QCOMPARE(d.Cli({"diary", "get", "1999-10-05"}).status, 0);
}

void TestCliCalendar::controlCharactersAreEscaped()
{
    const Dataset d;
    // ESC counts as a line end in task and special day texts as well, so it prints as \n and not
    // as \x1B. This keeps each record on one line of output.
    d.Write("tasks.tln", "300\t\t\t\t\t\t\t\t\t\t\r\n"
                         "0\tBell\x07 and Esc\x1b\t36454\t\t\t\t\t\t\t0\t\r\n");
    d.Write("special.tln", "Fe\x07st\x1b\\\tM\t10\t21\t\t\r\n");
    d.Write("diary.tln", "1999\t10\t21\tRing\x07\\\x1bsecond\x1b\r\n");
    QCOMPARE(d.Cli({"day", "1999-10-21"}).out,
             QStringLiteral("21 Oct 1999\nThursday\nDay: 294/365\nWeek: 42/53\n"
                            "Fe\\x07st\\n\\\\\n\nTasks to do:\nBell\\x07 and Esc\\n\n"));
    QCOMPARE(d.Cli({"special", "list"}).out, QStringLiteral("Fe\\x07st\\n\\\\\tM\t10\t21\t\t\n"));
    QCOMPARE(d.Cli({"diary", "get", "1999-10-21"}).out, QStringLiteral("Ring\\x07\\\\\\nsecond\n"));
    // The list stops at the first ESC, so "second" is absent, but the line it does print is
    // escaped as get would print it.
    QCOMPARE(d.Cli({"diary", "list"}).out, QStringLiteral("1999-10-21\tRing\\x07\\\\\n"));
}

void TestCliCalendar::descriptionsAreComparedAsStored()
{
    const Dataset d;
    // The single row of empty fields is how an empty list is stored, so the test starts without
    // special days.
    d.Write("special.tln", "\t\t\t\t\t\r\n");
    // Saving writes a TAB, CR or LF in a description as a blank.
    QCOMPARE(d.Cli({"special", "add", "--description", "Tab\tinside", "--month", "1", "--day", "1"})
                 .status,
             0);
    // Both spellings are stored as "Tab inside", so the comparison must use the stored form.
    // Comparing the text as typed would let the TAB variant in as a second row with the same
    // description.
    for (const char* twin : {"Tab\tinside", "Tab inside"})
        QCOMPARE(
            d.Cli({"special", "add", "--description", twin, "--month", "3", "--day", "1"}).status,
            2);
    QCOMPARE(
        d.Cli({"special", "add", "--description", "Two\r\nlines", "--month", "2", "--day", "2"})
            .status,
        0);
    // CR and LF each turn into a blank, hence two blanks in "Two  lines".
    QCOMPARE(d.Read("special.tln"),
             QByteArray("Tab inside\tM\t1\t1\t\t\r\nTwo  lines\tM\t2\t2\t\t\r\n"));
    QCOMPARE(d.Cli({"special", "delete", "Tab\tinside"}).status, 0);
    QCOMPARE(d.Cli({"special", "delete", "Two\r\nlines"}).status, 0);
    QCOMPARE(d.Cli({"special", "list"}).out, QString());
}

void TestCliCalendar::deleteTakesTheDescriptionAsListWritesIt()
{
    const Dataset d;
    d.Write("special.tln", "Fe\x07st\x1b\\\tM\t10\t21\t\t\r\n"
                           "C:\\new\tM\t1\t2\t\t\r\n"
                           "C:\\old\tM\t1\t3\t\t\r\n");
    // Takes the description just as a user would copy it from the output: the line containing
    // "Fe", up to its first TAB. value(0) gives an empty string if no line matches, and the
    // comparison below then fails cleanly.
    const QString listed = d.Cli({"special", "list"})
                               .out.split(u'\n')
                               .filter(QStringLiteral("Fe"))
                               .value(0)
                               .section(u'\t', 0, 0);
    QCOMPARE(listed, QStringLiteral("Fe\\x07st\\n\\\\"));
    QCOMPARE(d.Cli({"special", "delete", listed}).status, 0);
    // A backslash that starts no escape is refused; --raw takes the text as stored.
    const QByteArray before = d.Read("special.tln");
    // \o is no escape, so the call is malformed and gives 1. C:\new, tried next, is valid but
    // stands for other text, so it merely finds nothing and gives 2.
    const CliRun bad = d.Cli({"special", "delete", "C:\\old"});
    QCOMPARE(bad.status, 1);
    QVERIFY(bad.err.contains(QStringLiteral("--raw")));
    QCOMPARE(d.Cli({"special", "delete", "C:\\new"}).status, 2);  // read as C:, ESC, ew
    QCOMPARE(d.Read("special.tln"), before);
    // Doubling the backslash names the stored C:\new, the same form in which list prints it.
    QCOMPARE(d.Cli({"special", "delete", "C:\\\\new"}).status, 0);
    QCOMPARE(d.Cli({"special", "delete", "--raw", "C:\\old"}).status, 0);
    QCOMPARE(d.Cli({"special", "list"}).out, QString());
    QCOMPARE(d.Cli({"special", "list", "--raw"}).status, 1);
}

// These tests use no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCliCalendar)
#include "test_cli_calendar.moc"
