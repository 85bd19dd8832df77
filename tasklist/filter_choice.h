#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SettingsStore;

// What the filter dialog hands back on OK.
struct FilterChoice {
    bool projectDontCare = false;
    QStringList checkedProjects;
    bool assigneeDontCare = false;
    QStringList checkedAssignees;
    int deadline = 0;

    bool operator==(const FilterChoice&) const = default;
};

// The filter dialog's mask rule: both texts lower-cased by the user's locale; with a "*" only
// the part before the first "*" counts and must begin the item, otherwise the whole texts must
// be equal.
bool MatchesFilterMask(const QString& item, const QString& mask);
// Which items a mask checks; empty (nothing to change) when the mask or the list is empty.
QList<bool> CheckedByMask(const QStringList& items, const QString& mask);

// The dialog shows what it showed last time: its choices are kept in its placement record.
// The check marks are kept as the checked names joined by TAB, which no name can hold.
FilterChoice LoadFilterDialogState(const SettingsStore& store);
void SaveFilterDialogState(SettingsStore& store, const FilterChoice& choice);
