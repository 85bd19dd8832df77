#pragma once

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
void SortSingleColumn(StringTable& view, int kind, bool ascending);

// The three-level sort on up to three column kinds (-1 = none); nothing happens when the
// primary key is none. Rows equal on every key keep their order.
void SortThreeLevel(StringTable& view, const int keys[3], const bool ascending[3]);
