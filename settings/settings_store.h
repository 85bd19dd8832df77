#pragma once

#include "platform/file_identity.h"
#include "settings/key_types.h"
#include "settings/settings_data.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The per-user store of sections and named text values. Section and value names are compared
// without regard to case and keep their first spelling; "Filter\Project" is the subsection
// "Project" of "Filter". Every write is on disk before it returns, except inside a
// SettingsBatch, which writes once at its end. Every write reloads the file and writes it back
// under a lock shared with the other programs that write it (the command-line companion, a
// second window), so none of them loses another's values.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const QString& FilePath() const { return path; }

    QString ReadString(const QString& section, const QString& name, const QString& def) const;
    int ReadInteger(const QString& section, const QString& name, int def) const;
    bool ReadBool(const QString& section, const QString& name, bool def) const;
    bool HasValue(const QString& section, const QString& name) const;
    // The value names of a section in stored order (empty when the section is absent).
    QStringList ReadSection(const QString& section) const;
    QStringList SectionNames() const;

    bool WriteString(const QString& section, const QString& name, const QString& text);
    bool WriteInteger(const QString& section, const QString& name, int value);
    bool WriteBool(const QString& section, const QString& name, bool value);
    // Deletes the section with all its values and its subsections.
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& name);

    bool Read(const BoolKey& key) const { return ReadBool(S(key.section), S(key.name), key.def); }
    bool Read(const BoolKey& key, bool def) const
    {
        return ReadBool(S(key.section), S(key.name), def);
    }
    int Read(const IntKey& key) const { return ReadInteger(S(key.section), S(key.name), key.def); }
    int Read(const IntKey& key, int def) const
    {
        return ReadInteger(S(key.section), S(key.name), def);
    }
    QString Read(const StringKey& key) const;
    int Read(const ColorKey& key) const
    {
        return ReadInteger(S(key.section), S(key.name), key.def);
    }
    int Read(const StrictColorKey& key) const;
    int Read(const IndexedIntKey& key, int index) const { return Read(key, index, key.def); }
    int Read(const IndexedIntKey& key, int index, int def) const;
    bool Read(const IndexedBoolKey& key, int index) const { return Read(key, index, key.def); }
    bool Read(const IndexedBoolKey& key, int index, bool def) const;
    QStringList Read(const NameListKey& key) const { return ReadSection(S(key.section)); }

    bool Write(const BoolKey& key, bool v) { return WriteBool(S(key.section), S(key.name), v); }
    bool Write(const IntKey& key, int v) { return WriteInteger(S(key.section), S(key.name), v); }
    bool Write(const StringKey& key, const QString& v)
    {
        return WriteString(S(key.section), S(key.name), v);
    }
    bool Write(const ColorKey& key, int bgr)
    {
        return WriteString(S(key.section), S(key.name), FormatColor(bgr));
    }
    bool Write(const StrictColorKey& key, int bgr)
    {
        return WriteString(S(key.section), S(key.name), FormatColor(bgr));
    }
    bool Write(const IndexedIntKey& key, int index, int v);
    bool Write(const IndexedBoolKey& key, int index, bool v);
    // Erases the section, then writes one empty value per name, in list order.
    bool Write(const NameListKey& key, const QStringList& names);

    bool IsBatchOpen() const { return batchDepth > 0; }
    // The error of the last failed write to disk; empty after a successful one.
    const QString& LastError() const { return lastError; }

    // Reading rules of the stored texts.
    // Decimal, or "$" / "0x" followed by hexadecimal digits; blanks before it allowed.
    static bool ParseInteger(QStringView text, int& value);
    // "$" and nine uppercase hexadecimal digits of the $00BBGGRR value.
    static QString FormatColor(int bgr);

private:
    friend class SettingsBatch;
    using Change = std::function<void(SettingsData&)>;

    static QString S(const char* text) { return QString::fromUtf8(text); }
    std::optional<QStringView> Find(const QString& section, const QString& name) const;
    bool Apply(const Change& change);
    void BeginBatch() { ++batchDepth; }
    bool EndBatch();
    // Under the settings lock: the file as it is now, these changes, the file written.
    bool Commit(const QList<Change>& changes);
    bool Save();
    // False when the file exists but cannot be read (it must then not be overwritten).
    bool Load(QString* error = nullptr);
    // Holds the file as loaded (or as last written) open, so that its inode cannot be reused by
    // another file: an unchanged identity then means an unchanged file.
    void Pin(int fd);
    bool UnchangedOnDisk() const;

    QString path;
    SettingsData data;
    QList<Change> pending;
    int batchDepth = 0;
    QString lastError;
    int pinnedFd = -1;
    FileIdentity pinned;
};

// Groups writes: the store is written once when the last open batch ends.
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore& store)
        : store(store)
    {
        store.BeginBatch();
    }
    ~SettingsBatch() { store.EndBatch(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

private:
    SettingsStore& store;
};

// The first day of the week of calendars and date boxes ("Calendar" / "WeekStart", 0 Sunday to
// 6 Saturday); a stored value outside that range gives the default, Sunday.
Qt::DayOfWeek FirstDayOfWeek(const SettingsStore& store);
