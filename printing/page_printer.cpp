/*
 * Lays out lines and table rows as recorded pages of texts and rules, then replays the recordings
 * on a painter or writes them as plain text. BeginDoc settles geometry, margins and fonts and
 * starts the first page; the Write methods draw at `y` and step on through NewLine, which opens
 * the next page when one is full; EndDoc stores the last page. Positions are device pixels from
 * the corner of the text area, and `origin` moves them to the printable area when they are
 * recorded. Headers and footers pass through the same table code, with `insideHeaderFooter`
 * holding back page breaks.
 */
#include "printing/page_printer.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/time_source.h"

#include <QFile>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr int ScreenDpi = 96;
constexpr int ReferenceDpi = 300;  // pen widths and the cell inset are given for 300 dpi
constexpr int ReferencePen = 2;
constexpr int ReferenceInset = 6;

double SpacingFactor(Spacing spacing)
{
    switch (spacing) {
    case Spacing::HalfSpace:
        return 0.5;
    case Spacing::SingleAndAHalf:
        return 1.5;
    case Spacing::DoubleSpace:
        return 2.0;
    case Spacing::SingleSpace:
        break;
    }
    return 1.0;
}

bool IsBlankOrControl(QChar c)
{
    return c == u' ' || c.category() == QChar::Other_Control;
}

// A text view as a QString without copying, for the measuring calls that take one.
QString Raw(QStringView text)
{
    // The result points into the memory of the view and must not outlive it.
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
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    // A reference, so the restored variable has to outlive this object.
    T& ref;
    T saved;
};
}  // namespace

// The part of a table cell that is still to be printed. The next line feed and macro are
// looked for once, not again on every printed line, so a long cell is read once.
struct PagePrinter::Cell {
    // Rest() and the parts cut from it are views into this string; Replace makes them invalid.
    QString text;
    qsizetype pos = 0;
    qsizetype feed = -2;    // the next line feed at or after pos; -1 none, -2 not looked for
    qsizetype macro = -2;   // the same for "{$"
    bool expanded = false;  // expanding changes nothing more
    QStringView Rest() const { return QStringView(text).mid(pos); }
    bool Empty() const { return pos >= text.size(); }
    // A found position serves until `pos` has passed it, and -1 holds until Replace. With a feed
    // at 5, a `pos` of 5 still uses it, while a `pos` of 6 searches again.
    qsizetype Next(qsizetype& at, QStringView what) const
    {
        if (at == -2 || (at >= 0 && at < pos))
            at = text.indexOf(what, pos);
        return at;
    }
    void Replace(QString expansion)
    {
        // Compared before `text` is overwritten, as Rest() reads it. When nothing changed, as with
        // an unknown "{$X}", the cell counts as expanded and is not tried again on each line.
        expanded = expansion == Rest();
        text = std::move(expansion);
        pos = 0;
        feed = macro = -2;
    }
};

// The order matters: the orientation feeds RefreshGeometry, whose resolution and unprintable edge
// give the initial margins, and the font metrics need the resolution too.
PagePrinter::PagePrinter(const TimeSource& time, QPrinter* printer)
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
                          ? PageOrientation::Landscape
                          : PageOrientation::Portrait;
    RefreshGeometry();
    marginInches[Left] = marginInches[Right] = double(geometry.minMargin.x()) / geometry.dpiX;
    marginInches[Top] = marginInches[Bottom] = double(geometry.minMargin.y()) / geometry.dpiY;
    RefreshMetrics();
}

PagePrinter::~PagePrinter() = default;

// Each call starts from a default PageGeometry, so the swap for landscape at the end never adds up
// over repeated calls. A printer that reports an empty sheet or no resolution is treated like no
// printer.
void PagePrinter::RefreshGeometry()
{
    geometry = PageGeometry();
    if (printer) {
        const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        if (!paper.isEmpty() && printer->logicalDpiX() > 0 && printer->logicalDpiY() > 0) {
            geometry.dpiX = printer->logicalDpiX();
            geometry.dpiY = printer->logicalDpiY();
            geometry.paper = paper.size();
            geometry.minMargin = QPoint(std::max(0, page.left() - paper.left()),
                                        std::max(0, page.top() - paper.top()));
            return;
        }
    }
    if (orientation == PageOrientation::Landscape)
        geometry.paper.transpose();
}

// Sizes the font in pixels of the device: 10 points at 300 dpi are 41.67 and become 42 pixels. A
// font set in pixels has no point size and is read as pixels at 96 dpi. The size is kept at 1 or
// more, because Qt refuses a pixel size of 0.
QFont PagePrinter::DeviceFont(const QFont& f) const
{
    QFont d(f);
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / ScreenDpi;
    d.setPixelSize(std::max(1, int(std::lround(points * geometry.dpiY / 72.0))));
    // Outlines without hinting measure the same at every resolution, so widths taken here
    // hold on the printer and in the preview.
    d.setHintingPreference(QFont::PreferNoHinting);
    return d;
}

// Makes `font` the active one: device font, metrics, width cache, line height and recorded index
// all change together here. States are kept per font and resolution, so switching between header
// and body font on each page does not measure everything again.
void PagePrinter::RefreshMetrics()
{
    fontState = nullptr;
    for (const std::unique_ptr<FontState>& state : fontStates) {
        if (state->dpi == geometry.dpiY && state->font == font) {
            fontState = state.get();
            break;
        }
    }
    if (!fontState) {
        const QFont device = DeviceFont(font);
        fontStates.push_back(std::make_unique<FontState>(
            FontState{font, geometry.dpiY, device, QFontMetricsF(device), {}, -1}));
        fontState = fontStates.back().get();
    }
    deviceFont = fontState->device;
    metrics = fontState->metrics;
    // Points into the state, which lies behind a unique_ptr and so stays in place when
    // `fontStates` grows.
    widths = &fontState->widths;
    // The line pitch comes from the pixel size, not from the font's own height: 42 pixels at one
    // and a half spacing give 63.
    lineHeight = int(deviceFont.pixelSize() * SpacingFactor(LineSpacing));
    // Still -1 when nothing has been drawn in this font; DrawText then enters it in the font
    // table.
    currentFont = fontState->recorded;
}

// The header and footer fonts follow the body font while their automatic flags are on. StartPage
// switches the flags off while it writes the bands, or their fonts would overwrite each other.
void PagePrinter::SetFont(const QFont& f)
{
    font = f;
    if (AutoHeaderFont)
        HeaderFont = f;
    if (AutoFooterFont)
        FooterFont = f;
    RefreshMetrics();
}

int PagePrinter::ToPixelsX(double value) const
{
    return UnitToPixels(value, unit, geometry.dpiX);
}

int PagePrinter::ToPixelsY(double value) const
{
    return UnitToPixels(value, unit, geometry.dpiY);
}

int PagePrinter::PenWidth() const
{
    // The division is between integers, so the pen grows in whole steps: 2 at 300 dpi, still 2 at
    // 450 and 4 at 600. CellInset follows the same steps.
    return ReferencePen * (geometry.dpiX / ReferenceDpi);
}

int PagePrinter::CellInset() const
{
    return ReferenceInset * (geometry.dpiX / ReferenceDpi);
}

// Guards the settings that an open document has already been laid out with.
void PagePrinter::RequireIdle(const char* message) const
{
    if (inDocument)
        throw PagePrinterError(QString::fromLatin1(message));
}

PageOrientation PagePrinter::Orientation() const
{
    return orientation;
}

void PagePrinter::SetOrientation(PageOrientation value)
{
    RequireIdle("Unable to change orientation while printing");
    orientation = value;
    if (printer)
        printer->setPageOrientation(value == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    // Reads the sheet after the printer has taken the new orientation. The stored margins are not
    // touched here; BeginDoc fits them to the turned sheet.
    RefreshGeometry();
}

void PagePrinter::SetMeasureUnit(LengthUnit value)
{
    // The measures kept in the unit keep their size on paper.
    PageBorderOffset = InchesToUnit(UnitToInches(PageBorderOffset, unit), value);
    DefaultColWidth = InchesToUnit(UnitToInches(DefaultColWidth, unit), value);
    // Changed only after both conversions, which still need the old unit; an offset of 1 inch
    // becomes 25.4. Margins are stored in inches and need no conversion.
    unit = value;
    // The section widths in the header and footer formats are given in the unit, so they have to
    // be written anew.
    ConvertFriendly();
}

double PagePrinter::Margin(Side side) const
{
    return InchesToUnit(marginInches[side], unit);
}

double PagePrinter::ClampMarginInches(Side side, double inches) const
{
    const bool horizontal = side == Left || side == Right;
    const double dpi = horizontal ? geometry.dpiX : geometry.dpiY;
    const double minimum = (horizontal ? geometry.minMargin.x() : geometry.minMargin.y()) / dpi;
    const double paper = (horizontal ? geometry.paper.width() : geometry.paper.height()) / dpi;
    if (!std::isfinite(inches) || inches < minimum)
        return minimum;
    return std::min(inches, paper - minimum);
}

void PagePrinter::SetMargin(Side side, double value, const char* what)
{
    RequireIdle(what);
    marginInches[side] = ClampMarginInches(side, UnitToInches(value, unit));
}

void PagePrinter::SetMarginTop(double value)
{
    SetMargin(Top, value, "Unable to change top margin while printing");
}

void PagePrinter::SetMarginBottom(double value)
{
    SetMargin(Bottom, value, "Unable to change bottom margin while printing");
}

void PagePrinter::SetMarginLeft(double value)
{
    SetMargin(Left, value, "Unable to change left margin while printing");
}

void PagePrinter::SetMarginRight(double value)
{
    SetMargin(Right, value, "Unable to change right margin while printing");
}

void PagePrinter::SetPrintToFile(bool value)
{
    RequireIdle("Can't change PrintToFile while printing");
    printToFile = value;
}

void PagePrinter::SetFileName(const QString& value)
{
    RequireIdle("Can't change FileName while printing");
    fileName = value;
    ConvertFriendly();
}

void PagePrinter::SetFriendlyHeader(const QString& text)
{
    friendlyHeader = text;
    ConvertFriendly();
}

void PagePrinter::SetFriendlyFooter(const QString& text)
{
    friendlyFooter = text;
    ConvertFriendly();
}

// Replaces Header and Footer only where a friendly text is set, so rows assigned directly survive.
// Dates and times are fixed at this moment, while page number and title stay macros and are filled
// in on each page.
void PagePrinter::ConvertFriendly()
{
    FriendlyContext context;
    context.now = time.Now();
    context.fileName = fileName;
    context.separator = TokenSeparator;
    context.printableWidth = PrintableWidth();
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

double PagePrinter::PageWidth() const
{
    return PixelsToUnit(geometry.paper.width(), unit, geometry.dpiX);
}

double PagePrinter::PageHeight() const
{
    return PixelsToUnit(geometry.paper.height(), unit, geometry.dpiY);
}

double PagePrinter::PrintableWidth() const
{
    return PageWidth() - MarginLeft() - MarginRight();
}

// The QRect serves as a holder of four margin sizes, not as an area: right() is the width of the
// right margin, and width() has no meaning here.
QRect PagePrinter::MarginPixels() const
{
    auto px = [this](Side side) {
        const bool horizontal = side == Left || side == Right;
        const double inches = ClampMarginInches(side, marginInches[side]);
        return int(std::lround(inches * (horizontal ? geometry.dpiX : geometry.dpiY)));
    };
    return QRect(QPoint(px(Left), px(Top)), QPoint(px(Right), px(Bottom)));
}

int PagePrinter::TextWidth() const
{
    // At least one pixel, also when the margins meet or overlap.
    return std::max(1, geometry.paper.width() - margins.left() - margins.right());
}

int PagePrinter::TextHeight() const
{
    return std::max(1, geometry.paper.height() - margins.top() - margins.bottom());
}

// Starts afresh even if a document is open, dropping its pages. Margins are fitted to the current
// sheet before they become pixels, and ConvertFriendly comes after that because it shares out the
// width they leave.
void PagePrinter::BeginDoc()
{
    inDocument = false;
    RefreshGeometry();
    for (Side side : {Left, Top, Right, Bottom})
        marginInches[side] = ClampMarginInches(side, marginInches[side]);
    margins = MarginPixels();
    RefreshMetrics();
    ConvertFriendly();
    // Only the pages go; the font table stays, since the states in `fontStates` remember their
    // indexes into it.
    pages.clear();
    bodyText = false;
    // Set before StartPage, whose handlers may write lines, and writing throws when no document is
    // open.
    inDocument = true;
    pageNumber = 1;
    StartPage();
}

// Does nothing without an open document, so calling it twice is harmless. Afterwards the page
// number stands for the page on view and starts at 1.
void PagePrinter::EndDoc()
{
    if (!inDocument)
        return;
    FinishPage();
    inDocument = false;
    pageNumber = pages.isEmpty() ? 0 : 1;
    if (OnViewChanged)
        OnViewChanged();
}

void PagePrinter::StartPage()
{
    x = 0;
    y = 0;
    lineCount = 0;
    // The handler runs before the header and footer are written, so it can still change them for
    // this page. The recording is emptied after it, so nothing it draws stays.
    if (OnNewPage)
        OnNewPage();
    currentPage = RecordedPage();
    // The painter's zero point is the corner of the printable area, not of the paper. A margin of
    // 300 pixels with an unprintable edge of 50 gives an origin of 250.
    origin =
        QPoint(margins.left() - geometry.minMargin.x(), margins.top() - geometry.minMargin.y());
    penWidth = PenWidth();
    {
        Restore<QString> format(TableFormat);
        Restore<bool> grid(TableGrid);
        Restore<bool> autoHeader(AutoHeaderFont);
        Restore<bool> autoFooter(AutoFooterFont);
        Restore<bool> inside(insideHeaderFooter);
        // Not a Restore, because going back to the body font must also bring back its metrics,
        // which SetFont does.
        const QFont saved = font;
        TableGrid = false;
        AutoHeaderFont = false;
        AutoFooterFont = false;
        insideHeaderFooter = true;
        if (!Header.isEmpty())
            WriteHeaderOrFooter(Header, HeaderFormat, HeaderFont, true);
        if (!Footer.isEmpty())
            WriteHeaderOrFooter(Footer, FooterFormat, FooterFont, false);
        // Must run while the automatic flags are still off; after the block it would give the body
        // font to header and footer.
        SetFont(saved);
    }
    // The bands have left `y` outside the text area; the body starts at its top.
    x = 0;
    y = 0;
    if (OnNewLine)
        OnNewLine();
    DrawPageRules();
}

// Uses the full height of the font, which can be more than the line pitch in `lineHeight`.
int PagePrinter::BandLineHeight(const QFont& f) const
{
    return int(std::ceil(QFontMetricsF(DeviceFont(f)).height()));
}

// The smallest margin that holds the band: unprintable edge, one line and, with a rule on that
// side, its distance. An edge of 50, a line of 48 and no rule make 98 pixels, about 0.33 inch at
// 300 dpi.
double PagePrinter::LeastBandMargin(const QFont& f, BorderSide rule) const
{
    const int offset = PageBorders & rule ? ToPixelsY(PageBorderOffset) : 0;
    return PixelsToUnit(geometry.minMargin.y() + BandLineHeight(f) + offset, unit, geometry.dpiY);
}

double PagePrinter::LeastHeaderMargin() const
{
    return Header.isEmpty() ? 0 : LeastBandMargin(HeaderFont, BorderSide::Top);
}

double PagePrinter::LeastFooterMargin() const
{
    return Footer.isEmpty() ? 0 : LeastBandMargin(FooterFont, BorderSide::Bottom);
}

// Centers the band between the paper's edge and the text area, or the page rule if there is one,
// without entering the unprintable edge. With a top margin of 300 pixels and a text height of 48
// the header starts 126 pixels down the paper. For a footer on a sheet of 3300 with a bottom
// margin of 300 it is 3126.
void PagePrinter::WriteHeaderOrFooter(const QString& row, const QString& format, const QFont& f,
                                      bool top)
{
    SetFont(f);
    const int textHeight = int(std::ceil(metrics.height()));
    const int offset = ToPixelsY(PageBorderOffset);
    const int paperHeight = geometry.paper.height();
    int paperY;
    if (top) {
        const int bandBottom = margins.top() - (PageBorders & BorderSide::Top ? offset : 0);
        paperY = std::max((bandBottom - textHeight) / 2, geometry.minMargin.y());
    } else {
        const int bandTop =
            paperHeight - margins.bottom() + (PageBorders & BorderSide::Bottom ? offset : 0);
        paperY = bandTop + (paperHeight - bandTop - textHeight) / 2;
        paperY = std::min(paperY, paperHeight - geometry.minMargin.y() - textHeight);
    }
    // From paper to text area coordinates: a header gets a negative `y`, here 126 - 300 = -174,
    // and a footer one beyond the text height.
    y = paperY - margins.top();
    x = 0;
    TableFormat = format;
    // The band holds one line: what does not fit a column is cut with an ellipsis, so a long
    // title never runs down into the text area.
    const QList<int> widths = Columns().widths;
    QStringList cells = row.split(TokenSeparator);
    const MacroValues values{lineCount, pageNumber, time.Now(), Title};
    // Macros are expanded before the cut, so the real text is measured; WriteRow is then told not
    // to expand again. Taking off the inset leaves room for the one WriteRow adds.
    for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i)
        cells[i] = OneLine(ExpandMacros(cells[i], values), widths[i] - CellInset());
    WriteRow(cells, false);
}

// Line feeds and other control characters become blanks, otherwise WriteRow would start a second
// line in the band. Blanks before the cut are dropped, so the ellipsis follows the last word
// directly. A column narrower than the ellipsis still gets the ellipsis alone.
QString PagePrinter::OneLine(const QString& text, double width) const
{
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    if (Advance(line) <= width)
        return line;
    const QString ellipsis(QChar(0x2026));
    const qsizetype n = FitText(line, std::max(0.0, width - Advance(ellipsis)), false).count;
    qsizetype end = n;
    while (end > 0 && line[end - 1] == u' ')
        --end;
    return line.left(end) + ellipsis;
}

void PagePrinter::DrawPageRules()
{
    if (!PageBorders)
        return;
    // The rules lie outside the text area by the offset, hence the negative start and the offset
    // added to width and height.
    const int ox = ToPixelsX(PageBorderOffset);
    const int oy = ToPixelsY(PageBorderOffset);
    const int right = TextWidth() + ox;
    const int bottom = TextHeight() + oy;
    if (PageBorders & BorderSide::Top)
        RecordLine(-ox, -oy, right, -oy);
    if (PageBorders & BorderSide::Bottom)
        RecordLine(-ox, bottom, right, bottom);
    if (PageBorders & BorderSide::Left)
        RecordLine(-ox, -oy, -ox, bottom);
    if (PageBorders & BorderSide::Right)
        RecordLine(right, -oy, right, bottom);
}

void PagePrinter::RecordLine(int x1, int y1, int x2, int y2)
{
    currentPage.lines.append(
        QLine(origin.x() + x1, origin.y() + y1, origin.x() + x2, origin.y() + y2));
}

// Gives equal fonts one entry by their key. Recorded texts hold only the index, so entries must
// not move or vanish while pages or font states refer to them.
int PagePrinter::FontIndex(const QFont& f)
{
    const QString key = f.key();
    auto it = fontIndex.constFind(key);
    if (it == fontIndex.cend()) {
        it = fontIndex.insert(key, int(fonts.size()));
        fonts.append(f);
    }
    return *it;
}

void PagePrinter::FinishPage()
{
    pages.append(std::move(currentPage));
    // A moved-from page has no dependable content, so it is replaced by an empty one.
    currentPage = RecordedPage();
}

void PagePrinter::NewPage()
{
    if (!inDocument)
        throw PagePrinterError(QStringLiteral("No document is open"));
    FinishPage();
    // Raised between storing the old page and starting the new one, so that the new header shows
    // the new number.
    ++pageNumber;
    StartPage();
}

// Moves down one line and opens a new page when the next line would not end above the lower edge.
// With a text height of 100 and lines of 42, `y` is 42 after the first line and stays on the page;
// after the second it is 84, and 84 + 42 breaks the page. Inside a header or footer only `y`
// moves.
void PagePrinter::NewLine()
{
    if (!inDocument)
        throw PagePrinterError(QStringLiteral("No document is open"));
    y += lineHeight;
    if (insideHeaderFooter)
        return;
    if (y + lineHeight >= TextHeight()) {
        // StartPage has already reset the line count and called OnNewLine, so both are skipped
        // here.
        NewPage();
        return;
    }
    ++lineCount;
    if (OnNewLine)
        OnNewLine();
}

// NewLine has broken the page for the line height it knew; this catches a taller font set since
// then.
void PagePrinter::BreakPageIfFull()
{
    // On an empty page the line is drawn even when it is taller than the text area, so a
    // too small area cannot produce pages without end.
    if (!insideHeaderFooter && y > 0 && y + lineHeight >= TextHeight())
        NewPage();
}

// `y` is the top of the line, while Qt draws text from its baseline, hence the added ascent. Empty
// texts are not recorded.
void PagePrinter::DrawText(int atX, const QString& text)
{
    if (text.isEmpty())
        return;
    if (currentFont < 0)
        currentFont = fontState->recorded = FontIndex(deviceFont);
    currentPage.texts.append(
        {QPointF(origin.x() + atX, origin.y() + y + metrics.ascent()), text, currentFont});
    bodyText = bodyText || !insideHeaderFooter;
}

namespace {
// Longer texts stay out of the width cache, which keeps its keys short.
constexpr qsizetype CachedLength = 48;

// Embeddings, overrides and isolates of either direction count too, as they can change the order
// of the text around them.
bool RightToLeft(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// A text without right-to-left letters or direction controls: laid out in its own order.
bool LeftToRight(QStringView text)
{
    return std::none_of(text.begin(), text.end(), RightToLeft);
}

// Left-to-right text without control or format characters, marks or surrogates: each part of
// it measures alone as it does inside a longer line, give or take the kerning at its ends.
bool PlainText(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The range from 0x7f to 0xa0 takes in the delete character, the upper control characters
        // and the no-break space.
        if (u < 0x20 || (u >= 0x7f && u <= 0xa0) || c.isSurrogate() || c.isMark() || RightToLeft(c))
            return false;
        switch (c.category()) {
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

// A text that QFontMetricsF measures as a laid-out line would, once the overhang of the last
// glyph is added: plain, and no blank at its end (a line leaves those out).
bool MeasuresAsALine(QStringView text)
{
    return !text.isEmpty() && !text.back().isSpace() && PlainText(text);
}
}  // namespace

// The cache belongs to the active font, so `widths` and `metrics` have to change together, as
// RefreshMetrics does.
double PagePrinter::Advance(QStringView text) const
{
    // Projects, priorities, names and dates repeat from row to row: short texts are
    // measured once per font.
    if (text.size() > CachedLength || !widths)
        return metrics.horizontalAdvance(Raw(text));
    const QString key = text.toString();
    auto it = widths->constFind(key);
    if (it == widths->cend())
        it = widths->insert(key, metrics.horizontalAdvance(key));
    return *it;
}

// `good` must be a length already known to fit. For 100 characters and a `good` of 10 it tries 20,
// 40 and 80; if 80 is too wide, the answer is sought between 40 and 80. Throughout, `good` fits
// and `bad` does not.
qsizetype PagePrinter::FitByDoubling(QStringView text, double width, qsizetype good) const
{
    // Bracket the answer by doubling, then halve the interval, measuring each candidate.
    const qsizetype length = text.size();
    qsizetype bad = length + 1;
    for (qsizetype n = std::max<qsizetype>(1, good * 2); n <= length; n *= 2) {
        if (Advance(text.left(n)) > width) {
            bad = n;
            break;
        }
        good = n;
    }
    // The doubling ran past the end without a miss: with `good` at 64 of 100 the next step would
    // be 128, so the whole text is measured instead.
    if (bad == length + 1 && good < length) {
        if (Advance(text) <= width)
            return length;
        bad = length;
    }
    while (bad - good > 1) {
        const qsizetype mid = good + (bad - good) / 2;
        if (Advance(text.left(mid)) <= width)
            good = mid;
        else
            bad = mid;
    }
    return good;
}

qsizetype PagePrinter::LineBound(double width) const
{
    // At least 1, so a font that reports no average width cannot cause a division by zero.
    const double average = std::max(1.0, metrics.averageCharWidth());
    // Four times the number of average characters, plus a few for very narrow columns: a width of
    // 2400 and an average of 24 give 408.
    return qsizetype(std::max(0.0, 4 * width / average)) + 8;
}

// Finds how many characters from the start fit in `width`, and how wide they are. It tries the
// cheap ways first: the width cache, then measuring the whole text, then one line layout. A result
// marked as not exact carries the width inside the longer text, which can differ slightly from the
// part drawn alone. With `atWords` a text that is not empty gives at least 1, and the wrapping
// loops rely on that to end.
PagePrinter::Fit PagePrinter::FitText(QStringView text, double width, bool atWords) const
{
    const qsizetype length = text.size();
    if (length == 0)
        return {0, 0};
    if (length <= CachedLength) {
        const double whole = Advance(text);
        if (whole <= width)
            return {length, whole};
    }
    // No line holds more characters than this, so the rest of a long cell is never measured.
    const qsizetype bound = std::min(length, LineBound(width));
    // Most cells fit whole: measured alone they need no line layout. A text that looks too
    // long for the width goes to the layout at once.
    if (length > CachedLength && bound == length &&
        double(length) * metrics.averageCharWidth() <= 1.5 * width && MeasuresAsALine(text)) {
        // A negative right bearing means the last glyph reaches beyond its advance; that overhang
        // is added.
        const double whole = metrics.horizontalAdvance(Raw(text)) +
                             std::max(0.0, -metrics.rightBearing(text.back()));
        if (whole <= width)
            return {length, whole};
    }
    // One shaping of the candidate part gives the width of every prefix; the interval of
    // prefixes that fit is halved on those widths. A part a little longer than a line of
    // average characters holds the answer unless the line reaches near its end; the shaping
    // of a prefix does not depend on what follows a few characters later, so the answer is
    // the same as from the whole candidate part.
    std::optional<double> whole;
    std::optional<QTextLayout> layout;
    QTextLine line;
    qsizetype laidOut = 0;
    auto longestFitting = [&](qsizetype part) {
        // The layout reads the caller's characters without a copy, which is fine as it does not
        // outlive this call.
        layout.emplace(Raw(text.left(part)), deviceFont);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        line = layout->createLine();
        layout->endLayout();
        laidOut = part;
        if (part == length && line.naturalTextWidth() <= width) {
            whole = line.naturalTextWidth();
            return length;
        }
        qsizetype good = 0;
        qsizetype bad = part + 1;
        while (bad - good > 1) {
            const qsizetype mid = good + (bad - good) / 2;
            // cursorToX gives the width of the first `mid` characters from the shaping already
            // done, so halving the interval shapes nothing again.
            if (line.cursorToX(int(mid)) <= width)
                good = mid;
            else
                bad = mid;
        }
        return good;
    };
    constexpr qsizetype Context = 8;
    const double average = std::max(1.0, metrics.averageCharWidth());
    // Right-to-left parts are reordered as a whole, so there the whole candidate part counts.
    const bool leftToRight = LeftToRight(text.left(bound));
    // With a width of 2400 and an average of 24 the first part is 125 + 16 = 141 characters,
    // against a bound of 408.
    const qsizetype first =
        leftToRight ? std::min(bound, qsizetype(1.25 * width / average) + 2 * Context) : bound;
    qsizetype n = longestFitting(first);
    // An answer within 8 characters of the part's end may depend on text that was cut off, so the
    // larger part is laid out.
    if (first < bound && !whole && n + Context >= first)
        n = longestFitting(bound);
    if (whole)
        return {length, *whole};
    // Even the whole candidate part fits, as with very narrow letters, so the search goes on
    // beyond it.
    if (n == bound && bound < length)
        n = FitByDoubling(text, width, n);
    // A low surrogate at the cut belongs to the character before it; stepping back keeps the pair
    // together.
    if (n > 0 && n < length && text[n].isLowSurrogate())
        --n;
    if (atWords) {
        if (n == 0)
            n = 1;  // a column narrower than one character still moves on
        // A cut inside a word goes back to the last blank or control character, if any.
        if (n < length && !IsBlankOrControl(text[n])) {
            for (qsizetype k = n - 1; k >= 0; --k) {
                if (IsBlankOrControl(text[k])) {
                    // The cut falls after the blank: with room for 7 characters of "red green",
                    // "red gre" goes back to "red " and 4. A word without a blank before it is
                    // broken where it reaches the edge.
                    n = k + 1;
                    break;
                }
            }
        }
    }
    // The part drawn alone decides: kerning at the cut can make it a little wider than it is
    // inside the longer text. That differs by less than the font's size, so only a part that
    // comes that close to the width is measured again.
    if (leftToRight && n <= laidOut && layout && PlainText(text.left(n))) {
        const double inside = line.cursorToX(int(n));
        if (inside < width - deviceFont.pixelSize())
            return {n, inside, false};
    }
    double fitted = Advance(text.left(n));
    // Stops at one character even if that is too wide, so a narrow column does not hold the caller
    // up.
    while (n > 1 && fitted > width)
        fitted = Advance(text.left(--n));
    return {n, fitted};
}

// Writes one paragraph at the current line. A line that fits is placed by Alignment; one that is
// too wide starts at the left edge and is wrapped, or cut when WordWrap is off.
void PagePrinter::WriteLine(const QString& text)
{
    if (!inDocument)
        throw PagePrinterError(QStringLiteral("No document is open"));
    // Tabs become blanks first, so the measured text is the text that is drawn.
    const QString line = ExpandTabs(text, TabSize);
    const int area = TextWidth();
    // A line far longer than the area is not measured whole: its start is already too wide.
    const qsizetype bound = LineBound(area);
    const bool tooLong = line.size() > bound && Advance(QStringView(line).left(bound)) > area;
    // For a line known to be too long only the comparison with `area` matters, so any larger value
    // will do.
    const double width = tooLong ? area + 1.0 : metrics.horizontalAdvance(line);
    // A single character wider than the area cannot be divided and is drawn as it is.
    if (width > area && line.size() > 1) {
        x = 0;
        if (WordWrap) {
            WriteWrapped(line);
        } else {
            BreakPageIfFull();
            DrawText(0, line.left(FitText(line, area, false).count));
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

void PagePrinter::WriteWrapped(const QString& text)
{
    QStringView rest = text;
    while (!rest.isEmpty()) {
        const qsizetype n = FitText(rest, TextWidth(), true).count;
        BreakPageIfFull();
        DrawText(0, rest.left(n).toString());
        NewLine();
        rest = rest.mid(n);
        // When a word ends exactly at the edge, the blank after it would begin the next line: "red
        // green" with room for 3 gives "red" and "green". Only one blank is dropped, so deeper
        // spacing is kept.
        if (!rest.isEmpty() && rest.front() == u' ')
            rest = rest.mid(1);
    }
}

void PagePrinter::WriteLineAligned(TextAlign align, const QString& text)
{
    Restore<TextAlign> saved(Alignment);
    Alignment = align;
    WriteLine(text);
}

void PagePrinter::WriteTableLine(const QString& row)
{
    if (!inDocument)
        throw PagePrinterError(QStringLiteral("No document is open"));
    WriteRow(row.split(TokenSeparator), true);
}

// Takes the cells already divided, so a separator or "{$" inside a cell is printed as plain text,
// unlike in WriteTableLine.
void PagePrinter::WriteTableCells(const QStringList& cells)
{
    if (!inDocument)
        throw PagePrinterError(QStringLiteral("No document is open"));
    WriteRow(cells, false);
}

void PagePrinter::WriteLines(bool asTable)
{
    // A copy, so a page or line handler that changes Lines during the loop does not disturb it.
    const QStringList lines = Lines;
    for (const QString& line : lines) {
        if (asTable && !TableFormat.isEmpty())
            WriteTableLine(line);
        else
            WriteLine(line);
    }
}

// Parses again only when something the result depends on has changed, resolution included because
// the widths are in pixels. The reference is to one shared entry, which a call under another
// format overwrites.
const PagePrinter::ParsedFormat& PagePrinter::Columns()
{
    ParsedFormat& p = parsedFormat;
    if (p.format != TableFormat || p.separator != TokenSeparator ||
        p.defaultWidth != DefaultColWidth || p.unit != unit || p.dpi != geometry.dpiX) {
        p = ParsedFormat{TableFormat,
                         TokenSeparator,
                         DefaultColWidth,
                         unit,
                         geometry.dpiX,
                         ParseTableFormat(TableFormat, TokenSeparator, DefaultColWidth),
                         {}};
        for (const TableColumn& c : p.columns)
            p.widths.append(ToPixelsX(c.width));
    }
    return p;
}

// Prints a row line by line: each pass takes from every cell what fits its column, until all cells
// are used up. The row is therefore as high as its longest cell and may run over several pages.
void PagePrinter::WriteRow(const QStringList& texts, bool expandMacros)
{
    // A copy: a header written on a page break inside the row reads its own format.
    const ParsedFormat format = Columns();
    const QList<TableColumn>& columns = format.columns;
    const QList<int>& widths = format.widths;
    if (columns.isEmpty()) {
        // Without columns the row counts as an empty line; inside a header or footer it leaves no
        // trace.
        if (!insideHeaderFooter)
            NewLine();
        return;
    }
    QList<Cell> cells(columns.size());
    // Surplus texts are dropped, and columns without a text stay empty but keep their grid lines.
    for (qsizetype i = 0; i < cells.size() && i < texts.size(); ++i)
        cells[i].text = texts[i];

    const int inset = CellInset();
    // The grid is lifted by the font's leading, so the rules sit a little above the line's top.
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
            if (expandMacros && !cell.expanded && cell.Next(cell.macro, u"{$") >= 0) {
                // Known macros in the rest of the cell are filled in together, so a cell that runs
                // onto the next page keeps the page number it began with.
                MacroValues values{lineCount, pageNumber, time.Now(), Title};
                cell.Replace(ExpandMacros(cell.Rest().toString(), values));
            }
            const QStringView rest = cell.Rest();
            const qsizetype next = cell.Next(cell.feed, u"\n");
            // Cell positions count from the start of its text, the segment from `pos`: a feed at
            // 12 with `pos` at 10 is 2.
            const qsizetype feed = next < 0 ? -1 : next - cell.pos;
            const QStringView segment = feed < 0 ? rest : rest.left(feed);
            qsizetype taken;
            const Fit fit = FitText(segment, width, WordWrap);
            const QStringView part = segment.left(fit.count);
            if (WordWrap) {
                taken = fit.count;
                // Of "ab\ncd" the first pass prints "ab" and takes 3 characters. If the feed were
                // left in place, the segment would be empty from then on and the loop would never
                // end.
                if (taken >= segment.size() && feed >= 0)
                    taken = feed + 1;  // the line feed ends this line of the cell
            } else {
                // Without word wrap each line of the cell is cut at the column's edge.
                taken = feed < 0 ? rest.size() : feed + 1;
            }
            cell.pos += taken;
            if (!part.isEmpty()) {
                // Where the width is close to deciding the place it is measured exactly.
                double partWidth = fit.width;
                // For a left column the width only decides whether the inset fits, so a rough
                // value will do unless it is close. Right and center alignment compute the
                // position from it.
                if (!fit.exact && (columns[i].align != TextAlign::Left ||
                                   std::abs(partWidth - (width - inset)) <= deviceFont.pixelSize()))
                    partWidth = Advance(part);
                // A text that leaves no room for the inset starts at the column's edge instead.
                const bool roomForInset = partWidth < width - inset;
                int px = cx + (roomForInset ? inset : 0);
                // A text 100 wide in a column of 300 with an inset of 6 starts at 194.
                if (columns[i].align == TextAlign::Right)
                    px = int(std::lround(cx + width - partWidth - (roomForInset ? inset : 0)));
                else if (columns[i].align == TextAlign::Center)
                    px = int(std::lround(cx + (width - partWidth) / 2));
                DrawText(px, part.toString());
            }
            if (gridded(i)) {
                // The sides are drawn with each printed line, so a row divided between pages has
                // them on both.
                RecordLine(cx, top, cx, bottom);
                RecordLine(cx + width, top, cx + width, bottom);
                // The top rule belongs to the row, not to its lines, and is not repeated after a
                // page break within it.
                if (firstLine)
                    RecordLine(cx, top, cx + width, top);
            }
            cx += width;
            more = more || !cell.Empty();
        }
        firstLine = false;
        if (!more)
            break;
        NewLine();
    }
    if (TableGrid) {
        // `y` still stands on the last printed line, so the closing rule has to come before the
        // final NewLine.
        const int bottom = y - raise + lineHeight;
        int cx = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (gridded(i))
                RecordLine(cx, bottom, cx + widths[i], bottom);
            cx += widths[i];
        }
    }
    if (!insideHeaderFooter)
        NewLine();
}

// Chooses the page on view. Without stored pages the number becomes 0 whatever was asked; a number
// out of range throws and leaves the old one.
void PagePrinter::SetPageNumber(int number)
{
    if (pages.isEmpty()) {
        pageNumber = 0;
    } else if (number < 1 || number > PageCount()) {
        throw PagePrinterError(QStringLiteral("PageNumber must be between 1 and ") +
                               QString::number(PageCount()));
    } else {
        pageNumber = number;
    }
    if (OnViewChanged)
        OnViewChanged();
}

// Draws a stored page; an index out of range draws nothing. The scale applies to positions, pen
// and fonts alike, and the painter gets its former state back.
void PagePrinter::ReplayPage(QPainter& target, int index, double scale) const
{
    if (index < 0 || index >= pages.size())
        return;
    const RecordedPage& page = pages[index];
    target.save();
    target.scale(scale, scale);
    // Square caps extend each line by half the pen width, which closes the corners where rules
    // meet.
    target.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::SquareCap));
    target.drawLines(page.lines);
    int font = -1;
    for (const RecordedText& t : page.texts) {
        if (t.font != font) {
            font = t.font;
            target.setFont(fonts[font]);
        }
        target.drawText(t.at, t.text);
    }
    target.restore();
}

void PagePrinter::PrintPlainText() const
{
    QString out;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            out += QStringLiteral("\f\r\n");
        QList<RecordedText> texts = pages[p].texts;
        // Header and footer are recorded before the body, so the texts are sorted by place; the
        // footer then comes last.
        std::stable_sort(
            texts.begin(), texts.end(), [](const RecordedText& a, const RecordedText& b) {
                return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
            });
        // One output line per baseline; blanks stand for the distance from the left edge.
        QString line;
        double baseline = texts.isEmpty() ? 0 : texts.front().at.y();
        for (const RecordedText& t : texts) {
            // Lines that printed nothing have no recorded text, so they leave no empty line in the
            // file.
            if (t.at.y() != baseline) {
                out += line + QStringLiteral("\r\n");
                line.clear();
                baseline = t.at.y();
            }
            const double charWidth = std::max(1.0, QFontMetricsF(fonts[t.font]).averageCharWidth());
            // A text at 480 pixels with characters of 24 belongs in column 20; after 15 characters
            // it gets 5 blanks. Where the line is already past the column, one blank still
            // separates the texts.
            const qsizetype column = qsizetype(std::lround(t.at.x() / charWidth));
            line +=
                QString(std::max<qsizetype>(line.isEmpty() ? 0 : 1, column - line.size()), u' ');
            line += t.text;
        }
        if (!texts.isEmpty())
            out += line + QStringLiteral("\r\n");
    }
    QString error;
    if (!WriteFileAtomically(fileName, out.toUtf8(), &error))
        throw PagePrinterError(QStringLiteral("Unable to write ") + fileName +
                               QStringLiteral(": ") + error);
}

namespace {
// QPrinter tells no cause when a job fails. For a file the file system has one; a desktop
// printer's own reason is not within reach (only its state is).
QString FailureReason(const QPrinter& printer)
{
    // Tries to open the output file to learn the system's reason. Append mode leaves existing
    // content alone, and a file created only by this attempt is removed.
    const QString name = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || name.isEmpty())
        return QString();
    QFile file(name);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral(": ") + name + QStringLiteral(": ") + file.errorString();
    file.close();
    if (!existed)
        file.remove();
    return QString();
}
}  // namespace

// Returns false only when the user cancels; failures are thrown, and an empty document counts as
// printed. An open document is closed first, so its last page is included.
bool PagePrinter::Print(PrintProgress* progress)
{
    if (inDocument)
        EndDoc();
    if (pages.isEmpty())
        return true;
    if (printToFile) {
        PrintPlainText();
        return true;
    }
    if (!printer)
        throw PagePrinterError(QStringLiteral("No printer is available"));
    // The pages chosen in the print dialog, in the order chosen there.
    QList<int> chosen;
    // Empty ranges stand for all pages. Ranges count from 1, `chosen` from 0: pages 2 to 3 become
    // 1 and 2.
    const QPageRanges ranges =
        printer->printRange() == QPrinter::PageRange ? printer->pageRanges() : QPageRanges();
    for (int p = 1; p <= PageCount(); ++p)
        if (ranges.isEmpty() || ranges.contains(p))
            chosen.append(p - 1);
    if (chosen.isEmpty())
        throw PagePrinterError(QStringLiteral("The chosen pages are not in the document"));
    if (printer->pageOrder() == QPrinter::LastPageFirst)
        std::reverse(chosen.begin(), chosen.end());

    const int savedCopies = printer->copyCount();
    // The loops below print the copies themselves; a printer that also made 2 of each would turn 3
    // copies into 6.
    printer->setCopyCount(1);
    struct CopyCount {
        QPrinter* printer;
        int copies;
        ~CopyCount() { printer->setCopyCount(copies); }
    } restoreCopies{printer, savedCopies};

    // Declared after `restoreCopies`, so on leaving the painter is destroyed before the printer's
    // copy count is put back.
    QPainter out;
    if (!out.begin(printer))
        throw PagePrinterError(QStringLiteral("The printer could not start the print job") +
                               FailureReason(*printer));
    PrintProgress* shown = ShowProgress ? progress : nullptr;
    // Closes the progress display on every way out, exceptions included.
    struct Finish {
        PrintProgress* progress;
        ~Finish()
        {
            if (progress)
                progress->Finish();
        }
    } finish{shown};

    // The recordings are in the pixels of the sheet they were laid out for; should the printer
    // have another resolution or unprintable edge by now, they still land on the same spot of
    // the paper.
    const double scale =
        printer->logicalDpiX() > 0 ? double(printer->logicalDpiX()) / geometry.dpiX : 1.0;
    const QPointF printable = printer->pageRect(QPrinter::DevicePixel).topLeft() -
                              printer->paperRect(QPrinter::DevicePixel).topLeft();
    // An edge of 50 at layout time is 100 pixels at scale 2; if the printer's edge is now 90,
    // everything moves by 10.
    const QPointF shift = QPointF(geometry.minMargin) * scale - printable;

    const int copies = std::max(1, Copies);
    const int total = copies * int(chosen.size());
    if (shown)
        shown->Start(Title.isEmpty() ? MessageText(msg::ProgressCaption) : Title,
                     ProgressMessage.isEmpty() ? MessageText(msg::ProgressSending)
                                               : ProgressMessage,
                     total, ShowCancel);
    int done = 0;
    auto printPage = [&](int index) {
        // Cancelling leaves both loops at once by an exception, which is caught below.
        if (shown && ShowCancel && shown->CancelRequested())
            throw PrintingCancelled(QStringLiteral("Printing Cancelled"));
        if (shown)
            shown->Step(done, PageText(index + 1, PageCount(), copies));
        // The next sheet is started only when there is something for it, so a cancelled run
        // ends without a blank page.
        if (done > 0 && !printer->newPage())
            throw PagePrinterError(QStringLiteral("The printer did not take page ") +
                                   QString::number(index + 1) + FailureReason(*printer));
        out.save();
        // The shift is in printer pixels, so it has to be applied before ReplayPage scales.
        out.translate(shift);
        ReplayPage(out, index, scale);
        out.restore();
        ++done;
    };
    try {
        // Pages 1 and 2 in two copies come out as 1 2 1 2 when collated, otherwise as 1 1 2 2.
        if (Collate) {
            for (int c = 0; c < copies; ++c)
                for (int p : chosen)
                    printPage(p);
        } else {
            for (int p : chosen)
                for (int c = 0; c < copies; ++c)
                    printPage(p);
        }
    } catch (const PrintingCancelled&) {
        // Without AbortOnCancel the job is ended normally, and the pages sent so far are still
        // printed.
        if (AbortOnCancel)
            printer->abort();
        out.end();
        return false;
    } catch (...) {
        printer->abort();
        out.end();
        throw;
    }
    if (shown)
        shown->Step(done, PageText(PageCount(), PageCount(), copies));
    // Some failures show only when the job is closed, so both the result of end() and the
    // printer's state are checked.
    if (!out.end() || printer->printerState() == QPrinter::Error)
        throw PagePrinterError(QStringLiteral("The printer could not finish the print job") +
                               FailureReason(*printer));
    return true;
}
