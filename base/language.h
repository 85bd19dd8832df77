#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One language file: UTF-8, INI-style. Section [Messages] holds "ident=text"; one section per
// form (named after the form's object name) holds "objectName.Property=text" (list items joined
// with "|").
class LanguageFile {
public:
    bool Load(const QString& path);
    void Parse(const QString& text);
    std::optional<QString> Message(int ident) const;
    // The entries of a form's section; nullptr when the file has none.
    const QHash<QString, QString>* FormSection(const QString& formClass) const;
    bool IsEmpty() const { return sections.isEmpty(); }

private:
    QHash<QString, QHash<QString, QString>> sections;  // section name folded -> key -> text
};

// The languages in the language folder, the current one and its texts, with "native.lng" as the
// fallback of every other language.
class LanguageCatalog {
public:
    explicit LanguageCatalog(QString folder = QString());

    void SetFolder(const QString& folder);
    const QString& Folder() const { return folder; }
    // Names of the ".lng" files without extension, in file-name order.
    QStringList AvailableLanguages() const;
    // Setting a language discards the loaded file of the old one.
    void SetCurrent(const QString& name);
    const QString& Current() const { return current; }
    bool IsNative() const
    {
        return current.compare(QStringLiteral("Native"), Qt::CaseInsensitive) == 0;
    }

    QString Message(int ident);
    // The file of the current language (loaded on first need); nullptr for Native or when absent.
    const LanguageFile* CurrentFile();
    const LanguageFile* NativeFile();

private:
    QString FileFor(const QString& language) const;

    QString folder;
    QString current = QStringLiteral("Native");
    std::unique_ptr<LanguageFile> currentFile;
    bool currentLoaded = false;
    std::unique_ptr<LanguageFile> nativeFile;
    bool nativeLoaded = false;
};

inline constexpr const char* UndefinedLanguageString = "undefined language string";

// The text of a numbered message in the active language, else native.lng, else
// "undefined language string".
QString MessageText(int ident);
// Qt's own texts (standard buttons, the file, print, font and colour dialogs) in `language`:
// Qt's translation for the language whose name, in itself or in English, the language file
// bears is installed in place of the previous one. Native, or a language Qt has no
// translation for, leaves Qt in English.
void InstallQtTranslations(const QString& language);
// The catalogue MessageText uses; the program sets its own at start-up.
void SetActiveLanguageCatalog(LanguageCatalog* catalog);
LanguageCatalog& ActiveLanguageCatalog();
