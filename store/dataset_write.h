#pragma once

#include <QList>
#include <QString>

#include <functional>

class Workspace;

// How a command writes data files of the open dataset. The program and the command line
// write through their dataset session, which makes sure it holds the lock; none calls the files'
// save functions directly. The files of `saves` are written as one change, all of them or none
// (after a crash too). False with the reason in `error`.
using SaveFunction = bool (*)(Workspace&, QString*);
using SaveFunctions = QList<SaveFunction>;
using DatasetWrite = std::function<bool(const SaveFunctions& saves, QString* error)>;

// Through `write` when given, else straight to the files (SaveTogether).
bool WriteDataFiles(Workspace& ws, const DatasetWrite& write, const SaveFunctions& saves,
                    QString* error);
inline bool WriteDataFile(Workspace& ws, const DatasetWrite& write, SaveFunction save,
                          QString* error)
{
    return WriteDataFiles(ws, write, {save}, error);
}
