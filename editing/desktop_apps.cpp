/*
 * Finds the installed applications that can open a MIME type, using the desktop entries and
 * mimeapps.list files of the XDG folders, and starts one of them on a file. The folders are kept
 * in order of precedence, and the look-up depends on that order throughout. Associations indexes
 * them once, then walks from the requested type to its ancestors and keeps the applications that
 * can be started. ExecArguments turns an Exec line into a program and its arguments; it serves
 * both to test an entry during the look-up and to launch it.
 */
#include "editing/desktop_apps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace {
using Group = QHash<QString, QString>;
using Groups = QHash<QString, Group>;

// Key files of the desktop: "[Group]" headers, "key=value" lines, "#" comments.
Groups ReadKeyFile(const QString& path)
{
    Groups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    // Points into `groups`, where an insertion may move the content. Groups are inserted only
    // where this pointer is replaced, so it never goes stale. It is null before the first header
    // and inside a repeated group, whose lines are skipped.
    Group* current = nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2);
            // A repeated group keeps its first content.
            current = groups.contains(name) ? nullptr : &groups[name];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Only the first "=" splits the line: "Exec=env A=b app" has the value "env A=b app". A
        // line with nothing before the "=" is ignored, and the first value of a repeated key
        // stays.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!current->contains(key))
            current->insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

// The escapes of a string value: \s \n \t \r \\.
QString Unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // A single pass, so an escaped backslash followed by "s" gives a backslash and an "s", not a
    // blank. An unknown escape keeps its backslash, as does a backslash at the very end.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == u's')
            out += u' ';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else
            out += QString(c) + n;
    }
    return out;
}

// Lists usually end in a semicolon: "a.desktop;b.desktop;" gives two items and no empty third.
QStringList SplitList(const QString& value)
{
    QStringList items;
    for (const QString& item : value.split(u';', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items.append(t);
    }
    return items;
}

// Relative entries are dropped, so "rel:/opt/share" gives only /opt/share. The fallback is used
// when nothing is left, not just when the value is empty.
QStringList SplitPaths(const QString& value, const QStringList& fallback)
{
    QStringList dirs;
    for (const QString& d : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d))
            dirs.append(QDir::cleanPath(d));
    }
    return dirs.isEmpty() ? fallback : dirs;
}

QString HomePath(const char* variable, const char* fallbackBelowHome)
{
    // An unset variable gives an empty string, which is not an absolute path and so leads to the
    // fallback, as a relative value does.
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackBelowHome);
}

// One argument of an Exec line after its quoting is undone, with a note of which of its
// characters came from a quoted part.
struct ExecToken {
    QString text;
    // Holds one entry for each character of `text`. ExpandToken reads both with the same index, so
    // they must grow together.
    QList<bool> quoted;
};

// Splits at blanks outside quotes: sh -c "a b" %f gives four tokens, and only the characters of "a
// b" are marked as quoted.
QList<ExecToken> SplitExec(const QString& line, bool& ok)
{
    QList<ExecToken> tokens;
    ExecToken cur;
    bool inToken = false;
    bool inQuotes = false;
    ok = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < line.size()) {
                cur.text += line[++i];
                cur.quoted.append(true);
            } else {
                cur.text += c;
                cur.quoted.append(true);
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inToken)
                tokens.append(std::exchange(cur, ExecToken{}));
            inToken = false;
            continue;
        }
        // Set by an opening quote too, so a pair of quotes with nothing between them yields an
        // empty argument instead of vanishing.
        inToken = true;
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u'\\' && i + 1 < line.size()) {
            cur.text += line[++i];
            cur.quoted.append(true);  // an escaped character is never a field code
        } else {
            cur.text += c;
            cur.quoted.append(false);
        }
    }
    // A quote left open makes the whole line invalid, and ExecArguments then returns nothing.
    if (inQuotes)
        ok = false;
    if (inToken)
        tokens.append(cur);
    return tokens;
}

struct Expanded {
    QString text;
    bool keep = true;  // false when the argument held only dropped field codes
};

Expanded ExpandToken(const ExecToken& token, const QString& file, const QString& url,
                     bool& usedFile)
{
    Expanded out;
    bool dropped = false;
    bool substituted = false;
    const QString& t = token.text;
    // A code that is the whole argument is expanded even when quoted; inside a longer quoted
    // text it stays literal, so a file name can never become part of a script.
    const bool whole = t.size() == 2 && t[0] == u'%';
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Copies ordinary characters, quoted percent signs inside a longer argument, and a lone
        // "%" at the end.
        if (t[i] != u'%' || (token.quoted[i] && !whole) || i + 1 >= t.size()) {
            out.text += t[i];
            continue;
        }
        const QChar code = t[++i];
        if (code == u'%') {
            out.text += u'%';
        } else if (code == u'f' || code == u'F') {
            out.text += file;
            substituted = true;
        } else if (code == u'u' || code == u'U') {
            out.text += url;
            substituted = true;
        } else {
            // Other codes, such as %i or %c, add nothing to the argument.
            dropped = true;
        }
    }
    usedFile = usedFile || substituted;
    // An argument of just "%i" disappears, while "--icon=%i" stays as "--icon=". An empty quoted
    // argument stays as well, because no code was dropped from it.
    out.keep = substituted || !out.text.isEmpty() || !dropped;
    return out;
}

bool ProgramExists(const QString& program)
{
    if (program.isEmpty())
        return false;
    // A name with a slash is tested as a path; a bare name is searched for in PATH.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString LocalizedName(const Group& entry)
{
    const QString locale = QLocale().name();  // e.g. "de_DE"
    const QString language = locale.section(u'_', 0, 0);
    // Tries "Name[de_DE]", then "Name[de]", then plain "Name". An empty translation counts as
    // missing.
    for (const QString& key :
         {QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(language)}) {
        const QString v = entry.value(key);
        if (!v.isEmpty())
            return Unescape(v);
    }
    return Unescape(entry.value(QStringLiteral("Name")));
}

// The installed desktop entries and the mimeapps.list files, read once per look-up.
class Associations {
public:
    explicit Associations(const XdgFolders& folders)
    {
        // The user's own folder comes before the system ones, which lets its entries win.
        // `appDirs` must be complete before the two calls below, as both walk it.
        appDirs.append(folders.dataHome + QStringLiteral("/applications"));
        for (const QString& d : folders.dataDirs)
            appDirs.append(d + QStringLiteral("/applications"));
        IndexDesktopFiles();
        ReadListFiles(folders);
    }

    QList<DesktopApp> For(const QString& mimeType)
    {
        QList<DesktopApp> result;
        // An application found for a nearer type keeps that place; finding it again for an
        // ancestor adds nothing.
        QSet<QString> seen;
        QMimeDatabase db;
        QStringList types{mimeType};
        const QMimeType type = db.mimeTypeForName(mimeType);
        // A type unknown to the MIME database is looked up by its name alone, without ancestors.
        if (type.isValid()) {
            if (type.name() != mimeType)
                types.append(type.name());  // an alias names its canonical type
            types += type.allAncestors();
        }
        // The nearest type first: its defaults, then its other applications.
        for (const QString& t : types) {
            // Only defaults of the requested type itself are marked as default, not those of its
            // canonical name or ancestors. The mark can appear on more than one result, since the
            // lists may name several.
            for (const QString& id : Defaults(t))
                Append(id, t == types.first(), result, seen);
            for (const QString& id : Associated(t))
                Append(id, false, result, seen);
        }
        return result;
    }

private:
    struct ListFile {
        Group defaults, added, removed;
    };

    void IndexDesktopFiles()
    {
        for (const QString& dir : appDirs) {
            AppDir d;
            QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QString id = path.mid(dir.size() + 1);
                // Subfolders become part of the id: applications/kde/view.desktop has the id
                // "kde-view.desktop".
                id.replace(u'/', u'-');
                d.ids.append(id);
                // The first folder that holds an id wins, so a user's entry hides the system entry
                // of the same id.
                if (!files.contains(id))
                    files.insert(id, path);
            }
            // The directory iterator promises no order; sorting keeps the results stable.
            d.ids.sort();
            // The cache of the folder, when there is one, saves reading every entry.
            const QString cachePath = dir + QStringLiteral("/mimeinfo.cache");
            if (QFileInfo::exists(cachePath)) {
                // Set even when the cache lacks its group; the folder then names no application
                // for any type.
                d.cached = true;
                const Group cache = ReadKeyFile(cachePath).value(QStringLiteral("MIME Cache"));
                for (auto c = cache.cbegin(); c != cache.cend(); ++c)
                    d.cache.insert(c.key(), SplitList(c.value()));
            }
            dirs.append(d);
        }
    }

    void ReadListFiles(const XdgFolders& folders)
    {
        QStringList paths;
        // The order in which paths are added is their precedence: within a folder, the files of
        // the current desktops come before the general one. The old defaults.list is read last,
        // and only in the applications folders.
        auto addFolder = [&](const QString& folder, bool legacy) {
            for (const QString& desktop : folders.desktops)
                paths.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
            paths.append(folder + QStringLiteral("/mimeapps.list"));
            if (legacy)
                paths.append(folder + QStringLiteral("/defaults.list"));
        };
        addFolder(folders.configHome, false);
        for (const QString& d : folders.configDirs)
            addFolder(d, false);
        for (const QString& d : appDirs)
            addFolder(d, true);
        for (const QString& p : paths) {
            if (!QFileInfo::exists(p))
                continue;
            const Groups g = ReadKeyFile(p);
            // The three groups must stay in the order of the fields of ListFile.
            listFiles.append({g.value(QStringLiteral("Default Applications")),
                              g.value(QStringLiteral("Added Associations")),
                              g.value(QStringLiteral("Removed Associations"))});
        }
    }

    // Joins the defaults of all files, highest precedence first. Ids that are not installed are
    // sorted out later by Append.
    QStringList Defaults(const QString& type) const
    {
        QStringList ids;
        for (const ListFile& f : listFiles)
            ids += SplitList(f.defaults.value(type));
        return ids;
    }

    // Added associations in order of precedence, then the entries naming the type; a removal
    // hides the association from files of lower precedence and from the entries.
    QStringList Associated(const QString& type)
    {
        QStringList ids;
        QSet<QString> removed;
        for (const ListFile& f : listFiles) {
            // Additions are read before the removals of the same file, so a file that both adds
            // and removes an id keeps it.
            for (const QString& id : SplitList(f.added.value(type))) {
                if (!removed.contains(id))
                    ids.append(id);
            }
            for (const QString& id : SplitList(f.removed.value(type)))
                removed.insert(id);
        }
        for (const AppDir& d : dirs) {
            // Without a cache every entry of the folder is tried. With one, only the entries it
            // lists for the type are, and their own MimeType is still checked. Repeated ids are
            // harmless because Append skips those already seen.
            for (const QString& id : d.cached ? d.cache.value(type) : d.ids) {
                if (removed.contains(id))
                    continue;
                // The entry that wins for the id decides, not the one the folder holds.
                const Group* entry = Entry(id);
                if (entry && SplitList(entry->value(QStringLiteral("MimeType"))).contains(type))
                    ids.append(id);
            }
        }
        return ids;
    }

    const Group* Entry(const QString& id)
    {
        auto known = entries.constFind(id);
        if (known != entries.cend())
            return &known.value();
        const QString path = files.value(id);
        if (path.isEmpty())
            return nullptr;
        // The pointer is good only until the next insertion into `entries`, so callers finish with
        // it before asking for another id. A file without the group is remembered as an empty
        // entry, which Append refuses for its missing Type.
        return &entries.insert(id, ReadKeyFile(path).value(QStringLiteral("Desktop Entry")))
                    .value();
    }

    void Append(const QString& id, bool isDefault, QList<DesktopApp>& result, QSet<QString>& seen)
    {
        if (seen.contains(id))
            return;
        const Group* entry = Entry(id);
        // Terminal programs are left out: started without a terminal they would not be seen.
        if (!entry || entry->value(QStringLiteral("Type")) != QLatin1String("Application") ||
            entry->value(QStringLiteral("Hidden")) == QLatin1String("true") ||
            entry->value(QStringLiteral("Terminal")) == QLatin1String("true"))
            return;
        DesktopApp app;
        app.id = id;
        app.exec = Unescape(entry->value(QStringLiteral("Exec")));
        const QString tryExec = Unescape(entry->value(QStringLiteral("TryExec")));
        // Only the program name is needed here, so any path will do as the file.
        const QStringList command = ExecArguments(app.exec, QStringLiteral("/"));
        if (command.isEmpty() || !ProgramExists(command.first()) ||
            (!tryExec.isEmpty() && !ProgramExists(tryExec)))
            return;
        app.name = LocalizedName(*entry);
        if (app.name.isEmpty())
            app.name = id;
        app.workingDirectory = Unescape(entry->value(QStringLiteral("Path")));
        app.path = files.value(id);
        app.isDefault = isDefault;
        // Recorded only once accepted; a refused id is tested again if it turns up for another
        // type.
        seen.insert(id);
        result.append(app);
    }

    struct AppDir {
        QStringList ids;
        bool cached = false;
        // From a MIME type to the ids that the folder's mimeinfo.cache lists for it.
        QHash<QString, QStringList> cache;
    };

    QStringList appDirs;
    QList<AppDir> dirs;
    QHash<QString, QString> files;  // id -> the file that wins
    QList<ListFile> listFiles;
    QHash<QString, Group> entries;
};
}  // namespace

XdgFolders XdgFolders::FromEnvironment()
{
    XdgFolders f;
    f.configHome = HomePath("XDG_CONFIG_HOME", ".config");
    f.configDirs =
        SplitPaths(qEnvironmentVariable("XDG_CONFIG_DIRS"), {QStringLiteral("/etc/xdg")});
    f.dataHome = HomePath("XDG_DATA_HOME", ".local/share");
    f.dataDirs = SplitPaths(qEnvironmentVariable("XDG_DATA_DIRS"),
                            {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    // Lower case matches the file names: "ubuntu:GNOME" leads to ubuntu-mimeapps.list and
    // gnome-mimeapps.list, in that order.
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        f.desktops.append(d.toLower());
    return f;
}

QList<DesktopApp> AssociatedApplications(const QString& mimeType, const XdgFolders& folders)
{
    if (mimeType.isEmpty())
        return {};
    // Built anew for each call, so applications installed meanwhile are found, at the price of
    // reading the folders again.
    return Associations(folders).For(mimeType);
}

QList<DesktopApp> ApplicationsForFile(const QString& path, const XdgFolders& folders)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.isValid() ? AssociatedApplications(type.name(), folders) : QList<DesktopApp>{};
}

// For "viewer --open %f %i" and /tmp/a.png the result is viewer, --open and /tmp/a.png. An empty
// list means that the line cannot be run.
QStringList ExecArguments(const QString& exec, const QString& file)
{
    bool ok = false;
    const QList<ExecToken> tokens = SplitExec(exec, ok);
    if (!ok || tokens.isEmpty())
        return {};
    // An absolute path keeps a file named like an option from being read as one.
    const QString absolute = file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
    const QString url = QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
    QStringList args;
    bool usedFile = false;
    for (const ExecToken& token : tokens) {
        const bool fileBefore = usedFile;
        const Expanded e = ExpandToken(token, absolute, url, usedFile);
        if (!e.keep)
            continue;
        // The program is never made of the file's name: such a line names no program.
        if (args.isEmpty() && usedFile && !fileBefore)
            return {};
        args.append(e.text);
    }
    if (args.isEmpty() || args.first().isEmpty())
        return {};
    // A line without a file code still gets the file, as its last argument.
    if (!usedFile)
        args.append(absolute);
    return args;
}

bool LaunchApplication(const DesktopApp& app, const QString& file)
{
    QStringList args = ExecArguments(app.exec, file);
    if (args.isEmpty())
        return false;
    const QString program = args.takeFirst();
    // The arguments go to the program as a list, without a shell, so blanks in the file's name
    // need no quoting. The program runs on by itself, and the result tells only whether it was
    // started.
    return QProcess::startDetached(program, args, app.workingDirectory);
}
