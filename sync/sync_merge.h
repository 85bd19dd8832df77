#pragma once

#include "store/task_fields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class StringTable;

// A task changed on both sides, merged field by field.
struct TaskMerge {
    QStringList cells;
    int conflicts = 0;  // fields changed on both sides to different values
};

// How the copies given to MergeTask read.
enum class MergeForms {
    Server,  // `remote` as read from the server: compared with what the others read as there
    Table,   // every copy as the task table holds it
};

// Merges the local and the remote copy of a task against the cells both had last (`base`; none
// when there is no agreement: every difference is then a conflict). A field changed on one side
// takes that side's value; changed on both to different values, the later change wins and the
// other value is kept at the end of the notes under a line that says so.
TaskMerge MergeTask(const QStringList* base, const QStringList& local, const QDateTime& localTime,
                    const QStringList& remote, const QDateTime& remoteTime,
                    MergeForms forms = MergeForms::Server);

// The notes line that tells which value of a field was not kept, and that value.
QString ConflictNote(TaskField field, const QString& value, bool fromServer, const QDateTime& when);

// What a sync changes in the task table, by UID, so that it applies to the table as it is when
// the sync ends (the user may have gone on editing meanwhile), not to the copy the sync read.
struct SyncChanges {
    struct Update {
        QStringList before;  // the task as the sync read it
        QStringList after;
    };
    QList<QStringList> added;
    QList<Update> updated;
    QList<QStringList> deleted;  // the tasks as the sync read them

    bool IsEmpty() const { return added.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

struct SyncApplied {
    int added = 0;
    int updated = 0;
    int deleted = 0;
    int kept = 0;  // tasks changed meanwhile: merged, or not deleted
    int conflicts = 0;
    bool Any() const { return added + updated + deleted > 0; }
};

// Applies the changes to `tasks`. A task changed since the sync read it keeps that change: an
// update is merged into it field by field (where both changed a field, the edit made during the
// sync wins and the sync's value goes into the notes), a deletion leaves it, and an update of a
// task deleted meanwhile brings it back. New tasks go to the top of the table.
SyncApplied ApplySyncChanges(StringTable& tasks, const SyncChanges& changes, const QDateTime& now);
