/*
 * Runs the list command's formatter on a small fixture of seven tasks and compares what it prints,
 * as TSV, raw bytes or an aligned table, with expected text. init() builds a settings store, a
 * clock fixed at 10:00 on Today and a workspace from them, then fills the task table; cleanup()
 * tears them down, so a setting written by one test never reaches the next. Most tests turn a few
 * words into ListOptions with Parse(), print through ListTasks() and reduce the text to task
 * names. The row test goes to FormatTaskList() with a view of its own, and the last test checks
 * the option parsers without printing.
 */
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/cli_text.h"
#include "store/text_codec.h"
#include "store/workspace.h"
#include "tasklist/list_output.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QFile>
#include <QTest>

namespace {
// The clock is fixed on this day, so relative dates in the expectations follow from it: "tomorrow"
// prints as 13/06/2024.
const QDate Today(2024, 6, 12);
const QString Dataset = ListFixtureFolder;

// The task names of printed TSV lines.
QStringList PrintedNames(const QString& tsv)
{
    // The name is the second cell, so this works only for output without the row number, which
    // would push the completion into its place. Skipping empty parts drops the piece after the
    // last line end; empty output gives an empty list.
    QStringList names;
    for (const QString& line : tsv.split(u'\n', Qt::SkipEmptyParts))
        names.append(line.section(u'\t', 1, 1));
    return names;
}

QString Listed(Workspace& ws, const ListOptions& options)
{
    return QString::fromUtf8(ListTasks(ws, options));
}

// Words that take a value read the next word through ++i, so they must be followed by one or the
// index runs past the end. "hide" and "saved" stand alone. A word that matches nothing is skipped
// without a message.
ListOptions Parse(const QStringList& words)
{
    // The words of the tests, not the command line: the command line has its own tests.
    ListOptions o;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String("project")) {
            // The flag is separate from the names because an empty name is a real choice:
            // {"project", ""} asks for tasks without a project, while no "project" word at all
            // means no filter.
            o.hasProjects = true;
            o.projects.append(words[++i]);
        } else if (w == QLatin1String("assignee")) {
            o.hasAssignees = true;
            o.assignees.append(words[++i]);
        } else if (w == QLatin1String("deadline")) {
            o.deadline = DeadlineChoiceFromName(words[++i]);
        } else if (w == QLatin1String("hide")) {
            o.hideCompleted = true;
        } else if (w == QLatin1String("saved")) {
            o.savedView = true;
        } else if (w == QLatin1String("sort")) {
            o.order = ListOptions::Order::HeaderClick;
            ParseSortOption(words[++i], o.sortColumn, o.sortAscending);
        } else if (w == QLatin1String("sort3")) {
            o.order = ListOptions::Order::ThreeLevel;
            // No error text is wanted here, hence the null pointer; specs() covers the refusals.
            ParseThreeLevelOption(words[++i], o.keys, o.ascending, nullptr);
        }
    }
    return o;
}
}  // namespace

class TestListOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void filtersAndOrder_data();
    void filtersAndOrder();
    void storedViewAndOrder();
    void tsvHoldsTheStoredCells();
    void tableIsAligned();
    void newDatasetListsNothing();
    void controlCharacters_data();
    void controlCharacters();
    void otherCommandsEscapeAsListDoes();
    void rowsAsTheirCells_data();
    void rowsAsTheirCells();
    void writtenAsItIsMade();
    void specs_data();
    void specs();

private:
    // Declared in the order they are built: the store uses the config file of the environment, and
    // the workspace uses the store and the clock. Members are destroyed in reverse, which keeps
    // that order right even without cleanup().
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FixedTimeSource> clock;
    std::unique_ptr<Workspace> ws;
};

// Qt Test calls this before each test function and again for each data row, so each row starts
// from an untouched table and fresh settings.
void TestListOutput::init()
{
    env = std::make_unique<TestEnv>();
    store = std::make_unique<SettingsStore>(env->ConfigFile());
    clock = std::make_unique<FixedTimeSource>(QDateTime(Today, QTime(10, 0)));
    ws = std::make_unique<Workspace>(*store, *clock);
    FillTasks(ws->tasks, ListFixtureRows());
    // Later tests index the printed lines and rows by number, so a changed fixture should fail
    // here first, where the cause is plain.
    QCOMPARE(ws->tasks.RowCount(), 7);
}

// Takes things down from the user to the used: the workspace goes before the clock and store it
// was built on, and the environment with its files goes last. Qt Test calls this after a failed
// test too.
void TestListOutput::cleanup()
{
    ws.reset();
    clock.reset();
    store.reset();
    env.reset();
}

// The expected names are in printed order, so each row checks the order as well as the choice of
// tasks. Rows without a sort word keep the stored order of the first row.
void TestListOutput::filtersAndOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("every task in the stored order (project, priority, due date)")
        << QStringList{}
        << QStringList{"Étude de marché", "Pay rent",       "Water plants", "Call Chloé",
                       "Write report",    "Renew passport", "Buy stamps"};
    QTest::newRow("project names without regard to case")
        << QStringList{"project", "HOME"} << QStringList{"Pay rent", "Water plants"};
    QTest::newRow("an empty project name: tasks without one")
        << QStringList{"project", ""} << QStringList{"Renew passport", "Buy stamps"};
    // Two assignees widen the choice: a task of either is listed. The four names are the ones that
    // the three-level row below puts after the tasks with an empty assignee.
    QTest::newRow("two assignees")
        << QStringList{"assignee", "Ann", "assignee", "bob"}
        << QStringList{"Pay rent", "Write report", "Renew passport", "Buy stamps"};
    // "Renew passport" is completed and still listed, since hiding completed tasks is an option of
    // its own.
    QTest::newRow("today with the overdue")
        << QStringList{"deadline", "today"} << QStringList{"Pay rent", "Renew passport"};
    // "Buy stamps" has a due date that cannot be read, and it counts as having none rather than
    // dropping out of the list.
    QTest::newRow("no due date, unreadable included")
        << QStringList{"deadline", "none"} << QStringList{"Water plants", "Buy stamps"};
    QTest::newRow("recurring") << QStringList{"deadline", "recurring"}
                               << QStringList{"Pay rent", "Water plants"};
    // The two options narrow each other: of the two tasks without a project, "Renew passport" is
    // completed and goes.
    QTest::newRow("completed hidden, one project")
        << QStringList{"hide", "project", ""} << QStringList{"Buy stamps"};
    // Ordinal order compares code units: É is U+00C9, above W at U+0057, so the accented name
    // follows all the plain ones instead of standing near E.
    QTest::newRow("header-click by name: ordinal, accents last")
        << QStringList{"sort", "name"}
        << QStringList{"Buy stamps",   "Call Chloé",   "Pay rent",       "Renew passport",
                       "Water plants", "Write report", "Étude de marché"};
    QTest::newRow("header-click descending")
        << QStringList{"sort", "name:desc"}
        << QStringList{"Étude de marché", "Write report", "Water plants", "Renew passport",
                       "Pay rent",        "Call Chloé",   "Buy stamps"};
    // The second key runs upwards while the first runs down. Within the tasks without an assignee
    // the names go Call, Water, Étude; the names start over at "Buy stamps" and at "Pay rent",
    // where the assignee changes.
    QTest::newRow("three-level, empty assignees first when descending")
        << QStringList{"sort3", "assignee:desc,name"}
        << QStringList{"Call Chloé",     "Water plants", "Étude de marché", "Buy stamps",
                       "Renew passport", "Pay rent",     "Write report"};
    QTest::newRow("nobody: nothing printed") << QStringList{"project", "Nobody"} << QStringList{};
}

void TestListOutput::filtersAndOrder()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    const QString out = Listed(*ws, Parse(options));
    QCOMPARE(PrintedNames(out), names);
    // PrintedNames() skips empty lines, so it could not tell no output from a stray line end. This
    // makes sure that not one byte is printed.
    if (names.isEmpty())
        QCOMPARE(out, QString());
}

void TestListOutput::storedViewAndOrder()
{
    // Sets a filter on one project, hides completed tasks and stores a header-click order: column
    // 1, the task name, downwards. The first check below must show the effect of the order alone.
    store->Write(keys::FilterProject, {"Work"});
    store->Write(keys::ShowChecked, false);
    store->Write(keys::AdvancedSort, false);
    store->Write(keys::SortingColumn, 1);
    store->Write(keys::SortingDirection, false);
    // Without --saved-view the stored filter is not used, the stored order is.
    QCOMPARE(PrintedNames(Listed(*ws, Parse({}))),
             (QStringList{"Étude de marché", "Write report", "Water plants", "Renew passport",
                          "Pay rent", "Call Chloé", "Buy stamps"}));
    // Now the stored project and the hiding apply as well. The order is still the stored one, so
    // "Write report" comes before "Call Chloé".
    QCOMPARE(PrintedNames(Listed(*ws, Parse({"saved"}))),
             (QStringList{"Write report", "Call Chloé"}));
    // Options given with the saved view replace that part of it.
    QCOMPARE(PrintedNames(Listed(*ws, Parse({"saved", "project", "home", "sort", "name"}))),
             (QStringList{"Pay rent", "Water plants"}));
    // The given project replaces only the stored project; the stored date choice stays in force.
    // Of the two home tasks, the one without a due date is left.
    store->Write(keys::FilterDate, 1);
    QCOMPARE(PrintedNames(Listed(*ws, Parse({"saved", "project", "home"}))),
             QStringList{"Water plants"});
}

void TestListOutput::tsvHoldsTheStoredCells()
{
    ListOptions o = Parse({"sort", "name"});
    // Puts the row number in front, which makes 12 cells of the 11 stored ones.
    o.withRow = true;
    const QStringList lines = Listed(*ws, o).split(u'\n');
    QCOMPARE(lines.size(), 8);  // seven lines, each ended
    QCOMPARE(lines.last(), QString());
    // Sorted by name, the last line is "Étude de marché", which is row 6 of the fixture. The
    // printed number is the task's row in the table, counted from 0, and not its place in the
    // printed list; the first line therefore starts with 5.
    const QStringList rows = ListFixtureRows().at(6);
    QCOMPARE(lines[6], QStringLiteral("6\t") + rows.join(u'\t'));
    QCOMPARE(lines[6].split(u'\t').size(), 12);
    QCOMPARE(lines[0].section(u'\t', 0, 0), QStringLiteral("5"));  // "Buy stamps"
    // Without the row number: the 11 cells only.
    QCOMPARE(Listed(*ws, Parse({"sort", "name"})).split(u'\n').at(6), rows.join(u'\t'));
}

void TestListOutput::tableIsAligned()
{
    // The table prints dates and times in the default locale, so a fixed one is needed for
    // 13/06/2024 to come out on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ListOptions o = Parse({"sort", "name"});
    o.format = ListOptions::Format::Table;
    o.withRow = true;
    const QStringList lines = Listed(*ws, o).split(u'\n', Qt::SkipEmptyParts);
    // Set back before the first check, because a failing QCOMPARE returns from the function at
    // once and would leave the British locale to the tests that follow.
    QLocale::setDefault(QLocale::system());
    // One heading line and the seven tasks.
    QCOMPARE(lines.size(), 8);
    // "Row" is three wide and two spaces follow, so the Completed column starts at offset 5, where
    // the 100% is read below.
    QVERIFY(lines[0].startsWith(QStringLiteral("Row  Completed  Task name")));
    // The offsets come from the heading, so the checks hold whatever widths the cells before these
    // columns need.
    const qsizetype dueColumn = lines[0].indexOf(QStringLiteral("Due date"));
    const qsizetype timeColumn = lines[0].indexOf(QStringLiteral("Time"));
    // "Call Chloé": tomorrow at 09:00, in the short formats of the user's locale.
    QCOMPARE(lines[2].mid(dueColumn, 10), QStringLiteral("13/06/2024"));
    QCOMPARE(lines[2].mid(timeColumn, 5), QStringLiteral("09:00"));
    // Row 4 of the task table, printed on the second task line.
    QVERIFY(lines[2].startsWith(QStringLiteral("4")));
    // "Renew passport", completed; "Buy stamps" with an unreadable date shows none.
    QCOMPARE(lines[4].mid(5, 4), QStringLiteral("100%"));
    QCOMPARE(lines[1].mid(dueColumn, 10).trimmed(), QString());
    for (const QString& line : lines)
        QVERIFY(!line.endsWith(u' '));
}

void TestListOutput::newDatasetListsNothing()
{
    // The blank row a new tasks file gets, with the completion its conversion used to give it.
    FillTasks(ws->tasks, {QStringList{QStringLiteral("0"), QString(), QString(), QString()}});
    // A completion of 0 without a name does not make a task, so the output is empty and not a line
    // of tabs.
    QCOMPARE(Listed(*ws, Parse({})), QString());
}

void TestListOutput::controlCharacters_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("line");
    // A name with a terminal colour code, a backslash, a bell, the C1 introducer U+009B and
    // non-ASCII letters; notes of two lines.
    // ESC is the line end of notes, wherever it stands.
    const QByteArray tsvName("\\n[31mred \\\\ \\x07 \\x9B Zo\xc3\xab");
    QTest::newRow("tsv escapes") << int(ListOptions::Format::Tsv)
                                 << "0\t" + tsvName + "\t100000\t\t\tone\\ntwo\\n\t\t\t\t0\t";
    // Raw output keeps the controls. U+009B appears as the bytes c2 9b, its UTF-8 form.
    QTest::newRow("raw as stored")
        << int(ListOptions::Format::Raw)
        << QByteArray(
               "0\t\x1b[31mred \\ \x07 \xc2\x9b Zo\xc3\xab\t100000\t\t\tone\x1btwo\x1b\t\t\t\t0\t");
    // "Completed" is nine wide and the gap two, which gives 11 blanks; the twelfth belongs to " ⏎
    // ", the replacement for the ESC that starts the name. The bell and U+009B vanish, but the
    // three spaces around them stay, hence the wide gap before "Zoë".
    QTest::newRow("table shows line ends, drops the rest")
        << int(ListOptions::Format::Table)
        << QByteArray("            ⏎ [31mred \\   Zo\xc3\xab ⏎ second");
}

void TestListOutput::controlCharacters()
{
    QFETCH(int, format);
    QFETCH(QByteArray, line);
    const QString name =
        QStringLiteral("\x1b[31mred \\ \a ") + QChar(0x9B) + QString::fromUtf8(" Zoë");
    // Notes are stored with an ESC for each line end and one more after the last line: one, ESC,
    // two, ESC, as the raw row shows.
    QStringList task = TaskRow(name).Notes(QStringLiteral("one\ntwo"));
    task[Col(TaskField::Completion)] = QStringLiteral("0");
    // The expected table line ends with the name, so a line end inside the text has to be tried
    // there and not in the notes.
    if (format == int(ListOptions::Format::Table))
        task[Col(TaskField::TaskName)] = name + QChar(0x1B) + QStringLiteral("second");
    FillTasks(ws->tasks, {task});
    ListOptions o;
    o.format = ListOptions::Format(format);
    // The output ends with a line end, so the last piece is empty and the task is the piece before
    // it. Counting from the end works for the table too, which has a heading line above.
    const QList<QByteArray> lines = ListTasks(*ws, o).split('\n');
    QCOMPARE(lines.last(), QByteArray());
    QCOMPARE(lines.at(lines.size() - 2), line);
    for (const QByteArray& l : lines) {
        // The C1 character is looked for as its two bytes, since 9b alone may be the tail of an
        // ordinary letter. Raw output is exempt because it keeps the controls on purpose.
        if (format != int(ListOptions::Format::Raw))
            QVERIFY(!l.contains('\x1b') && !l.contains('\x07') && !l.contains("\xc2\x9b"));
    }
}

void TestListOutput::otherCommandsEscapeAsListDoes()
{
    // Find, the task log and the calendar's commands print through the text escaper: it must
    // write every control character as the list does, C1 included.
    QString cell = QStringLiteral("a\\b") + QChar(0x1B) + QChar(0x7F) + QChar(0x1F) + QChar(0x80) +
                   QChar(0x9B) + QChar(0x9F) + QChar(0xA0) + QString::fromUtf8("é");
    // Adds all the low controls, NUL, TAB, LF and CR among them. Together with the characters
    // above, both ends of the C1 range (0x80 and 0x9F) and the first character past it (0xA0) are
    // covered.
    for (char16_t c = 0; c < 0x20; ++c)
        cell += QChar(c);
    // The two escapers return different types, so the bytes of one are decoded before comparing.
    // Equality alone would also pass if both left C1 characters as they are; the next check rules
    // that out.
    QCOMPARE(EscapeCliCell(cell), QString::fromUtf8(EscapedCellText(cell)));
    QVERIFY(EscapeCliCell(cell).contains(QLatin1String("\\x9B")));
}

void TestListOutput::rowsAsTheirCells_data()
{
    // Stored rows, as the task table holds them when read from a file; rows are escaped and
    // copied sixteen bytes at a time, so the controls sit around those edges.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("setCell");  // a cell set by code to hold a TAB of its own, or -1
    // Fifteen bytes: a completion and the start of a name.
    const QByteArray fifteen = "0\t" + QByteArray(13, 'a');
    QTest::newRow("plain") << QByteArray("0\tCall the plumber about the kitchen sink\t46000") << -1;
    QTest::newRow("ESC at 15, 16 and 17")
        << fifteen + "\x1b\x1b\x1b" + QByteArray(20, 'b') + "\t\x1bnote\x1b" << -1;
    // The pair c2 85 lies at offsets 15 and 16, split by the edge. Fourteen letters later c2 a0 is
    // split at 31 and 32 in the same way, but that is U+00A0, which is no control.
    QTest::newRow("C1 control across an edge")
        << fifteen + "\xc2\x85" + QByteArray(14, 'c') + "\xc2\xa0\xc2" + "\x9f" << -1;
    QTest::newRow("C1 lead byte before a TAB") << fifteen + "\xc3\xa9\t\\\t\x7f" << -1;
    // The backslashes end at offset 15, DEL opens the second block at 16, and after 31 letters the
    // 01 opens the fourth block at 48.
    QTest::newRow("backslash and DEL at edges")
        << "\\\t" + QByteArray(14, '\\') + "\x7f" + QByteArray(31, 'd') + "\x01" << -1;
    // The expected line is built from TaskTableColumns cells, so whatever a stored row holds
    // beyond them must not be printed.
    QTest::newRow("more cells than a task has")
        << QByteArray("0\tname\t\t\t\t\t\t\t\t\t\tspare\textra\x01\tmore") << -1;
    // The literal is split after \x1b because the 0 would otherwise be read as a further hex
    // digit. A short row must still print its missing cells as empty ones.
    QTest::newRow("few cells") << QByteArray("\x1b"
                                             "0\tname")
                               << -1;
    QTest::newRow("a cell holding a TAB") << QByteArray("0\tname\t46000\tHome\t\t") + fifteen << 5;
}

void TestListOutput::rowsAsTheirCells()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, setCell);
    StringTable view(TaskTableColumns);
    ReadTableBytes(stored + "\r\n", view);
    // This cell holds a TAB of its own, so the row can no longer be taken apart at its TABs; the
    // escaped form must show that TAB as text, while raw output writes it unchanged.
    if (setCell >= 0)
        view.SetCell(setCell, 0, QStringLiteral("tab\there\x1b") + QString(20, u'e'));
    // FormatTaskList() prints the workspace's view as it stands, so the row gets there without the
    // filtering and sorting of ListTasks().
    ws->view = view;
    QByteArray escaped;
    QByteArray raw;
    // Builds the expected line the slow way, one cell at a time, to hold the block-wise output
    // against it.
    for (int f = 0; f < TaskTableColumns; ++f) {
        if (f > 0) {
            escaped += '\t';
            raw += '\t';
        }
        escaped += EscapeCliCell(view.Cell(f, 0)).toUtf8();
        raw += view.Cell(f, 0).toUtf8();
    }
    ListOptions o;
    // Default options print escaped TSV, so only the raw case has to set a format.
    QCOMPARE(FormatTaskList(*ws, o), escaped + '\n');
    o.format = ListOptions::Format::Raw;
    QCOMPARE(FormatTaskList(*ws, o), raw + '\n');
}

void TestListOutput::writtenAsItIsMade()
{
    // More than one piece of output: the pieces put together are the list.
    QList<QStringList> rows;
    // The backslash and the two-line notes mean that each row needs escaping, so the pieces are
    // not merely copied text.
    for (int i = 0; i < 5000; ++i)
        rows.append(TaskRow(QStringLiteral("Task %1 \\ with a name long enough").arg(i))
                        .Notes(QStringLiteral("first\nsecond line of the notes")));
    FillTasks(ws->tasks, rows);
    const ListOptions o;
    const QByteArray whole = ListTasks(*ws, o);
    QByteArray pieces;
    int count = 0;
    // A piece is only a view of bytes, so they are appended during the call and the view is not
    // kept.
    ListTasks(*ws, o, [&](QByteArrayView piece) {
        pieces += piece;
        ++count;
    });
    // With a single piece the comparison below would say nothing about how pieces join.
    QVERIFY(count > 1);
    QCOMPARE(pieces, whole);
    // One line end for each task although the notes have two lines: theirs are printed as a
    // backslash and an n.
    QCOMPARE(whole.count('\n'), 5000);
}

void TestListOutput::specs_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QList<int>>("keys");  // empty = refused
    QTest::addColumn<QList<bool>>("ascending");
    QTest::newRow("one key leaves the rest none")
        << "due" << QList<int>{2, -1, -1} << QList<bool>{true, true, true};
    QTest::newRow("three with directions")
        << "project:desc,priority:asc,time:desc" << QList<int>{3, 4, 6}
        << QList<bool>{false, true, false};
    QTest::newRow("the same key twice") << "name,name" << QList<int>{} << QList<bool>{};
    QTest::newRow("an unknown kind") << "colour" << QList<int>{} << QList<bool>{};
    QTest::newRow("an unknown direction") << "name:up" << QList<int>{} << QList<bool>{};
    QTest::newRow("four keys") << "name,due,time,project" << QList<int>{} << QList<bool>{};
}

// An empty key list in the data marks an option that must be refused, so it decides which of the
// two branches runs.
void TestListOutput::specs()
{
    QFETCH(QString, option);
    QFETCH(QList<int>, keys);
    QFETCH(QList<bool>, ascending);
    // Filled with a kind that the parser has to overwrite: "due" must turn the second and third
    // into none (-1), and a refused option must leave Time in place.
    ColumnKind k[3] = {ColumnKind::Time, ColumnKind::Time, ColumnKind::Time};
    bool up[3] = {true, true, true};
    QString error;
    const bool ok = ParseThreeLevelOption(option, k, up, &error);
    QCOMPARE(ok, !keys.isEmpty());
    // An error text comes with a refusal and only then.
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        QCOMPARE((QList<int>{KindNumber(k[0]), KindNumber(k[1]), KindNumber(k[2])}), keys);
        QCOMPARE(QList<bool>(up, up + 3), ascending);
    } else {
        QCOMPARE(k[0], ColumnKind::Time);  // nothing changed
    }
    // These names are matched exactly, lower case included: "Today" and "Assignee" are unknown and
    // give -1 and None.
    QCOMPARE(DeadlineChoiceFromName(u"nextweek"), 5);
    QCOMPARE(DeadlineChoiceFromName(u"Today"), -1);
    QCOMPARE(ColumnKindFromName(u"assignee"), ColumnKind::Assign);
    QCOMPARE(ColumnKindFromName(u"Assignee"), ColumnKind::None);
}

// Printing needs no widgets, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(TestListOutput)
#include "test_list_output.moc"
