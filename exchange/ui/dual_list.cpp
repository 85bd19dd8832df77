/*
 * Moves entries between two list widgets and enables the buttons to match what the lists hold.
 * Each click takes the same path: entries leave one list for the other, the list they left gets
 * the focus and a selection, the buttons are set, and the signal goes out last, so its receivers
 * find both lists in their final state.
 */
#include "exchange/ui/dual_list.h"

#include <QAbstractButton>
#include <QListWidget>

DualList::DualList(const Parts& parts, QObject* parent)
    : QObject(parent)
    , parts(parts)
{
    // Entries given in any order stand sorted in the source list from the start.
    QList<QListWidgetItem*> items;
    // The list is emptied before it is refilled because Add finds a place by comparing with
    // entries already there, which must be in order.
    while (parts.source->count() > 0)
        items.append(parts.source->takeItem(0));
    for (QListWidgetItem* item : items)
        Add(parts.source, item);
    connect(parts.include, &QAbstractButton::clicked, this, &DualList::includeSelected);
    connect(parts.includeAll, &QAbstractButton::clicked, this, &DualList::includeAll);
    connect(parts.exclude, &QAbstractButton::clicked, this, &DualList::excludeSelected);
    connect(parts.excludeAll, &QAbstractButton::clicked, this, &DualList::excludeAll);
    SetButtons();
}

int DualList::GetFirstSelection(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            return i;
    }
    return -1;
}

// In the source an entry goes behind those that compare lower or equal: between Due and Project,
// Notes stops at Project and is inserted at 1.
void DualList::Add(QListWidget* to, QListWidgetItem* item)
{
    int at = to->count();
    if (to == parts.source) {
        at = 0;
        while (at < to->count() &&
               QString::localeAwareCompare(to->item(at)->text(), item->text()) <= 0)
            ++at;
    }
    item->setSelected(false);
    to->insertItem(at, item);
}

void DualList::MoveSelected(QListWidget* from, QListWidget* to)
{
    // Counts down because takeItem shifts the rows behind the one taken; rows still to be visited
    // keep their numbers.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (from->item(i)->isSelected())
            Add(to, from->takeItem(i));
    }
}

void DualList::MoveAll(QListWidget* from, QListWidget* to)
{
    while (from->count() > 0)
        Add(to, from->takeItem(0));
}

void DualList::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    // Is -1 for an empty list, which turns index 0 into -1, so no row is selected. When rows 3 and
    // 4 of five have moved away, index 3 becomes 2.
    const int last = list->count() - 1;
    if (index < 0)
        index = 0;
    else if (index > last)
        index = last;
    list->clearSelection();
    if (index >= 0)
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    SetButtons();
}

void DualList::SetButtons()
{
    const bool sourceHas = parts.source->count() > 0;
    const bool targetHas = parts.target->count() > 0;
    parts.include->setEnabled(sourceHas);
    parts.includeAll->setEnabled(sourceHas);
    parts.exclude->setEnabled(targetHas);
    parts.excludeAll->setEnabled(targetHas);
}

void DualList::includeSelected()
{
    // Must be read before the move, which takes the selected entries out of this list.
    const int index = GetFirstSelection(parts.source);
    MoveSelected(parts.source, parts.target);
    SetItem(parts.source, index);
    Q_EMIT Included();
}

void DualList::includeAll()
{
    MoveAll(parts.source, parts.target);
    SetItem(parts.source, 0);
    Q_EMIT Included();
}

void DualList::excludeSelected()
{
    const int index = GetFirstSelection(parts.target);
    MoveSelected(parts.target, parts.source);
    SetItem(parts.target, index);
    Q_EMIT Excluded(parts.target->count() == 0);
}

void DualList::excludeAll()
{
    MoveAll(parts.target, parts.source);
    SetItem(parts.target, 0);
    Q_EMIT ExcludedAll();
}
