#include "platform/atomic_file.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
qint64 injectedFailureAfter = -1;
int killBeforeRename = -1;

// Temporary files are named "<file>.tmp-" and six letters or digits.
constexpr const char* TempInfix = ".tmp-";
constexpr int TempSuffixLength = 6;
constexpr char TempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

constexpr const char* JournalHeader = "tasklane files written together 1";
constexpr const char* JournalEnd = "end";

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray AbsolutePath(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

// The file a write to `path` replaces: the final target of a chain of symbolic links (which
// may not exist yet). False with `err` set for a loop or an unreadable link.
bool ResolveLinks(QByteArray& path, int& err)
{
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0) {
            if (errno == EINVAL || errno == ENOENT)
                return true;  // not a link, or nothing there yet
            err = errno;
            return false;
        }
        if (size_t(n) >= sizeof target) {
            err = ENAMETOOLONG;
            return false;
        }
        QByteArray next(target, n);
        path = next.startsWith('/') ? next : FolderOf(path) + '/' + next;
    }
    err = ELOOP;
    return false;
}

// A new temporary file beside `target`, created as a new file is (0666 less the umask). It is
// locked for as long as it is open, so that a clean-up elsewhere never takes it for a leftover;
// one removed by a clean-up just before the lock was taken has no name left and is not used.
int CreateTemporary(const QByteArray& target, QByteArray& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + TempInfix;
        for (int i = 0; i < TempSuffixLength; ++i)
            temp += TempAlphabet[QRandomGenerator::global()->bounded(int(sizeof TempAlphabet - 1))];
        const int fd =
            ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        ::flock(fd, LOCK_EX);  // file systems without it go without
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsTemporaryOf(const QString& candidate, const QString& base)
{
    const QString prefix = base + QLatin1String(TempInfix);
    if (candidate.size() != prefix.size() + TempSuffixLength || !candidate.startsWith(prefix))
        return false;
    return std::all_of(candidate.cbegin() + prefix.size(), candidate.cend(), [](QChar c) {
        return c.unicode() < 128 && std::strchr(TempAlphabet, char(c.unicode())) != nullptr;
    });
}

// Removes a temporary that no running write holds; the lock is held while it goes, so that a
// write starting meanwhile sees it gone.
bool RemoveIfAbandoned(const QByteArray& path)
{
    // Only a regular file is opened: opening a device can do things of its own.
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        removed = ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

// The leftovers of these files, all in `folder` (their links already followed).
int RemoveLeftoversIn(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        const bool leftover = std::any_of(names.cbegin(), names.cend(), [&](const QString& file) {
            return IsTemporaryOf(entry, file);
        });
        if (leftover && RemoveIfAbandoned(QFile::encodeName(dir.filePath(entry))))
            ++removed;
    }
    return removed;
}

void RemoveLeftoversOf(const QByteArray& target)
{
    RemoveLeftoversIn(QFile::decodeName(FolderOf(target)), {QFile::decodeName(NameOf(target))});
}

// `done` counts the bytes of the file written before these (for the injected failure).
bool WriteAll(int fd, const char* data, qint64 size, qint64 done, int& err)
{
    qint64 written = 0;
    while (written < size) {
        qint64 chunk = size - written;
        if (injectedFailureAfter >= 0) {
            if (done + written >= injectedFailureAfter) {
                err = ENOSPC;
                return false;
            }
            chunk = std::min(chunk, injectedFailureAfter - done - written);
        }
        const ssize_t n = ::write(fd, data + written, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        written += n;
    }
    return true;
}

void SyncFolder(const QByteArray& folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

bool Fail(QString* error, const QByteArray& path, int err)
{
    if (error)
        *error = ErrnoText(QFile::decodeName(path), err);
    return false;
}

int Renamed(const QByteArray& from, const QByteArray& to)
{
    if (killBeforeRename >= 0 && killBeforeRename-- == 0)
        ::raise(SIGKILL);
    return ::rename(from.constData(), to.constData());
}

// Contents that are there whole already.
FileContent ContentOf(const QByteArray& data)
{
    return [&data](const FilePieceWriter& write) { return write(data); };
}

// The new version of one file, written and synced beside it, not yet in its place. Unless it
// was put in place or kept, the temporary goes with this object.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile()
    {
        if (!done && !temp.isEmpty())
            ::unlink(temp.constData());
    }

    // `target` has its links followed. False with the error and the path it concerns.
    bool Stage(const QByteArray& file, const FileContent& content, int forcedMode, int modeLimit,
               int& err, QByteArray& about)
    {
        target = file;
        about = target;
        // The rename would go round the file's own protection: a file the user may not write,
        // or has made read-only for everyone (which binds the administrator too), stays as it
        // is; so does anything that is not a file of data.
        struct stat old {};
        const bool replacing = ::lstat(target.constData(), &old) == 0;
        if (replacing && !S_ISREG(old.st_mode)) {
            err = S_ISDIR(old.st_mode) ? EISDIR : S_ISLNK(old.st_mode) ? ELOOP : EINVAL;
            return false;
        }
        if (replacing && (old.st_mode & 0222) == 0) {
            err = EACCES;
            return false;
        }
        if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
            err = errno;
            return false;
        }
        before = IdentityOf(QFile::decodeName(target));
        const int fd = CreateTemporary(target, temp);
        if (fd < 0) {
            err = errno;
            about = FolderOf(target);
            temp.clear();
            return false;
        }
        struct stat created {};
        ::fstat(fd, &created);
        const mode_t base = replacing ? old.st_mode : created.st_mode;
        const mode_t mode =
            forcedMode >= 0 ? mode_t(forcedMode) : (base & 07777 & mode_t(modeLimit));
        if (mode != (created.st_mode & 07777))
            ::fchmod(fd, mode);
        qint64 done = 0;
        bool failed = false;
        const bool made = content([&](QByteArrayView piece) {
            failed = failed || !WriteAll(fd, piece.data(), piece.size(), done, err);
            done += piece.size();
            return !failed;
        });
        bool ok = made && !failed;
        if (!made && !failed)
            err = ENOMEM;  // the only reason the contents are not made
        if (ok && ::fsync(fd) != 0) {
            err = errno;
            ok = false;
        }
        if (ok)
            written = IdentityOfHandle(fd);
        if (::close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        return ok;
    }

    bool Commit(int& err)
    {
        if (Renamed(temp, target) != 0) {
            err = errno;
            return false;
        }
        done = true;
        return true;
    }
    // Left where it is, for the journal to put in place.
    void Keep() { done = true; }

    QByteArray target;
    QByteArray temp;
    FileIdentity before;
    FileIdentity written;

private:
    bool done = false;
};

bool WriteTarget(const QByteArray& target, const FileContent& content, int forcedMode,
                 int modeLimit, QString* error, FileIdentity* written)
{
    RemoveLeftoversOf(target);
    StagedFile staged;
    int err = 0;
    QByteArray about;
    if (!staged.Stage(target, content, forcedMode, modeLimit, err, about))
        return Fail(error, about, err);
    if (!staged.Commit(err))
        return Fail(error, target, err);
    SyncFolder(FolderOf(target));
    if (written)
        *written = staged.written;
    return true;
}

QByteArray IdentityText(const FileIdentity& id)
{
    if (!id.exists)
        return "-";
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' +
           QByteArray::number(id.size) + ' ' + QByteArray::number(id.mtimeNs);
}

// One file of a journal: its new version's temporary, the file it replaces (links followed) and
// that file's identity when the change was made.
struct JournalEntry {
    QByteArray temp;
    QByteArray target;
    QByteArray before;
};

// The files a journal records; nothing when there is no journal to read. The journal is written
// whole before any file is put in place: one of another kind is no record of ours (no entries),
// its files are left to the clean-up of leftovers.
std::optional<QList<JournalEntry>> ReadJournal(const QString& journal)
{
    QByteArray text;
    if (!ReadWholeFile(journal, text))
        return std::nullopt;
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<JournalEntry> entries;
    if (lines.size() < 2 || lines.first() != JournalHeader || lines.last() != JournalEnd)
        return entries;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        if (cells.size() == 3)
            entries.append(
                {QByteArray::fromHex(cells[0]), QByteArray::fromHex(cells[1]), cells[2]});
    }
    return entries;
}

// Whether the entry's new version still waits beside its file.
bool Pending(const JournalEntry& entry)
{
    struct stat st {};
    return ::lstat(entry.temp.constData(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

void InjectWriteFailureAfter(qint64 bytes)
{
    injectedFailureAfter = bytes;
}

void InjectKillBeforeRename(int n)
{
    killBeforeRename = n;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         int forcedMode, FileIdentity* written)
{
    QByteArray target = AbsolutePath(path);
    int err = 0;
    if (!ResolveLinks(target, err))
        return Fail(error, target, err);
    return WriteTarget(target, ContentOf(data), forcedMode, 07777, error, written);
}

bool WriteFileAtomically(const QString& path, const FileContent& content, QString* error,
                         int forcedMode, FileIdentity* written)
{
    QByteArray target = AbsolutePath(path);
    int err = 0;
    if (!ResolveLinks(target, err))
        return Fail(error, target, err);
    return WriteTarget(target, content, forcedMode, 07777, error, written);
}

bool ReadWholeFile(const QString& path, QByteArray& data, QString* error, bool* notRegular)
{
    auto failed = [error](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    auto refused = [&](const struct stat& st) {
        if (notRegular)
            *notRegular = true;
        return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    };
    if (notRegular)
        *notRegular = false;
    const QByteArray name = QFile::encodeName(path);
    // Opening a device can do things of its own; a pipe would wait for a writer, so the open
    // does not block and what was opened is checked again.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refused(st);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool regular = S_ISREG(st.st_mode);
        ::close(fd);
        return regular ? failed(err) : refused(st);
    }
    QFile f;
    bool ok = f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    if (ok) {
        data = f.readAll();
        ok = f.error() == QFileDevice::NoError;
    }
    if (!ok && error)
        *error = f.errorString();
    f.close();
    ::close(fd);
    return ok;
}

bool MapWholeFile(const QString& path, qint64 minSize, QByteArray& data,
                  std::shared_ptr<const void>& owner)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool fits = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= minSize &&
                      st.st_size > 0 && st.st_size < qint64(1) << 40;
    void* at =
        fits ? ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0)
             : MAP_FAILED;
    ::close(fd);
    if (at == MAP_FAILED)
        return false;
    const auto size = size_t(st.st_size);
    owner = std::shared_ptr<const void>(
        at, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    data = QByteArray::fromRawData(static_cast<const char*>(at), qsizetype(size));
    return true;
}

int RemoveLeftoverTemporaries(const QString& folder, const QStringList& fileNames)
{
    // The files' link targets, by the folder they are in: each folder is listed once.
    QHash<QString, QStringList> targets;
    for (const QString& name : fileNames) {
        QByteArray target = QFile::encodeName(QFileInfo(QDir(folder), name).absoluteFilePath());
        int err = 0;
        if (!ResolveLinks(target, err))
            continue;
        const QFileInfo resolved(QFile::decodeName(target));
        targets[resolved.absolutePath()].append(resolved.fileName());
    }
    int removed = 0;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        removed += RemoveLeftoversIn(it.key(), it.value());
    return removed;
}

GroupWrite WriteFilesTogether(const QString& journal, const QList<FileWrite>& files, QString* error)
{
    if (files.isEmpty())
        return GroupWrite::Written;
    // The file each write replaces.
    QList<QByteArray> targets;
    for (const FileWrite& file : files) {
        QByteArray target = AbsolutePath(file.path);
        int err = 0;
        if (!file.resolved && !ResolveLinks(target, err)) {
            Fail(error, target, err);
            return GroupWrite::NotWritten;
        }
        targets.append(target);
    }
    if (files.size() == 1)
        return WriteTarget(targets[0],
                           files[0].content ? files[0].content : ContentOf(files[0].data), -1,
                           files[0].modeLimit, error, nullptr)
                   ? GroupWrite::Written
                   : GroupWrite::NotWritten;
    std::vector<StagedFile> staged(size_t(files.size()));
    QByteArray record = QByteArray(JournalHeader) + '\n';
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray& target = targets[i];
        int err = 0;
        RemoveLeftoversOf(target);
        StagedFile& file = staged[size_t(i)];
        QByteArray about;
        const FileContent content = files[i].content ? files[i].content : ContentOf(files[i].data);
        if (!file.Stage(target, content, -1, files[i].modeLimit, err, about)) {
            Fail(error, about, err);
            return GroupWrite::NotWritten;
        }
        record +=
            file.temp.toHex() + '\t' + target.toHex() + '\t' + IdentityText(file.before) + '\n';
    }
    record += QByteArray(JournalEnd) + '\n';
    if (!WriteFileAtomically(journal, record, error))
        return GroupWrite::NotWritten;
    // From here on the change is made: what is not in place yet, the journal puts there.
    QSet<QByteArray> folders;
    for (StagedFile& file : staged) {
        int err = 0;
        if (!file.Commit(err)) {
            Fail(error, file.target, err);
            for (StagedFile& rest : staged)
                rest.Keep();
            return GroupWrite::Unfinished;
        }
        folders.insert(FolderOf(file.target));
    }
    for (const QByteArray& folder : folders)
        SyncFolder(folder);
    const QByteArray journalPath = AbsolutePath(journal);
    ::unlink(journalPath.constData());
    SyncFolder(FolderOf(journalPath));
    return GroupWrite::Written;
}

bool FinishInterruptedWrite(const QString& journal)
{
    const QByteArray journalPath = AbsolutePath(journal);
    const std::optional<QList<JournalEntry>> entries = ReadJournal(journal);
    if (!entries)
        return !QFileInfo::exists(journal);
    bool finished = true;
    QSet<QByteArray> folders;
    for (const JournalEntry& entry : *entries) {
        if (!Pending(entry))
            continue;  // already in place
        // A target changed since is another writer's work: the old change is not forced on it.
        if (IdentityText(IdentityOf(QFile::decodeName(entry.target))) != entry.before) {
            ::unlink(entry.temp.constData());
            continue;
        }
        if (Renamed(entry.temp, entry.target) != 0)
            finished = false;
        folders.insert(FolderOf(entry.target));
    }
    for (const QByteArray& folder : folders)
        SyncFolder(folder);
    if (!finished)
        return false;
    ::unlink(journalPath.constData());
    SyncFolder(FolderOf(journalPath));
    return true;
}

bool ReadPendingVersion(const QString& journal, const QString& path, QByteArray& data)
{
    const std::optional<QList<JournalEntry>> entries = ReadJournal(journal);
    if (!entries || entries->isEmpty())
        return false;
    QByteArray target = AbsolutePath(path);
    int err = 0;
    if (!ResolveLinks(target, err))
        return false;
    for (const JournalEntry& entry : *entries) {
        if (entry.target != target)
            continue;
        // As FinishInterruptedWrite decides. A version put in place meanwhile is gone from its
        // temporary name: the file itself then holds it.
        if (!Pending(entry) ||
            IdentityText(IdentityOf(QFile::decodeName(entry.target))) != entry.before)
            return false;
        return ReadWholeFile(QFile::decodeName(entry.temp), data);
    }
    return false;
}
