/*
 * Decides which columns the task list shows, how wide they are, and what their cells and headers
 * say. The stored settings are turned into a map from list position to column kind, and the width
 * functions walk that map, so a width belongs to a position and has to be used with the map it was
 * made for. Autosizing measures each distinct text once, gives the other columns what they need
 * and leaves the remainder to the task name. The header functions answer separately whether a
 * caption is bold, which sort mark it carries and how much of it fits.
 */
#include "tasklist/column_layout.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Slots 2 to 6 are the ones the user may show or hide; 0 and 1 are the fixed completion and name
// columns. The optional kinds have the same range of numbers, so these limits check both.
constexpr int FirstOptionalSlot = 2;
constexpr int LastOptionalSlot = 6;
constexpr int OrderAbsent = -2;
}  // namespace

QString ColumnCaption(ColumnKind kind)
{
    // The caption messages must stay consecutive and in the order of the kinds' numbers, as the
    // message id is computed by adding the number to the first one.
    return IsColumnKind(kind) ? MessageText(msg::ColumnCompleted + KindNumber(kind)) : QString();
}

int ColumnMinimumWidth(ColumnKind kind)
{
    // The 25 does not size the list's first column: loading and autosizing both take that from the
    // completion width.
    return kind == ColumnKind::Completed ? 25 : 15;
}

int CompletionColumnWidthFor(const TextMeasure& measure)
{
    // The text starts two pixels in; two more keep it off the grid line.
    const int text = measure ? measure(QStringLiteral("100%")) + 4 : 0;
    // If "100%" measures 30, the column gets 34; if it measures 15, the sum of 19 gives way to the
    // fixed 22. Without a measure the text counts as 0 and 22 remains.
    return std::max(CompletionColumnWidth, text);
}

std::optional<TaskField> ColumnField(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Completed:
        return TaskField::Completion;
    case ColumnKind::TaskName:
        return TaskField::TaskName;
    case ColumnKind::DueDate:
    case ColumnKind::Time:
        return TaskField::Due;
    case ColumnKind::Project:
        return TaskField::Project;
    case ColumnKind::Priority:
        return TaskField::Priority;
    case ColumnKind::Assign:
        return TaskField::Assignee;
    default:
        return std::nullopt;
    }
}

QString ViewCellText(const StringTable& view, int row, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Completed: {
        const QString& completion = view.Cell(TaskField::Completion, row);
        if (completion.isEmpty() || completion == QLatin1String("0") ||
            completion == QLatin1String(CompletedText))
            return QString();
        return completion + u'%';
    }
    case ColumnKind::DueDate:
        return ShortDueDateText(view.Cell(TaskField::Due, row));
    case ColumnKind::Time:
        return ShortDueTimeText(view.Cell(TaskField::Due, row));
    default: {
        // ColumnKind::None has no field and gives an empty text.
        const std::optional<TaskField> field = ColumnField(kind);
        return field ? view.Cell(*field, row) : QString();
    }
    }
}

int ViewColumnMap::ColumnOf(ColumnKind kind) const
{
    // Only the first `count` entries are searched, so asking for None gives -1 although the unused
    // entries hold it.
    for (int c = 0; c < count; ++c) {
        if (kinds[c] == kind)
            return c;
    }
    return -1;
}

bool ViewColumnMap::operator==(const ViewColumnMap& other) const
{
    // The whole array is compared, unused tail included, so entries beyond `count` must stay None
    // for equal layouts to compare equal.
    return count == other.count && std::equal(kinds, kinds + ColumnKindCount, other.kinds);
}

// Hidden slots leave no gap. With slots 2 and 4 visible and orders 5 and 3, list column 2 shows
// kind 5, column 3 shows kind 3, and the count is 4.
ViewColumnMap LoadColumnLayout(const SettingsStore& store)
{
    ViewColumnMap map;
    int next = FirstOptionalSlot;
    for (int slot = FirstOptionalSlot; slot <= LastOptionalSlot; ++slot) {
        if (!store.Read(keys::VisibleColumns, slot))
            continue;
        ++map.count;
        const int kind = store.Read(keys::ColumnsOrder, slot);
        // A kind that no optional slot can show counts as absent too.
        if (kind == OrderAbsent || kind < FirstOptionalSlot || kind > LastOptionalSlot) {
            // One unusable order discards all that was gathered so far and shows every column, the
            // hidden ones too.
            ViewColumnMap natural;
            for (int k = 0; k < ColumnKindCount; ++k)
                natural.kinds[k] = *ColumnKindFromNumber(k);
            natural.count = ColumnKindCount;
            return natural;
        }
        // The optional is dereferenced without a test, which the range check above makes possible.
        // `next` and `count` advance together, so the new entry is the last one counted.
        map.kinds[next++] = *ColumnKindFromNumber(kind);
    }
    return map;
}

QList<int> LoadColumnWidths(const SettingsStore& store, const ViewColumnMap& map)
{
    QList<int> widths;
    widths.reserve(map.count);
    // Column 0 is not read from the store, though SaveColumnWidths writes an entry for it.
    widths.append(CompletionColumnWidth);
    for (int c = 1; c < map.count; ++c) {
        const int minimum = ColumnMinimumWidth(map.kinds[c]);
        // Widths are stored by list position, not by kind. A stored 8 is raised to the minimum of
        // 15, which also stands in when nothing is stored.
        widths.append(std::max(store.Read(keys::ColumnWidths, c, minimum), minimum));
    }
    return widths;
}

void SaveColumnWidths(SettingsStore& store, const QList<int>& widths)
{
    // Entries past the end of `widths` are not touched, so widths stored for a longer layout
    // remain.
    for (int c = 0; c < widths.size(); ++c)
        store.Write(keys::ColumnWidths, c, widths[c]);
}

int CaptionFitWidth(ColumnKind kind, const HeaderMeasure& header)
{
    const QString caption = ColumnCaption(kind);
    // Zero means no demand: the caller takes the larger of this and the kind's minimum.
    if (!header.boldCaption || caption.isEmpty())
        return 0;
    // With a caption of 40 and a digit of 6, the cell needs 58 with marks (40 + 5 + 6 + 7) and 46
    // without.
    const int captionWidth = header.boldCaption(caption);
    if (!header.sortMarks)
        return captionWidth + 6;  // three pixels either side, as the header draws it
    // The fit of a marked cell (FitMarkedCaption), with the widest level digit.
    return captionWidth + 5 + header.boldCaption(QStringLiteral("3")) + SortPictureWidth;
}

namespace {
// The view's rows in the order of the task table they were copied from. They share its
// storage, so visiting them in that order reads memory front to back; a sorted view's own
// order jumps about and costs a cache miss per row at large sizes. Counting sort on the
// origins (rows without one first).
std::vector<int> StorageOrder(const StringTable& view)
{
    const int rows = view.RowCount();
    // Small views stay in the cache whatever the order.
    constexpr int CachedRows = 16384;
    int top = -1;
    // The row count is part of the loop's condition, so a small view skips the scan, leaves `top`
    // at -1 and gets its own order below.
    for (int r = 0; rows >= CachedRows && r < rows; ++r)
        top = std::max(top, view.Origin(r));
    std::vector<int> order(static_cast<size_t>(rows));
    // Also gives up when the origins are spread too thinly, as the bucket table would outgrow the
    // rows: 20000 rows allow origins up to 81024.
    if (top < 0 || top > 4 * rows + 1024) {
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    // Bucket 0 holds the rows without an origin (-1), bucket o + 1 those of origin o.
    auto bucket = [&view](int r) {
        const int b = view.Origin(r) + 1;
        return size_t(b);
    };
    // Buckets run from 0 to top + 1 and each is counted one place further on, so the last index is
    // top + 2.
    std::vector<int> start(size_t(top) + 3, 0);
    for (int r = 0; r < rows; ++r)
        ++start[bucket(r) + 1];
    // Turns the counts into the position where each bucket starts. Origins 2, 0, -1, 0 give the
    // starts 0, 1, 3, 3 and the order of rows 2, 1, 3, 0.
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    // Each placement moves its bucket's start on by one, so rows of the same origin keep the order
    // they have in the view.
    for (int r = 0; r < rows; ++r)
        order[size_t(start[bucket(r)]++)] = r;
    return order;
}
}  // namespace

QList<int> AutosizeColumnWidths(const StringTable& view, const ViewColumnMap& map, int dueTextWidth,
                                int timeTextWidth, const TextMeasure& measure, int availableWidth,
                                const HeaderMeasure& header)
{
    // Widest text of each measured field over the view, in one pass over the rows, each
    // distinct text measured once: projects, priorities and assignees repeat a lot, and in a
    // sorted list mostly in runs.
    const int padding = (measure ? measure(QStringLiteral("x")) : 0) + 1;
    // The completion and name columns and the two due columns are left out: their widths come from
    // "100%", the space left over and the widths passed in.
    std::vector<TaskField> fields;
    for (int c = 1; c < map.count; ++c) {
        const ColumnKind kind = map.kinds[c];
        const std::optional<TaskField> field = ColumnField(kind);
        if (field && kind != ColumnKind::TaskName && kind != ColumnKind::DueDate &&
            kind != ColumnKind::Time)
            fields.push_back(*field);
    }
    struct Widest {
        QHash<QByteArrayView, int> seen;  // views of the stored cells, valid while measuring
        QByteArrayView last;
        // -1 means that no cell was seen yet. Without it an empty first cell would equal the empty
        // `last` and pass for measured.
        int lastWidth = -1;
        int widest = 0;
    };
    std::vector<Widest> widest(fields.size());
    const std::vector<int> order =
        measure && !fields.empty() ? StorageOrder(view) : std::vector<int>();
    // Only the maximum is kept, so the order of the visit changes the speed and not the result.
    // Without a measure the order is empty and nothing is read.
    for (const int r : order) {
        for (size_t f = 0; f < fields.size(); ++f) {
            Widest& w = widest[f];
            const QUtf8StringView cell = view.CellView(fields[f], r);
            const QByteArrayView text(cell.data(), cell.size());
            if (w.lastWidth >= 0 && text == w.last)
                continue;
            auto it = w.seen.constFind(text);
            if (it == w.seen.cend())
                it = w.seen.insert(text, measure(DecodeStoredText(cell)));
            w.last = text;
            w.lastWidth = *it;
            w.widest = std::max(w.widest, *it);
        }
    }
    // Without a measure the answer is 0, which leaves the column to its minimum or caption.
    // Otherwise a widest text of 80 and an "x" of 6 give 87.
    auto widestOf = [&](std::optional<TaskField> field) {
        if (!measure)
            return 0;
        const auto at = std::find(fields.begin(), fields.end(), field);
        return at == fields.end() ? padding : widest[size_t(at - fields.begin())].widest + padding;
    };

    QList<int> widths(map.count, 0);
    int sum = 0;
    for (int c = 0; c < map.count; ++c) {
        const ColumnKind kind = map.kinds[c];
        // The name column has to wait until the sum of the others is known.
        if (kind == ColumnKind::TaskName || !IsColumnKind(kind))
            continue;
        int width;
        const int least = std::max(ColumnMinimumWidth(kind), CaptionFitWidth(kind, header));
        if (c == 0)
            width = CompletionColumnWidthFor(measure);
        else if (kind == ColumnKind::DueDate)
            width = std::max(dueTextWidth, least);
        else if (kind == ColumnKind::Time)
            width = std::max(timeTextWidth, least);
        else
            width = std::max(widestOf(ColumnField(kind)), least);
        widths[c] = width;
        sum += width;
    }
    const int nameColumn = map.ColumnOf(ColumnKind::TaskName);
    if (nameColumn >= 0) {
        // With 400 available and 250 taken the name gets 150; with 200 available the remainder of
        // -50 becomes the minimum of 15, and the columns are then wider together than the space.
        widths[nameColumn] =
            std::max(availableWidth - sum, ColumnMinimumWidth(ColumnKind::TaskName));
    }
    return widths;
}

bool IsFilteredColumn(const FilterState& filter, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Project:
        return !filter.ProjectFilter.IsEmpty();
    case ColumnKind::Assign:
        return !filter.AssigneeFilter.IsEmpty();
    // Only the due date column answers for the deadline filter; the time column, which shows the
    // same field, falls to the default.
    case ColumnKind::DueDate:
        return filter.DeadlineLimit != AllDates;
    default:
        return false;
    }
}

SortMark HeaderSortMark(const SortState& sort, bool displaySortMarks, ColumnKind kind)
{
    SortMark mark;
    // None is refused here, or it would match a sort key that is None as well.
    if (!displaySortMarks || !IsColumnKind(kind))
        return mark;
    if (sort.AdvancedSort) {
        for (int level = 0; level < 3; ++level) {
            // The first level that sorts by this kind wins. With the due date as second key its
            // header shows level 2 and that level's direction.
            if (sort.Keys[level] == kind) {
                mark.shown = true;
                mark.level = level + 1;
                mark.ascending = sort.Ascending[level];
                break;
            }
        }
        // Returns even without a match: while the three-level sort is on, the header-click column
        // gets no mark.
        return mark;
    }
    if (sort.SortColumn == kind) {
        mark.shown = true;
        mark.ascending = sort.SortAscending;
    }
    return mark;
}

CaptionFit FitMarkedCaption(int cellWidth, int captionWidth, int digitWidth, int pictureWidth,
                            int ellipsisWidth)
{
    // The sum must stay the one CaptionFitWidth uses, or an autosized column could still cut its
    // caption. With a caption of 40, a digit of 6, a picture of 7 and an ellipsis of 9, the
    // caption is whole from 58 pixels, cut from 27 to 57, and gone below that.
    if (captionWidth + 5 + digitWidth + pictureWidth <= cellWidth)
        return CaptionFit::Whole;
    if (pictureWidth + 5 + digitWidth + ellipsisWidth <= cellWidth)
        return CaptionFit::CutWithEllipsis;
    return CaptionFit::MarksOnly;
}
