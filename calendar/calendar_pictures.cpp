/*
 * Paints the calendar's day marks and the page button icons in code, so they stay sharp at any
 * screen scale. For a cell, DrawDayMarks reads the flags of its MonthDayInfo and asks
 * CachedPicture for each pixmap, which calls CalendarMarkPicture only when its slot is empty. All
 * coordinates are logical pixels, and the pixmap's device pixel ratio does the scaling. The sizes
 * in MarkSize, the shapes and the offsets in DrawDayMarks depend on each other, so change them
 * together.
 */
#include "calendar/calendar_pictures.h"

#include "calendar/month_map.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {
QSize MarkSize(CalendarMark mark)
{
    switch (mark) {
    case CalendarMark::Task:
        return {10, 6};
    case CalendarMark::Day:
        return {9, 9};
    case CalendarMark::Leaf:
        return {9, 7};
    case CalendarMark::BothDay:
        break;
    }
    // The star's 9, a gap of 1 and the leaf's 9 make 19.
    return {19, 9};
}

// A five-pointed star filling a 9 by 9 box at `left`.
void PaintStar(QPainter& p, qreal left)
{
    QPolygonF star;
    const QPointF centre(left + 4.5, 4.8);
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius and odd ones on the inner. Starting at -90 degrees
        // puts the first tip at the top, since y grows downwards: 4.8 - 4.5 = 0.3.
        const qreal radius = i % 2 == 0 ? 4.5 : 1.9;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        star << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    p.setPen(QPen(QColor(0xb0, 0x70, 0x00), 0.6));
    p.setBrush(QColor(0xff, 0xc4, 0x20));
    p.drawPolygon(star);
}

// A leaf filling a 9 by 7 box at (left, top).
void PaintLeaf(QPainter& p, qreal left, qreal top)
{
    QPainterPath leaf;
    leaf.moveTo(left + 0.5, top + 6.5);
    leaf.cubicTo(left + 0.5, top + 1.0, left + 5.0, top + 0.3, left + 8.5, top + 0.5);
    leaf.cubicTo(left + 8.3, top + 4.5, left + 5.0, top + 7.0, left + 0.5, top + 6.5);
    p.setPen(QPen(QColor(0x1e, 0x6b, 0x1e), 0.6));
    p.setBrush(QColor(0x4c, 0xaf, 0x50));
    p.drawPath(leaf);
    p.drawLine(QPointF(left + 1.0, top + 6.0), QPointF(left + 6.5, top + 2.0));
}
// The pictures are drawn once per screen scale.
const QPixmap& CachedPicture(CalendarMark mark, qreal dpr)
{
    // Only one scale is kept: a different ratio empties all four slots. The starting 0 matches no
    // real ratio, so the first call sets it.
    static qreal cachedDpr = 0;
    static QPixmap cache[4];
    if (dpr != cachedDpr) {
        for (QPixmap& p : cache)
            p = QPixmap();
        cachedDpr = dpr;
    }
    // The mark's number is the index, so a new mark needs a larger array. The returned reference
    // points into the cache, and a later call with another ratio replaces that picture.
    QPixmap& picture = cache[int(mark)];
    if (picture.isNull())
        picture = CalendarMarkPicture(mark, dpr);
    return picture;
}
}  // namespace

QPixmap CalendarMarkPicture(CalendarMark mark, qreal devicePixelRatio)
{
    const QSize size = MarkSize(mark);
    // The size in device pixels is rounded: 9 by 9 at 1.5 gives 14 by 14. The ratio must be set
    // before the painter starts, and the fill is needed because a new pixmap's contents are
    // undefined.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (mark) {
    case CalendarMark::Task:
        // A small blue bar with a white tick.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x5f, 0xbf));
        p.drawRoundedRect(QRectF(0, 0, 10, 6), 1.5, 1.5);
        p.setPen(QPen(Qt::white, 1.2));
        p.drawPolyline(QPolygonF{QPointF(2.5, 3.0), QPointF(4.3, 4.6), QPointF(7.6, 1.4)});
        break;
    case CalendarMark::Day:
        PaintStar(p, 0);
        break;
    case CalendarMark::Leaf:
        PaintLeaf(p, 0, 0);
        break;
    case CalendarMark::BothDay:
        PaintStar(p, 0);
        // Starting at 10 leaves one pixel after the star; starting at 1 centres the 7 pixel leaf
        // in the height of 9.
        PaintLeaf(p, 10, 1);
        break;
    }
    return pixmap;
}

void DrawDayMarks(QPainter& painter, const QRect& cell, const MonthDayInfo& info)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The right and bottom edges are the cell's last pixels plus one, as the positions count.
    const int right = cell.left() + cell.width();
    const int bottom = cell.top() + cell.height();
    if (info.HasTasks)
        painter.drawPixmap(right - 10, bottom - 6, CachedPicture(CalendarMark::Task, dpr));
    switch (info.DayMark) {
    case MonthDayInfo::Special:
        // A lone star covers right - 17 to right - 8 and a lone leaf starts at right - 10, so they
        // would overlap. A day with both therefore has its own picture, which ends at the right
        // edge.
        painter.drawPixmap(right - 17, cell.top(), CachedPicture(CalendarMark::Day, dpr));
        break;
    case MonthDayInfo::Diary:
        painter.drawPixmap(right - 10, cell.top(), CachedPicture(CalendarMark::Leaf, dpr));
        break;
    case MonthDayInfo::Both:
        painter.drawPixmap(right - 19, cell.top(), CachedPicture(CalendarMark::BothDay, dpr));
        break;
    default:
        break;
    }
}

QIcon PageButtonIcon(int page)
{
    QIcon icon;
    // The icon holds a 16 and a 32 pixel version, from which QIcon picks for the screen.
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(0x30, 0x40, 0x60);
        if (page == 0) {
            // An "i" in a circle.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1f, 0x5f, 0xbf));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(7, 3.5, 2, 2));
            p.drawRect(QRectF(7, 6.5, 2, 6));
        } else if (page == 1) {
            // A page with lines and a pencil stroke.
            p.setPen(QPen(ink, 1));
            p.setBrush(QColor(0xff, 0xfb, 0xe8));
            // Half-pixel coordinates centre a pen of width 1 on whole pixels, which keeps the
            // lines crisp.
            p.drawRect(QRectF(2.5, 1.5, 10, 13));
            for (int y = 5; y <= 11; y += 3)
                p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
            p.setPen(QPen(QColor(0xd0, 0x60, 0x10), 2));
            p.drawLine(QPointF(9, 13), QPointF(14.5, 7.5));
        } else {
            // A month grid.
            p.setPen(QPen(ink, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.fillRect(QRectF(2, 3, 12, 3), QColor(0xc0, 0x30, 0x30));
            // The columns stand at 5.5, 8.5 and 11.5 and begin at 6, where the red header ends.
            for (int x = 5; x <= 11; x += 3)
                p.drawLine(QPointF(x + 0.5, 6), QPointF(x + 0.5, 14));
            p.drawLine(QPointF(2, 10.5), QPointF(14, 10.5));
        }
        // Drawing must be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
