/*
 * Finds, reads and serves the program's texts from ".lng" files, and installs Qt's own translation
 * to match. MessageText asks the active LanguageCatalog, which looks in the file of the current
 * language and then in native.lng. Both files are read on first need and kept until the folder
 * changes, or for the current one also the language. InstallQtTranslations is separate: SetCurrent
 * does not call it, so a change of language takes both calls.
 */
#include "base/language.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {
// Not owned: the catalogue set here must outlive its use or be replaced first.
LanguageCatalog* activeCatalog = nullptr;
// The application is the translator's parent and may delete it first; QPointer then turns null,
// and a later delete does nothing.
QPointer<QTranslator> qtTranslator;

// The locale of a language file's name: "Deutsch" or "German" is German.
std::optional<QLocale> LocaleNamed(const QString& name)
{
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& l : all) {
        if (l.language() == QLocale::C)
            continue;
        // Just the language of the match is kept, so a hit on a regional locale still gives the
        // language with its default territory.
        if (l.nativeLanguageName().compare(name, Qt::CaseInsensitive) == 0 ||
            QLocale::languageToString(l.language()).compare(name, Qt::CaseInsensitive) == 0)
            return QLocale(l.language());
    }
    return std::nullopt;
}

QString UnescapeText(QStringView text)
{
    if (!text.contains(u'\\'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Read once from left to right: a doubled backslash followed by n gives one backslash and
        // an n, not a line break. A single backslash at the very end stays.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else
                out += n;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

bool LanguageFile::Load(const QString& path)
{
    // Emptied before reading, so a failed load leaves no texts of an earlier file.
    sections.clear();
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    Parse(QString::fromUtf8(bytes));
    return true;
}

void LanguageFile::Parse(const QString& text)
{
    // Points into `sections`, where an insertion can move the entries. Sections are added at a
    // header line only, and that same statement renews the pointer.
    QHash<QString, QString>* current = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte order mark left in place would hide the "[" or ";" behind it.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            current =
                &sections[trimmed.mid(1, trimmed.size() - 2).trimmed().toString().toCaseFolded()];
            continue;
        }
        // Searched in the untrimmed line, so blanks around the text survive. The first "="
        // divides: "12=a=b" gives key "12" and text "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        // The first entry of a key wins, also when its section header appears twice.
        if (!key.isEmpty() && !current->contains(key))  // " =text" names nothing
            current->insert(key, UnescapeText(line.mid(eq + 1)));
    }
}

std::optional<QString> LanguageFile::Message(int ident) const
{
    // Section names are stored case-folded, so this literal must stay in small letters.
    const auto s = sections.constFind(QStringLiteral("messages"));
    if (s == sections.cend())
        return std::nullopt;
    const auto t = s->constFind(QString::number(ident));
    if (t == s->cend())
        return std::nullopt;
    return *t;
}

const QHash<QString, QString>* LanguageFile::FormSection(const QString& formClass) const
{
    const auto s = sections.constFind(formClass.toCaseFolded());
    // The pointer leads into `sections` and holds until the next Load or Parse, or the end of this
    // object.
    return s == sections.cend() ? nullptr : &*s;
}

LanguageCatalog::LanguageCatalog(QString folder)
    : folder(std::move(folder))
{
}

void LanguageCatalog::SetFolder(const QString& f)
{
    folder = f;
    // Pointers handed out by CurrentFile and NativeFile end here. The language name stays and is
    // looked up in the new folder.
    currentFile.reset();
    currentLoaded = false;
    nativeFile.reset();
    nativeLoaded = false;
}

QStringList LanguageCatalog::AvailableLanguages() const
{
    QStringList names;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files)
        names.append(f.completeBaseName());
    return names;
}

void LanguageCatalog::SetCurrent(const QString& name)
{
    current = name.isEmpty() ? QStringLiteral("Native") : name;
    currentFile.reset();
    currentLoaded = false;
}

QString LanguageCatalog::FileFor(const QString& language) const
{
    const QString wanted = (language.compare(QStringLiteral("Native"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("native")
                                : language) +
                           QStringLiteral(".lng");
    const QDir dir(folder);
    QString exact = dir.filePath(wanted);
    if (QFileInfo::exists(exact))
        return exact;
    for (const QString& f : dir.entryList({QStringLiteral("*.lng")}, QDir::Files)) {
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    }
    // Nothing matched: the path goes back all the same, and Load then reports the failure.
    return exact;
}

const LanguageFile* LanguageCatalog::NativeFile()
{
    if (!nativeLoaded) {
        // Set before the attempt, so a missing file is tried once and not again for every message.
        nativeLoaded = true;
        auto file = std::make_unique<LanguageFile>();
        if (file->Load(FileFor(QStringLiteral("Native"))))
            nativeFile = std::move(file);
    }
    return nativeFile.get();
}

const LanguageFile* LanguageCatalog::CurrentFile()
{
    if (IsNative())
        return nullptr;
    if (!currentLoaded) {
        currentLoaded = true;
        auto file = std::make_unique<LanguageFile>();
        if (file->Load(FileFor(current)))
            currentFile = std::move(file);
    }
    return currentFile.get();
}

QString LanguageCatalog::Message(int ident)
{
    if (const LanguageFile* f = CurrentFile()) {
        // An entry with empty text counts as found and does not fall back to native.lng.
        if (auto text = f->Message(ident))
            return *text;
    }
    if (const LanguageFile* n = NativeFile()) {
        if (auto text = n->Message(ident))
            return *text;
    }
    return QString::fromLatin1(UndefinedLanguageString);
}

void InstallQtTranslations(const QString& language)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Comes before every check of the new language, so an unknown one leaves Qt in English and not
    // in the previous language.
    delete qtTranslator;  // taken off the application as it goes
    if (language.isEmpty() || language.compare(QStringLiteral("Native"), Qt::CaseInsensitive) == 0)
        return;
    const std::optional<QLocale> locale = LocaleNamed(language);
    if (!locale)
        return;
    auto* translator = new QTranslator(app);
    if (!translator->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    qtTranslator = translator;
}

void SetActiveLanguageCatalog(LanguageCatalog* catalog)
{
    // Null is allowed: the next ActiveLanguageCatalog call then falls back to the catalogue of the
    // shipped files.
    activeCatalog = catalog;
}

LanguageCatalog& ActiveLanguageCatalog()
{
    if (!activeCatalog) {
        static LanguageCatalog fallback(ShippedFilesFolder());
        activeCatalog = &fallback;
    }
    return *activeCatalog;
}

QString MessageText(int ident)
{
    return ActiveLanguageCatalog().Message(ident);
}
