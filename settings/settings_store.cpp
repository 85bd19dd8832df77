/*
 * Keeps the settings in memory as ordered sections of name and value, loaded from and saved to one
 * text file. Reads are answered from memory alone. Each write becomes a Change passed to Apply,
 * which loads the file again if it was changed on disk, makes the change and saves the whole file.
 * Inside a batch the changes are collected and saved once by EndBatch. Section and value names are
 * compared without regard to case.
 */
#include "settings/settings_store.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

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
    // Names are guarded more than values, because Load cuts a line at the first unescaped '=' and
    // judges it by its first character, which belongs to the name. The name "a=b" is written as
    // "a\=b", while the same text as a value stays as it is.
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
        // A lone backslash at the end of the text has nothing to escape and is kept.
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
            // Exactly two hex digits are taken, as Escape writes them: "\x01" gives character 1.
            // Without two valid digits only the backslash is dropped, so "\xZZ" becomes "xZZ".
            const int code = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < text.size()) {
                out += QChar(code);
                i += 2;
            } else {
                out += n;
            }
            break;
        }
        // Covers "\\", "\=", "\]" and the other characters that Escape merely prefixes.
        default:
            out += n;
        }
    }
    return out;
}

// Position of the first unescaped occurrence of `what`, or -1.
qsizetype FindUnescaped(QStringView line, QChar what, qsizetype from = 0)
{
    // The character after a backslash is skipped, so in "a\=b=c" the search for '=' returns 4, not
    // 2.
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
}  // namespace

const SettingsStore::Section* SettingsStore::Data::Find(const QString& section) const
{
    for (const Section& s : sections) {
        if (SameName(s.name, section))
            return &s;
    }
    return nullptr;
}

// The reference holds only until the list of sections changes. An existing section keeps its first
// spelling.
SettingsStore::Section& SettingsStore::Data::Obtain(const QString& section)
{
    for (Section& s : sections) {
        if (SameName(s.name, section))
            return s;
    }
    sections.append(Section{section, {}});
    return sections.last();
}

// Replacing a value keeps its position and the spelling of its name.
void SettingsStore::Data::Set(const QString& section, const QString& name, const QString& value)
{
    Section& s = Obtain(section);
    for (Entry& e : s.entries) {
        if (SameName(e.name, name)) {
            e.value = value;
            return;
        }
    }
    s.entries.append(Entry{name, value});
}

void SettingsStore::Data::Erase(const QString& section)
{
    // With the backslash in the prefix, erasing "Filter" also removes "Filter\Project" but not a
    // section called "Filters".
    const QString prefix = section + u'\\';
    sections.removeIf([&](const Section& s) {
        return SameName(s.name, section) || s.name.startsWith(prefix, Qt::CaseInsensitive);
    });
}

// May leave the section empty; Save and SectionNames then pass over it.
void SettingsStore::Data::Delete(const QString& section, const QString& name)
{
    for (Section& s : sections) {
        if (SameName(s.name, section))
            s.entries.removeIf([&](const Entry& e) { return SameName(e.name, name); });
    }
}

SettingsStore::SettingsStore(QString filePath)
    : path(std::move(filePath))
{
    Load();
}

void SettingsStore::Reload()
{
    Load();
}

void SettingsStore::Load()
{
    // Memory is emptied first, so a file that cannot be read leaves an empty store in which each
    // read gives its default.
    data = Data{};
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        RememberDiskState();
        return;
    }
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
            if (close < 0) {
                current = nullptr;  // a broken header: its values have no home
                continue;
            }
            // The pointer goes into the list of sections and is set anew whenever that list may
            // grow. A header that appears twice continues the first section.
            current = &data.Obtain(Unescape(line.mid(1, close - 1)));
            continue;
        }
        // Lines without '=' or before the first header are dropped, and like comments they are
        // gone after the next Save.
        const qsizetype eq = FindUnescaped(line, u'=');
        if (eq < 0 || !current)
            continue;
        const QString name = Unescape(line.left(eq));
        const QString value = Unescape(line.mid(eq + 1));
        bool present = false;
        for (Entry& e : current->entries) {
            if (SameName(e.name, name)) {
                present = true;  // the first occurrence wins, as it was written first
                break;
            }
        }
        if (!present)
            current->entries.append(Entry{name, value});
    }
    RememberDiskState();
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
    // The folder may not exist yet on the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    // Mode 0600 lets only the owner read and write the file.
    const bool ok = WriteFileAtomically(path, out.toUtf8(), &error, 0600);
    lastError = ok ? QString() : error;
    // Keeps the store from taking its own write for a foreign change. After a failed write memory
    // still holds the change, and the next successful Save writes it too, unless a reload comes
    // first.
    RememberDiskState();
    return ok;
}

// Compares time, size and inode; the inode also shows a file that was replaced by another of the
// same size and time. A file missing both then and now counts as unchanged.
bool SettingsStore::ChangedOnDisk() const
{
    struct stat st {};
    DiskState now;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        now.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        now.size = st.st_size;
        now.inode = st.st_ino;
    }
    return !(now == diskState);
}

void SettingsStore::RememberDiskState()
{
    struct stat st {};
    diskState = DiskState{};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        diskState.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        diskState.size = st.st_size;
        diskState.inode = st.st_ino;
    }
}

bool SettingsStore::Apply(const Change& change)
{
    // In a batch the change shows in memory at once and is also kept for a replay. True says
    // nothing about the file here; EndBatch reports that.
    if (batchDepth > 0) {
        change(data);
        pending.append(change);
        return true;
    }
    // Loading first keeps values that another program instance has written since; only the value
    // being set is overwritten.
    if (ChangedOnDisk())
        Load();
    change(data);
    return Save();
}

bool SettingsStore::EndBatch()
{
    // Only the outermost batch saves: ending an inner one takes the depth from 2 to 1 and returns.
    if (--batchDepth > 0)
        return true;
    batchDepth = 0;
    if (pending.isEmpty())
        return true;
    // Loading throws away what the batch did in memory, so its changes are run again, in order, on
    // the new data. Without a foreign change memory already holds them.
    if (ChangedOnDisk()) {
        Load();
        for (const Change& c : pending)
            c(data);
    }
    pending.clear();
    return Save();
}

// The pointer leads into the store's data and is valid only until the next write or load. Null
// means missing, which differs from an empty value.
const QString* SettingsStore::Find(const QString& section, const QString& name) const
{
    const Section* s = data.Find(section);
    if (!s)
        return nullptr;
    for (const Entry& e : s->entries) {
        if (SameName(e.name, name))
            return &e.value;
    }
    return nullptr;
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& def) const
{
    const QString* v = Find(section, name);
    return v ? *v : def;
}

// Accepts leading spaces, a sign and decimal or, after "$" or "0x", hex digits: " -12" gives -12
// and "$0000000FF" gives 255. Anything left over, as in "12 ", makes it fail, and value is then
// untouched.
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
    // Rejects empty text and a sign or prefix without digits.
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
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (base == 10) {
        if (v > (negative ? 2147483648ull : 2147483647ull))
            return false;
        // Negated in 64 bits, because 2147483648 fits an int only once it is negative.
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
    // Nine digits after the "$", as in the colour defaults: 128 gives "$000000080". The unsigned
    // cast turns -1 into "$0FFFFFFFF", which ParseInteger reads back as -1.
    return u'$' + QStringLiteral("%1").arg(quint32(bgr), 9, 16, QLatin1Char('0')).toUpper();
}

int SettingsStore::ReadInteger(const QString& section, const QString& name, int def) const
{
    const QString* v = Find(section, name);
    int value;
    // ParseInteger sets value only when it succeeds, so a bad text gives def just like a missing
    // one.
    return v && ParseInteger(*v, value) ? value : def;
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool def) const
{
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

// True for an empty value as well, which matters for name lists, where all values are empty.
bool SettingsStore::HasValue(const QString& section, const QString& name) const
{
    return Find(section, name) != nullptr;
}

// For a name list the result is the list itself, in stored order.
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
    // Captured by copy, since a batch keeps the change after the caller's strings may be gone.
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
    int value;
    if (ParseInteger(text, value))
        return value;
    // Reached only when the stored text is no number; the key's own text then supplies the colour.
    ParseInteger(QString::fromUtf8(key.def), value);
    return value;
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
    // Erasing and filling form one change, so the list is replaced whole with a single save. An
    // empty list leaves no section at all, and names that differ only in case become one entry
    // with the first spelling.
    return Apply([=](Data& d) {
        d.Erase(section);
        for (const QString& n : names)
            d.Set(section, n, QString());
    });
}
