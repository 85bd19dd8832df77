/*
 * Makes task UIDs and hands them out. NewTaskUidFor asks the workspace whether tasks get one;
 * GiveTasksUids does not, so that decision is its caller's.
 */
#include "store/task_uid.h"

#include "store/string_table.h"
#include "store/task_fields.h"
#include "store/task_rows.h"
#include "store/workspace.h"

#include <QSet>
#include <QUuid>

QString NewTaskUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@tasklane");
}

QString NewTaskUidFor(const Workspace& ws)
{
    return ws.GiveTaskUids ? NewTaskUid() : QString();
}

QList<int> GiveTasksUids(StringTable& tasks)
{
    QList<int> given;
    QSet<QByteArrayView> seen;
    seen.reserve(tasks.RowCount());
    // The views stay valid while no row is written: the new UIDs are set after the pass.
    for (int r = 0; r < tasks.RowCount(); ++r) {
        // A UID left in a blank row does not count as taken.
        if (IsBlankTaskRow(tasks, r))
            continue;
        const QUtf8StringView uid = tasks.CellView(TaskField::Spare, r);
        // The first holder of a UID keeps it: with a, none, a in rows 0 to 2, `given` becomes 1
        // and 2.
        if (!uid.isEmpty() && !seen.contains(QByteArrayView(uid.data(), uid.size()))) {
            seen.insert(QByteArrayView(uid.data(), uid.size()));
            continue;
        }
        given.append(r);
    }
    for (int r : given)
        tasks.SetCell(TaskField::Spare, r, NewTaskUid());
    return given;
}
