#pragma once

#include <QLocale>
#include <QString>

class StringTable;

// The text key of a sort: lower case by the user's locale, an empty text replaced by the
// character 251 so that empty values sort after ordinary text. Keys compare ordinally.
QString TextSortKey(const QString& text, const QLocale& locale = QLocale());

// The header-click sort: a quicksort on one column kind. Rows with equal keys end in the
// order this particular quicksort leaves them, as they always have.
void SortSingleColumn(StringTable& view, int kind, bool ascending);

// The three-level sort on up to three column kinds (-1 = none); nothing happens when the
// primary key is none. Rows equal on every key keep their order.
void SortThreeLevel(StringTable& view, const int keys[3], const bool ascending[3]);
