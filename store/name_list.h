#pragma once

#include <QCollator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>

#include <string>
#include <string_view>
#include <unordered_set>

// A list of names kept sorted by the locale's collation, unique without regard to case:
// adding a name that differs from an entry only in case is ignored (the first spelling stays).
class NameList {
public:
    NameList();

    bool Add(const QString& name);     // false when a case-insensitive twin is present
    bool Remove(const QString& name);  // exact text
    void Clear();
    bool Contains(const QString& name) const;  // case-insensitive
    // The same for a stored cell; no allocation unless the cell has non-ASCII letters.
    bool Contains(QUtf8StringView name) const;
    int IndexOf(const QString& name) const;  // exact text, -1 when absent
    int Count() const { return int(names.size()); }
    bool IsEmpty() const { return names.isEmpty(); }
    const QString& At(int index) const { return names.at(index); }
    const QStringList& Names() const { return names; }
    void Assign(const QStringList& entries);  // clears, then adds each entry in order

    bool operator==(const NameList& other) const { return names == other.names; }

private:
    static QString Folded(const QString& name) { return name.toCaseFolded(); }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    QStringList names;
    QSet<QString> folded;
    // The folded names once more as UTF-8, for the cells of the task table.
    std::unordered_set<std::string, Hash, std::equal_to<>> foldedUtf8;
    QCollator collator;
};
