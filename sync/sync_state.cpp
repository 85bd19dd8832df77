/*
 * Keeps the sync state of a dataset in a text file of its own in the program's data folder, named
 * by a digest of the dataset's path. SaveSyncState writes what FormatSyncState builds, and
 * LoadSyncState reads it back through ParseSyncState and checks that it belongs to the dataset
 * asked for. The file has sections of NAME=VALUE lines and then one TAB-separated line per to-do.
 * Both kinds rely on the escaping functions, which keep TABs and line breaks out of the stored
 * values.
 */
#include "sync/sync_state.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {
// ParseSyncState refuses a file with any other number. It ignores names it does not know, so a new
// NAME=VALUE line alone does not make older files unreadable.
constexpr int FormatVersion = 1;
const char* const Header = "# Tasklane PRO sync state: rewritten by the program at each sync.";

// Only the value is escaped: `key` must hold no '=' and no line break.
QString Line(const char* key, const QString& value)
{
    return QLatin1String(key) + u'=' + EscapeField(value) + QStringLiteral("\r\n");
}

// Written in UTC, so the stored moment does not depend on the time zone of the machine. Fractions
// of a second are dropped, and an invalid time becomes an empty value, which ReadTime turns back
// into an invalid one.
QString TimeText(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime ReadTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}
}  // namespace

// The account and the times and error of the last sync stay. The token, the tag and the items go
// together, as a token kept without its items would report only later changes to a state that
// knows no to-do. Zero is also what AgreedDigest gives for no items.
void SyncState::ForgetServerState()
{
    syncToken.clear();
    ctag.clear();
    items.clear();
    agreedDigest = 0;
}

// RowDigest uses this function too, so a row and an agreed text with the same bytes have the same
// digest. A change of the seed would make the digests already stored useless.
quint64 TextDigest(QByteArrayView text)
{
    // A fixed seed: the digest is kept in the file.
    return quint64(qHashBits(text.data(), size_t(text.size()), 0x5f1c3a7d));
}

// A sum does not depend on the order, so the digests of table rows can be added up in any order
// and compared with it. It wraps around at 64 bits, which does no harm to a comparison. Unlike
// with XOR, two equal texts do not cancel out.
quint64 AgreedDigest(const QMap<QString, SyncItem>& items)
{
    quint64 sum = 0;
    for (const SyncItem& item : items)
        sum += TextDigest(item.agreedText);
    return sum;
}

// Backslash is escaped as well, or a value that holds a backslash and a "t" would come back as a
// TAB. Other control characters become \x and two hex digits, such as \x1f for 31; characters
// beyond ASCII stay as they are.
QString EscapeField(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out;
}

// Reverses EscapeField. False for a backslash at the end, an unknown escape or bad hex digits;
// `out` then holds the part read so far.
bool UnescapeField(const QString& text, QString& out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i].unicode()) {
        case '\\':
            out += u'\\';
            break;
        case 't':
            out += u'\t';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 'x': {
            bool ok = false;
            // Near the end of the text mid() gives fewer than two characters, which the size check
            // refuses. The digits are checked one by one because toInt would also take a sign, as
            // in "+5".
            const QString hex = text.mid(i + 1, 2);
            const bool digits =
                hex.size() == 2 && std::all_of(hex.cbegin(), hex.cend(), [](QChar h) {
                    return h.isDigit() || (h.toLower() >= u'a' && h.toLower() <= u'f');
                });
            const int code = digits ? hex.toInt(&ok, 16) : 0;
            if (!ok)
                return false;
            out += QChar(code);
            // Moves to the second digit; the loop then steps past it.
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Uses the same escapes as EscapeField, on UTF-8 bytes, and adds to `out` without clearing it.
// Stretches without an escape are copied in one go: for "ab", TAB, "c" it adds "ab", then the
// escape, then "c".
void AppendEscapedBytes(QByteArray& out, QByteArrayView text)
{
    // The escapes are all below 0x80, so UTF-8 sequences pass through as they are.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '\\' && c != 0x7f)
            continue;
        out += text.sliced(run, i - run);
        run = i + 1;
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // The high half of the byte first: 0x1f gives '1' and then 'f'.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        }
    }
    out += text.sliced(run);
}

// Reverses AppendEscapedBytes, but replaces what `out` held. Text without a backslash is copied
// whole. On false `out` may hold a part of the result.
bool UnescapeBytes(QByteArrayView text, QByteArray& out)
{
    out.clear();
    if (!text.contains('\\')) {
        out = text.toByteArray();
        return true;
    }
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            // Both digits, at i + 1 and i + 2, must lie within the text before it is sliced.
            if (i + 2 >= text.size())
                return false;
            const QByteArrayView hex = text.sliced(i + 1, 2);
            bool ok = std::all_of(hex.begin(), hex.end(), [](char h) {
                return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
            });
            if (!ok)
                return false;
            // Gives one byte, where UnescapeField gives one character.
            out += char(hex.toByteArray().toInt(&ok, 16));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Resolves links, so that different ways to the same folder lead to one sync state. The canonical
// path is empty for a folder that does not exist; the absolute path then stands in.
QString CanonicalDatasetFolder(const QString& datasetFolder)
{
    const QFileInfo info(datasetFolder);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The first 32 hex digits, 128 bits of the digest, make the name. It follows from the path alone,
// so a dataset moved elsewhere gets another id and its old state file is not found.
QString DatasetSyncId(const QString& datasetFolder)
{
    const QByteArray digest = QCryptographicHash::hash(
        CanonicalDatasetFolder(datasetFolder).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(32));
}

QString SyncStateFolder()
{
    return JoinPath(ProgramDataFolder(), QStringLiteral("sync"));
}

QString SyncStatePath(const QString& datasetFolder)
{
    return JoinPath(SyncStateFolder(), DatasetSyncId(datasetFolder) + QStringLiteral(".state"));
}

// The head is built as a QString and the items as bytes, since the agreed texts are UTF-8 already.
// QMap keeps the items sorted by UID, so the same state gives the same bytes.
QByteArray FormatSyncState(const QString& datasetFolder, const SyncState& s)
{
    QString t = QLatin1String(Header) + QStringLiteral("\r\n[Sync]\r\n");
    t += Line("Version", QString::number(FormatVersion));
    t += Line("Dataset", CanonicalDatasetFolder(datasetFolder));
    t += QStringLiteral("[Account]\r\n");
    t += Line("Server", s.account.server);
    t += Line("User", s.account.user);
    t += Line("Collection", s.account.collection);
    t += Line("Calendar", s.account.calendarName);
    t += Line("PasswordCommand", s.account.passwordCommand);
    t += Line("TrustedFingerprint", s.account.trustedFingerprint);
    t += Line("IntervalMinutes", QString::number(s.account.intervalMinutes));
    t += Line("SyncAtStartAndExit",
              s.account.syncAtStartAndExit ? QStringLiteral("1") : QStringLiteral("0"));
    t += QStringLiteral("[State]\r\n");
    t += Line("SyncToken", s.syncToken);
    t += Line("CTag", s.ctag);
    t += Line("LastSync", TimeText(s.lastSync));
    t += Line("LastError", s.lastError);
    t += Line("LastErrorTime", TimeText(s.lastErrorTime));
    // In hexadecimal, as ParseSyncState reads it with base 16.
    t += Line("AgreedDigest", QString::number(s.agreedDigest, 16));
    // One line per to-do: UID, href, entity tag, the agreed text, the time of a local change
    // not yet agreed and whether the server's copy is the program's own, TAB-separated.
    t += QStringLiteral("[Items]\r\n");
    QByteArray out = t.toUtf8();
    qsizetype size = out.size();
    // Only an estimate, to avoid growing the buffer again and again: 40 covers the separators,
    // time, flag and line end, and the sixteenth added below leaves room for escapes.
    for (auto it = s.items.cbegin(); it != s.items.cend(); ++it)
        size += it.key().size() + it->href.size() + it->etag.size() + it->agreedText.size() + 40;
    out.reserve(size + size / 16);
    for (auto it = s.items.cbegin(); it != s.items.cend(); ++it) {
        AppendEscapedBytes(out, it.key().toUtf8());
        out += '\t';
        AppendEscapedBytes(out, it->href.toUtf8());
        out += '\t';
        AppendEscapedBytes(out, it->etag.toUtf8());
        out += '\t';
        // The TABs between the cells are escaped here, so the whole agreed text stays one field of
        // the line.
        AppendEscapedBytes(out, it->agreedText);
        out += '\t';
        out += TimeText(it->localChange).toLatin1();
        out += it->own ? "\t1\r\n" : "\t0\r\n";
    }
    return out;
}

// Starts from an empty state and fills it line by line. On false, `error` holds the reason and
// `state` may be partly filled, so the caller must discard it.
bool ParseSyncState(const QByteArray& bytes, SyncState& state, QString& folder, QString& error)
{
    state = SyncState();
    folder.clear();
    QString section;
    bool versioned = false;
    qsizetype pos = 0;
    QByteArray uid, href, etag, agreed;
    // `n` counts blank and comment lines too, so that the number in an error is the one an editor
    // shows.
    for (qsizetype n = 0; pos < bytes.size(); ++n) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = QByteArrayView(bytes).sliced(pos, end - pos);
        pos = end;
        // CR LF, a lone CR and a lone LF each end one line, so a file saved with other line ends
        // still reads.
        if (pos < bytes.size() && bytes[pos] == '\r')
            ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
        auto fail = [&](const char* why) {
            error = QStringLiteral("line %1: %2").arg(n + 1).arg(QLatin1String(why));
            return false;
        };
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = QString::fromUtf8(line.sliced(1, line.size() - 2));
            continue;
        }
        if (section == QLatin1String("Items")) {
            // Older files have the first four fields only.
            QList<QByteArrayView> fields;
            qsizetype from = 0;
            // Splits at the real TABs before anything is unescaped; the escaped ones inside a
            // field are still a backslash and a letter.
            for (qsizetype i = 0; i <= line.size(); ++i) {
                if (i == line.size() || line[i] == '\t') {
                    fields.append(line.sliced(from, i - from));
                    from = i + 1;
                }
            }
            SyncItem item;
            // The number of fields is checked first, as the tests after it index the first four.
            if ((fields.size() != 4 && fields.size() != 6) || !UnescapeBytes(fields[0], uid) ||
                uid.isEmpty() || !UnescapeBytes(fields[1], href) ||
                !UnescapeBytes(fields[2], etag) || !UnescapeBytes(fields[3], agreed))
                return fail("not a to-do line");
            item.href = QString::fromUtf8(href);
            item.etag = QString::fromUtf8(etag);
            item.agreedText = agreed;
            if (fields.size() == 6) {
                item.localChange = ReadTime(QString::fromLatin1(fields[4]));
                item.own = fields[5] == "1";
            }
            // Should a UID occur twice, the later line replaces the earlier one.
            state.items.insert(QString::fromUtf8(uid), item);
            continue;
        }
        const QString text = QString::fromUtf8(line);
        const qsizetype eq = text.indexOf(u'=');
        QString value;
        // Refuses a line without '=' and one with nothing before it. The first '=' separates, so
        // "CTag=a=b" gives the value "a=b".
        if (eq <= 0 || !UnescapeField(text.mid(eq + 1), value))
            return fail("not a NAME=VALUE line");
        const QString key = text.left(eq);
        auto is = [&](const char* name) { return key == QLatin1String(name); };
        if (section == QLatin1String("Sync")) {
            if (is("Version")) {
                versioned = true;
                // Text that is not a number reads as 0 and is refused too.
                if (value.toInt() != FormatVersion)
                    return fail("written by another version of the program");
            } else if (is("Dataset")) {
                folder = value;
            }
        } else if (section == QLatin1String("Account")) {
            // A negative or unreadable interval becomes 0, and only the exact value "1" turns on
            // the sync at start and exit.
            SyncAccount& a = state.account;
            if (is("Server"))
                a.server = value;
            else if (is("User"))
                a.user = value;
            else if (is("Collection"))
                a.collection = value;
            else if (is("Calendar"))
                a.calendarName = value;
            else if (is("PasswordCommand"))
                a.passwordCommand = value;
            else if (is("TrustedFingerprint"))
                a.trustedFingerprint = value;
            else if (is("IntervalMinutes"))
                a.intervalMinutes = qMax(0, value.toInt());
            else if (is("SyncAtStartAndExit"))
                a.syncAtStartAndExit = value == u'1';
        } else if (section == QLatin1String("State")) {
            if (is("SyncToken"))
                state.syncToken = value;
            else if (is("CTag"))
                state.ctag = value;
            else if (is("LastSync"))
                state.lastSync = ReadTime(value);
            else if (is("LastError"))
                state.lastError = value;
            else if (is("LastErrorTime"))
                state.lastErrorTime = ReadTime(value);
            else if (is("AgreedDigest"))
                state.agreedDigest = value.toULongLong(nullptr, 16);
        }
    }
    // An empty file, or one without the version line, ends here instead of passing for an empty
    // state.
    if (!versioned) {
        error = QStringLiteral("no version line");
        return false;
    }
    return true;
}

// Looks only for the file and does not read it: a damaged state also counts as an account.
bool DatasetHasSyncAccount(const QString& datasetFolder)
{
    return QFileInfo::exists(SyncStatePath(datasetFolder));
}

// `state` is filled only for Loaded and is empty otherwise. `error` is set only for Damaged, so a
// caller has to look at the returned value first.
SyncStateLoad LoadSyncState(const QString& datasetFolder, SyncState& state, QString* error)
{
    state = SyncState();
    const QString path = SyncStatePath(datasetFolder);
    if (!QFileInfo::exists(path))
        return SyncStateLoad::Missing;
    QByteArray bytes;
    QString why;
    QString folder;
    // `why` comes from the step that failed: the parser runs only when the file could be read.
    if (!ReadWholeFile(path, bytes, &why) || !ParseSyncState(bytes, state, folder, why)) {
        state = SyncState();
        if (error)
            *error = why;
        return SyncStateLoad::Damaged;
    }
    // The file names the dataset it was written for. One that names another folder, such as a
    // copied and renamed file, counts as missing, so its items are not matched with the wrong
    // tasks.
    if (folder != CanonicalDatasetFolder(datasetFolder)) {
        state = SyncState();
        return SyncStateLoad::Missing;
    }
    return SyncStateLoad::Loaded;
}

bool SaveSyncState(const QString& datasetFolder, const SyncState& state, QString* error)
{
    if (!MakePrivateFolder(SyncStateFolder())) {
        if (error)
            *error = ErrnoText(SyncStateFolder(), errno);
        return false;
    }
    // Mode 0600 lets only the owner read and write the file, which holds the account and its
    // password command.
    return WriteFileAtomically(SyncStatePath(datasetFolder), FormatSyncState(datasetFolder, state),
                               error, 0600);
}

bool RemoveSyncState(const QString& datasetFolder, QString* error)
{
    const QString path = SyncStatePath(datasetFolder);
    QFile file(path);
    // A file that is not there counts as removed, so calling this twice does no harm.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return false;
}
