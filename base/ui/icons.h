#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's own pictures (resources/icons/*.svg, compiled in), by file name without ".svg".
namespace Icons {
// The picture at its own size in device-independent pixels, sharp on high-density screens.
QPixmap Picture(const QString& name);
// The picture scaled to `size`.
QPixmap Picture(const QString& name, QSize size);
// A scalable icon of the picture.
QIcon Icon(const QString& name);
// The desktop theme's icon of that freedesktop name, else our own picture.
QIcon Themed(const QString& themeName, const QString& fallback);
// The program's icon (windows, tray, desktop entry).
QIcon Program();
}  // namespace Icons
