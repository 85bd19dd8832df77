/*
 * Moves the report font, margins and page switches between the settings store and a
 * ReportSettings, and converts margins between units. Loading replaces unusable font sizes and
 * margins with defaults, so callers get a positive point size and positive margins. The font size
 * is stored twice, as whole points and as a pixel height, and loading reconciles the two.
 */
#include "printing/report_settings.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "printing/report_options.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/day_number.h"

#include <algorithm>
#include <cmath>

namespace {
// Font heights are stored as pixels of a 96 dpi screen, negative for the character height.
constexpr double StoredHeightDpi = 96;

// The whole point size wins when it rounds to the stored height: size 9 gives 9 * 96 / 72 = 12,
// which matches -12. When they disagree the height decides: size 9 with height -13 gives 13 * 72 /
// 96 = 9.75 points. The result is above zero, as QFont::setPointSizeF requires.
double PointsFromStored(int size, int height)
{
    if (height == 0 || std::lround(std::abs(size) * StoredHeightDpi / 72) == std::abs(height))
        return size > 0 ? size : 9;
    return std::abs(height) * 72 / StoredHeightDpi;
}
}  // namespace

double ReadMarginText(const QString& text)
{
    double value;
    // Written as !(value > 0) rather than value <= 0 so that NaN is rejected too.
    if (!ParseDayNumber(text.trimmed(), value) || !(value > 0))
        return 1;
    return value;
}

QString FormatMargin(double value)
{
    return FormatDayNumber(value);
}

double ConvertMargin(double value, LengthUnit from, LengthUnit to, double maximum)
{
    const double converted = from == to ? value : InchesToUnit(UnitToInches(value, from), to);
    return std::clamp(converted, MarginMinimum, maximum);
}

ReportSettings LoadReportSettings(const SettingsStore& store)
{
    ReportSettings s;
    s.font = QFont(store.Read(keys::PrintFontName));
    s.font.setPointSizeF(
        PointsFromStored(store.Read(keys::PrintFontSize), store.Read(keys::PrintFontHeight)));
    s.font.setBold(store.Read(keys::PrintFontBold));
    s.font.setItalic(store.Read(keys::PrintFontItalic));
    // Any stored value other than 1 reads as inches.
    s.unit = store.Read(keys::PrintMeasureUnit) == 1 ? LengthUnit::Millimeters : LengthUnit::Inches;
    s.marginLeft = ReadMarginText(store.Read(keys::PrintMarginLeft));
    s.marginRight = ReadMarginText(store.Read(keys::PrintMarginRight));
    s.marginTop = ReadMarginText(store.Read(keys::PrintMarginTop));
    s.marginBottom = ReadMarginText(store.Read(keys::PrintMarginBottom));
    s.wordWrap = store.Read(keys::PrintWordWrap);
    s.gridLines = store.Read(keys::PrintGridLines);
    return s;
}

void SaveReportSettings(SettingsStore& store, const ReportSettings& s)
{
    SettingsBatch batch(store);
    // pointSizeF() is -1 for a font sized in pixels; such a font is stored as 9 points, height
    // -12.
    const double points = s.font.pointSizeF() > 0 ? s.font.pointSizeF() : 9;
    store.Write(keys::PrintFontName, s.font.family());
    store.Write(keys::PrintFontSize, int(std::lround(points)));
    store.Write(keys::PrintFontHeight, -int(std::lround(points * StoredHeightDpi / 72)));
    store.Write(keys::PrintFontBold, s.font.bold());
    store.Write(keys::PrintFontItalic, s.font.italic());
    store.Write(keys::PrintMeasureUnit, s.unit == LengthUnit::Millimeters ? 1 : 0);
    store.Write(keys::PrintMarginLeft, FormatMargin(s.marginLeft));
    store.Write(keys::PrintMarginRight, FormatMargin(s.marginRight));
    store.Write(keys::PrintMarginTop, FormatMargin(s.marginTop));
    store.Write(keys::PrintMarginBottom, FormatMargin(s.marginBottom));
    store.Write(keys::PrintWordWrap, s.wordWrap);
    store.Write(keys::PrintGridLines, s.gridLines);
}

void ApplyReportSettings(ReportOptions& options, const ReportSettings& s)
{
    // Assigns the base part only; the kind, title and report choices in the options keep their
    // values.
    static_cast<ReportSettings&>(options) = s;
}

QString FontDescription(const QFont& font)
{
    QString text = u' ' + font.family() + QStringLiteral(", ") +
                   QString::number(std::lround(font.pointSizeF())) +
                   MessageText(msg::PrintFontPoints);
    if (font.bold())
        text += MessageText(msg::PrintFontBold);
    if (font.italic())
        text += MessageText(msg::PrintFontItalic);
    return text;
}
