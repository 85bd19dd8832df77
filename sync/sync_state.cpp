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
constexpr int FormatVersion = 1;
const char* const Header = "# Tasklane PRO sync state: rewritten by the program at each sync.";

QString Line(const char* key, const QString& value)
{
    return QLatin1String(key) + u'=' + EscapeField(value) + QStringLiteral("\r\n");
}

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

void SyncState::ForgetServerState()
{
    syncToken.clear();
    ctag.clear();
    items.clear();
}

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
            const QString hex = text.mid(i + 1, 2);
            const bool digits =
                hex.size() == 2 && std::all_of(hex.cbegin(), hex.cend(), [](QChar h) {
                    return h.isDigit() || (h.toLower() >= u'a' && h.toLower() <= u'f');
                });
            const int code = digits ? hex.toInt(&ok, 16) : 0;
            if (!ok)
                return false;
            out += QChar(code);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

QString CanonicalDatasetFolder(const QString& datasetFolder)
{
    const QFileInfo info(datasetFolder);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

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
    // One line per to-do: UID, href, entity tag and the agreed text, TAB-separated.
    t += QStringLiteral("[Items]\r\n");
    for (auto it = s.items.cbegin(); it != s.items.cend(); ++it)
        t += EscapeField(it.key()) + u'\t' + EscapeField(it->href) + u'\t' + EscapeField(it->etag) +
             u'\t' + EscapeField(it->agreedText) + QStringLiteral("\r\n");
    return t.toUtf8();
}

bool ParseSyncState(const QByteArray& bytes, SyncState& state, QString& folder, QString& error)
{
    state = SyncState();
    folder.clear();
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    QString section;
    bool versioned = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        auto fail = [&](const char* why) {
            error = QStringLiteral("line %1: %2").arg(n + 1).arg(QLatin1String(why));
            return false;
        };
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        if (section == QLatin1String("Items")) {
            const QStringList f = line.split(u'\t');
            QString uid;
            SyncItem item;
            if (f.size() != 4 || !UnescapeField(f[0], uid) || uid.isEmpty() ||
                !UnescapeField(f[1], item.href) || !UnescapeField(f[2], item.etag) ||
                !UnescapeField(f[3], item.agreedText))
                return fail("not a to-do line");
            state.items.insert(uid, item);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        QString value;
        if (eq <= 0 || !UnescapeField(line.mid(eq + 1), value))
            return fail("not a NAME=VALUE line");
        const QString key = line.left(eq);
        auto is = [&](const char* name) { return key == QLatin1String(name); };
        if (section == QLatin1String("Sync")) {
            if (is("Version")) {
                versioned = true;
                if (value.toInt() != FormatVersion)
                    return fail("written by another version of the program");
            } else if (is("Dataset")) {
                folder = value;
            }
        } else if (section == QLatin1String("Account")) {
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
        }
    }
    if (!versioned) {
        error = QStringLiteral("no version line");
        return false;
    }
    return true;
}

SyncStateLoad LoadSyncState(const QString& datasetFolder, SyncState& state, QString* error)
{
    state = SyncState();
    const QString path = SyncStatePath(datasetFolder);
    if (!QFileInfo::exists(path))
        return SyncStateLoad::Missing;
    QByteArray bytes;
    QString why;
    QString folder;
    if (!ReadWholeFile(path, bytes, &why) || !ParseSyncState(bytes, state, folder, why)) {
        state = SyncState();
        if (error)
            *error = why;
        return SyncStateLoad::Damaged;
    }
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
    return WriteFileAtomically(SyncStatePath(datasetFolder), FormatSyncState(datasetFolder, state),
                               error, 0600);
}

bool RemoveSyncState(const QString& datasetFolder, QString* error)
{
    const QString path = SyncStatePath(datasetFolder);
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return false;
}
