/*
 * Keeps a sorted list of names beside two sets of their case-folded keys, one as QString and one
 * as UTF-8. Add, Remove and Clear change all three together, since the lookups rely on the sets
 * alone.
 */
#include "store/name_list.h"

#include "store/string_table.h"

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
    // upper_bound puts a name after entries that collate as equal to it.
    auto pos = std::upper_bound(
        names.begin(), names.end(), name,
        [this](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    names.insert(pos, name);
    folded.insert(key);
    foldedUtf8.insert(key.toStdString());
    return true;
}

bool NameList::Remove(const QString& name)
{
    // With "Anna" stored, removing "anna" finds nothing and leaves the sets alone.
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    const QString key = Folded(name);
    folded.remove(key);
    foldedUtf8.erase(key.toStdString());
    names.removeAt(i);
    return true;
}

void NameList::Clear()
{
    names.clear();
    folded.clear();
    foldedUtf8.clear();
}

bool NameList::Contains(const QString& name) const
{
    return folded.contains(Folded(name));
}

bool NameList::Contains(QUtf8StringView name) const
{
    // ASCII folds to ASCII lower case; anything else takes the full folding.
    char lowered[128];
    if (name.size() <= qsizetype(sizeof lowered)) {
        bool ascii = true;
        for (qsizetype i = 0; i < name.size() && ascii; ++i) {
            // The loop stops at the first non-ASCII byte; the half-filled buffer is then ignored
            // and the full folding decides.
            const char c = name.data()[i];
            ascii = static_cast<unsigned char>(c) < 0x80;
            lowered[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
        }
        // The transparent hash lets the view be looked up without building a std::string.
        if (ascii)
            return foldedUtf8.find(std::string_view(lowered, size_t(name.size()))) !=
                   foldedUtf8.end();
    }
    return Contains(DecodeStoredText(name));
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
