#pragma once

#include <QColor>

// The contrast ratio of two colours by their relative luminance (1 to 21), as the usual
// readability guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);

// Body text needs this much contrast against its background; large bold glyphs need less.
inline constexpr double TextContrast = 4.5;
inline constexpr double LargeGlyphContrast = 3.0;

// `color` when it reaches `ratio` against `background`; otherwise the same hue made lighter or
// darker (towards the side of the background with more room) by as little as reaches it.
QColor ReadableOn(const QColor& color, const QColor& background, double ratio = TextContrast);
