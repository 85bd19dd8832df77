#pragma once

#include "store/column_kind.h"
#include "store/task_fields.h"
#include "tasklist/view_builder.h"

#include <QList>
#include <QString>

#include <optional>

class SettingsStore;
class StringTable;
struct FilterState;
struct SortState;

// The header caption of a column kind, in the active language.
QString ColumnCaption(ColumnKind kind);
// The narrowest a column of this kind may be; also its width when nothing is stored.
int ColumnMinimumWidth(ColumnKind kind);
// The task field a column kind shows (the due date and the time both show Due).
std::optional<TaskField> ColumnField(ColumnKind kind);

// The text a list cell of this kind shows for a view row: the completion as a percentage
// (nothing for 0 and for completed tasks, which show a check mark), the due date and time in
// the user's short formats, otherwise the task field as stored.
QString ViewCellText(const StringTable& view, int row, ColumnKind kind);

// The completion column keeps its width whatever the user drags: 22 pixels, or what "100%"
// needs in the list's font when that is more. A left-button release over it, or on the grid
// line right of it, runs the check command.
inline constexpr int CompletionColumnWidth = 22;
int CompletionColumnWidthFor(const TextMeasure& measure);

// For each list column, the kind it shows. Column 0 is always the completion column and
// column 1 the task name; the optional kinds follow in the order of "ColumnsOrder".
struct ViewColumnMap {
    ColumnKind kinds[ColumnKindCount] = {
        ColumnKind::Completed, ColumnKind::TaskName, ColumnKind::None, ColumnKind::None,
        ColumnKind::None,      ColumnKind::None,     ColumnKind::None};
    int count = 2;

    ColumnKind KindAt(int column) const
    {
        return column >= 0 && column < count ? kinds[column] : ColumnKind::None;
    }
    int ColumnOf(ColumnKind kind) const;  // -1 when the kind is not shown
    bool operator==(const ViewColumnMap& other) const;
};

// Builds the map from "VisibleColumns" and "ColumnsOrder". A visible slot without a stored
// order shows every kind in natural order.
ViewColumnMap LoadColumnLayout(const SettingsStore& store);

// The stored width of each list column ("Columns"), the kind's minimum when absent; column 0
// is always the completion width.
QList<int> LoadColumnWidths(const SettingsStore& store, const ViewColumnMap& map);
void SaveColumnWidths(SettingsStore& store, const QList<int>& widths);

// The width of the picture of a sort mark in the header.
inline constexpr int SortPictureWidth = 7;

// What the header needs to show its captions: their width in the header's font made bold (as
// while the list is filtered on the column), and whether sort marks are shown.
struct HeaderMeasure {
    TextMeasure boldCaption;  // none: captions are not fitted
    bool sortMarks = true;
};
// How wide a header cell of this kind must be to show its caption whole, with room for the
// level digit and the picture of a sort mark when marks are shown (a click may put one on any
// column).
int CaptionFitWidth(ColumnKind kind, const HeaderMeasure& header);

// Column widths fitted to the view's texts and the header's captions: each optional column as
// wide as its caption and its widest text (the due date and time widths come from the last
// rebuild), never below its minimum; the task name column takes what is left of
// `availableWidth`, down to its minimum.
QList<int> AutosizeColumnWidths(const StringTable& view, const ViewColumnMap& map, int dueTextWidth,
                                int timeTextWidth, const TextMeasure& measure, int availableWidth,
                                const HeaderMeasure& header = {});

// The header shows a column's caption bold while the list is filtered on it.
bool IsFilteredColumn(const FilterState& filter, ColumnKind kind);

// The sort mark a header cell of this kind carries.
struct SortMark {
    bool shown = false;
    bool ascending = true;
    int level = 0;  // 1..3 for the three-level sort, 0 for the header-click sort
};
SortMark HeaderSortMark(const SortState& sort, bool displaySortMarks, ColumnKind kind);

// How a marked header cell fits its caption before the level digit and the picture.
enum class CaptionFit { Whole, CutWithEllipsis, MarksOnly };
CaptionFit FitMarkedCaption(int cellWidth, int captionWidth, int digitWidth, int pictureWidth,
                            int ellipsisWidth);
