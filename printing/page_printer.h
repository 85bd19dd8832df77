#pragma once

#include "printing/page_format.h"

#include <QByteArray>
#include <QFlags>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TimeSource;

enum class Spacing { HalfSpace, SingleSpace, SingleAndAHalf, DoubleSpace };
enum class BorderSide { Top = 1, Bottom = 2, Left = 4, Right = 8 };
Q_DECLARE_FLAGS(BorderSides, BorderSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(BorderSides)
enum class PageOrientation { Portrait, Landscape };

// Misuse of the page printer; the text is the component's own (English).
class PagePrinterError : public std::exception {
public:
    explicit PagePrinterError(QString text)
        : message(std::move(text))
        , utf8(message.toUtf8())
    {
    }
    const char* what() const noexcept override { return utf8.constData(); }
    const QString& Message() const { return message; }

private:
    QString message;
    QByteArray utf8;
};

// A print run the user cancelled.
class PrintingCancelled : public PagePrinterError {
public:
    using PagePrinterError::PagePrinterError;
};

// Paper and resolution of the printer the pages are laid out for, in printer pixels.
struct PageGeometry {
    int dpiX = 300;
    int dpiY = 300;
    QSize paper{2550, 3300};   // 8.5 x 11 inches
    QPoint minMargin{75, 75};  // the unprintable offset: left (also right), top (also bottom)
};

// The progress dialog of a print run. The page printer only talks to this interface, so a
// report prints without widgets (the command-line companion, tests).
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    // Called before the first page; `steps` is copies times pages.
    virtual void Start(const QString& caption, const QString& status, int steps,
                       bool showCancel) = 0;
    // Lets pending events run; true once Cancel was pressed.
    virtual bool CancelRequested() = 0;
    virtual void Step(int done, const QString& pageText) = 0;
    virtual void Finish() = 0;
};

// Our page layout engine: text lines and table rows broken into pages with header, footer and
// page rules. Every page is recorded once as a list of text runs and lines in printer pixels,
// relative to the printable area; the preview and the printer replay the recordings.
class PagePrinter {
public:
    // Without a printer the pages are laid out for 8.5 x 11 inches at 300 dpi.
    explicit PagePrinter(const TimeSource& time, QPrinter* printer = nullptr);
    ~PagePrinter();
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    // Properties used while laying out; measures are in MeasureUnit().
    QFont HeaderFont;
    QFont FooterFont;
    bool AutoHeaderFont = true;
    bool AutoFooterFont = true;
    QString Title;
    Spacing LineSpacing = Spacing::SingleSpace;
    TextAlign Alignment = TextAlign::Left;
    bool WordWrap = true;
    int TabSize = 8;
    QString TokenSeparator = QStringLiteral("|");
    QString TableFormat;
    bool TableGrid = false;
    double DefaultColWidth = 0;
    QString Header;
    QString Footer;
    QString HeaderFormat;
    QString FooterFormat;
    BorderSides PageBorders;
    double PageBorderOffset = 0;
    QStringList Lines;
    bool ShowProgress = true;
    bool ShowCancel = true;
    bool AbortOnCancel = false;
    int Copies = 1;
    bool Collate = true;
    QString ProgressMessage;
    std::function<void()> OnNewPage;
    std::function<void()> OnNewLine;
    // Told when the pages or the current page changed, so a view can repaint.
    std::function<void()> OnViewChanged;

    const QFont& Font() const { return font; }
    void SetFont(const QFont& f);

    PageOrientation Orientation() const;
    void SetOrientation(PageOrientation value);
    LengthUnit MeasureUnit() const { return unit; }
    void SetMeasureUnit(LengthUnit value);
    double MarginTop() const { return Margin(Top); }
    double MarginBottom() const { return Margin(Bottom); }
    double MarginLeft() const { return Margin(Left); }
    double MarginRight() const { return Margin(Right); }
    void SetMarginTop(double value);
    void SetMarginBottom(double value);
    void SetMarginLeft(double value);
    void SetMarginRight(double value);
    bool PrintToFile() const { return printToFile; }
    void SetPrintToFile(bool value);
    const QString& FileName() const { return fileName; }
    void SetFileName(const QString& value);
    const QString& FriendlyHeader() const { return friendlyHeader; }
    void SetFriendlyHeader(const QString& text);
    const QString& FriendlyFooter() const { return friendlyFooter; }
    void SetFriendlyFooter(const QString& text);

    // Document building.
    void BeginDoc();
    void EndDoc();
    void NewPage();
    void NewLine();
    void WriteLine(const QString& text);
    void WriteLineAligned(TextAlign align, const QString& text);
    void WriteTableLine(const QString& row);
    // A table row given as its cells: texts that hold the separator or "{$" stay as they are.
    void WriteTableCells(const QStringList& cells);
    void WriteLines(bool asTable);
    bool InDocument() const { return inDocument; }
    // Whether anything besides headers, footers and rules was drawn: a report without it
    // has nothing to print.
    bool HasBodyText() const { return bodyText; }

    int PageCount() const { return int(pages.size()); }
    int PageNumber() const { return pageNumber; }
    void SetPageNumber(int number);
    double PageWidth() const;
    double PageHeight() const;
    double PrintableWidth() const;

    // Printing: false when the user cancelled. Throws PagePrinterError when the printer cannot
    // start or take the job. With PrintToFile the pages go to FileName as plain text instead:
    // blanks for the horizontal positions, a form feed between pages.
    bool Print(PrintProgress* progress = nullptr);

    QPrinter* Printer() const { return printer; }

    // The recordings, for the preview and tests.
    const PageGeometry& Geometry() const { return geometry; }
    // Draws a recorded page with its origin (the printable area's corner) at the painter's
    // origin, `scale` device pixels to one printer pixel.
    void ReplayPage(QPainter& painter, int index, double scale) const;
    // The margins in printer pixels from the paper edges (left, top, right, bottom).
    QRect MarginPixels() const;
    int LineHeight() const { return lineHeight; }
    // The least top (bottom) margin, in the unit, whose band holds the header (footer) line
    // between the printable edge and the page rule; 0 without a header (footer).
    double LeastHeaderMargin() const;
    double LeastFooterMargin() const;

    // One recorded page: what was drawn, in printer pixels from the printable area's corner.
    struct RecordedText {
        QPointF at;  // baseline start
        QString text;
        int font;  // index into RecordedFonts()
    };
    struct RecordedPage {
        QList<QLine> lines;
        QList<RecordedText> texts;
    };
    const RecordedPage& Recording(int index) const { return pages[index]; }
    const QList<QFont>& RecordedFonts() const { return fonts; }
    int RecordedPenWidth() const { return penWidth; }

private:
    enum Side { Left, Top, Right, Bottom };
    struct Cell;

    double Margin(Side side) const;
    void SetMargin(Side side, double value, const char* what);
    double ClampMarginInches(Side side, double inches) const;
    void RefreshGeometry();
    void RefreshMetrics();
    void ConvertFriendly();
    QFont DeviceFont(const QFont& f) const;
    int ToPixelsX(double value) const;
    int ToPixelsY(double value) const;
    int PenWidth() const;
    int CellInset() const;
    int BandLineHeight(const QFont& f) const;
    double LeastBandMargin(const QFont& f, BorderSide rule) const;
    int TextWidth() const;
    int TextHeight() const;
    void RequireIdle(const char* message) const;

    void StartPage();
    void FinishPage();
    void DrawPageRules();
    void BreakPageIfFull();
    void DrawText(int x, const QString& text);
    double Advance(QStringView text) const;
    // The longest prefix that fits `width` (at a word boundary with `atWords`) and its width.
    struct Fit {
        qsizetype count;
        double width;
        bool exact = true;  // else within the font's size of the width drawn alone
    };
    Fit FitText(QStringView text, double width, bool atWords) const;
    // How many characters of a text are measured for one line of `width` at most.
    qsizetype LineBound(double width) const;
    qsizetype FitByDoubling(QStringView text, double width, qsizetype good) const;
    void WriteWrapped(const QString& text);
    void WriteRow(const QStringList& cells, bool expandMacros);
    void WriteHeaderOrFooter(const QString& row, const QString& format, const QFont& f, bool top);
    // The text on one line within `width` pixels, cut with an ellipsis when it is wider.
    QString OneLine(const QString& text, double width) const;

    const TimeSource& time;
    QPrinter* printer;
    PageGeometry geometry;
    PageOrientation orientation = PageOrientation::Portrait;
    LengthUnit unit = LengthUnit::Inches;
    double marginInches[4] = {0, 0, 0, 0};
    bool printToFile = false;
    QString fileName;
    QString friendlyHeader;
    QString friendlyFooter;

    QFont font;
    QFont deviceFont;
    QFontMetricsF metrics{QFont()};
    // What a font needs for measuring, made once per font and resolution: reports switch fonts
    // from row to row (headings, struck-out tasks).
    struct FontState {
        QFont font;
        int dpi;
        QFont device;
        QFontMetricsF metrics;
        QHash<QString, double> widths;  // of short texts
        int recorded = -1;              // index into `fonts` once something was drawn with it
    };
    std::vector<std::unique_ptr<FontState>> fontStates;
    FontState* fontState = nullptr;
    QHash<QString, double>* widths = nullptr;
    int lineHeight = 0;
    // The last table format read, in pixels.
    struct ParsedFormat {
        QString format;
        QString separator;
        double defaultWidth = 0;
        LengthUnit unit = LengthUnit::Inches;
        int dpi = 0;
        QList<TableColumn> columns;
        QList<int> widths;
    };
    ParsedFormat parsedFormat;
    const ParsedFormat& Columns();

    void RecordLine(int x1, int y1, int x2, int y2);
    void PrintPlainText() const;
    int FontIndex(const QFont& f);

    QList<RecordedPage> pages;
    RecordedPage currentPage;
    QPoint origin;  // the text area's corner in the recording
    QList<QFont> fonts;
    QHash<QString, int> fontIndex;
    int currentFont = -1;
    int penWidth = 0;
    bool inDocument = false;
    bool insideHeaderFooter = false;
    bool bodyText = false;
    int pageNumber = 0;
    int x = 0;
    int y = 0;
    int lineCount = 0;
    QRect margins;  // pixels, fixed at BeginDoc
};
