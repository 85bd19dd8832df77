/*
 * Checks the language files and the lookup of message texts by number. LanguageFile reads one file
 * or a given text, while LanguageCatalog works on a folder and looks first in the current
 * language, then in the native file, and finally answers with a fixed text. The first test runs
 * over the shipped files; the others mostly write small files into a temporary folder, so that
 * each step of the fallback can be seen alone. MessageText goes through a global catalog pointer,
 * which has to be reset before the catalog behind it dies.
 */
#include "base/language.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTest>

namespace {
// Every ident the program shows, by range.
QList<int> ProgramIdents()
{
    // Both ends of a range count, so {446, 446} adds one ident and {463, 464} adds two. A new text
    // in the program needs its number here, or the shipped files are not checked for it.
    const QList<QPair<int, int>> ranges{
        {188, 209}, {219, 236}, {242, 248}, {251, 255}, {258, 268}, {376, 393}, {437, 439},
        {446, 446}, {463, 464}, {493, 503}, {513, 514}, {526, 537}, {565, 574}, {655, 666},
        {668, 677}, {692, 700}, {715, 715}, {745, 745}, {783, 785}, {792, 792}, {809, 811},
        {821, 830}, {838, 841}, {870, 871}, {900, 909}, {950, 967}, {970, 970}, {1300, 1303}};
    QList<int> idents;
    for (const auto& r : ranges) {
        for (int i = r.first; i <= r.second; ++i)
            idents.append(i);
    }
    return idents;
}
}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedFilesHoldEveryIdent_data();
    void shippedFilesHoldEveryIdent();
    void fallsBackToNativeThenUndefined();
    void missingOrBrokenFiles();
    void availableLanguagesAndFormSections();
};

void TestLanguage::shippedFilesHoldEveryIdent_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("native") << "Native";
    QTest::newRow("German") << "Deutsch";
}

void TestLanguage::shippedFilesHoldEveryIdent()
{
    QFETCH(QString, language);
    LanguageFile file;
    // The row says "Native" but the file name is in lower case, which matters on file systems that
    // tell the two apart.
    const QString name = language == QLatin1String("Native") ? QStringLiteral("native") : language;
    QVERIFY(file.Load(QStringLiteral(TEST_RESOURCES_DIR "/") + name + QStringLiteral(".lng")));
    for (int ident : ProgramIdents()) {
        const std::optional<QString> text = file.Message(ident);
        // A text of blanks counts as missing, and the failing ident is printed because the loop
        // covers many.
        QVERIFY2(text.has_value() && !text->trimmed().isEmpty(),
                 qPrintable(QString::number(ident)));
    }
    // Both rows expect the same word here, so the German file must hold it untranslated.
    QCOMPARE(file.Message(700).value(), QStringLiteral("preview"));
}

void TestLanguage::fallsBackToNativeThenUndefined()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("lng"));
    TestEnv::WriteFile(folder + QStringLiteral("/native.lng"), "[Messages]\n1=one\n2=two\n");
    TestEnv::WriteFile(folder + QStringLiteral("/Deutsch.lng"), "[Messages]\n1=eins\n");
    LanguageCatalog catalog(folder);
    // No language has been chosen yet, so the native text is returned.
    QCOMPARE(catalog.Message(1), QStringLiteral("one"));
    catalog.SetCurrent(QStringLiteral("Deutsch"));
    QCOMPARE(catalog.Message(1), QStringLiteral("eins"));
    // Deutsch.lng has no entry 2, so the native file supplies it; entry 3 is in neither file.
    QCOMPARE(catalog.Message(2), QStringLiteral("two"));
    QCOMPARE(catalog.Message(3), QStringLiteral("undefined language string"));
    catalog.SetCurrent(QStringLiteral("deutsch"));  // file names found without regard to case
    QCOMPARE(catalog.Message(1), QStringLiteral("eins"));
    SetActiveLanguageCatalog(&catalog);
    QCOMPARE(MessageText(2), QStringLiteral("two"));
    // The catalog is a local variable, and the global pointer would otherwise outlive it.
    SetActiveLanguageCatalog(nullptr);
}

void TestLanguage::missingOrBrokenFiles()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("lng"));
    LanguageCatalog none(folder);
    none.SetCurrent(QStringLiteral("Klingon"));
    // With neither the chosen file nor a native one in the folder, a lookup still gives the fixed
    // text instead of failing.
    QCOMPARE(none.Message(188), QStringLiteral("undefined language string"));
    QByteArray broken(
        "\xff\xfe[Mess\x00ages\n=\n[Messages\n188\n[Messages]\n188=ok\n188=second\n189", 56);
    TestEnv::WriteFile(folder + QStringLiteral("/native.lng"), broken);
    LanguageCatalog damaged(folder);
    // Of two entries with the same number the first wins, and the damaged lines before the intact
    // section header do not keep it from being read.
    QCOMPARE(damaged.Message(188), QStringLiteral("ok"));
    QCOMPARE(damaged.Message(189), QStringLiteral("undefined language string"));
}

void TestLanguage::availableLanguagesAndFormSections()
{
    LanguageCatalog shipped(QStringLiteral(TEST_RESOURCES_DIR));
    // Languages are listed by file name without the .lng ending, the form that SetCurrent takes.
    const QStringList names = shipped.AvailableLanguages();
    QVERIFY(names.contains(QStringLiteral("native")));
    QVERIFY(names.contains(QStringLiteral("Deutsch")));
    LanguageFile file;
    file.Parse(QStringLiteral("[TfmTask]\nedittask.Hint=Name|Task name\nCaption=Aufgabe\n"
                              "  =named nothing\n"));
    // The section is written [TfmTask] and asked for in lower case, so form names are matched
    // without regard to case.
    const auto* section = file.FormSection(QStringLiteral("tfmtask"));
    QVERIFY(section);
    QCOMPARE(section->size(), 2);  // a line without a name is no entry
    // The value is kept whole, with its bar; dividing it is not the parser's work.
    QCOMPARE(section->value(QStringLiteral("edittask.Hint")), QStringLiteral("Name|Task name"));
    QCOMPARE(section->value(QStringLiteral("Caption")), QStringLiteral("Aufgabe"));
}

// Nothing here needs a widget, so the core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
