/*
 * Turns the text notations of a print layout into values the page layout can use, and converts
 * lengths between inches, millimeters and pixels. ConvertFriendlyHeader writes a row and a format
 * in the notation that ParseTableFormat reads back, and leaves page number and title as macros for
 * ExpandMacros to fill in on each page. The functions keep no state; dates and times come from the
 * caller, their form from the default locale.
 */
#include "printing/page_format.h"

#include "base/date_texts.h"

#include <QLocale>

#include <cmath>

namespace {
constexpr double MillimetersPerInch = 25.4;

// `isAlign` tells the caller whether the character was a mark to skip; otherwise it belongs to the
// width and Left is just the default.
TextAlign AlignOf(QChar c, bool& isAlign)
{
    isAlign = true;
    switch (c.unicode()) {
    case u'<':
        return TextAlign::Left;
    case u'>':
        return TextAlign::Right;
    case u'^':
        return TextAlign::Center;
    default:
        isAlign = false;
        return TextAlign::Left;
    }
}

QChar AlignChar(TextAlign align)
{
    switch (align) {
    case TextAlign::Right:
        return u'>';
    case TextAlign::Center:
        return u'^';
    case TextAlign::Left:
        break;
    }
    return u'<';
}

QString ShortTimeText(const QDateTime& now)
{
    return QLocale().toString(now.time(), QLocale::ShortFormat);
}
}  // namespace

// With "|" and a default of 2, "<3||>-1.5" gives a left column of 3, a left column of 2 and a
// right column of 1.5 without grid lines. An empty format has no columns, but an empty entry
// between separators is a column.
QList<TableColumn> ParseTableFormat(const QString& format, const QString& separator,
                                    double defaultWidth)
{
    QList<TableColumn> columns;
    if (format.isEmpty())
        return columns;
    // Splitting at an empty separator would cut between all characters, so the format then counts
    // as one entry.
    const QStringList entries = separator.isEmpty() ? QStringList{format} : format.split(separator);
    for (const QString& entry : entries) {
        TableColumn column;
        QStringView width = entry;
        bool isAlign = false;
        if (!entry.isEmpty()) {
            column.align = AlignOf(entry.front(), isAlign);
            if (isAlign)
                width = width.mid(1);
        }
        bool ok = false;
        double value = width.trimmed().toDouble(&ok);  // QStringView reads the C locale
        if (!ok || !std::isfinite(value))
            value = defaultWidth;
        if (value < 0) {
            column.grid = false;
            value = -value;
        }
        column.width = value;
        columns.append(column);
    }
    return columns;
}

// For "&l&i&rPage &p", a width of 7 and "|", the row is "{$TITLE}|Page {$PAGE}" and the format
// "<3.50|>3.50". Text before the first section code opens a left section of its own.
HeaderRow ConvertFriendlyHeader(const QString& text, const FriendlyContext& context)
{
    struct Section {
        TextAlign align;
        QString text;
    };
    QList<Section> sections;
    auto current = [&sections]() -> QString& {
        if (sections.isEmpty())
            sections.append({TextAlign::Left, QString()});
        return sections.last().text;
    };
    const QLocale locale;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An "&" at the very end has no code after it and stays as it is.
        if (c != u'&' || i + 1 >= text.size()) {
            current() += c;
            continue;
        }
        const QChar code = text[++i];
        QString value;
        switch (code.unicode()) {
        case u'l':
            sections.append({TextAlign::Left, QString()});
            continue;
        case u'c':
            sections.append({TextAlign::Center, QString()});
            continue;
        case u'r':
            sections.append({TextAlign::Right, QString()});
            continue;
        case u'i':
            value = QStringLiteral("{$TITLE}");
            break;
        case u'p':
            value = QStringLiteral("{$PAGE}");
            break;
        case u'd':
            value = locale.toString(context.now.date(), ShortDateFormat(locale));
            break;
        case u'D':
            value = locale.toString(context.now.date(), QLocale::LongFormat);
            break;
        case u't':
            value = ShortTimeText(context.now);
            break;
        case u'T':
            value = locale.toString(context.now.time(), LongTimeFormat(locale));
            break;
        case u'f':
            // Without a slash lastIndexOf gives -1, so the whole name is taken.
            value = context.fileName.mid(context.fileName.lastIndexOf(u'/') + 1);
            break;
        case u'F':
            value = context.fileName;
            break;
        case u'&':
            value = QStringLiteral("&");
            break;
        default:
            break;
        }
        // An unknown code, or a value that is empty such as a missing file name, leaves one blank.
        current() += value.isEmpty() ? QStringLiteral(" ") : value;
    }
    HeaderRow result;
    if (sections.isEmpty()) {
        result.format = u'<' + QString::number(context.printableWidth, 'f', 2);
        return result;
    }
    // QString::number writes a decimal point in any locale, which is what ParseTableFormat
    // expects.
    const QString share = QString::number(context.printableWidth / double(sections.size()), 'f', 2);
    QStringList cells;
    QStringList formats;
    for (const Section& s : sections) {
        cells.append(s.text);
        formats.append(AlignChar(s.align) + share);
    }
    result.row = cells.join(context.separator);
    result.format = formats.join(context.separator);
    return result;
}

QString ExpandTabs(const QString& text, int tabSize)
{
    if (!text.contains(u'\t'))
        return text;
    const int stop = tabSize > 0 ? tabSize : 1;
    QString out;
    out.reserve(text.size() + stop);
    for (QChar c : text) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        // A tab gives at least one blank, even on a tab stop: with stops of 4, "ab" is filled to 4
        // and "abcd" to 8.
        do
            out += u' ';
        while (out.size() % stop != 0);
    }
    return out;
}

QString ExpandMacros(const QString& text, const MacroValues& values)
{
    if (!text.contains(QLatin1String("{$")))
        return text;
    const QLocale locale;
    QString out = text;
    out.replace(QLatin1String("{$LINE}"), QString::number(values.line));
    out.replace(QLatin1String("{$PAGE}"), QString::number(values.page));
    out.replace(QLatin1String("{$DATE}"),
                locale.toString(values.now.date(), ShortDateFormat(locale)));
    out.replace(QLatin1String("{$TIME}"),
                locale.toString(values.now.time(), LongTimeFormat(locale)));
    // The title goes in last, so that a macro spelled out inside it is not replaced by this call.
    out.replace(QLatin1String("{$TITLE}"), values.title);
    return out;
}

double UnitToInches(double value, LengthUnit unit)
{
    return unit == LengthUnit::Millimeters ? value / MillimetersPerInch : value;
}

double InchesToUnit(double inches, LengthUnit unit)
{
    return unit == LengthUnit::Millimeters ? inches * MillimetersPerInch : inches;
}

int UnitToPixels(double value, LengthUnit unit, int dpi)
{
    // 25.4 mm at 300 dpi is 300 pixels.
    return int(std::lround(UnitToInches(value, unit) * dpi));
}

double PixelsToUnit(int pixels, LengthUnit unit, int dpi)
{
    return InchesToUnit(dpi > 0 ? double(pixels) / dpi : 0, unit);
}
