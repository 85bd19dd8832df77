#include "base/ui/readable_color.h"

#include <QPainter>

#include <cmath>

namespace {
double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

QColor WithLightness(const QColor& hsl, double lightness)
{
    // Rounded to what is drawn, so that the ratio checked is the ratio seen.
    const QColor c =
        QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF());
    return QColor(c.red(), c.green(), c.blue(), c.alpha());
}

// The lightness nearest to `from` towards `to` (0 or 1) that reaches the ratio; the luminance
// grows with the lightness, so the contrast changes one way along the search.
double NearestReadable(const QColor& hsl, const QColor& background, double ratio, double from,
                       double to)
{
    double good = to, bad = from;
    for (int i = 0; i < 24; ++i) {
        const double mid = (good + bad) / 2;
        if (ContrastRatio(WithLightness(hsl, mid), background) >= ratio)
            good = mid;
        else
            bad = mid;
    }
    return good;
}
}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& color, const QColor& background, double ratio)
{
    if (!color.isValid() || !background.isValid() || ContrastRatio(color, background) >= ratio)
        return color;
    const QColor hsl = color.toHsl();
    const double lightness = hsl.lightnessF();
    const bool lighter =
        ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background);
    const QColor extreme = lighter ? QColor(Qt::white) : QColor(Qt::black);
    // A background in the middle can leave neither side enough room: the extreme then.
    if (ContrastRatio(extreme, background) < ratio)
        return extreme;
    return WithLightness(hsl, NearestReadable(hsl, background, ratio, lightness, lighter ? 1 : 0));
}

QPixmap ReadableTint(const QPixmap& picture, const QColor& drawn, const QColor& background,
                     double ratio)
{
    if (picture.isNull() || ContrastRatio(drawn, background) >= ratio)
        return picture;
    QPixmap tinted = picture;
    QPainter p(&tinted);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()),
               ReadableOn(drawn, background, ratio));
    return tinted;
}
