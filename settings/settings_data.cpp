#include "settings/settings_data.h"

namespace {
bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void AppendHex(QString& out, char16_t u)
{
    constexpr char Digits[] = "0123456789abcdef";
    out += QLatin1String("\\x");
    out += QLatin1Char(Digits[(u >> 4) & 0xF]);
    out += QLatin1Char(Digits[u & 0xF]);
}

// Names and values may hold any character; the few that carry meaning in the file are escaped.
void AppendEscaped(QString& out, QStringView text, bool isName)
{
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
            AppendHex(out, u);
        else if (isName && (u == '=' || u == ']' ||
                            (i == 0 && (u == '[' || u == ';' || u == '#' || u == ' '))))
            out += u'\\', out += c;
        else if (!isName && i == 0 && u == ' ')
            out += QLatin1String("\\ ");
        else
            out += c;
    }
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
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
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
            if (low >= 0) {
                out += QChar(char16_t(high * 16 + low));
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
}  // namespace

size_t HashIgnoringCase(QStringView n, size_t seed) noexcept
{
    // Code point by code point, folded as QString::compare folds them without regard to case
    // (FNV-1a over the folded code points; ASCII, the usual case, without a table look-up).
    quint64 h = 14695981039346656037ull ^ seed;
    for (qsizetype i = 0; i < n.size(); ++i) {
        char32_t c = n[i].unicode();
        if (c < 128) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n.size() && n[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), n[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return size_t(h);
}

qsizetype SettingsData::Section::Position(QStringView wanted) const
{
    if (entries.size() <= Small) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (SameName(entries[i].name, wanted))
                return i;
        }
        return -1;
    }
    return index.value(Key{wanted}, -1);
}

void SettingsData::Section::Append(Entry entry)
{
    entries.append(entry);
    if (entries.size() == Small + 1)
        Reindex();
    else if (entries.size() > Small)
        index.insert(Key{entry.name}, entries.size() - 1);
}

void SettingsData::Section::Reindex()
{
    index.clear();
    if (entries.size() <= Small)
        return;
    index.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(Key{entries[i].name}, i);
}

void SettingsData::Reindex()
{
    index.clear();
    index.reserve(sections.size());
    for (qsizetype i = 0; i < sections.size(); ++i)
        index.insert(Key{sections[i].name}, i);
}

QStringView SettingsData::Keep(const QString& kept)
{
    owned.append(kept);
    return owned.constLast();
}

const SettingsData::Section* SettingsData::FindSection(QStringView section) const
{
    const auto it = index.constFind(Key{section});
    return it == index.cend() ? nullptr : &sections[*it];
}

SettingsData::Section& SettingsData::ObtainSection(QStringView section)
{
    const auto it = index.constFind(Key{section});
    if (it != index.cend())
        return sections[*it];
    index.insert(Key{section}, sections.size());
    sections.append(Section{section, {}, {}});
    return sections.last();
}

SettingsData SettingsData::Parse(const QByteArray& bytes)
{
    SettingsData data;
    data.text = QString::fromUtf8(bytes);
    // A name or value without escapes is a view into the text; only escaped ones are copied.
    auto view = [&data](QStringView raw) {
        return raw.contains(u'\\') ? data.Keep(Unescape(raw)) : raw;
    };
    // Sized once for the headers there are, rather than grown (and rehashed) on the way.
    const qsizetype headers = data.text.count(QLatin1String("\n[")) + 1;
    data.sections.reserve(headers);
    data.index.reserve(headers);
    Section* current = nullptr;
    for (QStringView line : QStringView(data.text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = FindUnescaped(line, u']', 1);
            // A broken header: its values have no home.
            current = close < 0 ? nullptr : &data.ObtainSection(view(line.mid(1, close - 1)));
            continue;
        }
        const qsizetype eq = FindUnescaped(line, u'=');
        if (eq < 0 || !current)
            continue;
        const QStringView name = view(line.left(eq));
        if (current->Position(name) < 0)  // the first occurrence wins, as it was written first
            current->Append({name, view(line.mid(eq + 1))});
    }
    return data;
}

QByteArray SettingsData::Serialize() const
{
    QString out;
    out.reserve(text.size() + 64);
    out += QLatin1String("; Tasklane PRO settings\n");
    for (const Section& s : sections) {
        if (s.entries.isEmpty())
            continue;
        out += u'[';
        AppendEscaped(out, s.name, true);
        out += QLatin1String("]\n");
        for (const Entry& e : s.entries) {
            AppendEscaped(out, e.name, true);
            out += u'=';
            AppendEscaped(out, e.value, false);
            out += u'\n';
        }
    }
    return out.toUtf8();
}

std::optional<QStringView> SettingsData::Find(QStringView section, QStringView name) const
{
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    const qsizetype at = s->Position(name);
    if (at < 0)
        return std::nullopt;
    return s->entries[at].value;
}

QStringList SettingsData::ValueNames(QStringView section) const
{
    QStringList names;
    if (const Section* s = FindSection(section)) {
        names.reserve(s->entries.size());
        for (const Entry& e : s->entries)
            names.append(e.name.toString());
    }
    return names;
}

QStringList SettingsData::SectionNames() const
{
    QStringList names;
    for (const Section& s : sections) {
        if (!s.entries.isEmpty())
            names.append(s.name.toString());
    }
    return names;
}

void SettingsData::Set(const QString& section, const QString& name, const QString& value)
{
    Section& s = FindSection(section) ? ObtainSection(section) : ObtainSection(Keep(section));
    const qsizetype at = s.Position(name);
    if (at >= 0)
        s.entries[at].value = Keep(value);
    else
        s.Append({Keep(name), Keep(value)});
}

void SettingsData::Erase(const QString& section)
{
    const QString prefix = section + u'\\';
    const qsizetype removed = sections.removeIf([&](const Section& s) {
        return SameName(s.name, section) || s.name.startsWith(prefix, Qt::CaseInsensitive);
    });
    if (removed > 0)
        Reindex();
}

void SettingsData::Delete(const QString& section, const QString& name)
{
    const auto it = index.constFind(Key{section});
    if (it == index.cend())
        return;
    Section& s = sections[*it];
    const qsizetype before = s.entries.size();
    s.entries.removeIf([&](const Entry& e) { return SameName(e.name, name); });
    if (s.entries.size() != before)
        s.Reindex();
}
