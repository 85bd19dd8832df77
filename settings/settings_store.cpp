#include "settings/settings_store.h"

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names and values may hold any character; the few that carry meaning in the file are escaped.
QString Escape(const QString& text, bool isName)
{
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (isName && (u == '=' || u == ']' ||
                            (i == 0 && (u == '[' || u == ';' || u == '#' || u == ' '))))
            out += u'\\', out += c;
        else if (!isName && i == 0 && u == ' ')
            out += QLatin1String("\\ ");
        else
            out += c;
    }
    return out;
}

QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        switch (n.unicode()) {
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'x': {
            bool ok = false;
            const int code = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < text.size()) {
                out += QChar(code);
                i += 2;
            } else {
                out += n;
            }
            break;
        }
        default:
            out += n;
        }
    }
    return out;
}

// Position of the first unescaped occurrence of `what`, or -1.
qsizetype FindUnescaped(QStringView line, QChar what, qsizetype from = 0)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line[i] == u'\\') {
            ++i;
            continue;
        }
        if (line[i] == what)
            return i;
    }
    return -1;
}

QString Folded(const QString& name)
{
    return name.toCaseFolded();
}

QString LockFilePath(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".lock");
}
}  // namespace

void SettingsStore::Section::Reindex()
{
    index.clear();
    index.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(Folded(entries[i].name), i);
}

void SettingsStore::Data::Reindex()
{
    index.clear();
    index.reserve(sections.size());
    for (qsizetype i = 0; i < sections.size(); ++i)
        index.insert(Folded(sections[i].name), i);
}

const SettingsStore::Section* SettingsStore::Data::Find(const QString& section) const
{
    const auto it = index.constFind(Folded(section));
    return it == index.cend() ? nullptr : &sections[*it];
}

SettingsStore::Section& SettingsStore::Data::Obtain(const QString& section)
{
    const QString key = Folded(section);
    const auto it = index.constFind(key);
    if (it != index.cend())
        return sections[*it];
    index.insert(key, sections.size());
    sections.append(Section{section, {}, {}});
    return sections.last();
}

// Adds a value unless the section has one of that name already (the first one stays).
void SettingsStore::Data::Add(Section& s, const QString& name, const QString& value)
{
    const QString key = Folded(name);
    if (s.index.contains(key))
        return;
    s.index.insert(key, s.entries.size());
    s.entries.append(Entry{name, value});
}

void SettingsStore::Data::Set(const QString& section, const QString& name, const QString& value)
{
    Section& s = Obtain(section);
    const auto it = s.index.constFind(Folded(name));
    if (it != s.index.cend())
        s.entries[*it].value = value;
    else
        Add(s, name, value);
}

void SettingsStore::Data::Erase(const QString& section)
{
    const QString prefix = section + u'\\';
    const qsizetype removed = sections.removeIf([&](const Section& s) {
        return SameName(s.name, section) || s.name.startsWith(prefix, Qt::CaseInsensitive);
    });
    if (removed > 0)
        Reindex();
}

void SettingsStore::Data::Delete(const QString& section, const QString& name)
{
    const auto it = index.constFind(Folded(section));
    if (it == index.cend())
        return;
    Section& s = sections[*it];
    if (s.entries.removeIf([&](const Entry& e) { return SameName(e.name, name); }) > 0)
        s.Reindex();
}

SettingsStore::SettingsStore(QString filePath)
    : path(std::move(filePath))
{
    Load();
}

bool SettingsStore::Load(QString* error)
{
    data = Data{};
    QByteArray bytes;
    if (!QFileInfo::exists(path))
        return true;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    // Invalid bytes become replacement characters: a damaged file loads what it can.
    const QString text = QString::fromUtf8(bytes);
    Section* current = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = FindUnescaped(line, u']', 1);
            // A broken header: its values have no home.
            current = close < 0 ? nullptr : &data.Obtain(Unescape(line.mid(1, close - 1)));
            continue;
        }
        const qsizetype eq = FindUnescaped(line, u'=');
        if (eq >= 0 && current)  // the first occurrence wins, as it was written first
            data.Add(*current, Unescape(line.left(eq)), Unescape(line.mid(eq + 1)));
    }
    return true;
}

bool SettingsStore::Save()
{
    QString out;
    out += QLatin1String("; Tasklane PRO settings\n");
    for (const Section& s : data.sections) {
        if (s.entries.isEmpty())
            continue;
        out += u'[' + Escape(s.name, true) + QLatin1String("]\n");
        for (const Entry& e : s.entries)
            out += Escape(e.name, true) + u'=' + Escape(e.value, false) + u'\n';
    }
    QString error;
    const bool ok = WriteFileAtomically(path, out.toUtf8(), &error, 0600);
    lastError = ok ? QString() : error;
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
    if (!Load(&error))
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

const QString* SettingsStore::Find(const QString& section, const QString& name) const
{
    const Section* s = data.Find(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(Folded(name));
    return it == s->index.cend() ? nullptr : &s->entries[*it].value;
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& def) const
{
    const QString* v = Find(section, name);
    return v ? *v : def;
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
        // Hexadecimal covers the full 32 bits, as colour values do.
        const int bits = int(quint32(v));
        value = negative ? -bits : bits;
    }
    return true;
}

QString SettingsStore::FormatColor(int bgr)
{
    return u'$' + QStringLiteral("%1").arg(quint32(bgr), 9, 16, QLatin1Char('0')).toUpper();
}

int SettingsStore::ReadInteger(const QString& section, const QString& name, int def) const
{
    const QString* v = Find(section, name);
    int value = 0;
    return v && ParseInteger(*v, value) ? value : def;
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool def) const
{
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

bool SettingsStore::HasValue(const QString& section, const QString& name) const
{
    return Find(section, name) != nullptr;
}

QStringList SettingsStore::ReadSection(const QString& section) const
{
    QStringList names;
    if (const Section* s = data.Find(section)) {
        for (const Entry& e : s->entries)
            names.append(e.name);
    }
    return names;
}

QStringList SettingsStore::SectionNames() const
{
    QStringList names;
    for (const Section& s : data.sections) {
        if (!s.entries.isEmpty())
            names.append(s.name);
    }
    return names;
}

bool SettingsStore::WriteString(const QString& section, const QString& name, const QString& text)
{
    return Apply([=](Data& d) { d.Set(section, name, text); });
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
    return Apply([=](Data& d) { d.Erase(section); });
}

bool SettingsStore::DeleteKey(const QString& section, const QString& name)
{
    return Apply([=](Data& d) { d.Delete(section, name); });
}

QString SettingsStore::Read(const StringKey& key) const
{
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
    return Apply([=](Data& d) {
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
