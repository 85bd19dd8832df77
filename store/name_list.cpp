/*
 * Keeps a sorted list for order and positions beside a set of case-folded names for quick twin
 * tests; Add, Remove and Clear must change both together.
 */
#include "store/name_list.h"

#include <algorithm>

NameList::NameList()
{
    collator.setCaseSensitivity(Qt::CaseInsensitive);
}

bool NameList::Add(const QString& name)
{
    const QString key = Folded(name);
    if (folded.contains(key))
        return false;
    // Finds the place behind entries that collate as equal, so the list stays sorted without a new
    // sort.
    auto pos = std::upper_bound(
        names.begin(), names.end(), name,
        [this](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    names.insert(pos, name);
    folded.insert(key);
    return true;
}

bool NameList::Remove(const QString& name)
{
    // With Home stored, home is contained but not removed.
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    folded.remove(Folded(name));
    names.removeAt(i);
    return true;
}

void NameList::Clear()
{
    names.clear();
    folded.clear();
}

bool NameList::Contains(const QString& name) const
{
    return folded.contains(Folded(name));
}

int NameList::IndexOf(const QString& name) const
{
    return int(names.indexOf(name));
}

void NameList::Assign(const QStringList& entries)
{
    Clear();
    for (const QString& e : entries)
        Add(e);
}
