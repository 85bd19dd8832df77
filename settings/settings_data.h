#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// A hash of a name that agrees with comparing names without regard to case.
size_t HashIgnoringCase(QStringView name, size_t seed) noexcept;

// The sections and values of the settings file in memory, in stored order. Section and value
// names are compared without regard to case and keep their first spelling. Loading, lookups
// and writing take linear time whatever the shape of the file: names and values are views
// into the loaded text, found through hash indexes.
class SettingsData {
public:
    // The text of a settings file: "[section]" lines and "name=value" lines below them, with
    // "\" escapes; other lines are skipped, bytes that are not UTF-8 become replacement
    // characters, a value before any section or below a broken header is dropped, and of two
    // values of one name the first is kept.
    static SettingsData Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    std::optional<QStringView> Find(QStringView section, QStringView name) const;
    // The value names of a section in stored order (empty when the section is absent).
    QStringList ValueNames(QStringView section) const;
    // The sections that hold at least one value.
    QStringList SectionNames() const;

    void Set(const QString& section, const QString& name, const QString& value);
    // Deletes the section with all its values and its subsections ("Filter\Project" of
    // "Filter").
    void Erase(const QString& section);
    void Delete(const QString& section, const QString& name);

private:
    struct Key {
        QStringView name;
        bool operator==(const Key& other) const
        {
            return name.compare(other.name, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const Key& key, size_t seed) noexcept
        {
            return HashIgnoringCase(key.name, seed);
        }
    };
    struct Entry {
        QStringView name;
        QStringView value;
    };
    struct Section {
        static constexpr qsizetype Small = 16;  // searched through rather than indexed
        QStringView name;
        QList<Entry> entries;
        QHash<Key, qsizetype> index;  // only beyond Small entries
        qsizetype Position(QStringView name) const;
        void Append(Entry entry);
        void Reindex();
    };

    const Section* FindSection(QStringView section) const;
    Section& ObtainSection(QStringView section);
    // A text that outlives this call: kept in `owned`, its view returned.
    QStringView Keep(const QString& text);
    void Reindex();

    QString text;          // the file as loaded
    QList<QString> owned;  // texts that are not in `text`: unescaped ones and those set since
    QList<Section> sections;
    QHash<Key, qsizetype> index;
};
