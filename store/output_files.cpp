#include "store/output_files.h"

#include "platform/output_file.h"
#include "platform/paths.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "store/data_files.h"
#include "store/workspace.h"

#include <QDir>

namespace {
bool Told(const OutputProblem& problem, QString* error)
{
    if (!error)
        return false;
    const QString path = QDir::toNativeSeparators(problem.path);
    switch (problem.kind) {
    case OutputProblem::Kind::ForeignLink:
        *error = MessageText(msg::LinkOfAnotherUser) + path;
        break;
    case OutputProblem::Kind::NotRegularFile:
        *error = MessageText(msg::NotARegularFile) + path;
        break;
    case OutputProblem::Kind::System:
    case OutputProblem::Kind::None:
        *error = problem.reason;
        break;
    }
    return false;
}
}  // namespace

bool WriteUserFile(const QString& path, const QByteArray& data, int sourceMode, QString* error)
{
    OutputProblem problem;
    return WriteOutputFile(path, data, sourceMode, &problem) || Told(problem, error);
}

bool WriteUserFile(const QString& path, const FileContent& content, int sourceMode, QString* error)
{
    OutputProblem problem;
    return WriteOutputFile(path, content, sourceMode, &problem) || Told(problem, error);
}

bool WriteUserFiles(const QString& folder, const QList<OutputFile>& files, QString* error)
{
    OutputProblem problem;
    return WriteOutputFiles(JoinPath(folder, QString::fromLatin1(ChangeJournal)), files,
                            &problem) ||
           Told(problem, error);
}

bool MakeUserFolder(const QString& folder, QString* error)
{
    OutputProblem problem;
    return MakeOutputFolder(folder, &problem) || Told(problem, error);
}

int DataFilesMode(const Workspace& ws, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append(JoinPath(ws.DataPath, name));
    return StrictestMode(paths);
}
