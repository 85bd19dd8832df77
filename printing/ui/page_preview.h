#pragma once

#include <QAbstractScrollArea>
#include <QColor>

class PagePrinter;

enum class ZoomLocation { TopLeft, TopCenter, Center };

// The page printer's view: the current page at the zoom, on a background with a shadow, the
// recorded drawing scaled into it and the margins dotted.
class PagePreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PagePreview(QWidget* parent = nullptr);

    // The document shown; the view repaints when the document tells it changed.
    void SetDocument(PagePrinter* document);
    PagePrinter* Document() const { return document; }

    int ZoomPercent() const { return zoom; }
    void SetZoomPercent(int percent);
    void ZoomToWidth();
    void ZoomToHeight();
    void ZoomToPage();

    ZoomLocation zoomLocation = ZoomLocation::TopLeft;
    bool ShowMargins = true;
    QColor ShadowColor;
    int ShadowOffset = 5;
    bool GradientBackground = true;
    QColor Background;

    // The page at the zoom in screen pixels (100 percent: the paper's natural size).
    QSize PageSize() const;
    QSize PageSizeAt(int percent) const;
    // Where the page is drawn in the viewport.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();
    int FitPercent(int room, int paperPixels) const;

    PagePrinter* document = nullptr;
    int zoom = 25;
};
