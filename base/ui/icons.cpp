/*
 * Loads SVG pictures by bare name from the program's resources, as icons that Qt scales or as
 * pixmaps drawn at a given size.
 */
#include "base/ui/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {
QString ResourcePath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}
}  // namespace

namespace Icons {
QPixmap Picture(const QString& name)
{
    QSvgRenderer renderer(ResourcePath(name));
    return Picture(name, renderer.defaultSize());
}

QPixmap Picture(const QString& name, QSize size)
{
    QSvgRenderer renderer(ResourcePath(name));
    // Also catches a missing file in the overload without a size, where the default size is empty.
    if (!renderer.isValid() || size.isEmpty()) {
        qWarning("no picture %s", qPrintable(name));
        return QPixmap();
    }
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a 16x16 picture gets 32x32 pixels while the painter still works in 16x16
    // units.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon Icon(const QString& name)
{
    return QIcon(ResourcePath(name));
}

QIcon Themed(const QString& themeName, const QString& fallback)
{
    return QIcon::fromTheme(themeName, Icon(fallback));
}

QIcon Program()
{
    QIcon icon;
    // Each size is drawn from the vector source rather than scaled from another.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Picture(QStringLiteral("tasklane"), QSize(size, size)));
    return icon;
}
}  // namespace Icons
