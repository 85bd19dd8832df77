#pragma once

#include <QList>
#include <QString>

class SettingsStore;

// The rules of the options dialog that need no widget.

// One entry of the column list: an optional column kind (2 to 6, -1 for none) and whether it is
// shown.
struct ColumnListItem {
    int kind;
    bool visible;
    bool operator==(const ColumnListItem&) const = default;
};
// The five optional columns in their natural order, all shown.
QList<ColumnListItem> ResetColumnList();
// From "ColumnsOrder" and "VisibleColumns" 2 to 6; without a stored order (or with a kind no
// optional slot shows) the natural order.
QList<ColumnListItem> LoadColumnList(const SettingsStore& store);
// Position p into "ColumnsOrder" and "VisibleColumns" p + 2.
void SaveColumnList(SettingsStore& store, const QList<ColumnListItem>& list);

// The font line of the Display page: " Name, 8 pt, bold, italic" in the current language.
QString FontDescription(const QString& name, int pointSize, bool bold, bool italic);
// The stored "Height" of a font of that size (pixels at 96 per inch, negative).
int FontHeightForSize(int pointSize);

// "Defaults" / "Due date": 0 today, 1 today plus some days, 2 none; any other value is none.
enum class DueDateChoice { Today = 0, DaysLater = 1, None = 2 };
DueDateChoice ReadDueDateChoice(const SettingsStore& store);
