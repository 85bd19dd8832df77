#pragma once

#include <QCollator>
#include <QSet>
#include <QString>
#include <QStringList>

// A list of names kept sorted by the locale's collation, unique without regard to case:
// adding a name that differs from an entry only in case is ignored (the first spelling stays).
class NameList {
public:
    NameList();

    bool Add(const QString& name);     // false when a case-insensitive twin is present
    bool Remove(const QString& name);  // exact text
    void Clear();
    bool Contains(const QString& name) const;  // case-insensitive
    int IndexOf(const QString& name) const;    // exact text, -1 when absent
    int Count() const { return int(names.size()); }
    bool IsEmpty() const { return names.isEmpty(); }
    const QString& At(int index) const { return names.at(index); }
    const QStringList& Names() const { return names; }
    void Assign(const QStringList& entries);  // clears, then adds each entry in order

    bool operator==(const NameList& other) const { return names == other.names; }

private:
    static QString Folded(const QString& name) { return name.toCaseFolded(); }
    QStringList names;
    QSet<QString> folded;
    QCollator collator;
};
