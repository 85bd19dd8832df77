/*
 * Writes files and folders at places the user names, leaving the work to the platform's output
 * functions and turning a refusal into a text for the user. Each writing call hands over an
 * OutputProblem, which Told reads only after a failure. DatasetFileProblem writes nothing: it is
 * the check that keeps an export or report from landing on a dataset's own files, first by name
 * along the links, then by file identity.
 */
#include "store/output_files.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "platform/dataset_lock.h"
#include "platform/file_identity.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "store/backup_restore.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/workspace.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Returns false in every case, so that a caller can write `Write(...) || Told(...)`: success skips
// it, a failure fills `error` and becomes the result.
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
    // The reason is passed on as it stands, without the path added.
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
    // The journal lies in `folder` itself, whatever paths the files have.
    return WriteOutputFiles(JoinPath(folder, QString::fromLatin1(ChangeJournal)), files,
                            &problem) ||
           Told(problem, error);
}

QString DatasetFileProblem(const Workspace& ws, const QString& path)
{
    const QStringList names = DatasetFiles() << QString::fromLatin1(DatasetLock::FileName)
                                             << QString::fromLatin1(ChangeJournal);
    QString refused = MessageText(msg::DatasetFileNotReplaced) + QDir::toNativeSeparators(path);
    // The name given and each link on the way to the file a write would replace, which may not
    // exist yet: a dataset's folder is known as a backup's refusal knows it.
    QString place = QFileInfo(path).absoluteFilePath();
    // The limit on hops ends the walk when links form a circle.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo name(place);
        // Both must hold: a file that merely shares a data file's name in an ordinary folder may
        // be replaced.
        if (names.contains(name.fileName()) &&
            !BackupFolderProblem(ws, name.absolutePath()).isEmpty())
            return refused;
        if (!name.isSymLink())
            break;
        place = name.symLinkTarget();
    }
    // Another name of one of them (a hard link).
    const FileIdentity file = IdentityOf(path);
    // A file that does not exist yet cannot be a second name of an existing one.
    if (!file.exists)
        return QString();
    QStringList folders{ws.DataPath};
    for (const DatasetEntry& entry : LoadDatasetList(ws.Store()))
        folders.append(entry.Folder);
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& name : names) {
            // An inode number is unique only within its device, so both are compared.
            const FileIdentity data = IdentityOf(JoinPath(folder, name));
            if (data.exists && data.device == file.device && data.inode == file.inode)
                return refused;
        }
    }
    return QString();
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
