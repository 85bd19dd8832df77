/*
 * Merges two copies of a task field by field and applies the changes of a finished sync to the
 * task table. MergeTask compares each side with the base, picks a value for each field and hands
 * the values that lost to ConflictNote, whose text goes into the notes. ApplySyncChanges finds
 * rows by UID and calls MergeTask for an updated task that was edited meanwhile. It relies on row
 * numbers taken at its start, so it overwrites first, then deletes, and inserts last.
 */
#include "sync/sync_merge.h"

#include "alarms/alarm_actions.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "sync/sync_mapping.h"

#include <QHash>

namespace {
// The value of a cell as the user reads it in a conflict note, since cells hold codes and encoded
// text. A due time of midnight is left out, and an alarm unit out of range shows the cell as it
// is.
QString ValueText(TaskField field, const QString& cell)
{
    switch (field) {
    case TaskField::Due: {
        const double due = ParseDue(QStringView(cell));
        if (due == NoDueDate)
            return MessageText(msg::SyncNoDueDate);
        const QTime time = DayToTime(due);
        QString text = DayToDate(due).toString(Qt::ISODate);
        if (time.msecsSinceStartOfDay() != 0)
            text += u' ' + time.toString(QStringLiteral("HH:mm"));
        return text;
    }
    case TaskField::Alarm: {
        if (cell.isEmpty())
            return MessageText(msg::SyncNoAlarm);
        const AlarmCode code = ReadAlarmCode(cell);
        if (code.unit < 0 || code.unit > int(AlarmUnit::Weeks))
            return cell;
        // The messages for the alarm units must have consecutive ids in the order of AlarmUnit.
        return MessageText(msg::SyncAlarmMinutes + code.unit).arg(code.amount);
    }
    case TaskField::Recurrence:
        return RecurrenceName(ReadRecurrence(cell));
    case TaskField::Notes:
        return cell.isEmpty() ? MessageText(msg::SyncEmptyValue) : DecodeNotesText(cell);
    case TaskField::Completion:
        return cell + u'%';
    default:
        return cell.isEmpty() ? MessageText(msg::SyncEmptyValue) : cell;
    }
}

QString TimeText(const QDateTime& when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : QString();
}

// `notes` with `note` at its end, once: a merge made again after a sync that broke off finds
// it there already.
QString WithNote(const QString& cell, const QString& note)
{
    QString notes = DecodeNotesText(cell);
    if (notes.contains(note))
        return cell;
    if (!notes.isEmpty())
        notes += u'\n';
    return EncodeNotesText(notes + note);
}

// A value that lost a conflict: `fromServer` and `when` describe the losing side, not the one that
// was kept.
struct Lost {
    TaskField field;
    QString value;
    bool fromServer;
    QDateTime when;
};
}  // namespace

QString ConflictNote(TaskField field, const QString& value, bool fromServer, const QDateTime& when)
{
    QString side = MessageText(fromServer ? msg::SyncFromServer : msg::SyncFromHere);
    if (when.isValid())
        side += QStringLiteral(" (") + TimeText(when) + u')';
    // Field names are found by adding the column to the first id, so those messages must follow
    // the column order. One arg call fills both places, so a percent sign in the first text is not
    // taken for a place marker.
    return MessageText(msg::SyncConflictNote)
               .arg(MessageText(msg::SyncFieldCompletion + Col(field)), side) +
           u'\n' + ValueText(field, value);
}

// `local`, `remote` and a given `base` must hold at least the cells before Spare, which are read
// with at(). The UID in Spare is not merged: the local one stays.
TaskMerge MergeTask(const QStringList* base, const QStringList& local, const QDateTime& localTime,
                    const QStringList& remote, const QDateTime& remoteTime, MergeForms forms)
{
    const bool server = forms == MergeForms::Server;
    const QStringList baseThere = base && server ? ServerForm(*base) : QStringList();
    // `remote` went through the iCalendar form, so the base and the local copy are put in that
    // form before they are compared with it. Otherwise an alarm lead that came back in a larger
    // unit would look like a change.
    const QStringList localThere = server ? ServerForm(local) : local;
    // The later change wins; a change whose time is not known counts as the older one.
    const bool localWins =
        !remoteTime.isValid() || (localTime.isValid() && localTime >= remoteTime);
    TaskMerge merge;
    merge.cells = local;
    merge.cells.resize(TaskTableColumns);
    QList<Lost> lost;
    for (int f = 0; f < Col(TaskField::Spare); ++f) {
        const QString& l = local.at(f);
        const QString& r = remote.at(f);
        // The local side is compared with the base as the table holds both. With base A, local A
        // and remote B, the field becomes B; with local C instead it is a conflict, and the later
        // of B and C stays.
        const bool localChanged = !base || l != base->at(f);
        const bool remoteChanged = !base || r != (server ? baseThere : *base).at(f);
        // Also passes over a field that both sides changed to the same value, which is no
        // conflict.
        if (!remoteChanged || localThere.at(f) == r)
            continue;
        if (!localChanged) {
            merge.cells[f] = r;
            continue;
        }
        ++merge.conflicts;
        merge.cells[f] = localWins ? l : r;
        lost.append({static_cast<TaskField>(f), localWins ? r : l, localWins,
                     localWins ? remoteTime : localTime});
    }
    // Only after the loop, which may still replace the notes cell and would drop a line added
    // earlier. When the notes themselves conflict, the losing notes end up below the winning ones.
    for (const Lost& l : lost)
        merge.cells[Col(TaskField::Notes)] =
            WithNote(merge.cells[Col(TaskField::Notes)],
                     ConflictNote(l.field, l.value, l.fromServer, l.when));
    return merge;
}

SyncApplied ApplySyncChanges(StringTable& tasks, const SyncChanges& changes, const QDateTime& now)
{
    SyncApplied applied;
    QHash<QString, int> rows;
    // The first row with a UID stands for it; blank rows and later repeats are left out.
    for (int r = 0; r < tasks.RowCount(); ++r) {
        const QString uid = tasks.Cell(TaskField::Spare, r);
        if (!uid.isEmpty() && !IsBlankTaskRow(tasks, r) && !rows.contains(uid))
            rows.insert(uid, r);
    }
    auto same = [&tasks](int row, const QStringList& cells) {
        return RowHasCells(tasks, row, JoinCells(cells));
    };
    QList<QStringList> added;
    for (const SyncChanges::Update& u : changes.updated) {
        const int row = rows.value(u.after.value(Col(TaskField::Spare)), -1);
        if (row < 0) {
            // Deleted while the sync ran: a change from elsewhere is not dropped unseen.
            added.append(u.after);
            ++applied.kept;
            continue;
        }
        // Untouched since the sync read it, so the new cells can replace the row without a merge.
        if (same(row, u.before)) {
            tasks.SetRow(row, u.after);
            ++applied.updated;
            continue;
        }
        const QStringList current = RowCells(tasks, row);
        // The invalid remote time makes the local side win each conflict, whatever `now` is, and
        // leaves the time out of the note.
        const TaskMerge merge =
            MergeTask(&u.before, current, now, u.after, QDateTime(), MergeForms::Table);
        tasks.SetRow(row, merge.cells);
        ++applied.kept;
        applied.conflicts += merge.conflicts;
    }
    QList<int> gone;
    for (const QStringList& d : changes.deleted) {
        const int row = rows.value(d.value(Col(TaskField::Spare)), -1);
        if (row < 0)
            continue;
        // Only a row still equal to what the sync read is deleted; an edit made meanwhile keeps
        // it.
        if (same(row, d))
            gone.append(row);
        else
            ++applied.kept;
    }
    // Deleted from the bottom up, so that the numbers still to come stay right: with rows 2 and 5,
    // taking 2 first would move 5 to 4.
    std::sort(gone.begin(), gone.end());
    for (qsizetype i = gone.size() - 1; i >= 0; --i)
        tasks.DeleteRow(gone[i]);
    applied.deleted = int(gone.size());
    for (const QStringList& a : changes.added) {
        if (rows.contains(a.value(Col(TaskField::Spare))))
            continue;  // there already (imported meanwhile): the next sync pairs them
        added.append(a);
        ++applied.added;
    }
    // To the top, the first of them first.
    for (qsizetype i = added.size() - 1; i >= 0; --i) {
        tasks.InsertRow(0);
        tasks.SetRow(0, added[i]);
    }
    return applied;
}
