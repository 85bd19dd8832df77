#include "platform/ui/window_system.h"

#include <QGuiApplication>

bool WindowSystemIsWayland()
{
    // "wayland", "wayland-egl" and the like.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
