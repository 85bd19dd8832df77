/*
 * Converts between stored settings and the values the options pages show: the column list, the
 * font line and height, and the due date choice. Stored values outside the known range fall back
 * to a default instead of being passed on.
 */
#include "preferences/option_rules.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "tasklist/column_layout.h"

#include <cmath>

namespace {
// These bounds serve both as column kinds and as slot numbers in the settings, so the kinds
// between them must stay contiguous.
constexpr int FirstOptional = KindNumber(ColumnKind::DueDate);
constexpr int LastOptional = KindNumber(ColumnKind::Time);
}  // namespace

QList<ColumnListItem> ResetColumnList()
{
    QList<ColumnListItem> list;
    for (int kind = FirstOptional; kind <= LastOptional; ++kind)
        list.append({kind, true});
    return list;
}

QList<ColumnListItem> LoadColumnList(const SettingsStore& store)
{
    QList<ColumnListItem> list;
    for (int slot = FirstOptional; slot <= LastOptional; ++slot) {
        // One bad slot discards the whole stored order, including the entries already read.
        const int kind = store.Read(keys::ColumnsOrder, slot);
        // As the list itself reads it: a kind no optional slot shows means no stored order.
        if (kind < FirstOptional || kind > LastOptional)
            return ResetColumnList();
        // Visibility is stored by position, not by kind: slot 4 holds the flag of whichever column
        // stands third.
        list.append({kind, store.Read(keys::VisibleColumns, slot)});
    }
    return list;
}

void SaveColumnList(SettingsStore& store, const QList<ColumnListItem>& list)
{
    SettingsBatch batch(store);
    for (int p = 0; p < list.size(); ++p) {
        // The first optional slot is 2, so the entry at p = 2 goes to slot 4.
        store.Write(keys::VisibleColumns, p + FirstOptional, list[p].visible);
        store.Write(keys::ColumnsOrder, p + FirstOptional, list[p].kind);
    }
}

QString FontDescription(const QString& name, int pointSize, bool bold, bool italic)
{
    QString text = u' ' + name + QStringLiteral(", ") + QString::number(pointSize) +
                   MessageText(msg::FontPoints);
    if (bold)
        text += MessageText(msg::FontBold);
    if (italic)
        text += MessageText(msg::FontItalic);
    return text;
}

int FontHeightForSize(int pointSize)
{
    // A size of 8 gives 10.67, rounded to 11 and stored as -11.
    return -int(std::lround(pointSize * 96.0 / 72.0));
}

DueDateChoice ReadDueDateChoice(const SettingsStore& store)
{
    switch (store.Read(keys::DefaultDueDate)) {
    case 0:
        return DueDateChoice::Today;
    case 1:
        return DueDateChoice::DaysLater;
    default:
        return DueDateChoice::None;
    }
}
