/*
 * Turns a path the user named into one without symbolic links, then writes files or makes folders
 * there. Both start with Resolve, which asks MayFollow about each link it meets. The file writers
 * all end in WriteOutputFiles, which checks every target before it passes the set to
 * WriteFilesTogether. A failure comes back as false, with the details in an OutputProblem when the
 * caller gave one.
 */
#include "platform/output_file.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QList<QByteArray> Components(const QByteArray& path)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    return parts;
}

// Takes the error number as an argument because the conversions in here may change errno. The
// result is false in every case, so a caller can report and return in one statement.
bool SystemProblem(OutputProblem* problem, const QByteArray& path, int err)
{
    if (problem)
        *problem = {OutputProblem::Kind::System, QFile::decodeName(path),
                    ErrnoText(QFile::decodeName(path), err)};
    return false;
}

bool Refuse(OutputProblem* problem, OutputProblem::Kind kind, const QByteArray& path)
{
    if (problem)
        *problem = {kind, QFile::decodeName(path), QString()};
    return false;
}

// Whoever may plant names in a folder must not choose where the program writes: a link is
// followed when the user made it, or when the owner of a folder that no one else may write did.
bool MayFollow(const struct stat& link, const QByteArray& folder)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat dir {};
    if (::stat(folder.isEmpty() ? "/" : folder.constData(), &dir) != 0)
        return false;
    // In a folder like /tmp, mode 1777, others may write, so even a link made by the folder's
    // owner is refused there unless it is the user's own.
    return link.st_uid == dir.st_uid && (dir.st_mode & S_IWOTH) == 0;
}

// Follows `path` one name after the other as the kernel does, each link only where MayFollow
// allows it. `resolved` is the path without links; the part that does not exist yet is
// appended as it was given.
bool Resolve(const QString& path, QByteArray& resolved, OutputProblem* problem)
{
    const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QList<QByteArray> pending = Components(absolute);
    QByteArray done;  // empty: the root
    int hops = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part == ".")
            continue;
        if (part == "..") {
            // `done` holds no links, so cutting off the last name gives the real parent: /a/b
            // becomes /a, /a becomes empty. At the root lastIndexOf gives -1, which max turns into
            // 0.
            done.truncate(std::max<qsizetype>(0, done.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = done + '/' + part;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0) {
            if (errno != ENOENT)
                return SystemProblem(problem, next, errno);
            // Nothing below a missing name can be looked up, so the rest is only joined on: with b
            // missing in /a, /a/b/c comes back as it stands.
            resolved = next;
            for (const QByteArray& rest : pending)
                resolved += '/' + rest;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (++hops > 40)
            return SystemProblem(problem, absolute, ELOOP);
        if (!MayFollow(st, done))
            return Refuse(problem, OutputProblem::Kind::ForeignLink, next);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(next.constData(), target, sizeof target);
        // readlink cuts a long target without saying so, so a buffer filled to the end counts as
        // too long.
        if (n < 0 || size_t(n) >= sizeof target)
            return SystemProblem(problem, next, n < 0 ? errno : ENAMETOOLONG);
        const QByteArray to(target, n);
        if (to.startsWith('/'))
            done.clear();
        // A relative target goes on from the link's folder: for /a/l pointing to ../b with c still
        // pending, the walk takes .., b and c from /a and ends at /b/c.
        pending = Components(to) + pending;
    }
    resolved = done.isEmpty() ? QByteArray("/") : done;
    return true;
}
}  // namespace

bool WriteOutputFile(const QString& path, const QByteArray& data, int sourceMode,
                     OutputProblem* problem)
{
    return WriteOutputFiles(QString(), {{path, data, sourceMode}}, problem);
}

bool WriteOutputFile(const QString& path, const FileContent& content, int sourceMode,
                     OutputProblem* problem)
{
    return WriteOutputFiles(QString(), {{path, QByteArray(), sourceMode, content}}, problem);
}

bool WriteOutputFiles(const QString& journal, const QList<OutputFile>& files,
                      OutputProblem* problem)
{
    QList<FileWrite> writes;
    for (const OutputFile& file : files) {
        QByteArray target;
        if (!Resolve(file.path, target, problem))
            return false;
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return Refuse(problem, OutputProblem::Kind::NotRegularFile, target);
        writes.append({QFile::decodeName(target), file.data, true,
                       file.sourceMode >= 0 ? file.sourceMode : 07777, file.content});
    }
    QString error;
    if (WriteFilesTogether(journal, writes, &error) == GroupWrite::Written)
        return true;
    if (problem)
        *problem = {OutputProblem::Kind::System, QString(), error};
    return false;
}

bool MakeOutputFolder(const QString& folder, OutputProblem* problem)
{
    QByteArray resolved;
    if (!Resolve(folder, resolved, problem))
        return false;
    QByteArray made;
    for (const QByteArray& part : Components(resolved)) {
        made += '/' + part;
        struct stat st {};
        if (::lstat(made.constData(), &st) == 0) {
            // lstat does not follow links, so one that appeared on the way since Resolve ends as
            // ENOTDIR instead of being entered.
            if (!S_ISDIR(st.st_mode))
                return SystemProblem(problem, made, ENOTDIR);
            continue;
        }
        if (errno != ENOENT)
            return SystemProblem(problem, made, errno);
        // Another program may have made the folder since the lstat, so EEXIST is no failure.
        if (::mkdir(made.constData(), 0777) != 0 && errno != EEXIST)
            return SystemProblem(problem, made, errno);
    }
    return true;
}

int StrictestMode(const QStringList& paths)
{
    int mode = 07777;
    bool found = false;
    for (const QString& path : paths) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            // A bit stays only when each file found has it: 0640 and 0604 give 0600.
            mode &= int(st.st_mode & 07777);
            found = true;
        }
    }
    return found ? mode : -1;
}
