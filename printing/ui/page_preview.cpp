/*
 * Shows one page of a laid-out document as a scrollable, zoomable sheet with a shadow. Page size
 * and position are computed afresh from the zoom, the document's geometry and the scroll bars, so
 * zooming, scrolling and resizing just adjust those and ask for a repaint. The fit functions work
 * out a percentage and go through SetZoomPercent, which keeps the scroll ranges in step. Without a
 * document only the background is painted.
 */
#include "printing/ui/page_preview.h"

#include "printing/page_printer.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
constexpr int ScrollStep = 16;
}

PagePreview::PagePreview(QWidget* parent)
    : QAbstractScrollArea(parent)
    , ShadowColor(palette().color(QPalette::Shadow))
    , Background(palette().color(QPalette::Dark))
{
    horizontalScrollBar()->setSingleStep(ScrollStep);
    verticalScrollBar()->setSingleStep(ScrollStep);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    // paintEvent fills the whole exposed area itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
}

void PagePreview::SetDocument(PagePrinter* doc)
{
    document = doc;
    if (document)
        document->OnViewChanged = [this] { viewport()->update(); };
    UpdateScrollRange();
    viewport()->update();
}

// Converts printer pixels to screen pixels through inches: paper 5100 pixels wide at 600 dpi is
// 8.5 inches, which at 50 percent on a 96 dpi screen gives 408 pixels. Without a document the size
// is invalid (-1 by -1), which callers treat as empty.
QSize PagePreview::PageSizeAt(int percent) const
{
    if (!document)
        return QSize();
    const PageGeometry& g = document->Geometry();
    const double sx = percent / 100.0 * logicalDpiX() / g.dpiX;
    const double sy = percent / 100.0 * logicalDpiY() / g.dpiY;
    return QSize(int(std::lround(g.paper.width() * sx)), int(std::lround(g.paper.height() * sy)));
}

QSize PagePreview::PageSize() const
{
    return PageSizeAt(zoom);
}

void PagePreview::SetZoomPercent(int percent)
{
    zoom = std::max(1, percent);
    // The ranges must follow the new zoom before the bars are moved: setValue clamps to the
    // current range, and the centred positions are taken from maximum().
    UpdateScrollRange();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    switch (zoomLocation) {
    case ZoomLocation::TopLeft:
        h->setValue(0);
        v->setValue(0);
        break;
    case ZoomLocation::TopCenter:
        h->setValue(h->maximum() / 2);
        v->setValue(0);
        break;
    case ZoomLocation::Center:
        h->setValue(h->maximum() / 2);
        v->setValue(v->maximum() / 2);
        break;
    }
    viewport()->update();
}

// Leaves room for the border and shadow and rounds down so the page does not outgrow the space.
// With a ShadowOffset of 4, room 622 and paper 816 pixels give 612 / 816, or 75 percent. A paper
// size of zero or less, as without a document, keeps the current zoom.
int PagePreview::FitPercent(int room, int paperPixels) const
{
    if (paperPixels <= 0)
        return zoom;
    return std::max(1, int(100.0 * (room - 2 * (ShadowOffset + 1)) / paperPixels));
}

void PagePreview::ZoomToWidth()
{
    // A bar's extent is always set aside, because fitting the width can still leave the page tall
    // enough to need a vertical bar. maximumViewportSize() ignores the bars now showing, so
    // repeated calls give the same zoom.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    SetZoomPercent(FitPercent(maximumViewportSize().width() - bar, PageSizeAt(100).width()));
}

void PagePreview::ZoomToHeight()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    SetZoomPercent(FitPercent(maximumViewportSize().height() - bar, PageSizeAt(100).height()));
}

void PagePreview::ZoomToPage()
{
    const QSize page = PageSizeAt(100);
    const QSize client = maximumViewportSize();
    // Also covers a missing document, and keeps both divisions below away from zero.
    if (page.isEmpty() || client.isEmpty())
        return;
    // The page is relatively narrower than the window: its height decides.
    if (double(page.width()) / page.height() <= double(client.width()) / client.height())
        ZoomToHeight();
    else
        ZoomToWidth();
}

void PagePreview::UpdateScrollRange()
{
    const QSize page = PageSize();
    const int extra = 2 * (ShadowOffset + 1);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + extra - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() + extra - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

QRect PagePreview::PageRect() const
{
    const QSize page = PageSize();
    const QSize view = viewport()->size();
    // Centring starts only when at least this much is free on both sides, so a centred page never
    // sits closer to the edge than an unscrolled one.
    const int extra = ShadowOffset + 1;
    // Centred while it is smaller than the view, else scrolled.
    const int x = page.width() + 2 * extra <= view.width() ? (view.width() - page.width()) / 2
                                                           : extra - horizontalScrollBar()->value();
    const int y = page.height() + 2 * extra <= view.height() ? (view.height() - page.height()) / 2
                                                             : extra - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

void PagePreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void PagePreview::scrollContentsBy(int, int)
{
    // PageRect reads the scroll values at paint time, so the view is redrawn instead of its pixels
    // being shifted.
    viewport()->update();
}

void PagePreview::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    if (GradientBackground) {
        // The gradient spans the whole viewport, not the exposed part, so partial repaints match
        // what is already on screen.
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, Background.lighter(130));
        gradient.setColorAt(1, Background);
        p.fillRect(event->rect(), gradient);
    } else {
        p.fillRect(event->rect(), Background);
    }
    if (!document)
        return;
    const QRect page = PageRect();
    p.fillRect(page.translated(ShadowOffset, ShadowOffset), ShadowColor);
    p.fillRect(page, Qt::white);
    p.setPen(Qt::black);
    // A one pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
    // shrunk to stay on the sheet.
    p.drawRect(page.adjusted(0, 0, -1, -1));

    const PageGeometry& g = document->Geometry();
    // Taken from the rounded on-screen width, so the content matches the sheet as drawn.
    const double scale = double(page.width()) / g.paper.width();
    // PageNumber counts from 1; the check below also skips a document with no pages.
    const int index = document->PageNumber() - 1;
    if (index >= 0 && index < document->PageCount()) {
        p.save();
        p.setClipRect(page);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The replayed page starts at the minimum margins, not at the paper's corner.
        p.translate(page.left() + g.minMargin.x() * scale, page.top() + g.minMargin.y() * scale);
        document->ReplayPage(p, index, scale);
        p.restore();
    }
    if (ShowMargins) {
        // Not an area: its four edges hold the distances from the paper's edges. On paper 5100
        // wide, left 600 and right 600 leave 3900 between the lines.
        const QRect m = document->MarginPixels();
        const QRectF margins(page.left() + m.left() * scale, page.top() + m.top() * scale,
                             (g.paper.width() - m.left() - m.right()) * scale,
                             (g.paper.height() - m.top() - m.bottom()) * scale);
        // Width 0 makes a cosmetic pen, one pixel wide at any zoom.
        p.setPen(QPen(QColor(Qt::lightGray), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(margins);
    }
}
