/*
 * Writes small documents through PagePrinter and checks where text and rules land, then prints
 * recorded pages to PDF and text files and reads those back. Layout tests go through Doc: set
 * properties, call BeginDoc, write, call EndDoc, then take a PageRecording and compare pixel
 * positions. PDF tests hand PagePrinter a QPrinter and a ScriptedProgress, which notes what it is
 * told and can ask for a cancel. The clock is fixed, so printed dates do not depend on the day of
 * the run. Functions ending in _data supply the rows for the test of the same name.
 */
#include "base/date_texts.h"
#include "base/language.h"
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "tests/printing/page_recording.h"
#include "tests/printing/pdf_text.h"
#include "tests/support/test_env.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

namespace {
const QDateTime Moment(QDate(2024, 3, 5), QTime(14, 30, 15));

// A page printer without a printer: 8.5 x 11 inches at 300 dpi, 0.25 inch unprintable, one
// inch margins, so the text area starts 225 pixels into the printable area.
struct Doc {
    // Declared before prn because members are initialised in this order and prn is built from it.
    FixedTimeSource time{Moment};
    PagePrinter prn{time};
    // The one inch margin less the 0.25 inch unprintable edge, in pixels: (1 - 0.25) * 300 = 225.
    // Positions in a recording count from the printable area, not from the paper's edge.
    static constexpr int Origin = 225;
    static constexpr int Inch = 300;
    Doc()
    {
        // The margins are set here, before a test opens its document, because the setters throw
        // while one is open.
        prn.SetMarginTop(1);
        prn.SetMarginBottom(1);
        prn.SetMarginLeft(1);
        prn.SetMarginRight(1);
    }
    PageRecording Page(int index = 0) const { return RecordPage(prn, index); }
    int Line() const { return prn.LineHeight(); }
};

// A progress dialog that presses Cancel once `cancelAt` pages went out.
class ScriptedProgress final : public PrintProgress {
public:
    // The default of -1 is never reached by pagesSent, which starts at 0 and only grows, so such a
    // dialog lets the whole job through.
    explicit ScriptedProgress(int cancelAt = -1)
        : cancelAt(cancelAt)
    {
    }
    void Start(const QString& c, const QString&, int s, bool) override
    {
        caption = c;
        steps = s;
    }
    // True only while the count equals cancelAt exactly. With cancelAt 1 the answer is false
    // before the first page and true after the first Step.
    bool CancelRequested() override { return pagesSent == cancelAt; }
    void Step(int, const QString& text) override
    {
        pageTexts.append(text);
        // The count comes from the number of Step calls, not from the number Step is handed, so it
        // is independent of how the printer counts.
        pagesSent = int(pageTexts.size());
    }
    void Finish() override { finished = true; }

    int cancelAt;
    int pagesSent = 0;
    int steps = 0;
    QString caption;
    QStringList pageTexts;
    bool finished = false;
};

}  // namespace

class TestPagePrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tableFormatEntries_data();
    void tableFormatEntries();
    void tableFormatDrawn();
    void rowTakesTallestCell();
    void lineFeedBreaksOneCell();
    void cuttingWithoutWordWrap_data();
    void cuttingWithoutWordWrap();
    void hugeTextsAreReadOnce_data();
    void hugeTextsAreReadOnce();
    void longLinesWrapAtWords();
    void friendlyHeader_data();
    void friendlyHeader();
    void headerAndFooterOnEveryPage();
    void longTitleStaysInTheHeaderBand_data();
    void longTitleStaysInTheHeaderBand();
    void pageBreaksAtTextAreaBottom_data();
    void pageBreaksAtTextAreaBottom();
    void macrosInCells();
    void misuseWhileDocumentOpen();
    void pageNumberRange();
    void marginsClampedToPaper();
    void printsRecordedPagesToPdf();
    void cancelBetweenPages();
    void printDialogPageChoices_data();
    void printDialogPageChoices();
    void printToPlainTextFile();

private:
    // A member, because SetActiveLanguageCatalog is given its address: the catalog has to outlive
    // the test functions that use translated texts.
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
};

void TestPagePrinter::initTestCase()
{
    SetActiveLanguageCatalog(&language);
}

void TestPagePrinter::tableFormatEntries_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<TableColumn>>("columns");
    using A = TextAlign;
    // The expected columns read as alignment, width and whether grid lines are drawn.
    QTest::newRow("right half") << ">0.5" << QList<TableColumn>{{A::Right, 0.5, true}};
    // The minus sign only switches the grid off; the width is kept as a positive 1.
    QTest::newRow("negative: no grid") << "-1" << QList<TableColumn>{{A::Left, 1, false}};
    // An entry with no number in it, whether a bare alignment mark or plain letters, takes the
    // default width of 0.2 that the test passes in.
    QTest::newRow("centre, default widths")
        << "^|<|abc"
        << QList<TableColumn>{{A::Center, 0.2, true}, {A::Left, 0.2, true}, {A::Left, 0.2, true}};
    // An entry without a mark is left aligned, and an empty one still makes a column, so the
    // entries after it keep their places. The mark and the minus sign can be combined, as in the
    // last entry.
    QTest::newRow("plain number, empty entry")
        << "1.25||>-2"
        << QList<TableColumn>{{A::Left, 1.25, true}, {A::Left, 0.2, true}, {A::Right, 2, false}};
}

void TestPagePrinter::tableFormatEntries()
{
    QFETCH(QString, format);
    QFETCH(QList<TableColumn>, columns);
    QCOMPARE(ParseTableFormat(format, QStringLiteral("|"), 0.2), columns);
}

void TestPagePrinter::tableFormatDrawn()
{
    // ">0.5" puts the text against the right edge of a half-inch column (less the inset);
    // "-1" is a left column without grid lines.
    Doc d;
    d.prn.TableGrid = true;
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral(">0.5|-1|<1");
    d.prn.WriteTableLine(QStringLiteral("7|left|boxed"));
    d.prn.EndDoc();
    const PageRecording page = d.Page();
    const DrawnText* right = page.Find(QStringLiteral("7"));
    QVERIFY(right);
    const int inset = 6;
    // Column 1 runs from 225 to 225 + 150 = 375, so right-aligned text must end at 375 - 6 = 369.
    // Position and width are fractional, hence the rounding.
    QCOMPARE(qRound(right->at.x() + right->width), Doc::Origin + Doc::Inch / 2 - inset);
    const DrawnText* left = page.Find(QStringLiteral("left"));
    QVERIFY(left);
    // Column 2 begins where column 1 ends, at 375, so its text starts at 375 + 6 = 381 although
    // the column has no box.
    QCOMPARE(qRound(left->at.x()), Doc::Origin + Doc::Inch / 2 + inset);
    // Grid edges of the first and third column only.
    QVERIFY(!page.VerticalAt(Doc::Origin).isEmpty());
    QVERIFY(!page.VerticalAt(Doc::Origin + 150).isEmpty());  // right edge of column 1
    QVERIFY(!page.VerticalAt(Doc::Origin + 450).isEmpty());  // left edge of column 3
    // Right edge of column 3: the widths 0.5, 1 and 1 inch add up to 2.5 inches, or 750 pixels.
    QVERIFY(!page.VerticalAt(Doc::Origin + 750).isEmpty());
    // Column 2 covers 375 to 675. A horizontal line must end by its left edge or begin at its
    // right edge, with one pixel of tolerance for rounding.
    for (const QLineF& l : page.Horizontal())
        QVERIFY2(l.x2() <= Doc::Origin + 150 + 1 || l.x1() >= Doc::Origin + 450 - 1,
                 "no box edge over the column without grid lines");
}

void TestPagePrinter::rowTakesTallestCell()
{
    Doc d;
    d.prn.TableGrid = true;
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral("<1|<1|<1");
    const QString tall = QStringLiteral("alpha beta gamma delta epsilon zeta");
    d.prn.WriteTableLine(tall + QStringLiteral("|x|one two three four"));
    d.prn.WriteTableLine(QStringLiteral("next"));
    d.prn.EndDoc();
    const PageRecording page = d.Page();

    // The first cell wraps at word boundaries into several lines of its own column.
    QList<const DrawnText*> first;
    // Column 1 is told apart by position, left of 225 + 300 = 525. The row below starts in the
    // same column, so its text has to be left out by content.
    for (const DrawnText& t : page.texts)
        if (t.at.x() < Doc::Origin + Doc::Inch && !t.text.contains(QLatin1String("next")))
            first.append(&t);
    QVERIFY(first.size() >= 3);
    QString joined;
    for (const DrawnText* t : first) {
        QVERIFY2(t->width <= Doc::Inch, qPrintable(t->text));
        joined += t->text;
    }
    // The pieces are joined with nothing between them, so each break must still have its blank in
    // one of the pieces; a lost blank would run two words together here.
    QCOMPARE(joined.simplified(), tall);
    const double top = first.front()->at.y();
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(first[i]->at.y(), top + i * d.Line());

    // The short cells stay on the row's first line; the next row follows the tallest cell.
    QCOMPARE(page.Find(QStringLiteral("x"))->at.y(), top);
    QVERIFY(page.Find(QStringLiteral("three"))->at.y() > top);
    QCOMPARE(page.Find(QStringLiteral("next"))->at.y(), top + first.size() * d.Line());

    // The boxes run down the whole row and close below its last line.
    const QList<QLineF> edges = page.VerticalAt(Doc::Origin + 2 * Doc::Inch);
    const double boxTop = edges.front().y1();
    double boxBottom = boxTop;
    // The edge may be drawn in several segments, so the lowest end is collected. Only segments
    // starting above the tall row's last line count; those of the row below start further down and
    // would make the box look too high.
    for (const QLineF& l : edges)
        if (l.y1() < top + first.size() * d.Line() - d.Line())
            boxBottom = qMax(boxBottom, l.y2());
    // The row is exactly as high as its wrapped lines, with no extra space: four lines would give
    // four line heights.
    QCOMPARE(qRound(boxBottom - boxTop), int(first.size()) * d.Line());
    bool closed = false;
    for (const QLineF& l : page.Horizontal())
        closed =
            closed || (qAbs(l.y1() - boxBottom) < 1 && l.x1() >= Doc::Origin + 2 * Doc::Inch - 1);
    QVERIFY2(closed, "the third column's box closes at the bottom of the tall row");
}

// A line feed inside a cell starts a new line in that cell only. The first cell has four lines
// here, the third of them empty, so the empty line must still take its height.
void TestPagePrinter::lineFeedBreaksOneCell()
{
    Doc d;
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral("<2|<2");
    d.prn.WriteTableLine(QStringLiteral("Name\nfirst note\n\nlast note|Other"));
    d.prn.WriteTableLine(QStringLiteral("After"));
    d.prn.EndDoc();
    const PageRecording page = d.Page();
    const double top = page.Find(QStringLiteral("Name"))->at.y();
    QCOMPARE(page.Find(QStringLiteral("first note"))->at.y(), top + d.Line());
    QCOMPARE(page.Find(QStringLiteral("last note"))->at.y(), top + 3 * d.Line());
    // The second cell stays on the row's first line, whatever the line feeds in its neighbour do.
    QCOMPARE(page.Find(QStringLiteral("Other"))->at.y(), top);
    // Four lines in the tallest cell put the next row four line heights down.
    QCOMPARE(page.Find(QStringLiteral("After"))->at.y(), top + 4 * d.Line());
    // Line feeds are used up by the layout and must not reach the drawn text.
    QVERIFY(!page.Texts().join(QString()).contains(u'\n'));
}

void TestPagePrinter::cuttingWithoutWordWrap_data()
{
    QTest::addColumn<bool>("asTable");
    QTest::newRow("cell") << true;
    QTest::newRow("line") << false;
}

void TestPagePrinter::cuttingWithoutWordWrap()
{
    QFETCH(bool, asTable);
    Doc d;
    d.prn.WordWrap = false;
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral("<1");
    // 300 characters, far wider than either the one-inch cell or the full text line, so both rows
    // of the table have to cut.
    const QString longText = QString(QStringLiteral("word ")).repeated(60);
    if (asTable)
        d.prn.WriteTableLine(longText);
    else
        d.prn.WriteLine(longText);
    d.prn.WriteLine(QStringLiteral("following"));
    d.prn.EndDoc();
    const PageRecording page = d.Page();
    // One text for the cut line and one for the line after it: what does not fit is dropped rather
    // than carried over.
    QCOMPARE(page.texts.size(), 2);
    const DrawnText& cut = page.texts.front();
    // The cell has its column of 300 pixels. A plain line has the paper's 8.5 inches less two
    // margins of one inch, which is 6.5 inches or 1950 pixels.
    const int room = asTable ? Doc::Inch : 6 * Doc::Inch + Doc::Inch / 2;
    QVERIFY(cut.width <= room);
    QVERIFY(cut.width > room - 40);  // cut at the edge, not at the last blank before it
    QVERIFY(longText.startsWith(cut.text));
    QCOMPARE(page.texts[1].at.y(), cut.at.y() + d.Line());
}

void TestPagePrinter::hugeTextsAreReadOnce_data()
{
    QTest::addColumn<bool>("asTable");
    QTest::addColumn<bool>("wrap");
    QTest::newRow("wrapped cell") << true << true;
    QTest::newRow("cut cell") << true << false;
    QTest::newRow("wrapped line") << false << true;
    QTest::newRow("cut line") << false << false;
}

void TestPagePrinter::hugeTextsAreReadOnce()
{
    // A text of some megabytes (a pasted file as a task name) prints in time proportional to
    // its length: every character is drawn once, or the cut line holds what fits.
    QFETCH(bool, asTable);
    QFETCH(bool, wrap);
    QString text;
    const QStringList words = {QStringLiteral("lorem"), QStringLiteral("ipsum"),
                               QStringLiteral("dolor"), QStringLiteral("sit"),
                               QStringLiteral("amet,"), QStringLiteral("consectetur")};
    // The index runs through 0 to 6 and the second remainder turns 6 into 0, so the first word
    // comes twice in a row in each round of seven.
    for (int i = 0; text.size() < 5'000'000; ++i)
        text += words[i % 7 % words.size()] + u' ';
    Doc d;
    d.prn.WordWrap = wrap;
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral("<6.5");
    // Handed over as a ready cell, so the text is not searched for separators or macros first.
    if (asTable)
        d.prn.WriteTableCells({text});
    else
        d.prn.WriteLine(text);
    d.prn.EndDoc();
    QString drawn;
    // Widths are measured again with the font the document recorded, so the check does not rest on
    // the widths the layout worked out for itself.
    const QFontMetricsF metrics(d.prn.RecordedFonts().value(0));
    // 1950 pixels for a line and 1944 for a cell, which loses the 6 pixel inset.
    const double room = 6.5 * Doc::Inch - (asTable ? 6 : 0);
    for (int p = 0; p < d.prn.PageCount(); ++p) {
        for (const PagePrinter::RecordedText& t : d.prn.Recording(p).texts) {
            drawn += t.text;
            // One pixel of tolerance for fractional widths.
            QVERIFY2(metrics.horizontalAdvance(t.text) <= room + 1, qPrintable(t.text));
        }
    }
    if (wrap) {
        QVERIFY(d.prn.PageCount() > 100);
        // Blanks are taken out of both sides because a line break may swallow one. The remaining
        // characters must match in order, so a piece drawn twice, skipped or moved shows up.
        QCOMPARE(drawn.remove(u' '), QString(text).remove(u' '));
    } else {
        QCOMPARE(d.prn.PageCount(), 1);
        QVERIFY(text.startsWith(drawn));
        // The cut line must also be nearly full: at most the width of two of the font's widest
        // characters may be left over.
        QVERIFY(metrics.horizontalAdvance(drawn) > room - 2 * metrics.maxWidth());
    }
}

void TestPagePrinter::longLinesWrapAtWords()
{
    Doc d;
    d.prn.BeginDoc();
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("w%1 ").arg(i);
    // The text up to the tab has 150 characters: ten words of 3 and thirty of 4, blanks included.
    // With stops at multiples of 8 the tab reaches column 152, so it becomes two blanks.
    text += QStringLiteral("\tend");
    d.prn.WriteLine(text.trimmed());
    d.prn.EndDoc();
    const PageRecording page = d.Page();
    QVERIFY(page.texts.size() >= 2);
    QStringList words;
    for (const DrawnText& t : page.texts) {
        // Continuation lines start at the left margin like the first one, without an indent.
        QCOMPARE(t.at.x(), double(Doc::Origin));
        QVERIFY(t.width <= 6.5 * Doc::Inch);
        words += t.text.split(u' ', Qt::SkipEmptyParts);
    }
    QCOMPARE(words.size(), 41);  // no word cut apart
    // Only the one blank at each break is dropped; the tab became blanks to column 8n.
    QCOMPARE(page.Texts().join(u' '), ExpandTabs(text.trimmed(), 8));
    QVERIFY(!page.Texts().join(QString()).contains(u'\t'));
}

void TestPagePrinter::friendlyHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("format");
    // Each section becomes a column and the columns share the width equally: 6.5 / 2 = 3.25. Title
    // and page number stay as macros because the page number is known only when a page is drawn.
    QTest::newRow("title and page") << "&l&i&rPage &p"
                                    << "{$TITLE}|Page {$PAGE}"
                                    << "<3.25|>3.25";
    // Three sections give 6.5 / 3, rounded to 2.17. A doubled ampersand stands for one, and the
    // small f gives the file name without its folder.
    QTest::newRow("text before a code opens a left section") << "Report&c&&&r&f"
                                                             << "Report|&|report.txt"
                                                             << "<2.17|^2.17|>2.17";
    // The capital F keeps the folder. The code after it has no meaning, and its blank is the one
    // at the end of the expected row.
    QTest::newRow("a code without value gives a blank") << "&l&F&x"
                                                        << "/tmp/report.txt "
                                                        << "<6.50";
    // Even an empty text yields a format with one column over the full width, so the result can
    // still be written as a table row.
    QTest::newRow("no section") << ""
                                << ""
                                << "<6.50";
}

void TestPagePrinter::friendlyHeader()
{
    QFETCH(QString, text);
    QFETCH(QString, row);
    QFETCH(QString, format);
    FriendlyContext context;
    context.now = Moment;
    context.fileName = QStringLiteral("/tmp/report.txt");
    context.printableWidth = 6.5;
    const HeaderRow converted = ConvertFriendlyHeader(text, context);
    QCOMPARE(converted.row, row);
    QCOMPARE(converted.format, format);
}

void TestPagePrinter::headerAndFooterOnEveryPage()
{
    Doc d;
    d.prn.Title = QStringLiteral("Weekly");
    d.prn.PageBorders = BorderSide::Top | BorderSide::Bottom;
    // 0.0625 inch is 18.75 pixels, rounded to the 19 by which the rules stand off the text area
    // below.
    d.prn.PageBorderOffset = 0.0625;
    d.prn.SetFriendlyHeader(QStringLiteral("&l&i&rPage &p"));
    d.prn.SetFriendlyFooter(QStringLiteral("&l&d&r&t"));
    d.prn.BeginDoc();
    d.prn.WriteLine(QStringLiteral("one"));
    d.prn.NewPage();
    d.prn.WriteLine(QStringLiteral("two"));
    d.prn.EndDoc();
    QCOMPARE(d.prn.PageCount(), 2);
    const double textRight = Doc::Origin + 6.5 * Doc::Inch;
    for (int p = 0; p < 2; ++p) {
        const PageRecording page = d.Page(p);
        const DrawnText* title = page.Find(QStringLiteral("Weekly"));
        const DrawnText* number = page.Find(QStringLiteral("Page %1").arg(p + 1));
        QVERIFY(title && number);
        QCOMPARE(qRound(title->at.x()), Doc::Origin + 6);
        // The right section ends at the text area's right edge, 225 + 1950 = 2175, less the inset:
        // 2169.
        QCOMPARE(qRound(number->at.x() + number->width), qRound(textRight) - 6);
        QCOMPARE(title->at.y(), number->at.y());
        // The header sits above the top rule, the footer below the bottom rule.
        const int ruleTop = Doc::Origin - 19;
        // The text area is 11 - 2 = 9 inches high, so the lower rule lies at 225 + 2700 + 19 =
        // 2944 and the upper one at 225 - 19 = 206.
        const int ruleBottom = Doc::Origin + 9 * Doc::Inch + 19;
        QVERIFY(title->at.y() < ruleTop);
        const DrawnText* date = page.Find(QLocale().toString(Moment.date(), ShortDateFormat()));
        QVERIFY(date);
        QVERIFY(date->at.y() > ruleBottom);
        int rules = 0;
        for (const QLineF& l : page.Horizontal())
            rules += qAbs(l.y1() - ruleTop) < 1 || qAbs(l.y1() - ruleBottom) < 1;
        // Exactly one line at each of the two heights, so a rule that is missing or drawn twice
        // fails on either page.
        QCOMPARE(rules, 2);
    }
}

void TestPagePrinter::longTitleStaysInTheHeaderBand_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("wordWrap");
    const QString words = QStringLiteral("Everything the garden club has to finish before the "
                                         "spring fair, with the names of those who offered help");
    QTest::newRow("words, wrapping") << words << true;
    QTest::newRow("words, cut") << words << false;
    // A word without a blank offers no place to wrap, so it has to be cut between characters even
    // with word wrap on.
    QTest::newRow("one long word") << QString(120, u'W') << true;
    QTest::newRow("line feed") << QStringLiteral("Garden\nclub") << true;
}

void TestPagePrinter::longTitleStaysInTheHeaderBand()
{
    QFETCH(QString, title);
    QFETCH(bool, wordWrap);
    Doc d;
    d.prn.WordWrap = wordWrap;
    d.prn.Title = title;
    d.prn.PageBorders = BorderSide::Top | BorderSide::Bottom;
    d.prn.PageBorderOffset = 0.0625;
    d.prn.SetFriendlyHeader(QStringLiteral("&l&i&rPage &p"));
    d.prn.BeginDoc();
    d.prn.WriteLine(QStringLiteral("body"));
    d.prn.EndDoc();
    const PageRecording page = d.Page();
    const int ruleTop = Doc::Origin - 19;
    // The header has two equal sections, so the title's ends at 225 + 975 = 1200.
    const double half = Doc::Origin + 6.5 * Doc::Inch / 2;
    QList<const DrawnText*> header;
    // The body line is the only text outside the header, so everything else on the page is counted
    // as header. A title that wrapped would add a text and break the count of two.
    for (const DrawnText& t : page.texts)
        if (t.text != QLatin1String("body"))
            header.append(&t);
    // One line: the title cut to its half of the band, the page number beside it.
    QCOMPARE(header.size(), 2);
    const DrawnText* shown = header[0];
    QCOMPARE(header[1]->text, QStringLiteral("Page 1"));
    QCOMPARE(shown->at.y(), header[1]->at.y());
    QVERIFY(shown->at.y() < ruleTop);
    QVERIFY2(shown->at.x() + shown->width <= half, qPrintable(shown->text));
    // This title fits its section, so it is shown whole with the line feed turned into a blank and
    // no ellipsis.
    if (title.contains(u'\n')) {
        QCOMPARE(shown->text, QStringLiteral("Garden club"));
    } else {
        QVERIFY(shown->text.endsWith(QChar(0x2026)));
        // With the ellipsis taken off, what is left must be the unchanged beginning of the title.
        QVERIFY(title.startsWith(shown->text.chopped(1)));
        QVERIFY(shown->at.x() + shown->width > half - 300);  // cut at the band's end, not before
    }
}

void TestPagePrinter::pageBreaksAtTextAreaBottom_data()
{
    QTest::addColumn<int>("spacing");
    QTest::newRow("single") << int(Spacing::SingleSpace);
    QTest::newRow("one and a half") << int(Spacing::SingleAndAHalf);
    QTest::newRow("double") << int(Spacing::DoubleSpace);
}

void TestPagePrinter::pageBreaksAtTextAreaBottom()
{
    QFETCH(int, spacing);
    Doc d;
    d.prn.LineSpacing = Spacing(spacing);
    d.prn.BeginDoc();
    // Read after the spacing is set, because the number of lines on a page is worked out from it.
    const int h = d.Line();
    // A line fits while its bottom stays above the text area's bottom (9 inches).
    int perPage = 0;
    // The comparison is strict: at a line height of 50, 54 lines would end exactly at 2700 and so
    // only 53 count as fitting.
    while ((perPage + 1) * h < 9 * Doc::Inch)
        ++perPage;
    // Two full pages and one line more, so the third page holds a single text. A page that took
    // one line too many would leave only two pages.
    for (int i = 0; i < 2 * perPage + 1; ++i)
        d.prn.WriteLine(QStringLiteral("line %1").arg(i));
    d.prn.EndDoc();
    QCOMPARE(d.prn.PageCount(), 3);
    QCOMPARE(d.Page(0).texts.size(), perPage);
    // Lines are numbered from 0, so the first page ends with perPage - 1 and the second begins
    // with perPage.
    QCOMPARE(d.Page(1).texts.front().text, QStringLiteral("line %1").arg(perPage));
    QCOMPARE(d.Page(2).texts.size(), 1);
    const PageRecording last = d.Page(0);
    QVERIFY(last.texts.last().at.y() < Doc::Origin + 9 * Doc::Inch);
}

void TestPagePrinter::macrosInCells()
{
    Doc d;
    d.prn.Title = QStringLiteral("T");
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral("<3|<3");
    // One line goes out first so that the line macro in the next row has something to count; it
    // then gives 1.
    d.prn.WriteLine(QStringLiteral("first"));
    d.prn.WriteTableLine(QStringLiteral("{$TITLE} p{$PAGE} l{$LINE}|{$DATE}"));
    // Cells handed over as cells keep their text, separator and macro marks included.
    d.prn.WriteTableCells({QStringLiteral("a|b {$PAGE}"), QStringLiteral("c")});
    d.prn.EndDoc();
    const PageRecording page = d.Page();
    QVERIFY(page.Find(QStringLiteral("T p1 l1")));
    // Only the year is looked for, so the test does not depend on the order or separators of the
    // date format.
    QVERIFY(page.Find(QLocale().toString(Moment.date(), QStringLiteral("yyyy"))));
    QVERIFY(page.Find(QStringLiteral("a|b {$PAGE}")));
}

void TestPagePrinter::misuseWhileDocumentOpen()
{
    Doc d;
    d.prn.BeginDoc();
    // Each setter is paired with the message it must throw. The calls are kept as lambdas and run
    // in the loop below, while the document is still open.
    const QList<std::pair<QString, std::function<void()>>> calls = {
        {QStringLiteral("Unable to change orientation while printing"),
         [&] { d.prn.SetOrientation(PageOrientation::Landscape); }},
        {QStringLiteral("Unable to change top margin while printing"),
         [&] { d.prn.SetMarginTop(2); }},
        {QStringLiteral("Unable to change bottom margin while printing"),
         [&] { d.prn.SetMarginBottom(2); }},
        {QStringLiteral("Unable to change left margin while printing"),
         [&] { d.prn.SetMarginLeft(2); }},
        {QStringLiteral("Unable to change right margin while printing"),
         [&] { d.prn.SetMarginRight(2); }},
        {QStringLiteral("Can't change PrintToFile while printing"),
         [&] { d.prn.SetPrintToFile(true); }},
        {QStringLiteral("Can't change FileName while printing"),
         [&] { d.prn.SetFileName(QStringLiteral("x")); }},
    };
    for (const auto& [message, call] : calls) {
        try {
            call();
            // Reached only when the setter returned without throwing; the message then tells which
            // one it was.
            QFAIL(qPrintable(message));
        } catch (const PagePrinterError& e) {
            QCOMPARE(e.Message(), message);
        }
    }
    // The refused call must not have left its value of 2 behind.
    QCOMPARE(d.prn.MarginTop(), 1.0);
    d.prn.EndDoc();
    d.prn.SetMarginTop(2);  // allowed again once the document is closed
    QCOMPARE(d.prn.MarginTop(), 2.0);
}

void TestPagePrinter::pageNumberRange()
{
    Doc d;
    d.prn.SetPageNumber(3);  // no pages: becomes 0 without complaint
    QCOMPARE(d.prn.PageNumber(), 0);
    d.prn.BeginDoc();
    d.prn.WriteLine(QStringLiteral("a"));
    // The new page counts although nothing is written on it, which gives the document the two
    // pages the checks below rely on.
    d.prn.NewPage();
    d.prn.EndDoc();
    // Closing the document leaves the first page as the current one, not the last one written.
    QCOMPARE(d.prn.PageNumber(), 1);
    d.prn.SetPageNumber(2);
    QCOMPARE(d.prn.PageNumber(), 2);
    // The nearest values on either side of the valid range 1 to 2.
    for (int bad : {0, 3}) {
        try {
            d.prn.SetPageNumber(bad);
            QFAIL("out of range page accepted");
        } catch (const PagePrinterError& e) {
            QCOMPARE(e.Message(), QStringLiteral("PageNumber must be between 1 and 2"));
        }
    }
    // A refused number leaves the current page as it was.
    QCOMPARE(d.prn.PageNumber(), 2);
}

void TestPagePrinter::marginsClampedToPaper()
{
    Doc d;
    d.prn.SetMarginLeft(0.1);
    // A margin cannot reach into the unprintable edge, so 0.1 is raised to 0.25.
    QCOMPARE(d.prn.MarginLeft(), 0.25);
    d.prn.SetMarginTop(20);
    // The upper limit is the paper's height less the unprintable edge: 11 - 0.25 = 10.75.
    QCOMPARE(d.prn.MarginTop(), 10.75);
    d.prn.SetMeasureUnit(LengthUnit::Millimeters);
    // Changing the unit converts the stored margins: 0.25 inch now reads 6.35 mm. New values are
    // taken in the current unit, so the 25.4 set next reads as 1 after switching back.
    QCOMPARE(d.prn.MarginLeft(), 0.25 * 25.4);
    d.prn.SetMarginRight(25.4);
    d.prn.SetMeasureUnit(LengthUnit::Inches);
    QCOMPARE(d.prn.MarginRight(), 1.0);
    QCOMPARE(d.prn.PrintableWidth(), 8.5 - 0.25 - 1.0);
}

void TestPagePrinter::printsRecordedPagesToPdf()
{
    TestEnv env;
    const QString pdf = env.Path(QStringLiteral("pages.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    FixedTimeSource time(Moment);
    PagePrinter prn(time, &printer);
    prn.SetMarginLeft(1);
    prn.SetMarginTop(1);
    prn.SetFriendlyHeader(QStringLiteral("&l&i&rPage &p"));
    prn.Title = QStringLiteral("Chores");
    prn.BeginDoc();
    prn.WriteLine(QStringLiteral("Water the plants"));
    prn.NewPage();
    prn.WriteLine(QStringLiteral("Feed the cat"));
    prn.Copies = 2;
    // Without collating, the copies of a page follow each other, so the file holds pages 1 1 2 2.
    prn.Collate = false;
    ScriptedProgress progress;
    QVERIFY(prn.Print(&progress));  // ends the open document first
    QCOMPARE(progress.caption, QStringLiteral("Chores"));
    // Steps count sheets, not pages: two pages times two copies.
    QCOMPARE(progress.steps, 4);
    QCOMPARE(progress.pageTexts.front(), QStringLiteral("Page 1 of 2 x 2 Copies"));
    QVERIFY(progress.finished);
    QCOMPARE(printer.copyCount(), 1);  // the printer's own count is back
    QCOMPARE(PdfPageCount(pdf), 4);
    const QStringList texts = PdfPageTexts(pdf, 4);
    // The first two sheets are both copies of page 1, the last two both copies of page 2.
    for (int p : {0, 1})
        QVERIFY2(texts[p].contains(QLatin1String("Water the plants")) &&
                     texts[p].contains(QLatin1String("Page 1")),
                 qPrintable(texts[p]));
    for (int p : {2, 3})
        QVERIFY(texts[p].contains(QLatin1String("Feed the cat")) &&
                texts[p].contains(QLatin1String("Page 2")));
}

void TestPagePrinter::cancelBetweenPages()
{
    TestEnv env;
    const QString pdf = env.Path(QStringLiteral("cancelled.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    FixedTimeSource time(Moment);
    PagePrinter prn(time, &printer);
    prn.BeginDoc();
    for (int p = 1; p <= 3; ++p) {
        prn.WriteLine(QStringLiteral("page %1").arg(p));
        if (p < 3)
            prn.NewPage();
    }
    prn.EndDoc();
    // The cancel is asked for once one page has been reported as sent, in the middle of a
    // three-page job.
    ScriptedProgress progress(1);
    QVERIFY(!prn.Print(&progress));
    QCOMPARE(progress.pagesSent, 1);
    QVERIFY(progress.finished);
    QCOMPARE(prn.PageCount(), 3);    // the document stays intact
    QCOMPARE(PdfPageCount(pdf), 1);  // ended with the pages sent so far, no blank sheet
}

void TestPagePrinter::printDialogPageChoices_data()
{
    QTest::addColumn<int>("from");  // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("sheets");  // the pages in the file, in order
    QTest::newRow("all") << 0 << 0 << false << true << "1 2 3 4 1 2 3 4";
    // Collated copies repeat the whole range before starting again: 2 3, then 2 3.
    QTest::newRow("range") << 2 << 3 << false << true << "2 3 2 3";
    QTest::newRow("range uncollated") << 2 << 3 << false << false << "2 2 3 3";
    // The document has four pages, so a range of 3 to 9 is shortened to 3 to 4 rather than
    // refused.
    QTest::newRow("range past the end") << 3 << 9 << false << true << "3 4 3 4";
    QTest::newRow("reverse") << 0 << 0 << true << true << "4 3 2 1 4 3 2 1";
    // The range is turned round first and each page is then repeated: 2 2, then 1 1.
    QTest::newRow("reverse range") << 1 << 2 << true << false << "2 2 1 1";
}

void TestPagePrinter::printDialogPageChoices()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, reverse);
    QFETCH(bool, collate);
    QFETCH(QString, sheets);
    TestEnv env;
    const QString pdf = env.Path(QStringLiteral("chosen.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // As the print dialog leaves them.
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    printer.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    FixedTimeSource time(Moment);
    PagePrinter prn(time, &printer);
    prn.BeginDoc();
    for (int p = 1; p <= 4; ++p) {
        prn.WriteLine(QStringLiteral("sheet%1").arg(p));
        if (p < 4)
            prn.NewPage();
    }
    prn.Copies = 2;
    prn.Collate = collate;
    ScriptedProgress progress;
    QVERIFY(prn.Print(&progress));
    // One more than the number of blanks: "2 3 2 3" has three blanks and stands for four sheets.
    const int count = int(sheets.count(u' ')) + 1;
    QCOMPARE(progress.steps, count);
    QCOMPARE(PdfPageCount(pdf), count);
    QStringList printed;
    // One digit is enough to tell the sheets apart, as the document has four pages.
    static const QRegularExpression sheet(QStringLiteral("sheet(\\d)"));
    for (const QString& text : PdfPageTexts(pdf, count))
        printed.append(sheet.match(text).captured(1));
    QCOMPARE(printed.join(u' '), sheets);

    // A range outside the document prints nothing and says why.
    printer.setPrintRange(QPrinter::PageRange);
    // Both ends lie past page 4, so nothing is left to shorten the range to, unlike 3 to 9 above.
    printer.setFromTo(5, 6);
    QVERIFY_THROWS_EXCEPTION(PagePrinterError, prn.Print(&progress));
}

void TestPagePrinter::printToPlainTextFile()
{
    TestEnv env;
    Doc d;
    // The output target must be chosen before BeginDoc; both setters throw once the document is
    // open. No QPrinter is involved in this test.
    d.prn.SetPrintToFile(true);
    d.prn.SetFileName(env.Path(QStringLiteral("pages.txt")));
    d.prn.BeginDoc();
    d.prn.TableFormat = QStringLiteral("<1|<1");
    d.prn.WriteTableLine(QStringLiteral("left|right"));
    d.prn.NewPage();
    d.prn.WriteLine(QStringLiteral("second page"));
    // Called without a progress dialog and with the document still open, so Print has to close it
    // itself before writing.
    QVERIFY(d.prn.Print());
    const QString text = QString::fromUtf8(TestEnv::ReadFile(d.prn.FileName()));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The left margin comes out as leading blanks, so the first cell does not begin at column 0.
    QVERIFY2(lines[0].startsWith(u' ') && lines[0].trimmed().startsWith(QLatin1String("left")),
             qPrintable(text));
    // Courier at 10 pt: one inch is twelve characters.
    QCOMPARE(lines[0].indexOf(QLatin1String("right")) - lines[0].indexOf(QLatin1String("left")),
             12);
    // A page break is a form feed on a line of its own, between the last line of one page and the
    // first of the next.
    QCOMPARE(lines[1], QStringLiteral("\f"));
    QVERIFY(lines[2].endsWith(QLatin1String("second page")));
}

// Sets up a GUI application object first, which the font metrics and QPrinter used above need.
QTEST_MAIN(TestPagePrinter)
#include "test_page_printer.moc"
