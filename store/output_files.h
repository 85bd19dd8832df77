#pragma once

#include "platform/output_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Workspace;

// The files the user names for the program to write (a backup's files, an export, a report)
// and the program's own files outside a dataset, under the rules of WriteOutputFile: links of
// others in shared folders not followed, only regular files replaced, a copy no more open than
// its source (`sourceMode`, -1 for none). A refusal or failure is told in `error` in the
// program's words, with the path.
bool WriteUserFile(const QString& path, const QByteArray& data, int sourceMode, QString* error);
// The same with the contents made while they are written (see FileContent).
bool WriteUserFile(const QString& path, const FileContent& content, int sourceMode, QString* error);
// Files that belong together (a backup set) written as one change, the journal in `folder`
// (see FinishInterruptedWork).
bool WriteUserFiles(const QString& folder, const QList<OutputFile>& files, QString* error);
// Why the file the user named takes no export or report: it is a file of a dataset (a data file,
// the lock or the journal) of the open dataset, of one in the database manager's list or of a
// folder holding a lock file, also when named through a link or by another name; empty when it
// may be written.
QString DatasetFileProblem(const Workspace& ws, const QString& path);
// Makes the missing folders of a folder the user named, under the same rules.
bool MakeUserFolder(const QString& folder, QString* error);

// The mode a copy of these data files of the active dataset may have: the strictest of theirs;
// -1 when none of them exists.
int DataFilesMode(const Workspace& ws, const QStringList& names);
