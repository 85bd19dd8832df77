/*
 * Turns the stored appearance settings into the colours, font and row height of the task list.
 * LoadViewLook gathers them into one ViewLook, with system colours already resolved against the
 * palette it is given, so a later change of settings or palette shows only after loading again.
 * The mark pictures and the check mark font do not depend on the settings.
 */
#include "tasklist/view_look.h"

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/icons.h"

#include <QGuiApplication>

namespace {
// Maps a Windows system colour index to the nearest palette role. An index without a case here
// gets WindowText, so every stored value yields some colour.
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

// A top byte of exactly 0x80 marks a system colour whose index is the low byte: 0x80000005 gives
// index 5, the palette's Base. Other values hold red in the lowest byte, then green, then blue:
// 0x000000FF is pure red and 0x00FF0000 pure blue.
QColor ColorFromWindowsValue(int value, const QPalette& palette)
{
    const unsigned v = unsigned(value);
    if ((v & 0xFF000000u) == 0x80000000u)
        return palette.color(QPalette::Active, SystemColorRole(v & 0xFFu));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QFont ViewFontFromSettings(const SettingsStore& store)
{
    // The stored default names a font of the older program's platform: show it in the nearest
    // narrow sans-serif font found here.
    const QString oldDefault = QString::fromLatin1(keys::FontName.def);
    // The substitution table belongs to the whole application, so it is filled only while this
    // family has no entry, and later loads leave it alone.
    if (QFont::substitutes(oldDefault).isEmpty())
        QFont::insertSubstitutions(oldDefault, {QStringLiteral("Microsoft Sans Serif"),
                                                QStringLiteral("Liberation Sans"),
                                                QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                                QStringLiteral("DejaVu Sans Condensed")});
    QFont font(store.Read(keys::FontName));
    // Qt accepts only point sizes above zero, so a stored 0 or negative size becomes 1.
    font.setPointSize(std::max(1, store.Read(keys::FontSize)));
    font.setBold(store.Read(keys::FontBold));
    font.setItalic(store.Read(keys::FontItalic));
    return font;
}

int ViewRowHeight(const SettingsStore& store)
{
    // Two grid lines less when the list has no horizontal lines.
    const int height = 6 - store.Read(keys::FontHeight);
    // The height is subtracted, so a negative stored value makes the row taller: -13 gives 19 with
    // horizontal lines and 17 without. A stored 13 would give -7, which is raised to 4.
    return std::max(4, store.Read(keys::HorizLines) ? height : height - 2);
}

ViewLook LoadViewLook(const SettingsStore& store, const QPalette& palette)
{
    ViewLook look;
    look.low = ColorFromWindowsValue(store.Read(keys::ColorLow), palette);
    look.medium = ColorFromWindowsValue(store.Read(keys::ColorMedium), palette);
    look.high = ColorFromWindowsValue(store.Read(keys::ColorHigh), palette);
    look.overdue = ColorFromWindowsValue(store.Read(keys::ColorNo), palette);
    look.other = ColorFromWindowsValue(store.Read(keys::ColorAdvanced), palette);
    look.cursor = ColorFromWindowsValue(store.Read(keys::ColorCursor), palette);
    look.defaultCursor = store.Read(keys::DefaultCursor);
    look.markOverdue = store.Read(keys::Overdue);
    look.notesMarks = store.Read(keys::NotesMarks);
    look.sortMarks = store.Read(keys::DisplaySortMarks);
    look.verticalLines = store.Read(keys::VerticalLines);
    look.horizontalLines = store.Read(keys::HorizLines);
    look.font = ViewFontFromSettings(store);
    // The row height comes from the FontHeight setting, not from the font just built, so changing
    // FontSize alone does not alter it.
    look.rowHeight = ViewRowHeight(store);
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

// Fixed family and size: the check mark keeps its look whatever list font the user chooses.
QFont CheckMarkFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setBold(true);
    return font;
}
