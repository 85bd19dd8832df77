/*
 * Draws the tray icon's pictures in code: a calendar page with the day's number, or a star. All
 * measures are fractions of the size asked for, so one routine serves every size. Numbers that
 * stand for neither picture fall back to the program icon.
 */
#include "shell/ui/tray_pictures.h"

#include "base/ui/icons.h"
#include "shell/window_options.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
void DrawDayPage(QPainter& p, int day, int size)
{
    const qreal s = size;
    const QRectF page(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    // The outline never gets thinner than one pixel: 1 at size 16, 2 at size 64.
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, s / 32)));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, s * 0.08, s * 0.08);
    // The binding strip across the top of the page.
    const QRectF strip(page.left(), page.top(), page.width(), page.height() * 0.24);
    QPainterPath top;
    top.addRoundedRect(strip, s * 0.08, s * 0.08);
    p.fillPath(top, QColor(200, 30, 30));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Two digits get a smaller font to fit the page's width: at size 32, day 9 is 20 pixels high
    // and day 10 is 18.
    font.setPixelSize(qRound(s * (day >= 10 ? 0.56 : 0.62)));
    p.setFont(font);
    p.setPen(QColor(200, 0, 0));
    const QRectF numbers(page.left(), strip.bottom(), page.width(), page.bottom() - strip.bottom());
    p.drawText(numbers, Qt::AlignCenter, QString::number(day));
}

void DrawStar(QPainter& p, int size)
{
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 110));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.12, s * 0.12);
    QPolygonF star;
    // The centre lies a little below the middle because a five-pointed star reaches further up
    // than down.
    const QPointF c(s / 2, s * 0.53);
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The start at
    // -90 is the top, as y grows downwards: at size 100 the first corner is (50, 7).
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? s * 0.46 : s * 0.19;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        star << QPointF(c.x() + r * qCos(a), c.y() + r * qSin(a));
    }
    p.setBrush(QColor(255, 215, 0));
    p.setPen(QPen(QColor(255, 240, 120), std::max(1.0, s / 40)));
    p.drawPolygon(star);
}
}  // namespace

QPixmap DrawTrayPicture(int number, int size)
{
    if (number != TrayStarPicture && (number < 1 || number > 31))
        return Icons::Program().pixmap(size, size);
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; clearing it also leaves the area outside the rounded
    // corners transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (number == TrayStarPicture)
        DrawStar(p, size);
    else
        DrawDayPage(p, number, size);
    return pixmap;
}

QIcon TrayPicture(int number)
{
    // The same test as in DrawTrayPicture, made here so that the program icon is returned whole
    // and not as six fixed pixmaps.
    if (number != TrayStarPicture && (number < 1 || number > 31))
        return Icons::Program();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(DrawTrayPicture(number, size));
    return icon;
}
