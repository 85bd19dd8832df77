/*
 * Turns the stored display settings into the colours, fonts and sizes the list draws with.
 * LoadViewLook gathers them, resolving the cursor colour before the row colours that lie on it,
 * and the font before the row height measured from it. Row colours pass through RowColor: a value
 * the user chose is only converted, a default one is fitted to the palette and background. The
 * results are copies, so a changed setting or palette needs a new load.
 */
#include "tasklist/ui/view_look.h"

#include "base/ui/icons.h"
#include "base/ui/readable_color.h"
#include "settings/keys.h"
#include "settings/settings_store.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace {
// Several indexes share a role, and one not listed falls back to WindowText, so every index gives
// some colour.
QPalette::ColorRole SystemColorRole(unsigned index)
{
    switch (index) {
    case 5:  // window
        return QPalette::Base;
    case 7:  // menu text
    case 8:  // window text
        return QPalette::Text;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:  // button face
        return QPalette::Button;
    case 16:  // button shadow
        return QPalette::Dark;
    case 17:  // grey text
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        return QPalette::WindowText;
    }
}

}  // namespace

QColor ColorFromWindowsValue(int value, const QPalette& palette)
{
    const unsigned v = unsigned(value);
    // Unsigned, because 0x80000005 is a negative int. Its top byte is 0x80, so the low byte 5
    // picks the palette's Base colour; any other top byte is ignored below.
    if ((v & 0xFF000000u) == 0x80000000u)
        return palette.color(QPalette::Active, SystemColorRole(v & 0xFFu));
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QFont ViewFontFromSettings(const SettingsStore& store)
{
    return ViewFont(store.Read(keys::FontName), store.Read(keys::FontSize),
                    store.Read(keys::FontBold), store.Read(keys::FontItalic));
}

QFont ViewFont(const QString& name, int size, bool bold, bool italic)
{
    QFont font;
    if (IsDefaultFontName(name)) {
        font = QGuiApplication::font();
        // The default size goes with the default name; a size of the user's is kept.
        if (size != keys::FontSize.def)
            font.setPointSize(std::max(1, size));
    } else {
        font = QFont(name);
        // Qt takes only point sizes above zero, so 0 or a negative setting becomes 1.
        font.setPointSize(std::max(1, size));
    }
    // Set for both kinds of font, so a bold or italic desktop font does not show through.
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

int ViewRowHeight(const SettingsStore& store, const QFont& font)
{
    // The text sits two pixels below the row's top, and the grid line takes the last pixel.
    const int least = QFontMetrics(font).height() + 3;
    // Two grid lines less when the list has no horizontal lines.
    const int height = 6 - store.Read(keys::FontHeight);
    // A lower setting means a higher row: -11 gives 17, or 15 without horizontal lines. A font 15
    // pixels high needs 18, and that larger number wins.
    return std::max({4, least, store.Read(keys::HorizLines) ? height : height - 2});
}

namespace {
QColor DefaultHue(const ColorKey& key, const QPalette&)
{
    return ColorFromWindowsValue(key.def);
}

// The key is told by its address, so callers must pass the object from keys itself; a copy would
// miss the palette's text colour.
QColor DefaultHue(const StrictColorKey& key, const QPalette& palette)
{
    // The default black of rows without a priority is the palette's text colour.
    if (&key == &keys::ColorAdvanced)
        return palette.color(QPalette::Active, QPalette::Text);
    int value = 0;
    SettingsStore::ParseInteger(QString::fromLatin1(key.def), value);
    return ColorFromWindowsValue(value);
}

template <typename Key>
QColor RowColor(const Key& key, int value, const QPalette& palette, const QColor& background)
{
    if (!IsDefaultColor(key, value))
        return ColorFromWindowsValue(value, palette);
    return ReadableOn(DefaultHue(key, palette), background);
}
}  // namespace

QColor ShownRowColor(const ColorKey& key, int value, const QPalette& palette,
                     const QColor& background)
{
    return RowColor(key, value, palette, background);
}

QColor ShownRowColor(const StrictColorKey& key, int value, const QPalette& palette,
                     const QColor& background)
{
    return RowColor(key, value, palette, background);
}

RowColors LoadRowColors(const SettingsStore& store, const QPalette& palette,
                        const QColor& background)
{
    // Takes the key by reference, so that DefaultHue can still compare its address; auto accepts
    // both key types.
    auto color = [&](const auto& key) {
        return RowColor(key, store.Read(key), palette, background);
    };
    RowColors colors;
    colors.low = color(keys::ColorLow);
    colors.medium = color(keys::ColorMedium);
    colors.high = color(keys::ColorHigh);
    colors.overdue = color(keys::ColorNo);
    colors.other = color(keys::ColorAdvanced);
    // This colour is not read from the settings. QColor ignores the alpha byte of CheckMarkRgb,
    // which is 0, so the red is opaque.
    colors.check = ReadableOn(QColor(CheckMarkRgb), background, LargeGlyphContrast);
    return colors;
}

ViewLook LoadViewLook(const SettingsStore& store, const QPalette& palette)
{
    ViewLook look;
    look.cursor = ColorFromWindowsValue(store.Read(keys::ColorCursor), palette);
    look.onBase = LoadRowColors(store, palette, palette.color(QPalette::Active, QPalette::Base));
    look.onCursor = LoadRowColors(store, palette, look.cursor);
    look.checkOnHighlight =
        ReadableOn(QColor(CheckMarkRgb), palette.color(QPalette::Active, QPalette::Highlight),
                   LargeGlyphContrast);
    look.defaultCursor = store.Read(keys::DefaultCursor);
    look.markOverdue = store.Read(keys::Overdue);
    look.notesMarks = store.Read(keys::NotesMarks);
    look.sortMarks = store.Read(keys::DisplaySortMarks);
    look.verticalLines = store.Read(keys::VerticalLines);
    look.horizontalLines = store.Read(keys::HorizLines);
    look.font = ViewFontFromSettings(store);
    look.rowHeight = ViewRowHeight(store, look.font);
    return look;
}

QPixmap NotesMarkPicture()
{
    return Icons::Picture(QStringLiteral("notes-mark"));
}

QPixmap AttachmentMarkPicture()
{
    return Icons::Picture(QStringLiteral("attachment-mark"));
}

QPixmap BothMarksPicture()
{
    return Icons::Picture(QStringLiteral("notes-attachment-mark"));
}

QPixmap SortAscendingPicture()
{
    return Icons::Picture(QStringLiteral("sort-ascending"));
}

QPixmap SortDescendingPicture()
{
    return Icons::Picture(QStringLiteral("sort-descending"));
}

// The size is fixed and does not follow the list font. Where DejaVu Sans is not installed, Qt
// substitutes another family.
QFont CheckMarkFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setBold(true);
    return font;
}
