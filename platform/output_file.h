#pragma once

#include "platform/atomic_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files the user names for the program to write (a backup's files, an export, a report) and the
// program's own files outside a dataset. Such a path may lead through a shared folder where
// others can plant names, so a symbolic link on the way is followed only when the user running
// the program made it, or the owner of a folder no one else may write made it there (the rule
// the kernel applies to shared folders). Only a regular file is replaced.
struct OutputProblem {
    enum class Kind { None, System, ForeignLink, NotRegularFile };
    Kind kind = Kind::None;
    QString path;    // the link or the file refused
    QString reason;  // for System: the path and the system's own words
};

// Writes the file atomically (see WriteFileAtomically), leftovers of earlier writes of it gone.
// A copy of data is no more open than its source: a new file gets `sourceMode` less the umask,
// a rewritten one keeps its mode narrowed to `sourceMode`; -1 when there is no source.
bool WriteOutputFile(const QString& path, const QByteArray& data, int sourceMode,
                     OutputProblem* problem);
// The same with the contents made while they are written (see FileContent).
bool WriteOutputFile(const QString& path, const FileContent& content, int sourceMode,
                     OutputProblem* problem);
// Several such files as one change (see WriteFilesTogether, `journal` beside them): a set that
// belongs together is replaced whole or not at all. Nothing is written when one is refused.
struct OutputFile {
    QString path;
    QByteArray data;
    int sourceMode = -1;
    FileContent content = nullptr;  // when set, made while written instead of `data`
};
bool WriteOutputFiles(const QString& journal, const QList<OutputFile>& files,
                      OutputProblem* problem);
// Makes the missing folders of `folder`, under the same rule for links on the way.
bool MakeOutputFolder(const QString& folder, OutputProblem* problem);

// The strictest permission bits of those of these files that exist (links followed), as a copy
// of all of them may have; -1 when none exists.
int StrictestMode(const QStringList& paths);
