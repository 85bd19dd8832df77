#include "tasklist/view_look.h"

#include "settings/keys.h"
#include "settings/settings_store.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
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

// A picture of a given size in device-independent pixels, sharp on high-density screens.
template <typename Draw> QPixmap Picture(int width, int height, Draw draw)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

void DrawLeaf(QPainter& p, QPointF at)
{
    QPainterPath leaf;
    leaf.moveTo(at + QPointF(0.5, 6.5));
    leaf.cubicTo(at + QPointF(0.5, 1.5), at + QPointF(4.5, 0.0), at + QPointF(8.5, 0.5));
    leaf.cubicTo(at + QPointF(8.5, 4.5), at + QPointF(5.0, 7.0), at + QPointF(0.5, 6.5));
    p.setPen(QPen(QColor(0x1e, 0x6b, 0x1e), 0.8));
    p.setBrush(QColor(0x4c, 0xaf, 0x3c));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(0xd8, 0xf0, 0xc8), 0.7));
    p.drawLine(at + QPointF(1.5, 5.5), at + QPointF(7.0, 1.5));
}

void DrawClip(QPainter& p, QPointF at)
{
    // An outer loop open at the top right, and an inner loop inside it.
    QPainterPath clip;
    clip.moveTo(at + QPointF(5.5, 3.0));
    clip.lineTo(at + QPointF(5.5, 8.0));
    clip.arcTo(QRectF(at + QPointF(2.5, 6.5), QSizeF(3.0, 3.0)), 0, -180);
    clip.lineTo(at + QPointF(2.5, 2.0));
    clip.arcTo(QRectF(at + QPointF(2.5, 0.5), QSizeF(5.0, 3.0)), 180, -180);
    clip.lineTo(at + QPointF(7.5, 8.5));
    clip.arcTo(QRectF(at + QPointF(0.5, 6.0), QSizeF(7.0, 4.5)), 0, -180);
    clip.lineTo(at + QPointF(0.5, 3.0));
    p.setPen(QPen(QColor(0x50, 0x58, 0x68), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

QPixmap Triangle(bool pointingUp)
{
    return Picture(7, 12, [pointingUp](QPainter& p) {
        QPolygonF t;
        if (pointingUp)
            t << QPointF(0.5, 8.5) << QPointF(6.5, 8.5) << QPointF(3.5, 3.5);
        else
            t << QPointF(0.5, 3.5) << QPointF(6.5, 3.5) << QPointF(3.5, 8.5);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.8));
        p.setBrush(QColor(0x70, 0x70, 0x70));
        p.drawPolygon(t);
    });
}
}  // namespace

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
    if (QFont::substitutes(oldDefault).isEmpty())
        QFont::insertSubstitutions(oldDefault, {QStringLiteral("Microsoft Sans Serif"),
                                                QStringLiteral("Liberation Sans"),
                                                QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                                QStringLiteral("DejaVu Sans Condensed")});
    QFont font(store.Read(keys::FontName));
    font.setPointSize(std::max(1, store.Read(keys::FontSize)));
    font.setBold(store.Read(keys::FontBold));
    font.setItalic(store.Read(keys::FontItalic));
    return font;
}

int ViewRowHeight(const SettingsStore& store)
{
    // Two grid lines less when the list has no horizontal lines.
    const int height = 6 - store.Read(keys::FontHeight);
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
    look.rowHeight = ViewRowHeight(store);
    return look;
}

QPixmap NotesMarkPicture()
{
    return Picture(9, 7, [](QPainter& p) { DrawLeaf(p, QPointF(0, 0)); });
}

QPixmap AttachmentMarkPicture()
{
    return Picture(8, 11, [](QPainter& p) { DrawClip(p, QPointF(0, 0)); });
}

QPixmap BothMarksPicture()
{
    return Picture(18, 11, [](QPainter& p) {
        DrawLeaf(p, QPointF(0, 2));
        DrawClip(p, QPointF(10, 0));
    });
}

QPixmap SortAscendingPicture()
{
    return Triangle(true);
}

QPixmap SortDescendingPicture()
{
    return Triangle(false);
}

QFont CheckMarkFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setBold(true);
    return font;
}
