#pragma once

#include <QList>
#include <QString>

class StringTable;
class Workspace;

// A task's identity for sync and export is a UID in its spare field, made once and then kept
// by every command. Tasks of a dataset without a sync account keep the field as it is (empty
// when added), so files and outputs stay as they were.

// A new UID: a random UUID with "@tasklane" after it.
QString NewTaskUid();
// The UID a task added now gets: a new one when the dataset has a sync account, else none.
QString NewTaskUidFor(const Workspace& ws);
// Gives every task of the table without a UID a new one, and so every task whose UID a task
// above it has already (a copy restored or imported twice). The rows that got one.
QList<int> GiveTasksUids(StringTable& tasks);
