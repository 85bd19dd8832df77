/*
 * Remembers until when tasks are snoozed, and keeps that in one small text file per dataset. Load
 * fills the entries for a folder, and Save writes to the file of that same folder. Snooze, Clear
 * and DropStale change only memory, so their effect lasts beyond the object only after a Save.
 * Entries are found through a hash of the task's cells rather than a row number, so they survive
 * rows moving. The set of Due cells mirrors the entries and spares most rows the hashing.
 */
#include "alarms/snoozed_alarms.h"

#include "alarms/alarm_scan.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "store/string_table.h"
#include "store/task_fields.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {
const char* const StateFolder = "alarm-state";

// With a UID the task is that UID; the due date and alarm are part of the key all the same, so
// that a task moved on (edited, rolled over) is no longer snoozed.
constexpr TaskField UidFields[] = {TaskField::Spare, TaskField::Due, TaskField::Alarm};
// Without one, the cells that tell tasks apart; the notes are left out, the notes box may store
// into the task at any time.
constexpr TaskField CellFields[] = {
    TaskField::Completion, TaskField::TaskName, TaskField::Due,
    TaskField::Project,    TaskField::Priority, TaskField::Attachment,
    TaskField::Assignee,   TaskField::Alarm,    TaskField::Recurrence};

// The kind letter goes in first, so a UID key and a cell key never hash the same input. The TABs
// make "ab", "c" differ from "a", "bc". These keys are stored in the file: changing the letters,
// the fields or their order orphans the saved snoozes.
template <std::size_t N>
QString Fingerprint(char kind, const StringTable& tasks, int row, const TaskField (&fields)[N])
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(&kind, 1));
    for (const TaskField field : fields) {
        // Cells hold no TAB, so it keeps them apart.
        hash.addData(tasks.Cell(field, row).toUtf8());
        hash.addData("\t");
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString TaskKey(const StringTable& tasks, int row)
{
    // Rows without a UID whose compared cells are all equal share one key, and so share one
    // snooze.
    if (!tasks.Cell(TaskField::Spare, row).isEmpty())
        return Fingerprint('u', tasks, row, UidFields);
    return Fingerprint('c', tasks, row, CellFields);
}

QString CanonicalFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a folder that does not exist; the cleaned absolute path then
    // stands in, with symbolic links left unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool MakeStateFolder(const QString& path, QString* error)
{
    // mkdir makes one level only, so the parent comes first. EEXIST is also what a plain file of
    // that name gives, hence the isDir test.
    if (MakeProgramDataFolder() &&
        (::mkdir(QFile::encodeName(path).constData(), 0777) == 0 || errno == EEXIST) &&
        QFileInfo(path).isDir())
        return true;
    if (error)
        *error =
            ErrnoText(path, QFileInfo::exists(path) && !QFileInfo(path).isDir() ? ENOTDIR : errno);
    return false;
}
}  // namespace

QString SnoozedAlarms::StateFile(const QString& datasetFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(CanonicalFolder(datasetFolder).toUtf8(), QCryptographicHash::Sha1);
    return JoinPath(JoinPath(ProgramDataFolder(), QString::fromLatin1(StateFolder)),
                    QString::fromLatin1(hash.toHex()) + QStringLiteral(".tsv"));
}

void SnoozedAlarms::Load(const QString& datasetFolder)
{
    folder = datasetFolder;
    // Emptied before reading, so a failed read cannot leave another dataset's snoozes behind.
    entries.clear();
    QByteArray data;
    if (!folder.isEmpty() && ReadWholeFile(StateFile(folder), data)) {
        // A line: the task's key, its Due cell and the snoozed moment in UTC.
        for (const QByteArray& line : data.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split('\t');
            // This also skips the empty piece after the last line end. An empty Due cell still
            // gives three parts, because trimming touches only the ends of the line.
            if (parts.size() != 3)
                continue;
            const QDateTime until =
                QDateTime::fromString(QString::fromLatin1(parts[2]), Qt::ISODateWithMs);
            if (parts[0].isEmpty() || !until.isValid())
                continue;
            entries.append(
                {QString::fromLatin1(parts[0]), QString::fromUtf8(parts[1]), until.toLocalTime()});
        }
    }
    Rebuild();
}

bool SnoozedAlarms::Save(QString* error) const
{
    // Without a dataset folder there is no file to write, which counts as success.
    if (folder.isEmpty())
        return true;
    const QString path = StateFile(folder);
    if (entries.isEmpty()) {
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = ErrnoText(path, errno);
        return false;
    }
    QByteArray data;
    for (const Entry& e : entries) {
        data += e.key.toLatin1() + '\t' + e.due.toUtf8() + '\t' +
                e.until.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    }
    return MakeStateFolder(QFileInfo(path).path(), error) && WriteFileAtomically(path, data, error);
}

qsizetype SnoozedAlarms::IndexOf(const StringTable& tasks, int row) const
{
    // Both kinds of key include the Due cell, so a row whose Due is not in the set cannot match
    // and needs no hash. This matters because the alarm scan asks for every row that has an alarm.
    if (entries.isEmpty() || row < 0 || row >= tasks.RowCount() ||
        !dues.contains(tasks.Cell(TaskField::Due, row)))
        return -1;
    const QString key = TaskKey(tasks, row);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key)
            return i;
    }
    return -1;
}

QDateTime SnoozedAlarms::Find(const StringTable& tasks, int row) const
{
    const qsizetype i = IndexOf(tasks, row);
    return i < 0 ? QDateTime() : entries[i].until;
}

void SnoozedAlarms::Snooze(const StringTable& tasks, int row, const QDateTime& until)
{
    if (row < 0 || row >= tasks.RowCount() || !until.isValid())
        return;
    const qsizetype i = IndexOf(tasks, row);
    // Replacing the moment keeps one entry per key. The Due cell is part of the matched key, so
    // the set needs no rebuild.
    if (i >= 0) {
        entries[i].until = until.toLocalTime();
        return;
    }
    entries.append({TaskKey(tasks, row), tasks.Cell(TaskField::Due, row), until.toLocalTime()});
    Rebuild();
}

bool SnoozedAlarms::Clear(const StringTable& tasks, int row)
{
    const qsizetype i = IndexOf(tasks, row);
    if (i < 0)
        return false;
    entries.removeAt(i);
    // Another entry may have the same Due cell, so the set is built anew instead of taking this
    // one out.
    Rebuild();
    return true;
}

bool SnoozedAlarms::DropStale(const StringTable& tasks)
{
    if (entries.isEmpty())
        return false;
    QSet<QString> held;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        // A UID key does not cover the completion, so a task checked off keeps its key; it is the
        // missing alarm moment that lets its snooze go.
        if (dues.contains(tasks.Cell(TaskField::Due, r)) && RowAlarmMoment(tasks, r))
            held.insert(TaskKey(tasks, r));
    }
    const qsizetype before = entries.size();
    entries.removeIf([&held](const Entry& e) { return !held.contains(e.key); });
    if (entries.size() == before)
        return false;
    Rebuild();
    return true;
}

// Needed after entries are added or removed: IndexOf would overlook a snooze whose Due cell is
// missing here.
void SnoozedAlarms::Rebuild()
{
    dues.clear();
    for (const Entry& e : entries)
        dues.insert(e.due);
}
