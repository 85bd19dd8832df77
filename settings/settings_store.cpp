#include "settings/settings_store.h"

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "settings/keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
QString LockFilePath(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".lock");
}
}  // namespace

SettingsStore::SettingsStore(QString filePath)
    : path(std::move(filePath))
{
    Load();
}

SettingsStore::~SettingsStore()
{
    Pin(-1);
}

void SettingsStore::Pin(int fd)
{
    if (pinnedFd >= 0)
        ::close(pinnedFd);
    pinnedFd = fd;
    pinned = fd >= 0 ? IdentityOfHandle(fd) : FileIdentity{};
}

bool SettingsStore::UnchangedOnDisk() const
{
    return IdentityOf(path) == pinned;
}

bool SettingsStore::Load(QString* error)
{
    data = SettingsData{};
    Pin(-1);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return true;
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        if (error)
            *error = ErrnoText(path, fd < 0 ? errno : EIO);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    Pin(fd);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    data = SettingsData::Parse(bytes);
    return true;
}

bool SettingsStore::Save()
{
    QString error;
    const bool ok = WriteFileAtomically(path, data.Serialize(), &error, 0600);
    lastError = ok ? QString() : error;
    if (ok)  // under the lock, so the file now at the path is the one just written
        Pin(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    return ok;
}

bool SettingsStore::Commit(const QList<Change>& changes)
{
    auto keepInMemory = [&](const QString& error) {
        for (const Change& c : changes)
            c(data);
        lastError = error;
        return false;
    };
    const QFileInfo file(path);
    if (!MakePrivateFolder(file.absolutePath()))
        return keepInMemory(file.absolutePath());
    const FileLock lock(LockFilePath(path));
    if (!lock.IsHeld())
        return keepInMemory(lock.Error());
    // Another program may have written since this one last read the file.
    QString error;
    if (!UnchangedOnDisk() && !Load(&error))
        return keepInMemory(error);
    for (const Change& c : changes)
        c(data);
    RemoveLeftoverTemporaries(file.absolutePath(), {file.fileName()});
    return Save();
}

bool SettingsStore::Apply(const Change& change)
{
    if (batchDepth > 0) {
        change(data);
        pending.append(change);
        return true;
    }
    return Commit({change});
}

bool SettingsStore::EndBatch()
{
    if (--batchDepth > 0)
        return true;
    batchDepth = 0;
    if (pending.isEmpty())
        return true;
    const QList<Change> changes = std::exchange(pending, {});
    return Commit(changes);
}

std::optional<QStringView> SettingsStore::Find(const QString& section, const QString& name) const
{
    return data.Find(section, name);
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& def) const
{
    const std::optional<QStringView> v = Find(section, name);
    return v ? v->toString() : def;
}

bool SettingsStore::ParseInteger(QStringView text, int& value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    quint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * quint64(base) + quint64(d);
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (base == 10) {
        if (v > (negative ? 2147483648ull : 2147483647ull))
            return false;
        value = negative ? int(-qint64(v)) : int(v);
    } else {
        // Hexadecimal covers the full 32 bits, as colour values do; a sign wraps round them.
        const quint32 bits = quint32(v);
        value = int(negative ? 0u - bits : bits);
    }
    return true;
}

QString SettingsStore::FormatColor(int bgr)
{
    // Nine digits after the "$", as in the colour defaults: 128 gives "$000000080". The unsigned
    // cast turns -1 into "$0FFFFFFFF", which ParseInteger reads back as -1.
    return u'$' + QStringLiteral("%1").arg(quint32(bgr), 9, 16, QLatin1Char('0')).toUpper();
}

int SettingsStore::ReadInteger(const QString& section, const QString& name, int def) const
{
    const std::optional<QStringView> v = Find(section, name);
    int value = 0;
    return v && ParseInteger(*v, value) ? value : def;
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool def) const
{
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

bool SettingsStore::HasValue(const QString& section, const QString& name) const
{
    return Find(section, name).has_value();
}

QStringList SettingsStore::ReadSection(const QString& section) const
{
    return data.ValueNames(section);
}

QStringList SettingsStore::SectionNames() const
{
    return data.SectionNames();
}

bool SettingsStore::WriteString(const QString& section, const QString& name, const QString& text)
{
    return Apply([=](SettingsData& d) { d.Set(section, name, text); });
}

bool SettingsStore::WriteInteger(const QString& section, const QString& name, int value)
{
    return WriteString(section, name, QString::number(value));
}

bool SettingsStore::WriteBool(const QString& section, const QString& name, bool value)
{
    return WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingsStore::EraseSection(const QString& section)
{
    return Apply([=](SettingsData& d) { d.Erase(section); });
}

bool SettingsStore::DeleteKey(const QString& section, const QString& name)
{
    return Apply([=](SettingsData& d) { d.Delete(section, name); });
}

QString SettingsStore::Read(const StringKey& key) const
{
    // The dynamic default is worked out on each read and never written to the file.
    const QString def =
        key.dynamic != DynamicDefault::None ? ResolveDynamicDefault(key.dynamic) : S(key.def);
    return ReadString(S(key.section), S(key.name), def);
}

int SettingsStore::Read(const StrictColorKey& key) const
{
    // Read as text, then converted strictly; a text that is no number falls back to the
    // default colour rather than failing.
    const QString text = ReadString(S(key.section), S(key.name), S(key.def));
    int value = 0;
    if (ParseInteger(text, value) || ParseInteger(S(key.def), value))
        return value;
    return 0;
}

int SettingsStore::Read(const IndexedIntKey& key, int index, int def) const
{
    // The fallback is the caller's def, not the one in the key.
    return ReadInteger(S(key.section), QString::number(index), def);
}

bool SettingsStore::Read(const IndexedBoolKey& key, int index, bool def) const
{
    return ReadBool(S(key.section), QString::number(index), def);
}

bool SettingsStore::Write(const IndexedIntKey& key, int index, int v)
{
    return WriteInteger(S(key.section), QString::number(index), v);
}

bool SettingsStore::Write(const IndexedBoolKey& key, int index, bool v)
{
    return WriteBool(S(key.section), QString::number(index), v);
}

bool SettingsStore::Write(const NameListKey& key, const QStringList& names)
{
    const QString section = S(key.section);
    return Apply([=](SettingsData& d) {
        d.Erase(section);
        for (const QString& n : names)
            d.Set(section, n, QString());
    });
}

Qt::DayOfWeek FirstDayOfWeek(const SettingsStore& store)
{
    // Stored from 0 = Sunday to 6 = Saturday; Qt counts from 1 = Monday to 7 = Sunday.
    const int setting = store.Read(keys::WeekStart);
    if (setting < 1 || setting > 6)
        return Qt::Sunday;
    return Qt::DayOfWeek(setting);
}
