#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>

struct ColorKey;
struct StrictColorKey;

class SettingsStore;

// A colour of the settings ($00BBGGRR). Values with a high byte name a system colour of the
// older program; those map to the palette role of the same meaning.
QColor ColorFromWindowsValue(int value, const QPalette& palette = QPalette());

// The list font of the "Font" settings (also used by the notes box and the diary box). The
// stored default names a font no Linux desktop has: it stands for the desktop's general font.
QFont ViewFontFromSettings(const SettingsStore& store);
// The same for the values of the settings.
QFont ViewFont(const QString& name, int pointSize, bool bold, bool italic);
// The row height of the list for the "Font" and "Display" settings, never too low for a line of
// `font`.
int ViewRowHeight(const SettingsStore& store, const QFont& font);

// The colours of a row's texts and check mark on one background. Colours the user chose are
// kept as they are; the others follow the palette and are made readable on the background.
struct RowColors {
    QColor low, medium, high, overdue, other, check;
};
RowColors LoadRowColors(const SettingsStore& store, const QPalette& palette,
                        const QColor& background);
// The colour the list draws row texts in on `background` when a colour setting holds `value`.
QColor ShownRowColor(const ColorKey& key, int value, const QPalette& palette,
                     const QColor& background);
QColor ShownRowColor(const StrictColorKey& key, int value, const QPalette& palette,
                     const QColor& background);

// Everything the list reads from the settings to draw its cells.
struct ViewLook {
    RowColors onBase;    // the rows
    RowColors onCursor;  // the selected row on the "Cursor" colour
    QColor cursor;
    QColor checkOnHighlight;  // the check mark of the selected row in the highlight colours
    bool defaultCursor = true;
    bool markOverdue = true;
    bool notesMarks = true;
    bool sortMarks = true;
    bool verticalLines = true;
    bool horizontalLines = true;
    QFont font;
    int rowHeight = 17;
};
ViewLook LoadViewLook(const SettingsStore& store, const QPalette& palette);

// The pictures of the list and its header, drawn by the program.
QPixmap NotesMarkPicture();       // 9 x 7, a leaf: the task has notes
QPixmap AttachmentMarkPicture();  // 8 x 11, a paper clip: the task has an attached file
QPixmap BothMarksPicture();       // 18 x 11, the leaf and the paper clip
QPixmap SortAscendingPicture();   // 7 x 12
QPixmap SortDescendingPicture();  // 7 x 12

// The completion check mark: a heavy check mark in a font that has one, bold, size 14, red.
inline constexpr char16_t CheckMarkGlyph = u'\u2714';
inline constexpr QRgb CheckMarkRgb = 0xFF0000;
QFont CheckMarkFont();
