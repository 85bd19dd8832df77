#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Alignment of a printed line or of a table column.
enum class TextAlign { Left, Right, Center };
enum class LengthUnit { Inches, Millimeters };

// One column of a table format: its alignment, its width in the measure unit and whether
// grid lines are drawn around it.
struct TableColumn {
    TextAlign align = TextAlign::Left;
    double width = 0;
    bool grid = true;
    bool operator==(const TableColumn&) const = default;
};

// Splits a table format at `separator`: each entry is "<", ">" or "^" and a width; a missing
// or unreadable width takes `defaultWidth`, a negative one means no grid lines.
QList<TableColumn> ParseTableFormat(const QString& format, const QString& separator,
                                    double defaultWidth);

// What the friendly header and footer codes stand for.
struct FriendlyContext {
    QDateTime now;
    QString fileName;
    QString separator = QStringLiteral("|");
    double printableWidth = 0;  // in the measure unit
};

// A header or footer row with its table format.
struct HeaderRow {
    QString row;
    QString format;
    bool operator==(const HeaderRow&) const = default;
};

// Converts the "&l&i&rPage &p" notation into a row and a format with an equal share of the
// printable width for each section.
HeaderRow ConvertFriendlyHeader(const QString& text, const FriendlyContext& context);

// Replaces each tab by blanks up to the next multiple of `tabSize` characters.
QString ExpandTabs(const QString& text, int tabSize);

// The values of the cell macros at the moment a cell is printed.
struct MacroValues {
    int line = 0;
    int page = 0;
    QDateTime now;
    QString title;
};
QString ExpandMacros(const QString& text, const MacroValues& values);

// Measures in the unit, converted to pixels at a resolution, to the nearest pixel.
int UnitToPixels(double value, LengthUnit unit, int dpi);
double PixelsToUnit(int pixels, LengthUnit unit, int dpi);
double InchesToUnit(double inches, LengthUnit unit);
double UnitToInches(double value, LengthUnit unit);
