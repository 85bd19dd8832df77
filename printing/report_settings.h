#pragma once

#include "printing/page_format.h"

#include <QFont>
#include <QString>

class SettingsStore;
struct ReportOptions;

// What the gallery keeps between runs: the report font, the margins with their unit, word
// wrap and grid lines.
struct ReportSettings {
    QFont font;
    LengthUnit unit = LengthUnit::Inches;
    double marginLeft = 1;
    double marginRight = 1;
    double marginTop = 1;
    double marginBottom = 2;
    bool wordWrap = true;
    bool gridLines = true;
};

ReportSettings LoadReportSettings(const SettingsStore& store);
void SaveReportSettings(SettingsStore& store, const ReportSettings& settings);
void ApplyReportSettings(ReportOptions& options, const ReportSettings& settings);

// A stored margin: text that is not a number, zero or negative reads as 1.
double ReadMarginText(const QString& text);
QString FormatMargin(double value);

// The range of the margin boxes, the same in both units.
inline constexpr double MarginMinimum = 1;
inline constexpr double LeftMarginMaximum = 1000;
inline constexpr double MarginMaximum = 50;
// A margin converted to another unit and kept within its box's range.
double ConvertMargin(double value, LengthUnit from, LengthUnit to, double maximum);

// " Arial, 9 pt, bold" as the gallery shows the font.
QString FontDescription(const QFont& font);
