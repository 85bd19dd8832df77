/*
 * Builds the main window and the program's dialogs in each language and collects clashes between
 * their underlined letters. FormCaptions and CheckMenu turn controls and menu entries into Caption
 * records, and Report compares those records in pairs, leaving out captions on different pages of
 * a stack. All findings go into one list of problems, which is printed in full before the single
 * check at the end. The language has to be applied before a form is built, because the captions
 * are examined right after construction.
 */
#include "alarms/snoozed_alarms.h"
#include "alarms/ui/alarm_dialog.h"
#include "app/main_window.h"
#include "base/language.h"
#include "base/ui/confirm_dialog.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "base/ui/widget_prompts.h"
#include "calendar/ui/special_days_dialog.h"
#include "editing/ui/name_entry_dialog.h"
#include "editing/ui/task_dialog.h"
#include "exchange/ui/export_dialog.h"
#include "exchange/ui/import_wizard.h"
#include "platform/ui/alarm_sound.h"
#include "preferences/ui/options_dialog.h"
#include "printing/page_printer.h"
#include "printing/ui/print_preview_dialog.h"
#include "printing/ui/print_progress_dialog.h"
#include "printing/ui/report_gallery_dialog.h"
#include "printing/ui/wait_dialog.h"
#include "settings/keys.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/set_password_dialog.h"
#include "shell/ui/shell_controller.h"
#include "shell/ui/startup_password_dialog.h"
#include "store/ui/dataset_manager_dialog.h"
#include "store/ui/dataset_properties_dialog.h"
#include "store/ui/missing_folder_dialog.h"
#include "store/workspace.h"
#include "tasklist/ui/filter_dialog.h"
#include "tasklist/ui/find_dialog.h"
#include "tasklist/ui/purge_dialog.h"
#include "tasklist/ui/sort_dialog.h"
#include "tasklist/ui/task_log_dialog.h"
#include "tests/support/app_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

// Every menu and every dialog, in each shipped language: no letter underlined twice where the
// user sees both at once, and no dialog button without one.
class TestMnemonics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uniqueInEveryMenuAndDialog_data();
    void uniqueInEveryMenuAndDialog();
};

namespace {
// Stands in for the real sound, so that AlarmDialog can be built without playing anything.
class SilentSound final : public AlarmSound {
public:
    void Play(const QString&, bool) override {}
    void Stop() override {}
};

// The underlined letter of a caption ("&&" is a plain "&"), upper case; null without one.
QChar Mnemonic(const QString& text)
{
    // The loop stops one character short of the end, so a lone "&" at the end counts as no letter.
    // In "Save && E&xit" the pair is skipped as a whole and the result is X. Upper case makes "&a"
    // and "&A" clash.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

// The pair "&&" is parked as the character 1 first, since removing the single marks would
// otherwise delete it too. "R&&D &list" becomes "R&D list".
QString Plain(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(u'&')
        .replace(u'\x01', u'&');
}

// One underlined letter together with the place it is seen. The letter is not null, since both
// places that build a Caption check that first.
struct Caption {
    QString where;  // object name and caption, for the report
    QChar letter;
    QList<const QWidget*> pages;  // the pages it sits on, outermost first
};

// The pages of stacked and tabbed widgets between a widget and its form: captions on two
// different pages of one stack are never seen together.
QList<const QWidget*> PagesOf(const QWidget* w, const QWidget* form)
{
    QList<const QWidget*> pages;
    for (const QWidget* child = w; child && child != form; child = child->parentWidget()) {
        // A QTabWidget keeps its pages in an inner QStackedWidget, so this one test finds tab
        // pages too. Walking upwards meets the innermost page first, hence prepend.
        if (qobject_cast<const QStackedWidget*>(child->parentWidget()))
            pages.prepend(child);
    }
    return pages;
}

// Compares the two page lists from the outermost page inwards, as far as the shorter one goes.
// With pages P1 and P2 of one stack, [P1] and [P2] differ at once and are not seen together. [P1]
// and [P1, Q1] agree as far as they go, so the answer is true. An empty list, for a control
// outside any stack, goes with everything.
bool SeenTogether(const Caption& a, const Caption& b)
{
    const qsizetype n = std::min(a.pages.size(), b.pages.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.pages[i] != b.pages[i])
            return false;
    }
    return true;
}

// Whether a widget belongs to this form, not to a window of its own inside it.
bool OwnWidget(const QWidget* w, const QWidget* form)
{
    // The walk begins at the widget itself, so a nested window is left out along with its
    // contents. This is needed because findChildren also returns the children of such windows.
    for (const QWidget* p = w; p && p != form; p = p->parentWidget()) {
        if (p->isWindow())
            return false;
    }
    return true;
}

void Report(QStringList& problems, const QString& scope, QList<Caption> captions)
{
    for (int i = 0; i < captions.size(); ++i) {
        // Starting at i + 1 reports each pair once and does not compare a caption with itself.
        // Three visible captions with the same letter give three lines.
        for (int j = i + 1; j < captions.size(); ++j) {
            if (captions[i].letter == captions[j].letter && SeenTogether(captions[i], captions[j]))
                problems.append(
                    QStringLiteral("%1: %2 twice (%3, %4)")
                        .arg(scope, captions[i].letter, captions[i].where, captions[j].where));
        }
    }
}

// The captions of a form's own controls: buttons, labels of a box, group boxes, tabs, and the
// menu bar of a main window. Every push button of a dialog needs a letter.
QList<Caption> FormCaptions(const QWidget* form, QStringList& problems)
{
    QList<Caption> captions;
    // The widget that fixes the pages is passed apart from the name, because a tab or a menu bar
    // entry is reported under its own name but sits on the control that shows it. Captions without
    // a letter are dropped here, so a missing letter on a button has to be reported separately
    // below.
    auto add = [&](const QWidget* at, const QString& name, const QString& text) {
        const QChar letter = Mnemonic(text);
        if (!letter.isNull())
            captions.append(
                {name + QStringLiteral(" \"") + Plain(text) + u'"', letter, PagesOf(at, form)});
    };
    // The rule that a push button needs a letter holds for dialogs alone; the main window is
    // exempt.
    const bool dialog = qobject_cast<const QDialog*>(form);
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        if (!OwnWidget(w, form))
            continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            add(w, w->objectName(), b->text());
            // A push button without text, such as one with just an icon, has nowhere to put a
            // letter and is passed over.
            if (dialog && qobject_cast<const QPushButton*>(w) && !b->text().isEmpty() &&
                Mnemonic(b->text()).isNull())
                problems.append(QStringLiteral("%1: button %2 \"%3\" has no letter")
                                    .arg(form->objectName(), w->objectName(), b->text()));
        } else if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy()) {
            // The letter of a QLabel works only through its buddy, so a label without one cannot
            // clash with anything.
            add(w, w->objectName(), l->text());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            add(w, w->objectName(), g->title());
        } else if (const auto* t = qobject_cast<const QTabWidget*>(w)) {
            // The titles are recorded at the tab widget and not at their pages, since the whole
            // row of tabs is visible whichever page is open. They are thus compared with each
            // other and with the controls on every page.
            for (int i = 0; i < t->count(); ++i)
                add(w, t->widget(i)->objectName(), t->tabText(i));
        } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
            for (const QAction* a : bar->actions())
                add(w, a->objectName(), a->text());
        }
    }
    return captions;
}

void CheckMenu(const QMenu* menu, QStringList& problems)
{
    QList<Caption> captions;
    for (const QAction* a : menu->actions()) {
        // An entry that opens a submenu is judged by the title of that submenu.
        const QString text = a->menu() ? a->menu()->title() : a->text();
        const QChar letter = Mnemonic(text);
        // Hidden entries may share a letter with visible ones. The page list stays empty, so all
        // remaining entries of a menu count as seen together.
        if (!a->isSeparator() && a->isVisible() && !letter.isNull())
            captions.append(
                {a->objectName() + QStringLiteral(" \"") + Plain(text) + u'"', letter, {}});
    }
    Report(problems, QStringLiteral("menu ") + menu->objectName(), captions);
}

void CheckForm(const QWidget* form, QStringList& problems)
{
    // FormCaptions runs first, as an argument, so the buttons without a letter come before the
    // clashes in the list.
    Report(problems, form->objectName(), FormCaptions(form, problems));
}

// The translated caption reached the form: its language section was applied.
void CheckTranslated(const QWidget* form, LanguageCatalog& catalog, QStringList& problems)
{
    // Without a current language file there is nothing to compare. A form that has no section, or
    // whose section has no "Caption" entry, passes as well.
    const LanguageFile* file = catalog.CurrentFile();
    if (!file)
        return;
    const QHash<QString, QString>* section = file->FormSection(form->objectName());
    if (section && section->contains(QStringLiteral("Caption")) &&
        form->windowTitle() != section->value(QStringLiteral("Caption")))
        problems.append(form->objectName() + QStringLiteral(": not translated"));
}
}  // namespace

void TestMnemonics::uniqueInEveryMenuAndDialog_data()
{
    QTest::addColumn<QString>("language");
    // "Native" is the stored name of the built-in language; the row label appears only in the test
    // output.
    QTest::newRow("English") << "Native";
    QTest::newRow("German") << "Deutsch";
}

void TestMnemonics::uniqueInEveryMenuAndDialog()
{
    QFETCH(QString, language);
    HomeDatasetFixture f;
    f.store.Write(keys::Language, language);
    // Storing the language does not stand in for applying it: the catalogue is switched here,
    // ahead of the first window.
    ApplyLanguage(f.language, language);
    QStringList problems;

    // The main window: its menu bar, every menu and pop-up menu it made, the tray menu.
    {
        // The window has a block of its own, so it is gone before the separate Workspace for the
        // dialogs is made on the same store.
        MainWindow window(f.store, f.clock, f.language, &f.prompts);
        QVERIFY(window.Start());
        window.show();
        CheckForm(&window, problems);
        QList<QMenu*> menus = window.findChildren<QMenu*>();
        // The tray menu need not be a child of the window. It is added only if the search did not
        // find it, as a second entry would report its clashes twice.
        if (!menus.contains(window.Shell().TrayMenu()))
            menus.append(window.Shell().TrayMenu());
        for (const QMenu* menu : std::as_const(menus))
            CheckMenu(menu, problems);
    }

    Workspace ws(f.store, f.clock);
    SilentSound sound;
    SnoozedAlarms snoozes;
    DatasetList list{{QStringLiteral("Home"), f.folder}};
    QString active = QStringLiteral("Home");
    QPrinter printer;
    // Printing goes to a PDF file in the test's own folder, so the printing forms do not depend on
    // an installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(f.env.Path(QStringLiteral("out.pdf")));
    PagePrinter pages(f.clock, &printer);
    ReportGalleryContext gallery(ws, f.store, f.prompts, f.clock);
    gallery.printer = &printer;
    // Factories are listed instead of finished forms, so each form is built, checked and destroyed
    // before the next one. They capture by reference, so everything declared above has to outlive
    // the loop that calls them. A new dialog needs a line here to be checked.
    const std::function<std::unique_ptr<QWidget>()> forms[] = {
        [&] { return std::make_unique<ConfirmDialog>(f.store); },
        [&] { return std::make_unique<AboutDialog>(f.prompts); },
        [&] { return std::make_unique<HelpWindow>(QList<HelpTopic>{}); },
        [&] { return std::make_unique<DatasetManagerDialog>(f.store, f.prompts, active); },
        [&] {
            return std::make_unique<DatasetPropertiesDialog>(f.store, f.prompts, list, 0, active);
        },
        [&] { return std::make_unique<MissingFolderDialog>(f.store, f.prompts, f.folder, active); },
        [&] { return std::make_unique<AlarmDialog>(ws, f.prompts, sound, snoozes); },
        [&] { return std::make_unique<TaskDialog>(ws, f.prompts); },
        [&] { return std::make_unique<NameEntryDialog>(f.prompts); },
        [&] { return std::make_unique<OptionsDialog>(ws, f.prompts); },
        [&] { return std::make_unique<FilterDialog>(f.store, QStringList(), QStringList()); },
        [&] { return std::make_unique<SortDialog>(f.store, ws.Sort, f.prompts); },
        [&] { return std::make_unique<PurgeDialog>(ws, f.prompts); },
        [&] { return std::make_unique<TaskLogDialog>(ws, f.prompts); },
        [&] { return std::make_unique<FindDialog>(ws, f.prompts); },
        [&] {
            return std::make_unique<SpecialDaysDialog>(ws.specialDays, f.store, f.prompts, f.clock,
                                                       std::function<bool()>());
        },
        [&] {
            return std::make_unique<ExportDialog>(ws.view, ws.taskLog, f.store, f.prompts, f.clock);
        },
        [&] { return std::make_unique<ImportWizard>(ws.tasks, f.store, f.prompts, f.clock); },
        [&] { return std::make_unique<ReportGalleryDialog>(gallery); },
        [&] { return std::make_unique<PrintPreviewDialog>(pages, f.store, f.prompts); },
        [&] { return std::make_unique<WaitDialog>(); },
        [&] { return std::make_unique<PrintProgressDialog>(); },
        [&] { return std::make_unique<StartupPasswordDialog>(f.store, f.prompts, QString()); },
        [&] { return std::make_unique<SetPasswordDialog>(f.store, f.prompts); },
    };
    // The message boxes with buttons of the program's own.
    WidgetPrompts boxes(f.store, nullptr);
    // The runner takes the place of showing the box: it checks the box and answers Rejected, so
    // Ask returns without a user. The object name is set so that a problem line names its source.
    boxes.SetRunner([&problems](QDialog& box) {
        box.setObjectName(QStringLiteral("QMessageBox"));
        CheckForm(&box, problems);
        return int(QDialog::Rejected);
    });
    // The two calls cover two different sets of buttons; the texts are plain samples.
    boxes.Ask(BoxKind::Error, Buttons::RetryDiscardCancel, QStringLiteral("Not saved."));
    boxes.Ask(BoxKind::Confirmation, Buttons::YesNoCancel, QStringLiteral("Remove?"));
    for (const auto& make : forms) {
        const std::unique_ptr<QWidget> form = make();
        CheckForm(form.get(), problems);
        // Menus are windows of their own, which OwnWidget keeps out of the form's check, so they
        // are checked here one by one.
        for (const QMenu* menu : form->findChildren<QMenu*>())
            CheckMenu(menu, problems);
        CheckTranslated(form.get(), f.language, problems);
    }
    // The language is put back before the comparison, because a failing QCOMPARE leaves the
    // function at once and would skip it.
    ApplyLanguage(f.language, QStringLiteral("Native"));
    for (const QString& problem : std::as_const(problems))
        qWarning("%s", qPrintable(problem));
    QCOMPARE(problems.size(), 0);
}

QTEST_MAIN(TestMnemonics)
#include "test_mnemonics.moc"
