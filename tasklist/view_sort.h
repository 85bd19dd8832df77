#pragma once

#include "store/column_kind.h"

#include <QLocale>
#include <QString>
#include <QStringView>

class StringTable;

// The text key of a sort: lower case by the user's locale.
QString TextSortKey(const QString& text, const QLocale& locale = QLocale());
// Keys compare ordinally (by character code, the shorter first when one begins the other),
// except that an empty key sorts after every other, whatever its first character: tasks
// without a project come after every named one. `equalHead` characters are known equal.
int CompareTextSortKeys(QStringView a, QStringView b, qsizetype equalHead = 0);

// The header-click sort on one column kind. Rows with equal keys keep their order.
void SortSingleColumn(StringTable& view, ColumnKind kind, bool ascending);

// The three-level sort on up to three column kinds (NoSortKey = none); nothing happens when the
// primary key is none. Rows equal on every key keep their order.
void SortThreeLevel(StringTable& view, const ColumnKind keys[3], const bool ascending[3]);

// The order the sorts above leave a view in that was filtered in reverse task-table order: by
// the keys of the sort in force, rows equal on every key by their origin, the greater first.
// For placing one row among rows already sorted.
class ViewRowOrder {
public:
    // The header-click sort when `threeLevel` is false, else the three-level sort.
    ViewRowOrder(bool threeLevel, ColumnKind column, bool columnAscending, const ColumnKind keys[3],
                 const bool ascending[3]);
    // <0 when row `a` of `ta` (origin `originA`) comes before row `b` of `tb`, >0 after it.
    int Compare(const StringTable& ta, int a, int originA, const StringTable& tb, int b,
                int originB) const;

private:
    struct Level {
        ColumnKind kind;
        bool ascending;
    };
    Level levels[3] = {};
    int levelCount = 0;
    bool wholeDays = false;
    QLocale locale;
};
