#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

class StringTable;

// The alarms snoozed in one dataset. A snooze delays a task's reminder and leaves the task as it
// is, so it is not the user's data: it lives in the program data folder, one file per dataset.
// It holds while the task stays the same. A task is known by its UID (the spare field) with its
// due date and alarm, or, without a UID, by the cells that tell tasks apart: editing, checking,
// rolling over or deleting the task ends its snooze.
class SnoozedAlarms {
public:
    // alarm-state/<SHA-1 of the folder's canonical path>.tsv in the program data folder.
    static QString StateFile(const QString& datasetFolder);

    // The snoozes of the dataset in `datasetFolder`. None when its file is missing or cannot be
    // read: the alarms then ring at their own moments, which are earlier.
    void Load(const QString& datasetFolder);
    const QString& DatasetFolder() const { return folder; }
    // Written whole; the file goes when no snooze is left. False, with the reason in `error`,
    // when it could not be written; the snoozes in memory stay.
    bool Save(QString* error = nullptr) const;

    bool IsEmpty() const { return entries.isEmpty(); }
    qsizetype Count() const { return entries.size(); }
    // The local moment the row's alarm rings at instead of its own; invalid when not snoozed.
    QDateTime Find(const StringTable& tasks, int row) const;
    void Snooze(const StringTable& tasks, int row, const QDateTime& until);
    // True when the row had a snooze.
    bool Clear(const StringTable& tasks, int row);
    // Drops the snoozes that no row with an alarm holds any more; true when one was dropped.
    bool DropStale(const StringTable& tasks);

private:
    struct Entry {
        QString key;
        QString due;  // the Due cell, a quick test before the key is worked out
        QDateTime until;
    };
    qsizetype IndexOf(const StringTable& tasks, int row) const;
    void Rebuild();

    QString folder;
    QList<Entry> entries;  // a handful at most: a linear search is enough
    QSet<QString> dues;
};
