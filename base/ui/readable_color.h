#pragma once

#include <QColor>
#include <QPixmap>

// The contrast ratio of two colours by their relative luminance (1 to 21), as the usual
// readability guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);

// Body text needs this much contrast against its background; large bold glyphs need less.
inline constexpr double TextContrast = 4.5;
inline constexpr double LargeGlyphContrast = 3.0;

// `color` when it reaches `ratio` against `background`; otherwise the same hue made lighter or
// darker (towards the side of the background with more room) by as little as reaches it.
QColor ReadableOn(const QColor& color, const QColor& background, double ratio = TextContrast);

// Pictures and marks need less contrast than text.
inline constexpr double PictureContrast = 3.0;

// A one-colour picture drawn in `drawn`: as it is where that reaches `ratio` against
// `background`, otherwise in the readable colour of the same hue.
QPixmap ReadableTint(const QPixmap& picture, const QColor& drawn, const QColor& background,
                     double ratio = PictureContrast);
