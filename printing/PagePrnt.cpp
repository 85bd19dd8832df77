/*
 * Records a document page by page as QPictures and replays them later, on any painter through
 * ReplayPage or on the printer through Print. BeginDoc fixes geometry, margins and font metrics
 * and opens the first page; the Write calls end in DrawText and NewLine, which work at x and y and
 * turn the page when it is full; EndDoc closes the last page. Positions are device pixels from the
 * top left corner of the text area, so a header has a negative y. Margins are kept in inches,
 * other lengths in the current measure unit.
 */
#include "printing/PagePrnt.h"

#include "platform/time_source.h"
#include "shell/language.h"
#include "shell/message_ids.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int ScreenDpi = 96;
constexpr int ReferenceDpi = 300;  // pen widths and the cell inset are given for 300 dpi
constexpr int ReferencePen = 2;
constexpr int ReferenceInset = 6;

double SpacingFactor(TLineSpacing spacing)
{
    switch (spacing) {
    case TLineSpacing::lsHalfSpace:
        return 0.5;
    case TLineSpacing::lsSingleAndAHalf:
        return 1.5;
    case TLineSpacing::lsDoubleSpace:
        return 2.0;
    case TLineSpacing::lsSingleSpace:
        break;
    }
    return 1.0;
}

bool IsBlankOrControl(QChar c)
{
    // Tabs and line feeds are control characters and so count as places to break a line. A
    // no-break space is neither a blank nor a control here, so FitWords does not break at it.
    return c == u' ' || c.category() == QChar::Other_Control;
}

// A text view as a QString without copying, for the measuring calls that take one.
QString Raw(QStringView text)
{
    // The result borrows the characters of `text`: use it only within a measuring call, while the
    // buffer behind the view is alive.
    return QString::fromRawData(text.data(), text.size());
}

QString PageText(int page, int pages, int copies)
{
    QString text = MessageText(msg::ProgressPage) + QString::number(page) +
                   MessageText(msg::ProgressOf) + QString::number(pages);
    if (copies > 1)
        text += MessageText(msg::ProgressTimes) + QString::number(copies) +
                MessageText(msg::ProgressCopies);
    return text;
}

// Restores a value when the scope ends, also when a layout call throws.
template <typename T> class Restore {
public:
    explicit Restore(T& ref)
        : ref(ref)
        , saved(ref)
    {
    }
    ~Restore() { ref = saved; }
    // No copies: a second object would write the saved value back a second time, at the end of
    // another scope.
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& ref;
    T saved;
};
}  // namespace

// The part of a table cell that is still to be printed.
struct TPagePrinter::Cell {
    QString text;
    // Everything before `pos` has been printed. WriteRow moves it on by one printed line per turn
    // and sets it back to 0 when expanded macros replace the text.
    qsizetype pos = 0;
    QStringView Rest() const { return QStringView(text).mid(pos); }
    bool Empty() const { return pos >= text.size(); }
};

TPagePrinter::TPagePrinter(const TimeSource& time, QPrinter* printer)
    : time(time)
    , printer(printer)
{
    QFont initial(QStringLiteral("Courier New"));
    initial.setPointSize(10);
    font = initial;
    HeaderFont = initial;
    FooterFont = initial;
    if (printer)
        orientation = printer->pageLayout().orientation() == QPageLayout::Landscape
                          ? TOrientation::Landscape
                          : TOrientation::Portrait;
    // Geometry comes first: the starting margins are the smallest the paper allows, worked out
    // from its pixels and resolution, and the metrics need the vertical resolution.
    RefreshGeometry();
    marginInches[Left] = marginInches[Right] = double(geometry.minMargin.x()) / geometry.dpiX;
    marginInches[Top] = marginInches[Bottom] = double(geometry.minMargin.y()) / geometry.dpiY;
    RefreshMetrics();
}

TPagePrinter::~TPagePrinter()
{
    // A document that was never ended still has a painter recording into `currentPage`; it is
    // ended while that picture exists.
    if (painter)
        painter->end();
}

// Starts from the default page and replaces it with the printer's values when the printer reports
// a usable paper and resolution. The printer's rectangles already follow the orientation, so only
// the default paper is turned for landscape.
void TPagePrinter::RefreshGeometry()
{
    geometry = PageGeometry();
    if (printer) {
        const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        if (!paper.isEmpty() && printer->logicalDpiX() > 0 && printer->logicalDpiY() > 0) {
            geometry.dpiX = printer->logicalDpiX();
            geometry.dpiY = printer->logicalDpiY();
            geometry.paper = paper.size();
            // Distance from the paper's edge to the printer's page rectangle at the left and the
            // top; the same distances serve as the minimum for the right and the bottom margin.
            geometry.minMargin = QPoint(std::max(0, page.left() - paper.left()),
                                        std::max(0, page.top() - paper.top()));
            return;
        }
    }
    if (orientation == TOrientation::Landscape)
        geometry.paper.transpose();
}

QFont TPagePrinter::DeviceFont(const QFont& f) const
{
    QFont d(f);
    // A font given in pixels has no point size and is converted at 96 dpi: 16 pixels are 12
    // points, which at 600 dpi become 12 * 600 / 72 = 100 device pixels.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / ScreenDpi;
    d.setPixelSize(std::max(1, int(std::lround(points * geometry.dpiY / 72.0))));
    // Outlines without hinting measure the same at every resolution, so widths taken here
    // hold on the printer and in the preview.
    d.setHintingPreference(QFont::PreferNoHinting);
    return d;
}

void TPagePrinter::RefreshMetrics()
{
    deviceFont = DeviceFont(font);
    metrics = QFontMetricsF(deviceFont);
    // The line height comes from the font's pixel size, not from its ascent and descent: 83 pixels
    // at one and a half spacing give 124.5, cut to 124.
    lineHeight = int(deviceFont.pixelSize() * SpacingFactor(LineSpacing));
    // A font changed in the middle of a page applies to the text that follows; between pages there
    // is no painter, and StartPage sets the font on the next one.
    if (painter)
        painter->setFont(deviceFont);
}

void TPagePrinter::SetFont(const QFont& f)
{
    font = f;
    // With the Auto flags on, header and footer follow the body font. StartPage turns them off
    // while it writes the header and footer, or the header's font would overwrite the footer's.
    if (AutoHeaderFont)
        HeaderFont = f;
    if (AutoFooterFont)
        FooterFont = f;
    RefreshMetrics();
}

int TPagePrinter::ToPixelsX(double value) const
{
    return UnitToPixels(value, unit, geometry.dpiX);
}

int TPagePrinter::ToPixelsY(double value) const
{
    return UnitToPixels(value, unit, geometry.dpiY);
}

int TPagePrinter::PenWidth() const
{
    // 2 pixels at 300 dpi, 4 at 600.
    return ReferencePen * (geometry.dpiX / ReferenceDpi);
}

// Guards the values that must not move between BeginDoc and EndDoc, since pages already recorded
// were laid out with them. It also throws when a page or line handler calls such a setter.
void TPagePrinter::RequireIdle(const char* message) const
{
    if (inDocument)
        throw EPagePrinter(QString::fromLatin1(message));
}

TOrientation TPagePrinter::Orientation() const
{
    return orientation;
}

void TPagePrinter::SetOrientation(TOrientation value)
{
    RequireIdle("Unable to change orientation while printing");
    orientation = value;
    if (printer)
        printer->setPageOrientation(value == TOrientation::Landscape ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    // After the printer has been told, so that its turned rectangles are read. The margins keep
    // their inches until BeginDoc clamps them to the new paper.
    RefreshGeometry();
}

void TPagePrinter::SetMeasureUnit(TMeasureUnit value)
{
    // The measures kept in the unit keep their size on paper.
    PageBorderOffset = InchesToUnit(UnitToInches(PageBorderOffset, unit), value);
    DefaultColWidth = InchesToUnit(UnitToInches(DefaultColWidth, unit), value);
    // Only now, as both conversions above read the old unit. The margins are held in inches and
    // need no conversion.
    unit = value;
    ConvertFriendly();
}

double TPagePrinter::Margin(Side side) const
{
    return InchesToUnit(marginInches[side], unit);
}

// Limits a margin to the range from the printer's minimum to the paper's size less that minimum;
// infinity and NaN give the minimum. With 150 pixels at 600 dpi the minimum is 0.25 inch, so on
// paper 8.5 inches wide a side margin may run from 0.25 to 8.25.
double TPagePrinter::ClampMarginInches(Side side, double inches) const
{
    const bool horizontal = side == Left || side == Right;
    const double dpi = horizontal ? geometry.dpiX : geometry.dpiY;
    const double minimum = (horizontal ? geometry.minMargin.x() : geometry.minMargin.y()) / dpi;
    const double paper = (horizontal ? geometry.paper.width() : geometry.paper.height()) / dpi;
    if (!std::isfinite(inches) || inches < minimum)
        return minimum;
    return std::min(inches, paper - minimum);
}

void TPagePrinter::SetMargin(Side side, double value, const char* what)
{
    RequireIdle(what);
    marginInches[side] = ClampMarginInches(side, UnitToInches(value, unit));
}

void TPagePrinter::SetMarginTop(double value)
{
    SetMargin(Top, value, "Unable to change top margin while printing");
}

void TPagePrinter::SetMarginBottom(double value)
{
    SetMargin(Bottom, value, "Unable to change bottom margin while printing");
}

void TPagePrinter::SetMarginLeft(double value)
{
    SetMargin(Left, value, "Unable to change left margin while printing");
}

void TPagePrinter::SetMarginRight(double value)
{
    SetMargin(Right, value, "Unable to change right margin while printing");
}

void TPagePrinter::SetPrintToFile(bool value)
{
    RequireIdle("Can't change PrintToFile while printing");
    printToFile = value;
}

void TPagePrinter::SetFileName(const QString& value)
{
    RequireIdle("Can't change FileName while printing");
    fileName = value;
    ConvertFriendly();
}

void TPagePrinter::SetFriendlyHeader(const QString& text)
{
    friendlyHeader = text;
    ConvertFriendly();
}

void TPagePrinter::SetFriendlyFooter(const QString& text)
{
    friendlyFooter = text;
    ConvertFriendly();
}

void TPagePrinter::ConvertFriendly()
{
    FriendlyContext context;
    // The time is that of the conversion. BeginDoc converts again, so a document's header carries
    // the time it was begun.
    context.now = time.Now();
    context.fileName = fileName;
    context.separator = TokenSeparator;
    context.printableWidth = PrintableWidth();
    // An empty friendly text leaves Header and HeaderFormat with whatever they hold; the footer
    // works the same way.
    if (!friendlyHeader.isEmpty()) {
        const HeaderRow h = ConvertFriendlyHeader(friendlyHeader, context);
        Header = h.row;
        HeaderFormat = h.format;
    }
    if (!friendlyFooter.isEmpty()) {
        const HeaderRow f = ConvertFriendlyHeader(friendlyFooter, context);
        Footer = f.row;
        FooterFormat = f.format;
    }
}

double TPagePrinter::PageWidth() const
{
    return PixelsToUnit(geometry.paper.width(), unit, geometry.dpiX);
}

double TPagePrinter::PageHeight() const
{
    return PixelsToUnit(geometry.paper.height(), unit, geometry.dpiY);
}

double TPagePrinter::PrintableWidth() const
{
    return PageWidth() - MarginLeft() - MarginRight();
}

// Packs four margin sizes into the edges of a QRect; it is no rectangle on the page. right() is
// the size of the right margin and bottom() that of the bottom one, so its width() and height()
// mean nothing.
QRect TPagePrinter::MarginPixels() const
{
    auto px = [this](Side side) {
        const bool horizontal = side == Left || side == Right;
        const double inches = ClampMarginInches(side, marginInches[side]);
        return int(std::lround(inches * (horizontal ? geometry.dpiX : geometry.dpiY)));
    };
    return QRect(QPoint(px(Left), px(Top)), QPoint(px(Right), px(Bottom)));
}

int TPagePrinter::TextWidth() const
{
    // Margins are clamped one by one, so left and right together can exceed the paper; the width
    // then stays at 1 pixel instead of going to zero or below.
    return std::max(1, geometry.paper.width() - margins.left() - margins.right());
}

int TPagePrinter::TextHeight() const
{
    return std::max(1, geometry.paper.height() - margins.top() - margins.bottom());
}

// Drops a document still open along with the pages recorded so far. The steps build on each other:
// geometry, margins clamped to it, their pixels, then the metrics and the header conversion, which
// is given the printable width.
void TPagePrinter::BeginDoc()
{
    if (painter) {
        painter->end();
        painter.reset();
    }
    inDocument = false;
    RefreshGeometry();
    for (Side side : {Left, Top, Right, Bottom})
        marginInches[side] = ClampMarginInches(side, marginInches[side]);
    margins = MarginPixels();
    RefreshMetrics();
    ConvertFriendly();
    pages.clear();
    bodyText = false;
    // Set before StartPage, whose handlers and header rows of several lines reach NewLine, which
    // throws without an open document. The page number is set first as well, because header macros
    // print it.
    inDocument = true;
    pageNumber = 1;
    StartPage();
}

void TPagePrinter::EndDoc()
{
    if (!inDocument)
        return;
    FinishPage();
    inDocument = false;
    // While writing, `pageNumber` counts the page in work; from here on it is the page being
    // viewed, beginning with the first.
    pageNumber = pages.isEmpty() ? 0 : 1;
    if (OnViewChanged)
        OnViewChanged();
}

void TPagePrinter::StartPage()
{
    x = 0;
    y = 0;
    lineCount = 0;
    // No painter exists yet, so a handler can set the header, fonts or formats for this page but
    // must not write on it.
    if (OnNewPage)
        OnNewPage();
    currentPage = QPicture();
    painter = std::make_unique<QPainter>(&currentPage);
    // A recording begins at the corner of the printer's page rectangle, not of the paper. With a
    // left margin of 600 pixels and a minimum of 150, the text area begins 450 pixels into the
    // picture.
    painter->translate(margins.left() - geometry.minMargin.x(),
                       margins.top() - geometry.minMargin.y());
    painter->setPen(Qt::black);
    painter->setFont(deviceFont);
    gridPen = QPen(Qt::black, PenWidth(), Qt::SolidLine, Qt::SquareCap);
    {
        Restore<QString> format(TableFormat);
        Restore<bool> grid(TableGrid);
        Restore<bool> autoHeader(AutoHeaderFont);
        Restore<bool> autoFooter(AutoFooterFont);
        Restore<bool> inside(insideHeaderFooter);
        const QFont saved = font;
        TableGrid = false;
        AutoHeaderFont = false;
        AutoFooterFont = false;
        // Keeps the header and footer out of the body's bookkeeping: NewLine neither turns the
        // page nor counts lines, and DrawText does not mark the document as having body text.
        insideHeaderFooter = true;
        if (!Header.isEmpty())
            WriteHeaderOrFooter(Header, HeaderFormat, HeaderFont, true);
        if (!Footer.isEmpty())
            WriteHeaderOrFooter(Footer, FooterFormat, FooterFont, false);
        // Done inside the scope, while the Auto flags are still off; after it, the body font would
        // replace HeaderFont and FooterFont. SetFont rather than a Restore, because the metrics
        // must follow too.
        SetFont(saved);
    }
    // The header and footer have moved the position; the body starts at the corner of the text
    // area.
    x = 0;
    y = 0;
    if (OnNewLine)
        OnNewLine();
    DrawPageRules();
}

// Centres one line of text in the band between the paper's edge and the text area, less the border
// offset if that side has a rule. Top margin 600, offset 60 and text height 100 give (540 - 100) /
// 2 = 220 from the paper's edge, so y = 220 - 600 = -380. The result is kept out of the strip the
// printer cannot reach. Further lines of the row run downwards from there.
void TPagePrinter::WriteHeaderOrFooter(const QString& row, const QString& format, const QFont& f,
                                       bool top)
{
    SetFont(f);
    const int textHeight = int(std::ceil(metrics.height()));
    const int offset = ToPixelsY(PageBorderOffset);
    const int paperHeight = geometry.paper.height();
    int paperY;
    if (top) {
        const int bandBottom = margins.top() - (PageBorders & TPageBorder::pbTop ? offset : 0);
        paperY = std::max((bandBottom - textHeight) / 2, geometry.minMargin.y());
    } else {
        const int bandTop =
            paperHeight - margins.bottom() + (PageBorders & TPageBorder::pbBottom ? offset : 0);
        paperY = bandTop + (paperHeight - bandTop - textHeight) / 2;
        paperY = std::min(paperY, paperHeight - geometry.minMargin.y() - textHeight);
    }
    y = paperY - margins.top();
    x = 0;
    TableFormat = format;
    WriteRow(row.split(TokenSeparator), true);
}

void TPagePrinter::DrawPageRules()
{
    if (!PageBorders)
        return;
    // The rules stand outside the text area by the border offset, so they do not touch the text at
    // its edges.
    const int ox = ToPixelsX(PageBorderOffset);
    const int oy = ToPixelsY(PageBorderOffset);
    const int right = TextWidth() + ox;
    const int bottom = TextHeight() + oy;
    painter->save();
    painter->setPen(gridPen);
    if (PageBorders & TPageBorder::pbTop)
        painter->drawLine(-ox, -oy, right, -oy);
    if (PageBorders & TPageBorder::pbBottom)
        painter->drawLine(-ox, bottom, right, bottom);
    if (PageBorders & TPageBorder::pbLeft)
        painter->drawLine(-ox, -oy, -ox, bottom);
    if (PageBorders & TPageBorder::pbRight)
        painter->drawLine(right, -oy, right, bottom);
    painter->restore();
}

void TPagePrinter::FinishPage()
{
    // The painter must end before the picture is stored: only then is the recording complete.
    painter->end();
    painter.reset();
    pages.append(currentPage);
    currentPage = QPicture();
}

void TPagePrinter::NewPage()
{
    if (!inDocument)
        throw EPagePrinter(QStringLiteral("No document is open"));
    FinishPage();
    ++pageNumber;
    StartPage();
}

void TPagePrinter::NewLine()
{
    if (!inDocument)
        throw EPagePrinter(QStringLiteral("No document is open"));
    y += lineHeight;
    if (insideHeaderFooter)
        return;
    // A line that would end exactly at the bottom already goes to the next page: with a line
    // height of 100 and an area of 1000, y = 800 stays and y = 900 turns the page.
    if (y + lineHeight >= TextHeight()) {
        NewPage();
        // StartPage has already called OnNewLine and set `lineCount` to 0 for the new page, so
        // neither is touched again.
        return;
    }
    ++lineCount;
    if (OnNewLine)
        OnNewLine();
}

// NewLine has checked the room with the line height of its moment; this check before drawing
// catches a larger font set since then.
void TPagePrinter::BreakPageIfFull()
{
    // On an empty page the line is drawn even when it is taller than the text area, so a
    // too small area cannot produce pages without end.
    if (!insideHeaderFooter && y > 0 && y + lineHeight >= TextHeight())
        NewPage();
}

void TPagePrinter::DrawText(int atX, const QString& text)
{
    if (text.isEmpty())
        return;
    // y is the top of the line, while drawText expects the baseline, hence the ascent.
    painter->drawText(QPointF(atX, y + metrics.ascent()), text);
    bodyText = bodyText || !insideHeaderFooter;
}

// Length of the longest beginning of `text` that is no wider than `width`. If 37 of 100 characters
// fit, doubling passes 1 to 32 and fails at 64; halving then tries 48, 40, 36, 38 and 37. `good`
// fits throughout and `bad` does not, so the search ends when they are neighbours.
qsizetype TPagePrinter::FitCount(QStringView text, double width) const
{
    const qsizetype length = text.size();
    auto fits = [&](qsizetype n) { return metrics.horizontalAdvance(Raw(text.left(n))) <= width; };
    // Bracket the answer by doubling, then halve the interval: every measure is of a text
    // about as long as one printed line, never of the whole remainder of a long cell.
    qsizetype good = 0;
    qsizetype bad = length + 1;
    for (qsizetype n = 1; n <= length; n *= 2) {
        if (!fits(n)) {
            bad = n;
            break;
        }
        good = n;
    }
    // The doubling ran past the end without a failure: of 100 characters 64 fit, and the next try
    // would have been 128. The full length is measured to get an upper limit.
    if (bad == length + 1 && good < length) {
        if (fits(length))
            good = length;
        else
            bad = length;
    }
    while (bad - good > 1) {
        const qsizetype mid = good + (bad - good) / 2;
        if (fits(mid))
            good = mid;
        else
            bad = mid;
    }
    // Never cut between the two halves of a surrogate pair; the whole character moves to the next
    // line.
    if (good > 0 && good < length && text[good].isLowSurrogate())
        --good;
    return good;
}

qsizetype TPagePrinter::FitWords(QStringView text, double width) const
{
    // At least one character of a text that is not empty, even in a column narrower than that
    // character; otherwise the loops in WriteWrapped and WriteRow would not end.
    qsizetype n = std::max<qsizetype>(FitCount(text, width), std::min<qsizetype>(1, text.size()));
    // The cut falls inside a word, so it moves back behind the last blank: if 8 characters of
    // "hello world" fit, the line takes 6, "hello " with its blank. A word without a blank before
    // it is cut where the width ends.
    if (n < text.size() && !IsBlankOrControl(text[n])) {
        for (qsizetype k = n - 1; k >= 0; --k) {
            if (IsBlankOrControl(text[k])) {
                n = k + 1;
                break;
            }
        }
    }
    return n;
}

void TPagePrinter::WriteLine(const QString& text)
{
    if (!inDocument)
        throw EPagePrinter(QStringLiteral("No document is open"));
    const QString line = ExpandTabs(text, TabSize);
    const double width = metrics.horizontalAdvance(line);
    const int area = TextWidth();
    // A line too wide for the area starts at the left whatever the Alignment is, and is wrapped or
    // cut. A single character cannot be divided and takes the normal way below.
    if (width > area && line.size() > 1) {
        x = 0;
        if (WordWrap) {
            WriteWrapped(line);
        } else {
            BreakPageIfFull();
            DrawText(0, line.left(FitCount(line, area)));
            NewLine();
        }
        return;
    }
    switch (Alignment) {
    case TextAlign::Left:
        x = 0;
        break;
    case TextAlign::Right:
        x = int(area - width);
        break;
    case TextAlign::Center:
        x = int((area - width) / 2);
        break;
    }
    BreakPageIfFull();
    DrawText(x, line);
    NewLine();
}

void TPagePrinter::WriteWrapped(const QString& text)
{
    QStringView rest = text;
    while (!rest.isEmpty()) {
        const qsizetype n = FitWords(rest, TextWidth());
        BreakPageIfFull();
        DrawText(0, rest.left(n).toString());
        NewLine();
        rest = rest.mid(n);
        // Drops the blank at which the line was broken, so the next line does not start with it.
        // Just one: further blanks stay as the text has them.
        if (!rest.isEmpty() && rest.front() == u' ')
            rest = rest.mid(1);
    }
}

void TPagePrinter::WriteLineAligned(TextAlign align, const QString& text)
{
    Restore<TextAlign> saved(Alignment);
    Alignment = align;
    WriteLine(text);
}

void TPagePrinter::WriteTableLine(const QString& row)
{
    if (!inDocument)
        throw EPagePrinter(QStringLiteral("No document is open"));
    WriteRow(row.split(TokenSeparator), true);
}

// Takes the cells as they are: a separator or "{$" in a cell is printed as text, where
// WriteTableLine would split or expand it.
void TPagePrinter::WriteTableCells(const QStringList& cells)
{
    if (!inDocument)
        throw EPagePrinter(QStringLiteral("No document is open"));
    WriteRow(cells, false);
}

void TPagePrinter::WriteLines(bool asTable)
{
    // A copy, because handlers for new lines and pages run during the loop and could change Lines.
    const QStringList lines = Lines;
    for (const QString& line : lines) {
        if (asTable && !TableFormat.isEmpty())
            WriteTableLine(line);
        else
            WriteLine(line);
    }
}

// Prints a row one line at a time: on each turn every column takes as much of its cell as fits,
// until all the cells are used up. The first turn runs even for empty cells, so an empty row still
// takes up a line and gets its grid.
void TPagePrinter::WriteRow(const QStringList& texts, bool expandMacros)
{
    const QList<TableColumn> columns =
        ParseTableFormat(TableFormat, TokenSeparator, DefaultColWidth);
    if (columns.isEmpty()) {
        if (!insideHeaderFooter)
            NewLine();
        return;
    }
    QList<Cell> cells(columns.size());
    // Texts beyond the last column are dropped; columns without a text stay empty.
    for (qsizetype i = 0; i < cells.size() && i < texts.size(); ++i)
        cells[i].text = texts[i];
    QList<int> widths;
    for (const TableColumn& c : columns)
        widths.append(ToPixelsX(c.width));

    const int inset = ReferenceInset * (geometry.dpiX / ReferenceDpi);
    const int raise = int(metrics.leading() * SpacingFactor(LineSpacing));
    auto gridded = [&](qsizetype i) { return TableGrid && columns[i].grid; };
    bool firstLine = true;
    for (;;) {
        BreakPageIfFull();
        const int top = y - raise;
        const int bottom = top + lineHeight;
        int cx = 0;
        bool more = false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            Cell& cell = cells[i];
            const int width = widths[i];
            // Expanded after the page break above, so the page number is that of the page this
            // text lands on. The expanded remainder becomes the cell's text, hence the position
            // returns to 0.
            if (expandMacros && cell.Rest().contains(QLatin1String("{$"))) {
                MacroValues values{lineCount, pageNumber, time.Now(), Title};
                cell.text = ExpandMacros(cell.Rest().toString(), values);
                cell.pos = 0;
            }
            const QStringView rest = cell.Rest();
            const qsizetype feed = rest.indexOf(u'\n');
            const QStringView segment = feed < 0 ? rest : rest.left(feed);
            qsizetype taken;
            QStringView part;
            if (WordWrap) {
                // Only the part before a line feed is wrapped, and the feed is taken once that
                // part is used up: "ab\ncd" in a wide column moves on by 3 and leaves "cd". A feed
                // at the very end adds no empty line.
                taken = FitWords(segment, width);
                part = segment.left(taken);
                if (taken >= segment.size() && feed >= 0)
                    taken = feed + 1;  // the line feed ends this line of the cell
            } else {
                // Without word wrap each line of the cell is cut at the column's edge.
                part = segment.left(FitCount(segment, width));
                taken = feed < 0 ? rest.size() : feed + 1;
            }
            cell.pos += taken;
            if (!part.isEmpty()) {
                const double partWidth = metrics.horizontalAdvance(Raw(part));
                // Text is fitted to the full column width, so the inset is given up when there is
                // no room: in a column of 600 with an inset of 12, a text 590 wide starts right at
                // the edge.
                const bool roomForInset = partWidth < width - inset;
                int px = cx;
                switch (columns[i].align) {
                case TextAlign::Left:
                    px = cx + (roomForInset ? inset : 0);
                    break;
                case TextAlign::Right:
                    px = int(std::lround(cx + width - partWidth - (roomForInset ? inset : 0)));
                    break;
                case TextAlign::Center:
                    px = int(std::lround(cx + (width - partWidth) / 2));
                    break;
                }
                DrawText(px, part.toString());
            }
            if (gridded(i)) {
                painter->save();
                painter->setPen(gridPen);
                painter->drawLine(cx, top, cx, bottom);
                painter->drawLine(cx + width, top, cx + width, bottom);
                // The top rule belongs to the row's first line only, the bottom rule follows after
                // the loop; the vertical rules are drawn for each line.
                if (firstLine)
                    painter->drawLine(cx, top, cx + width, top);
                painter->restore();
            }
            cx += width;
            more = more || !cell.Empty();
        }
        firstLine = false;
        if (!more)
            break;
        NewLine();
    }
    // Must come before the last NewLine, while y is still that of the row's last line.
    if (TableGrid) {
        const int bottom = y - raise + lineHeight;
        painter->save();
        painter->setPen(gridPen);
        int cx = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (gridded(i))
                painter->drawLine(cx, bottom, cx + widths[i], bottom);
            cx += widths[i];
        }
        painter->restore();
    }
    if (!insideHeaderFooter)
        NewLine();
}

// Without pages any number gives 0 and no exception; otherwise a number outside 1 to PageCount
// throws.
void TPagePrinter::SetPageNumber(int number)
{
    if (pages.isEmpty()) {
        pageNumber = 0;
    } else if (number < 1 || number > PageCount()) {
        throw EPagePrinter(QStringLiteral("PageNumber must be between 1 and ") +
                           QString::number(PageCount()));
    } else {
        pageNumber = number;
    }
    if (OnViewChanged)
        OnViewChanged();
}

void TPagePrinter::ReplayPage(QPainter& target, int index, double scale) const
{
    if (index < 0 || index >= pages.size())
        return;
    // A picture replays as if recorded at the default resolution and scales itself to the
    // device's; undo that so one recorded pixel becomes `scale` device pixels.
    static const QPicture reference;
    QPaintDevice* device = target.device();
    // If the reference is 96 dpi and the device 600, this is 0.16 and cancels the picture's own
    // enlargement of 6.25.
    const double dx = device ? double(reference.logicalDpiX()) / device->logicalDpiX() : 1.0;
    const double dy = device ? double(reference.logicalDpiY()) / device->logicalDpiY() : 1.0;
    target.save();
    target.scale(scale * dx, scale * dy);
    target.drawPicture(0, 0, pages[index]);
    target.restore();
}

bool TPagePrinter::Print(PrintProgress* progress)
{
    if (inDocument)
        EndDoc();
    // Nothing to print counts as success, even without a printer, as that is checked afterwards.
    if (pages.isEmpty())
        return true;
    if (!printer)
        throw EPagePrinter(QStringLiteral("No printer is available"));
    const int savedCopies = printer->copyCount();
    // Copies are made below by sending pages repeatedly. Left at 3, the printer's own count would
    // turn 3 copies into 9.
    printer->setCopyCount(1);
    // Declared before `out` and so destroyed after it: the printer's copy count returns once the
    // painter is gone, also after an exception.
    struct CopyCount {
        QPrinter* printer;
        int copies;
        ~CopyCount() { printer->setCopyCount(copies); }
    } restoreCopies{printer, savedCopies};

    QPainter out;
    if (!out.begin(printer))
        throw EPagePrinter(QStringLiteral("The printer could not start the print job"));
    // With ShowProgress off there is no progress to ask, so the run cannot be cancelled either.
    PrintProgress* shown = ShowProgress ? progress : nullptr;
    struct Finish {
        PrintProgress* progress;
        ~Finish()
        {
            if (progress)
                progress->Finish();
        }
    } finish{shown};

    const int copies = std::max(1, Copies);
    const int total = copies * PageCount();
    if (shown)
        shown->Start(Title.isEmpty() ? MessageText(msg::ProgressCaption) : Title,
                     ProgressMessage.isEmpty() ? MessageText(msg::ProgressSending)
                                               : ProgressMessage,
                     total, ShowCancel);
    int done = 0;
    auto printPage = [&](int index) {
        // Asked before each page. The exception leaves both nested loops at once and is caught
        // below.
        if (shown && ShowCancel && shown->CancelRequested())
            throw ECancelPrinting(QStringLiteral("Printing Cancelled"));
        if (shown)
            shown->Step(done, PageText(index + 1, PageCount(), copies));
        // The next sheet is started only when there is something for it, so a cancelled run
        // ends without a blank page.
        if (done > 0 && !printer->newPage())
            throw EPagePrinter(QStringLiteral("The printer did not take page ") +
                               QString::number(index + 1));
        ReplayPage(out, index, 1.0);
        ++done;
    };
    try {
        // Two copies of three pages come out as 1 2 3 1 2 3 when collated, otherwise as 1 1 2 2 3
        // 3.
        if (Collate) {
            for (int c = 0; c < copies; ++c)
                for (int p = 0; p < PageCount(); ++p)
                    printPage(p);
        } else {
            for (int p = 0; p < PageCount(); ++p)
                for (int c = 0; c < copies; ++c)
                    printPage(p);
        }
    } catch (const ECancelPrinting&) {
        // Without AbortOnCancel the job is ended normally with the pages sent so far. Cancelling
        // returns false; other failures abort the job and go on to the caller.
        if (AbortOnCancel)
            printer->abort();
        out.end();
        return false;
    } catch (...) {
        printer->abort();
        out.end();
        throw;
    }
    // Inside the loops the step is reported before its page is sent, so this last call brings the
    // count up to the total.
    if (shown)
        shown->Step(done, PageText(PageCount(), PageCount(), copies));
    // Some failures show only when the job is closed, so both the painter's result and the
    // printer's state are checked.
    if (!out.end() || printer->printerState() == QPrinter::Error)
        throw EPagePrinter(QStringLiteral("The printer could not finish the print job"));
    return true;
}
