/*
 * Paints the header cells of the task list: the style draws the frame, and the caption, sort
 * picture and level digit are drawn over it. Filter and sort are read from the workspace at each
 * paint, so after a change a repaint is enough to show it. The marks are placed from the right
 * edge inwards, and the caption gets the room that is left.
 */
#include "tasklist/ui/task_list_header.h"

#include "base/ui/readable_color.h"
#include "store/workspace.h"
#include "tasklist/ui/task_list_model.h"
#include "tasklist/ui/view_look.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace {
constexpr int TextLeft = 3;
constexpr int TextTop = 2;
constexpr int MarkRight = 2;
// Blue, made readable on the header's face in a dark scheme too; so is the grey of the marks.
const QColor LevelDigitColor(0, 0, 255);
const QColor SortMarkColor(0x70, 0x70, 0x70);
}  // namespace

TaskListHeader::TaskListHeader(Workspace& ws, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , ws(ws)
    , ascending(SortAscendingPicture())
    , descending(SortDescendingPicture())
{
    setSectionsClickable(true);
    setHighlightSections(false);
    // Qt's own sort indicator stays off because paintSection draws the marks itself.
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TaskListHeader::SetSortMarksShown(bool shown)
{
    sortMarks = shown;
    // A header view paints on its viewport, so that is the widget to update.
    viewport()->update();
}

void TaskListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The frame of the cell as the style draws it, without text.
    QStyleOptionHeader frame;
    initStyleOption(&frame);
    frame.rect = rect;
    frame.section = logicalIndex;
    frame.state |= QStyle::State_Enabled;
    frame.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &frame, painter, this);

    const auto* list = qobject_cast<const TaskListModel*>(model());
    // With a model of another type the kind is None. The first column gets no caption whatever its
    // kind.
    const ColumnKind kind = list ? list->ColumnMap().KindAt(logicalIndex) : ColumnKind::None;
    const QString caption = logicalIndex == 0 ? QString() : ColumnCaption(kind);

    painter->save();
    painter->setClipRect(rect);  // marks never spill into the next cell
    QFont font = this->font();
    // The bold font is chosen before the metrics are made, so the widths below are those of the
    // text as drawn.
    font.setBold(IsFilteredColumn(ws.Filter, kind));
    painter->setFont(font);
    painter->setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font);
    const int textHeight = rect.height() - TextTop;
    auto drawCaption = [&](const QString& text, int right) {
        // The right argument is the first x past the box: with the cell at 100 and right at 160,
        // the text starts at 103 and is 57 wide. A negative width is held at 0.
        const QRect box(rect.left() + TextLeft, rect.top() + TextTop,
                        std::max(0, right - rect.left() - TextLeft), textHeight);
        painter->save();
        // setClipRect replaces the clip set earlier, so the box is intersected with the cell to
        // keep the text inside it.
        painter->setClipRect(box.intersected(rect));
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    };

    const SortMark mark = HeaderSortMark(ws.Sort, sortMarks, kind);
    const bool anyMarks = sortMarks && ws.Sort.AdvancedSort;
    if (!mark.shown && !anyMarks) {
        drawCaption(caption, rect.right() + 1);
        painter->restore();
        return;
    }
    // A column that is no key of the three-level sort is laid out like a marked one,
    // without picture and digit.
    const QPixmap* picture = mark.shown ? (mark.ascending ? &ascending : &descending) : nullptr;
    const int pictureWidth = picture ? SortPictureWidth : 0;
    const QString digit = mark.level > 0 ? QString::number(mark.level) : QString();
    const int digitWidth = metrics.horizontalAdvance(digit);
    const QString ellipsis = QStringLiteral("...");
    // QRect::right() is the last pixel inside, hence the + 1. For a cell from 100 with width 80, a
    // picture 10 wide and a digit 6 wide, the picture starts at 168 and the digit at 162.
    const int pictureX = rect.right() + 1 - MarkRight - pictureWidth;
    const int digitX = pictureX - digitWidth;
    if (picture) {
        painter->drawPixmap(pictureX, rect.top() + TextTop,
                            ReadableTint(*picture, SortMarkColor,
                                         palette().color(QPalette::Active, QPalette::Button)));
    }
    if (!digit.isEmpty()) {
        painter->setPen(
            ReadableOn(LevelDigitColor, palette().color(QPalette::Active, QPalette::Button)));
        painter->drawText(QRect(digitX, rect.top() + TextTop, digitWidth, textHeight),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, digit);
        // The caption and ellipsis drawn next need the normal text colour back.
        painter->setPen(palette().color(QPalette::WindowText));
    }
    switch (FitMarkedCaption(rect.width(), metrics.horizontalAdvance(caption), digitWidth,
                             pictureWidth, metrics.horizontalAdvance(ellipsis))) {
    case CaptionFit::Whole:
        drawCaption(caption, digitX);
        break;
    case CaptionFit::CutWithEllipsis: {
        // The ellipsis ends where the digit begins, and the caption is clipped where the ellipsis
        // starts. With the digit at 162 and an ellipsis 9 wide, the caption stops at 153.
        const int ellipsisX = digitX - metrics.horizontalAdvance(ellipsis);
        drawCaption(caption, ellipsisX);
        painter->drawText(QRect(ellipsisX, rect.top() + TextTop, digitX - ellipsisX, textHeight),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ellipsis);
        break;
    }
    // Here the caption is dropped altogether; the picture and digit are already painted.
    case CaptionFit::MarksOnly:
        break;
    }
    painter->restore();
}
