#pragma once

#include <optional>

// The kinds of list column; their numbers are the sort keys and the column settings.
enum class ColumnKind : int {
    None = -1,  // a sort level without a key, a column past the shown ones
    Completed = 0,
    TaskName = 1,
    DueDate = 2,
    Project = 3,
    Priority = 4,
    Assign = 5,
    Time = 6,
};
inline constexpr int ColumnKindCount = 7;

// A sort level without a key.
inline constexpr ColumnKind NoSortKey = ColumnKind::None;

// The number a kind is stored as in settings and files.
constexpr int KindNumber(ColumnKind kind)
{
    return static_cast<int>(kind);
}

constexpr bool IsColumnKind(ColumnKind kind)
{
    return KindNumber(kind) >= 0 && KindNumber(kind) < ColumnKindCount;
}

// The kind a stored number names; none for a number outside the kinds.
constexpr std::optional<ColumnKind> ColumnKindFromNumber(int number)
{
    if (number < 0 || number >= ColumnKindCount)
        return std::nullopt;
    return static_cast<ColumnKind>(number);
}

// The kind of a stored sort key; NoSortKey for a number outside the kinds.
constexpr ColumnKind SortKeyFromNumber(int number)
{
    return ColumnKindFromNumber(number).value_or(NoSortKey);
}
