/*
 * Checks the German language file against the forms and the running dialogs. The first test reads
 * each .ui file into a tree of Nodes, collects from it the keys the language file should hold, and
 * looks them up in the form's section. The other tests build real dialogs, switch the language
 * with ApplyLanguage and read the texts shown. Those tests end by going back to "Native", as they
 * share one application and the next test expects English.
 */
#include "base/language.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "preferences/ui/options_dialog.h"
#include "shell/ui/set_password_dialog.h"
#include "shell/ui/startup_password_dialog.h"
#include "store/workspace.h"
#include "tests/support/app_fixture.h"
#include "tests/support/widget_helpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <map>
#include <vector>

// The shipped second language against the forms: every text a form shows has its German
// entry, each form finds its section, Qt's own dialogs follow the language, and the German
// options dialog shows all its tabs at once.
class TestFormLanguages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void germanFileCoversEveryFormText_data();
    void germanFileCoversEveryFormText();
    void formsTakeTheirSectionAndGiveItBack();
    void qtDialogsFollowTheLanguage();
    void germanOptionsTabsFitWithoutScrolling();
    void germanOptionsListTheColumnsInGerman();
};

namespace {
// The macro is a string literal that the compiler joins with the rest, so the folder is fixed when
// the test is built.
const QString FormsFolder = QStringLiteral(TEST_RESOURCES_DIR "/../forms");

// A .ui file as a tree of elements.
struct Node {
    QString tag;
    QXmlStreamAttributes attributes;
    // Only the characters directly inside this element, including the white space between its
    // children; the children's text is in their own nodes.
    QString text;
    std::vector<Node> children;

    // Empty when the element has no such attribute.
    QString Attribute(const char* name) const
    {
        return attributes.value(QLatin1String(name)).toString();
    }
    // Looks at direct children only and returns the first match, or nullptr. The pointer goes into
    // the vector, so it holds only while the tree lives and is not added to.
    const Node* Child(const char* wanted) const
    {
        for (const Node& c : children) {
            if (c.tag == QLatin1String(wanted))
                return &c;
        }
        return nullptr;
    }
};

void ReadChildren(QXmlStreamReader& xml, Node& parent)
{
    // Each call reads up to the end tag of its own element: a nested call consumes its child's end
    // tag, so an end tag seen here is the parent's. The outermost call stops at the end of the
    // document; broken XML stops every level and leaves what was read so far.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isEndElement())
            return;
        if (xml.isCharacters())
            parent.text += xml.text();
        if (xml.isStartElement()) {
            // The name is copied, since the reader's view of it does not last past the next token.
            Node child{xml.name().toString(), xml.attributes(), {}, {}};
            ReadChildren(xml, child);
            parent.children.push_back(std::move(child));
        }
    }
}

Node ReadUi(const QString& path)
{
    // An unnamed node above the document, so the <ui> element is its child and not the root
    // itself.
    Node root;
    QXmlStreamReader xml(TestEnv::ReadFile(path));
    ReadChildren(xml, root);
    return root;
}

// A designer text a translator must give: not marked untranslatable and not only symbols
// ("...", "<<").
const Node* TranslatableString(const Node& holder)
{
    // A number or an enum property has no <string> child and gives nullptr too, so callers can
    // pass any property.
    const Node* s = holder.Child("string");
    if (!s || s->Attribute("notr") == QLatin1String("true"))
        return nullptr;
    for (QChar c : s->text) {
        if (c.isLetter())
            return s;
    }
    return nullptr;
}

QString ItemTexts(const Node& widget, const char* tag)
{
    QStringList texts;
    // Texts are joined by position, so an item without a translatable text leaves an empty place:
    // "Low", "...", "High" gives "Low||High". If no item has one, the result is empty and no key
    // is made.
    bool any = false;
    for (const Node& c : widget.children) {
        if (c.tag != QLatin1String(tag))
            continue;
        const Node* p = c.Child("property");
        const Node* s = p ? TranslatableString(*p) : nullptr;
        any = any || s;
        texts.append(s ? s->text : QString());
    }
    return any ? texts.join(u'|') : QString();
}

// The language-file keys of one widget or action and of everything inside it, as the form
// translation applies them, with the English text each replaces.
void CollectKeys(const Node& node, std::map<QString, QString>& keys)
{
    // Only widgets and actions give keys; layouts and items are just passed through to reach the
    // widgets inside them. A button btnCancel with the text "Cancel" gives "btnCancel.Caption".
    const bool holder = node.tag == QLatin1String("widget") || node.tag == QLatin1String("action");
    const QString name = node.Attribute("name");
    const QString kind = node.Attribute("class");
    for (const Node& c : node.children) {
        if (holder && (c.tag == QLatin1String("property") || c.tag == QLatin1String("attribute"))) {
            const Node* s = TranslatableString(c);
            if (!s)
                continue;
            // The property decides the ending of the key: text is "Text" in an edit field but
            // "Caption" elsewhere, and an attribute counts only as a page's title. Any other
            // property leaves the key empty and is not checked.
            const QString property = c.Attribute("name");
            QString key;
            if (c.tag == QLatin1String("attribute"))
                key = property == QLatin1String("title") ? QStringLiteral("Caption") : QString();
            else if (property == QLatin1String("text") && (kind == QLatin1String("QLineEdit") ||
                                                           kind == QLatin1String("QPlainTextEdit")))
                key = QStringLiteral("Text");
            else if (property == QLatin1String("text") || property == QLatin1String("title") ||
                     property == QLatin1String("windowTitle"))
                key = QStringLiteral("Caption");
            else if (property == QLatin1String("toolTip") || property == QLatin1String("statusTip"))
                key = QStringLiteral("Hint");
            else if (property == QLatin1String("placeholderText"))
                key = QStringLiteral("Placeholder");
            // emplace keeps the first entry: with both a toolTip and a statusTip, which share
            // "Hint", the one earlier in the file is the English text reported.
            if (!key.isEmpty())
                keys.emplace(name + u'.' + key, s->text);
        } else if (c.tag == QLatin1String("widget") || c.tag == QLatin1String("action") ||
                   c.tag == QLatin1String("layout") || c.tag == QLatin1String("item")) {
            CollectKeys(c, keys);
        }
    }
    if (holder) {
        // List entries and column heads share the key ".Items", one key for the whole list.
        for (const char* list : {"item", "column"}) {
            const QString items = ItemTexts(node, list);
            if (!items.isEmpty())
                keys.emplace(name + QStringLiteral(".Items"), items);
        }
    }
}

QString GermanFile()
{
    return QStringLiteral(TEST_RESOURCES_DIR "/Deutsch.lng");
}

QString TextOf(QWidget* form, const char* label)
{
    return FindWidget<QLabel>(form, label)->text();
}
}  // namespace

void TestFormLanguages::germanFileCoversEveryFormText_data()
{
    QTest::addColumn<QString>("file");
    const QStringList forms = QDir(FormsFolder).entryList({QStringLiteral("*.ui")}, QDir::Files);
    // A wrong folder gives an empty list, and the test would then have no forms to check.
    QVERIFY(forms.size() > 20);
    for (const QString& f : forms)
        QTest::newRow(qPrintable(f)) << f;
}

void TestFormLanguages::germanFileCoversEveryFormText()
{
    QFETCH(QString, file);
    const Node ui = ReadUi(QDir(FormsFolder).filePath(file));
    // The form's own widget is the one directly under <ui>; a file that did not parse that far
    // gives nullptr and fails below.
    const Node* top = ui.Child("ui") ? ui.Child("ui")->Child("widget") : nullptr;
    QVERIFY(top);
    // The options pages are tabs of the options dialog and are translated with it.
    const QString form = top->Attribute("name");
    const QString section =
        file.endsWith(QLatin1String("_page.ui")) ? QStringLiteral("TfmPreferences") : form;
    std::map<QString, QString> keys;
    CollectKeys(*top, keys);
    // A form without any key would pass the search below without having checked anything.
    QVERIFY(!keys.empty());

    LanguageFile german;
    QVERIFY(german.Load(GermanFile()));
    // Points into the loaded file's data, so german has to stay alive while entries is used.
    const QHash<QString, QString>* entries = german.FormSection(section);
    QVERIFY2(entries, qPrintable(QStringLiteral("no section [%1]").arg(section)));
    QStringList missing;
    // Collects every missing key before failing, so one run shows all that a form lacks.
    for (const auto& [key, english] : keys) {
        // The form's own caption may be written without its name.
        const bool own = key.startsWith(form + u'.') && entries->contains(key.mid(form.size() + 1));
        if (!own && !entries->contains(key))
            missing.append(key + QStringLiteral(" (") + english + u')');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(u'[' + section + QStringLiteral("] lacks ") +
                                           missing.join(QStringLiteral(", "))));
}

void TestFormLanguages::formsTakeTheirSectionAndGiveItBack()
{
    AppFixture f;
    // The language is set before the forms are built, so they must take their German texts while
    // being constructed; the switch below checks forms that already exist.
    ApplyLanguage(f.language, QStringLiteral("Deutsch"));
    StartupPasswordDialog startup(f.store, f.prompts, QString());
    SetPasswordDialog setup(f.store, f.prompts);
    // The help window's class is not its form's name.
    HelpWindow help({});
    QCOMPARE(TextOf(&startup, "Label4"), QStringLiteral("Bitte geben Sie das Kennwort ein"));
    QCOMPARE(FindWidget<QPushButton>(&startup, "btnCancel")->text(), QStringLiteral("&Abbrechen"));
    QCOMPARE(setup.windowTitle(), QStringLiteral("Kennwort festlegen"));
    QCOMPARE(TextOf(&setup, "Label3"), QStringLiteral("Neues Kennwort &bestätigen:"));
    QCOMPARE(help.windowTitle(), QStringLiteral("Tasklane PRO Hilfe"));
    QCOMPARE(FindWidget<QLineEdit>(&help, "edIndex")->placeholderText(),
             QStringLiteral("Stichwort eingeben"));

    // The English texts must return in the same objects, so a form has to keep or find again what
    // the German replaced.
    ApplyLanguage(f.language, QStringLiteral("Native"));
    QCOMPARE(TextOf(&startup, "Label4"), QStringLiteral("Please enter the password"));
    QCOMPARE(setup.windowTitle(), QStringLiteral("Password setup"));
    QCOMPARE(FindWidget<QLineEdit>(&help, "edIndex")->placeholderText(),
             QStringLiteral("Type a keyword"));
}

void TestFormLanguages::qtDialogsFollowTheLanguage()
{
    const QString qtGerman =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    // Checked first, so that a Qt installed without its translations is reported as such and not
    // as a wrong button text.
    QVERIFY2(QFileInfo::exists(qtGerman), qPrintable(qtGerman + QStringLiteral(" is missing")));
    AppFixture f;
    // Made once, before any switch, so the same button has to change its text both ways.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // Open widgets hear of Qt's new texts through a posted event.
    const auto cancel = [&buttons] {
        QCoreApplication::processEvents();
        return buttons.button(QDialogButtonBox::Cancel)->text();
    };
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    ApplyLanguage(f.language, QStringLiteral("Deutsch"));
    QCOMPARE(cancel(), QStringLiteral("Abbrechen"));
    ApplyLanguage(f.language, QStringLiteral("Native"));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
}

void TestFormLanguages::germanOptionsTabsFitWithoutScrolling()
{
    AppFixture f;
    Workspace ws{f.store, f.clock};
    ws.DataPath = f.env.MakeFolder(QStringLiteral("dataset"));
    ApplyLanguage(f.language, QStringLiteral("Deutsch"));
    OptionsDialog options(ws, f.prompts);
    options.show();
    // Needed for the check below: in a window not shown every child reports itself invisible, and
    // the arrows would pass whatever the width of the tabs.
    QVERIFY(QTest::qWaitForWindowExposed(&options));
    QTabBar* tabs = FindWidget<QTabWidget>(&options, "pcOptions")->tabBar();
    // Shows that the German captions are in place, since the width of the English ones would prove
    // nothing.
    QCOMPARE(tabs->tabText(0), QStringLiteral("Allgemein"));
    // The tool buttons inside a QTabBar are its scroll arrows, which Qt shows only when the tabs
    // need more room than the bar has.
    for (const QToolButton* arrow : tabs->findChildren<QToolButton*>())
        QVERIFY2(!arrow->isVisible(), qPrintable(arrow->objectName()));
    ApplyLanguage(f.language, QStringLiteral("Native"));
}

void TestFormLanguages::germanOptionsListTheColumnsInGerman()
{
    AppFixture f;
    Workspace ws{f.store, f.clock};
    ws.DataPath = f.env.MakeFolder(QStringLiteral("dataset"));
    ApplyLanguage(f.language, QStringLiteral("Deutsch"));
    OptionsDialog options(ws, f.prompts);
    // Read without showing the dialog, so the list has to be filled and translated by its
    // constructor.
    const QListWidget* columns = FindWidget<QListWidget>(&options, "ColList");
    QStringList shown;
    for (int i = 0; i < columns->count(); ++i)
        shown.append(columns->item(i)->text());
    // Compares order and number too: a column added, moved or left in English fails here.
    QCOMPARE(shown, QStringList({"Fällig am", "Projekt", "Priorität", "Zuständig", "Zeit"}));
    ApplyLanguage(f.language, QStringLiteral("Native"));
}

QTEST_MAIN(TestFormLanguages)
#include "test_form_languages.moc"
