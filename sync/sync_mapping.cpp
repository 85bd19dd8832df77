/*
 * Turns task rows into cell lists, joined text and digests, and cell lists into the iCalendar
 * to-dos of the server and back. JoinCells sets the byte layout that SplitCells reads and that
 * RowHasCells and RowDigest must match without building it. ServerForm runs a task through the
 * same writer and reader, so that a rewriting by the format is not taken for a change.
 */
#include "sync/sync_mapping.h"

#include "exchange/icalendar.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "sync/sync_state.h"

#include <QCryptographicHash>
#include <QTimeZone>

#include <algorithm>

QStringList RowCells(const StringTable& tasks, int row)
{
    QStringList cells;
    cells.reserve(TaskTableColumns);
    for (int f = 0; f < TaskTableColumns; ++f)
        cells.append(tasks.Cell(f, row));
    return cells;
}

// A list that is too short gives empty cells, so the text has TaskTableColumns - 1 TABs whatever
// its length.
QByteArray JoinCells(const QStringList& cells)
{
    QByteArray text;
    for (int f = 0; f < TaskTableColumns; ++f) {
        if (f > 0)
            text += '\t';
        text += cells.value(f).toUtf8();
    }
    return text;
}

QStringList SplitCells(QByteArrayView text)
{
    QStringList cells;
    cells.reserve(TaskTableColumns);
    qsizetype from = 0;
    // Runs one step past the end to close the last cell, which no TAB follows: "a", TAB, "b" gives
    // two cells, and the resize below adds the empty ones.
    for (qsizetype i = 0; i <= text.size() && cells.size() < TaskTableColumns; ++i) {
        if (i == text.size() || text[i] == '\t') {
            cells.append(QString::fromUtf8(text.sliced(from, i - from)));
            from = i + 1;
        }
    }
    cells.resize(TaskTableColumns);
    return cells;
}

bool RowHasCells(const StringTable& tasks, int row, QByteArrayView text)
{
    qsizetype at = 0;
    for (int f = 0; f < TaskTableColumns; ++f) {
        const QUtf8StringView cell = tasks.CellView(f, row);
        const qsizetype end = at + cell.size();
        // The length and the TAB after the cell are checked before the bytes are compared, so
        // nothing is read past the end of `text`.
        if (end > text.size() ||
            (f + 1 < TaskTableColumns && (end >= text.size() || text[end] != '\t')))
            return false;
        if (!std::equal(cell.data(), cell.data() + cell.size(), text.data() + at))
            return false;
        at = end + 1;
    }
    // `at` was moved past a separator that the last cell does not have, hence the + 1; text left
    // over gives a smaller `at` and no match.
    return at == text.size() + 1;
}

quint64 RowDigest(const StringTable& tasks, int row)
{
    // A row stored with all its cells is their joined text already.
    if (tasks.CellCount(row) >= TaskTableColumns) {
        const QUtf8StringView first = tasks.CellView(0, row);
        const QUtf8StringView last = tasks.CellView(TaskField::Spare, row);
        return TextDigest(QByteArrayView(first.data(), last.data() + last.size()));
    }
    return TextDigest(JoinCells(RowCells(tasks, row)));
}

QStringList ServerForm(const QStringList& cells)
{
    // The stamps do not reach the cells: any moment gives the same.
    static const QDateTime stamp(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    CalendarTodo back = ReadTodoICalendar(TaskToICalendar(cells, stamp));
    if (!back.found)
        return cells;
    back.task.resize(TaskTableColumns);
    return back.task;
}

QByteArray TodoText(const QStringList& cells, const QDateTime& now)
{
    return TaskToICalendar(cells, now);
}

QByteArray UpdatedTodoText(const QByteArray& server, const QStringList& cells, const QDateTime& now)
{
    // An empty result means that the copy could not be updated, so the to-do is written whole.
    const QByteArray updated = UpdateTodoICalendar(server, cells, now);
    return updated.isEmpty() ? TaskToICalendar(cells, now) : updated;
}

QString MemberName(const QString& uid)
{
    const bool plain =
        !uid.isEmpty() && uid.size() <= 200 && std::all_of(uid.cbegin(), uid.cend(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        });
    // A leading dot also leads to the digest, as do an empty UID and one over 200 characters.
    // "a-1" gives "a-1.ics"; "a b" gives 40 hex digits and ".ics".
    if (plain && !uid.startsWith(u'.'))
        return uid + QStringLiteral(".ics");
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()) + QStringLiteral(".ics");
}
