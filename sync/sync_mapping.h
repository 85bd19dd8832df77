#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

class StringTable;

// Tasks as the to-dos of a CalDAV collection, on the one iCalendar mapping that export and
// import use: a task read back from the server is the task that was sent.

// The eleven fields of a task-table row, its UID included.
QStringList RowCells(const StringTable& tasks, int row);
// Cells as the sync state keeps them (UTF-8 joined by TAB, which no cell holds) and back.
QByteArray JoinCells(const QStringList& cells);
QStringList SplitCells(QByteArrayView text);
// Whether the row holds exactly the cells of `text`, without decoding the row.
bool RowHasCells(const StringTable& tasks, int row, QByteArrayView text);
// TextDigest of the row's cells as JoinCells gives them, without decoding the row.
quint64 RowDigest(const StringTable& tasks, int row);

// The task as it reads once the server holds it: an alarm lead in its largest unit, no alarm
// or rule without a due date, and so on. Two tasks are the same on the server when these agree.
QStringList ServerForm(const QStringList& cells);

// The to-do of a task, whole, as the program writes it.
QByteArray TodoText(const QStringList& cells, const QDateTime& now);
// The server's copy changed into the task property by property; the whole to-do when the
// copy cannot be changed that way (it holds no to-do of the task's UID).
QByteArray UpdatedTodoText(const QByteArray& server, const QStringList& cells,
                           const QDateTime& now);

// The member name of a task's to-do in the collection: the UID when it needs no escaping in an
// address, else a digest of it.
QString MemberName(const QString& uid);
