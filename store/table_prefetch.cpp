#include "store/table_prefetch.h"

#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/data_formats.h"
#include "store/datasets.h"
#include "store/task_fields.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
// Larger files are left to the loader alone rather than held twice.
constexpr off_t MaxBytes = off_t(1) << 30;

// Only a plain file is read ahead: a pipe or a device would hand its bytes to this reader
// instead of the loader, or keep it waiting.
bool ReadRegularFile(const QByteArray& name, QByteArray& bytes)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < MaxBytes;
    if (regular) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    return regular;
}
}  // namespace

TablePrefetch::TablePrefetch(const QString& path)
{
    if (path.isEmpty())
        return;
    try {
        pending = std::async(std::launch::async, [name = QFile::encodeName(path)] {
            Result result{QByteArray(), StringTable(TaskTableColumns), false};
            result.read = ReadRegularFile(name, result.bytes);
            if (result.read)
                result.rows = SplitTasksBytes(result.bytes);
            return result;
        });
    } catch (const std::system_error&) {
        return;  // no thread to spare: the loader reads the file as always
    }
}

TablePrefetch::~TablePrefetch()
{
    if (pending.valid())
        pending.wait();
}

std::optional<StringTable> TablePrefetch::Take(QByteArrayView bytes)
{
    if (!pending.valid())
        return std::nullopt;
    Result result = pending.get();
    if (!result.read || QByteArrayView(result.bytes) != bytes)
        return std::nullopt;
    return std::move(result.rows);
}

QString StartupTasksFile(const SettingsStore& store)
{
    const QString name = store.Read(keys::StartupDataset);
    if (name.isEmpty())
        return QString();
    // Without a list file the one dataset is the default, whose name is a text of the language
    // (not chosen yet when this runs): it is the dataset opened, whatever the name.
    const DatasetList list = ReadDatasetListFile();
    const int row = list.isEmpty() ? -1 : FindStartupDataset(list, name);
    if (!list.isEmpty() && row < 0)
        return QString();
    const QString folder = list.isEmpty() ? store.Read(keys::SourcePath) : list[row].Folder;
    if (!IsFullFolderPath(folder))
        return QString();
    return JoinPath(folder, QString::fromLatin1(DataFile::Tasks));
}
