/*
 * Drives the report gallery, the print preview and the progress window through their own widgets
 * and checks what reaches the screen, the settings store and the PDF files. Fixture joins a
 * workspace of sample tasks, a PDF printer and a DialogScript. Steps are queued with Then before
 * the click that opens a dialog, and they are used up in that order, so a click returns once the
 * dialogs it opened have been answered. Tests then compare the collected prompts, the number of
 * dialogs shown and the printed file. CancellingProgress stands in for the progress window where a
 * print run must stop early or run to its end.
 */
#include "base/message_ids.h"
#include "printing/page_printer.h"
#include "printing/report_layout.h"
#include "printing/ui/page_preview.h"
#include "printing/ui/print_preview_dialog.h"
#include "printing/ui/print_progress_dialog.h"
#include "printing/ui/report_gallery_dialog.h"
#include "settings/keys.h"
#include "store/workspace.h"
#include "tests/printing/pdf_text.h"
#include "tests/printing/print_steps.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {
// A progress window that presses Cancel before the second page (or never).
class CancellingProgress final : public PrintProgress {
public:
    // With false the run is never interrupted, for tests that need the whole document in the file.
    explicit CancellingProgress(bool cancel = true)
        : cancel(cancel)
    {
    }
    void Start(const QString&, const QString&, int, bool) override {}
    // False until the first Step, so page one gets through. Start does not reset the count: an
    // object reused for another run asks for cancel from that run's beginning.
    bool CancelRequested() override { return cancel && steps > 0; }
    void Step(int, const QString&) override { ++steps; }
    void Finish() override {}
    bool cancel;
    int steps = 0;
};

// The workspace is built on the store and clock of the base, which exist before the members do.
// Dialogs keep using the printer and script in here, so declare the fixture ahead of any dialog in
// a test; it is then destroyed after them.
struct Fixture : AppFixture {
    Workspace ws{store, clock};
    QPrinter printer{QPrinter::HighResolution};
    QString pdf = env.Path(QStringLiteral("out.pdf"));
    DialogScript script;

    Fixture()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QList<QStringList> rows;
        // Eighty tasks spread the report over at least two pages. The cancelled run, the page
        // buttons and the offered page range all need a second page.
        for (int i = 0; i < 80; ++i)
            rows.append(TaskRow(QStringLiteral("Chore %1").arg(i)).Project(QStringLiteral("Home")));
        FillTasks(ws.tasks, rows);
        // Two names, so the project list in the gallery has three entries, counting the empty one.
        ws.Projects.Assign({QStringLiteral("Home"), QStringLiteral("Work")});
    }
    // Passes the fixture's own printer by address: what a script step changes on it, such as the
    // paper or its orientation, is what the gallery sees next.
    ReportGalleryContext Context(ReportKind report = ReportKind::ActiveTasks)
    {
        ReportGalleryContext c(ws, store, prompts, clock);
        c.printer = &printer;
        // Hands the gallery's modal dialogs to the script; otherwise they would wait for a user.
        c.runner = script.Runner();
        c.report = report;
        return c;
    }
};

// Finds a child by object name and type. A missing widget ends the whole run through qFatal, so
// callers may use the result without a null check. QVERIFY is no help here, because on failure it
// returns without a value.
template <typename T> T* W(QWidget* form, const char* name)
{
    T* w = FindWidget<T>(form, name);
    if (!w)
        qFatal("%s missing", name);
    return w;
}
}  // namespace

// Qt Test runs these slots in the order declared, so the check for printers comes ahead of the
// tests that print. A slot ending in _data fills the table for the slot of the same name, which
// then runs once per row.
class TestPrintDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noPrinterWithinReach();
    void reportChoiceSwitchesPages_data();
    void reportChoiceSwitchesPages();
    void marginsFollowTheUnit();
    void settingsReadAndWrittenAtClose();
    void fontDialogKeepsWhatWasNotChanged_data();
    void fontDialogKeepsWhatWasNotChanged();
    void printRunOutcomes();
    void landscapeFromPrintSetup();
    void printAlwaysAsks();
    void noRoomIsRefused();
    void previewZoomAndPages();
    void previewPrintKeepsTheLaidOutSheet();
    void galleryEntryPointOrder();
    void datePickersShowFourDigitYears();
    void progressWindow();
};

void TestPrintDialogs::noPrinterWithinReach()
{
    // The machine's printers stay out of the tests: a printer that is found would take the
    // jobs meant for files, and its paper would change the layouts.
    QVERIFY2(QPrinterInfo::availablePrinterNames().isEmpty(),
             qPrintable(QPrinterInfo::availablePrinterNames().join(u", ")));
    QVERIFY(QPrinterInfo::defaultPrinterName().isEmpty());
    // Qt falls back to PDF output when there is no default printer to take.
    QCOMPARE(QPrinter().outputFormat(), QPrinter::PdfFormat);
}

// The report number serves both as the row in the gallery's list and as the ReportKind value, so
// reordering one without the other fails here. The two flags tell whether the check boxes for
// those columns can be used.
void TestPrintDialogs::reportChoiceSwitchesPages_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("extra");  // empty: no extra-columns page
    QTest::addColumn<bool>("project");
    QTest::addColumn<bool>("assignee");
    QTest::newRow("active") << 0 << "ActiveTasks"
                            << "Active" << true << true;
    // Grouping by project disables the project column's check box; the next row does the same for
    // the assignee.
    QTest::newRow("by projects") << 1 << "TasksByProject"
                                 << "Active" << false << true;
    QTest::newRow("by assignees") << 2 << "TasksByAssignee"
                                  << "Active" << true << false;
    QTest::newRow("log") << 3 << "TaskLog"
                         << "Log" << true << true;
    QTest::newRow("special days") << 4 << "SpecialDaysList"
                                  << "" << true << true;
    QTest::newRow("diary") << 5 << "Diary"
                           << "" << true << true;
    QTest::newRow("schedule") << 6 << "DailySchedule"
                              << "Active" << true << true;
}

void TestPrintDialogs::reportChoiceSwitchesPages()
{
    QFETCH(int, report);
    QFETCH(QString, details);
    QFETCH(QString, extra);
    QFETCH(bool, project);
    QFETCH(bool, assignee);
    Fixture f;
    ReportGalleryDialog gallery(f.Context());
    // Needed for the isVisible check below: a child of a window that is not shown counts as
    // invisible whatever its own state.
    gallery.show();
    auto* list = W<QListWidget>(&gallery, "lbReports");
    // For row 0 this selects what is already current, since the context opens on ActiveTasks, so
    // that row checks the opening state instead of a switch.
    list->setCurrentRow(report);
    QCOMPARE(W<QStackedWidget>(&gallery, "Notebook1")->currentWidget()->objectName(), details);
    auto* extraPages = W<QStackedWidget>(&gallery, "NotebookExtra");
    QCOMPARE(extraPages->isVisible(), !extra.isEmpty());
    if (!extra.isEmpty())
        QCOMPARE(extraPages->currentWidget()->objectName(), extra);
    QCOMPARE(W<QCheckBox>(&gallery, "chkProject")->isEnabled(), project);
    QCOMPARE(W<QCheckBox>(&gallery, "chkAssignee")->isEnabled(), assignee);
    // The title follows the chosen report, taking the text of its list entry.
    QCOMPARE(W<QLineEdit>(&gallery, "edTitle")->text(), list->item(report)->text());
    QCOMPARE(int(gallery.Options().kind), report);
    // The name lists offer an empty entry first, for the tasks without one.
    QCOMPARE(W<QComboBox>(&gallery, "cbProjects")->itemText(0), QString());
    QCOMPARE(W<QComboBox>(&gallery, "cbProjects")->count(), 3);
    QCOMPARE(W<QComboBox>(&gallery, "cbMonth")->currentIndex(), 11);  // December today
}

// Switching the unit converts the four margins and then holds each one to the range of its box, so
// a round trip through the other unit can change a value.
void TestPrintDialogs::marginsFollowTheUnit()
{
    Fixture f;
    ReportGalleryDialog gallery(f.Context());
    auto* mm = W<QRadioButton>(&gallery, "rbMillimeters");
    auto* inches = W<QRadioButton>(&gallery, "rbInches");
    auto* left = W<QDoubleSpinBox>(&gallery, "seLeft");
    auto* right = W<QDoubleSpinBox>(&gallery, "seRight");
    auto* top = W<QDoubleSpinBox>(&gallery, "seTop");
    auto* bottom = W<QDoubleSpinBox>(&gallery, "seBottom");
    // The margins start as 1, 1, 1 and 2 inches, hence 25.4 for the left one.
    mm->setChecked(true);
    QCOMPARE(left->value(), 25.4);
    QCOMPARE(bottom->value(), 50.0);  // 50.8 is beyond the box's 50
    left->setValue(10);
    right->setValue(30);
    top->setValue(50);
    // Converted by dividing by 25.4 and rounding to two decimals: 30 mm is 1.181 and shows 1.18,
    // 50 mm is 1.968 and shows 1.97.
    inches->setChecked(true);
    QCOMPARE(left->value(), 1.0);  // 0.39 inch is held at the box's least value
    QCOMPARE(right->value(), 1.18);
    QCOMPARE(top->value(), 1.97);
    QCOMPARE(gallery.Options().unit, LengthUnit::Inches);
    // Leaves inches first, so that Reset has to bring back the unit as well as the numbers.
    mm->setChecked(true);
    W<QPushButton>(&gallery, "btnReset")->click();
    QVERIFY(inches->isChecked());
    QCOMPARE((QList<double>{left->value(), right->value(), top->value(), bottom->value()}),
             (QList<double>{1, 1, 1, 2}));
}

// The settings are written before the gallery is built and read back after it is gone; the inner
// block sets that lifetime. Margins are stored as text, while sizes, flags and the unit keep their
// own types.
void TestPrintDialogs::settingsReadAndWrittenAtClose()
{
    Fixture f;
    f.store.Write(keys::PrintFontName, QStringLiteral("Courier New"));
    f.store.Write(keys::PrintFontSize, 12);
    f.store.Write(keys::PrintFontHeight, -16);
    f.store.Write(keys::PrintFontBold, true);
    f.store.Write(keys::PrintMeasureUnit, 1);
    f.store.Write(keys::PrintMarginLeft, QStringLiteral("20.5"));
    f.store.Write(keys::PrintMarginTop, QStringLiteral("-3"));  // reads as 1
    f.store.Write(keys::PrintWordWrap, false);
    {
        ReportGalleryDialog gallery(f.Context());
        QCOMPARE(W<QLabel>(&gallery, "pnlFont")->text(),
                 QStringLiteral(" Courier New, 12 pt, bold"));
        QVERIFY(W<QRadioButton>(&gallery, "rbMillimeters")->isChecked());
        QCOMPARE(W<QDoubleSpinBox>(&gallery, "seLeft")->value(), 20.5);
        QCOMPARE(W<QDoubleSpinBox>(&gallery, "seTop")->value(), 1.0);
        QVERIFY(!W<QCheckBox>(&gallery, "cbWordWrap")->isChecked());
        W<QCheckBox>(&gallery, "cbShowGridlines")->setChecked(false);
        W<QDoubleSpinBox>(&gallery, "seRight")->setValue(12.25);
        gallery.reject();  // Close keeps the choices too
    }
    QCOMPARE(f.store.Read(keys::PrintGridLines), false);
    QCOMPARE(f.store.Read(keys::PrintMarginRight), QStringLiteral("12.25"));
    // The corrected value is what gets written: -3 was raised to 1 on reading, and 1 replaces it
    // in the store.
    QCOMPARE(f.store.Read(keys::PrintMarginTop), QStringLiteral("1"));
    // No font was chosen, so the stored height comes back as it was.
    QCOMPARE(f.store.Read(keys::PrintFontHeight), -16);
    QCOMPARE(f.store.Read(keys::PrintMeasureUnit), 1);
}

// An empty change means that the user only presses OK. The description is the full label text,
// with its leading space, after the dialog has closed.
void TestPrintDialogs::fontDialogKeepsWhatWasNotChanged_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("change");  // what the user changes in the dialog
    QTest::addColumn<QString>("description");
    const QString arial = QStringLiteral("Arial");
    QTest::newRow("Arial, bold italic, OK")
        << arial << 9 << true << true << QString() << QStringLiteral(" Arial, 9 pt, bold, italic");
    QTest::newRow("Courier New, italic, OK")
        << QStringLiteral("Courier New") << 11 << false << true << QString()
        << QStringLiteral(" Courier New, 11 pt, italic");
    QTest::newRow("only the size") << arial << 9 << true << false << QStringLiteral("size")
                                   << QStringLiteral(" Arial, 12 pt, bold");
    // Takes bold away and leaves italic, so the two styles are shown to be kept apart.
    QTest::newRow("only the style") << arial << 10 << true << true << QStringLiteral("style")
                                    << QStringLiteral(" Arial, 10 pt, italic");
    QTest::newRow("another family") << arial << 9 << false << false << QStringLiteral("family")
                                    << QStringLiteral(" Liberation Serif, 9 pt");
}

// Opens the font dialog on a stored font, changes at most one property and checks that the others
// survive, both in the label and in the store.
void TestPrintDialogs::fontDialogKeepsWhatWasNotChanged()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, change);
    QFETCH(QString, description);
    Fixture f;
    f.store.Write(keys::PrintFontName, family);
    f.store.Write(keys::PrintFontSize, size);
    f.store.Write(keys::PrintFontHeight, 0);
    f.store.Write(keys::PrintFontBold, bold);
    f.store.Write(keys::PrintFontItalic, italic);
    // Filled by the script step while the click below is running and compared once the gallery is
    // gone, so it has to live outside both.
    QFont opened;
    f.script.Then([&](QDialog& d) {
        auto& dialog = static_cast<QFontDialog&>(d);
        opened = dialog.currentFont();
        QFont chosen = opened;
        // A style name such as "Bold Italic" outranks weight and slant when Qt matches a font.
        // Unless it is cleared, setBold(false) could have no visible effect.
        chosen.setStyleName(QString());
        if (change == QLatin1String("size"))
            chosen.setPointSize(12);
        else if (change == QLatin1String("style"))
            chosen.setBold(false);
        else if (change == QLatin1String("family"))
            chosen.setFamily(QStringLiteral("Liberation Serif"));
        // With no change the dialog's font is left entirely alone, so the row tests a plain OK.
        if (!change.isEmpty())
            dialog.setCurrentFont(chosen);
        dialog.accept();
    });
    {
        ReportGalleryDialog gallery(f.Context());
        W<QPushButton>(&gallery, "btnChooseFont")->click();
        QVERIFY(f.script.Done());
        QCOMPARE(W<QLabel>(&gallery, "pnlFont")->text(), description);
        gallery.reject();
    }
    // The dialog showed the stored style and size on the family that draws it.
    QCOMPARE(QFontInfo(opened).family(), QFontInfo(QFont(family)).family());
    QCOMPARE(opened.pointSize(), size);
    QCOMPARE(opened.bold(), bold);
    QCOMPARE(opened.italic(), italic);
    // The machine may draw Arial with a substitute family. The store must keep the name that was
    // asked for, unless the user picked another family.
    const QString expected =
        change == QLatin1String("family") ? QStringLiteral("Liberation Serif") : family;
    QCOMPARE(f.store.Read(keys::PrintFontName), expected);
    QCOMPARE(f.store.Read(keys::PrintFontSize), change == QLatin1String("size") ? 12 : size);
    // For "only the style" the stored bold is true and the change removes it, giving false; in the
    // other rows bold passes through.
    QCOMPARE(f.store.Read(keys::PrintFontBold), bold && change != QLatin1String("style"));
    QCOMPARE(f.store.Read(keys::PrintFontItalic), italic);
}

// Takes one gallery through three runs that do not complete: a cancelled one, an empty report and
// a file that cannot be created. Each must leave exactly one message and the gallery open, which
// is why the messages are cleared in between.
void TestPrintDialogs::printRunOutcomes()
{
    Fixture f;
    ReportGalleryDialog gallery(f.Context());
    gallery.show();
    CancellingProgress cancelling;
    gallery.SetProgress(&cancelling);
    // Cancelled between pages: said so, and the gallery stays open.
    f.script.Then(PrintToFile(f.pdf));
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::PrintCancelled)});
    QVERIFY(gallery.isVisible());
    // Cancel is answered with no before page one and with yes after its Step, so a single page is
    // in the file.
    QCOMPARE(PdfPageCount(f.pdf), 1);
    // An empty report is told so before a printer is asked for.
    f.prompts.messages.clear();
    W<QListWidget>(&gallery, "lbReports")->setCurrentRow(int(ReportKind::Diary));
    W<QPushButton>(&gallery, "btnPrint")->click();
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::ReportEmpty)});
    // Shown counts over the whole test, so the 1 is the print dialog of the cancelled run and
    // nothing was opened for the empty report.
    QCOMPARE(f.script.Shown(), 1);
    // A printer that cannot take the job gives its reason, nothing escapes.
    f.prompts.messages.clear();
    f.script.Then(PrintToFile(f.env.Path(QStringLiteral("no/such/folder/out.pdf")), true));
    // Back to the active tasks, since the empty diary would be refused before the printer is
    // reached.
    W<QListWidget>(&gallery, "lbReports")->setCurrentRow(0);
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QCOMPARE(f.prompts.messages.size(), 1);
    // The message opens with the common text and carries the printer's reason, file name included,
    // after it.
    QVERIFY(f.prompts.messages[0].startsWith(MessageText(msg::ReportNotPrinted)));
    QVERIFY2(f.prompts.messages[0].contains(QLatin1String("out.pdf: No such file or directory")),
             qPrintable(f.prompts.messages[0]));
    QCOMPARE(f.prompts.kinds.last(), BoxKind::Error);
    QVERIFY(gallery.isVisible());
}

void TestPrintDialogs::landscapeFromPrintSetup()
{
    Fixture f;
    // "Print setup..." turns the paper; preview and print both follow.
    f.script.Then([&](QDialog& d) {
        // Acts on the printer itself, as the setup dialog would; the gallery holds the same object
        // and needs no further notice.
        f.printer.setPageOrientation(QPageLayout::Landscape);
        d.accept();
    });
    bool previewWide = false;
    f.script.Then([&](QDialog& d) {
        // The cast is unchecked and relies on the order of the queue: setup first, preview second,
        // print dialog third. A step added in front would hand this one the wrong dialog.
        auto& preview = static_cast<PrintPreviewDialog&>(d);
        const PageGeometry& g = preview.View()->Document()->Geometry();
        previewWide = g.paper.width() > g.paper.height();
    });
    f.script.Then(PrintToFile(f.pdf));
    ReportGalleryDialog gallery(f.Context());
    W<QPushButton>(&gallery, "btnPrintSetup")->click();
    W<QPushButton>(&gallery, "btnPreview")->click();
    QVERIFY(previewWide);
    // The run must reach its end here, as the finished file is measured below.
    CancellingProgress never(false);
    gallery.SetProgress(&never);
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    // Runs the external pdfinfo tool, which has to be on the path. If it does not start, the text
    // stays empty, nothing matches and the check fails.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {f.pdf});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // Captures width and height in points; A4 on its side reads about 842 x 595, so the first
    // number must be the larger.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(text);
    QVERIFY2(m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble(), qPrintable(text));
}

void TestPrintDialogs::printAlwaysAsks()
{
    // The printer has a file to print to already; Print asks all the same, every time.
    Fixture f;
    const QString chosen = f.env.Path(QStringLiteral("chosen.pdf"));
    int offeredPages = 0;
    f.script.Then(CancelPrinting());
    f.script.Then([&](QDialog& d) {
        // Read while the dialog is open, and compared later with a separate layout of the same
        // report.
        offeredPages = static_cast<QPrintDialog&>(d).maxPage();
        auto* copies = d.findChild<QSpinBox*>(QStringLiteral("copies"));
        // Inside the step a failed check leaves only the lambda: the test is marked as failed but
        // carries on after the click.
        QVERIFY(copies);
        copies->setValue(2);
        PrintToFile(chosen)(d);
    });
    f.script.Then(CancelPrinting());
    ReportGalleryDialog gallery(f.Context());
    CancellingProgress never(false);
    gallery.SetProgress(&never);
    // Cancel prints nothing and says nothing.
    W<QPushButton>(&gallery, "btnPrint")->click();
    QCOMPARE(f.script.Shown(), 1);
    QVERIFY(f.prompts.messages.isEmpty());
    // The printer's preset file must not appear either, which shows that Cancel does not fall back
    // on it.
    QVERIFY(!QFile::exists(f.pdf));
    // The file and the copies chosen there are what is printed; the page range offered is
    // the report's.
    W<QPushButton>(&gallery, "btnPrint")->click();
    QCOMPARE(f.script.Shown(), 2);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u"|")));
    // Lays the same report out once more with the same printer and options, to learn the page
    // count without asking the gallery.
    PagePrinter laidOut(f.clock, &f.printer);
    ApplyReportPreset(laidOut);
    BuildReport(laidOut, gallery.Options(), f.ws);
    QVERIFY(laidOut.PageCount() >= 2);
    QCOMPARE(offeredPages, laidOut.PageCount());
    // Copies are written into the PDF as repeated pages, so a two-page report with two copies
    // gives four.
    QCOMPARE(PdfPageCount(chosen), 2 * laidOut.PageCount());
    // The job went to the file chosen in the dialog and not to the one the printer was set up
    // with.
    QVERIFY(!QFile::exists(f.pdf));
    // The next print asks again.
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QCOMPARE(f.script.Shown(), 3);
}

void TestPrintDialogs::noRoomIsRefused()
{
    Fixture f;
    // Remembered before any step touches the printer, to prove later that the refused A5 was taken
    // back.
    const QPageSize::PageSizeId paper = f.printer.pageLayout().pageSize().id();
    ReportGalleryDialog gallery(f.Context());
    CancellingProgress never(false);
    gallery.SetProgress(&never);
    // Margins that leave one line a page: neither a preview nor a print dialog.
    auto* top = W<QDoubleSpinBox>(&gallery, "seTop");
    top->setValue(50);
    W<QPushButton>(&gallery, "btnPreview")->click();
    W<QPushButton>(&gallery, "btnPrint")->click();
    // The layout is checked ahead of both buttons' dialogs, so no script step is queued for them;
    // the two messages are one for each button.
    QCOMPARE(f.script.Shown(), 0);
    QCOMPARE(f.prompts.messages.size(), 2);
    for (const QString& told : f.prompts.messages)
        QVERIFY2(told.startsWith(MessageText(msg::RoomTooLow)), qPrintable(told));
    QCOMPARE(f.prompts.kinds, (QList<BoxKind>{BoxKind::Warning, BoxKind::Warning}));
    // Restores the height, so that the refusals that follow can only come from the width.
    top->setValue(1);

    // A5 leaves too narrow a name column beside every extra column: it is not kept, whether
    // chosen in "Print setup..." or in the print dialog, and nothing is printed.
    auto chooseA5 = [&](DialogScript::Step accept) {
        // The paper is set after accepting, because a print dialog writes its own settings to the
        // printer when accepted and could overwrite A5. The accept step is copied into the
        // returned lambda, as the parameter is gone by the time the script runs it; the fixture is
        // captured by reference and outlives it.
        return [&f, accept](QDialog& d) {
            accept(d);
            f.printer.setPageSize(QPageSize(QPageSize::A5));
        };
    };
    f.prompts.messages.clear();
    f.script.Then(chooseA5([](QDialog& d) { d.accept(); }));
    W<QPushButton>(&gallery, "btnPrintSetup")->click();
    f.script.Then(chooseA5(PrintToFile(f.pdf)));
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QCOMPARE(f.prompts.messages.size(), 2);
    for (const QString& told : f.prompts.messages) {
        // Both places must give the same two-part answer: the reason first, then the note that the
        // former paper stays.
        QVERIFY2(told.startsWith(MessageText(msg::RoomTooNarrow)), qPrintable(told));
        QVERIFY(told.endsWith(MessageText(msg::PaperNotKept)));
    }
    QCOMPARE(f.printer.pageLayout().pageSize().id(), paper);
    QVERIFY(!QFile::exists(f.pdf));

    // With fewer columns A5 has room.
    f.prompts.messages.clear();
    // Dropping three columns frees width for the names, so the paper refused above now passes.
    for (const char* box : {"chkProject", "chkPriority", "chkAssignee"})
        W<QCheckBox>(&gallery, box)->setChecked(false);
    f.script.Then(chooseA5([](QDialog& d) { d.accept(); }));
    W<QPushButton>(&gallery, "btnPrintSetup")->click();
    // This step only picks the file: A5 comes from the setup just accepted, which shows that it
    // was kept.
    f.script.Then(PrintToFile(f.pdf));
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u"|")));
    QVERIFY2(PdfPageSize(f.pdf).contains(QLatin1String("A5")), qPrintable(PdfPageSize(f.pdf)));
}

// Works on a preview built directly on a laid-out report, without the gallery. The steps build on
// each other: page and zoom stay as the previous step left them.
void TestPrintDialogs::previewZoomAndPages()
{
    Fixture f;
    PagePrinter prn(f.clock, &f.printer);
    ApplyReportPreset(prn);
    ReportOptions options;
    options.font = QFont(QStringLiteral("Arial"), 9);
    BuildReport(prn, options, f.ws);
    QVERIFY(prn.PageCount() >= 2);
    PrintPreviewDialog preview(prn, f.store, f.prompts);
    // A fixed size gives the fit-to-height check a known viewport to fill.
    preview.resize(700, 600);
    preview.show();
    auto* zoom = W<QComboBox>(&preview, "ZoomList");
    auto* page = W<QLabel>(&preview, "lblPage");
    PagePreview* view = preview.View();
    // Opening fits the page to the height; the box then shows the percentage reached.
    QCOMPARE(zoom->currentIndex(), 7);
    QVERIFY(view->PageSize().height() <= view->maximumViewportSize().height());
    // The upper bound alone would also accept a tiny page, so the page must come within 40 pixels
    // of the viewport's height.
    QVERIFY(view->PageSize().height() > view->maximumViewportSize().height() - 40);
    // Retried, because the percentage may reach the box only after pending events have run.
    QTRY_COMPARE(zoom->currentText(), QString::number(view->ZoomPercent()) + u'%');
    QCOMPARE(page->text(), QStringLiteral("Page 1 of %1   ").arg(prn.PageCount()));
    // No page before the first or after the last.
    W<QToolButton>(&preview, "btnPrevPage")->click();
    QCOMPARE(prn.PageNumber(), 1);
    // Clicks two times more than it takes to reach the end: with three pages that is four clicks
    // where two are enough, and the number must stop at three.
    for (int i = 1; i < prn.PageCount() + 2; ++i)
        W<QToolButton>(&preview, "btnNextPage")->click();
    QCOMPARE(prn.PageNumber(), prn.PageCount());
    QCOMPARE(page->text(), QStringLiteral("Page %1 of %1   ").arg(prn.PageCount()));
    // Zooms typed into the box take effect on Enter, with or without "%"; a word or zero
    // changes nothing, and Enter neither closes the preview nor adds to the list.
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    zoom->setFocus();
    QCOMPARE(QApplication::focusWidget(), zoom);
    // Each entry gives the text and the zoom expected after it. The last two expect 120 because
    // they must leave the previous zoom in force.
    const QList<QPair<QString, int>> typed{{QStringLiteral("80"), 80},
                                           {QStringLiteral("65 %"), 65},
                                           {QStringLiteral(" 120% "), 120},
                                           {QStringLiteral("big"), 120},
                                           {QStringLiteral("0"), 120}};
    for (const auto& [text, percent] : typed) {
        // Selects the old text so that the typed one replaces it and is not added to it.
        zoom->lineEdit()->selectAll();
        QTest::keyClicks(zoom, text);
        QTest::keyClick(zoom, Qt::Key_Return);
        QCOMPARE(view->ZoomPercent(), percent);
    }
    QVERIFY(preview.isVisible());
    // An editable combo box adds the entered text to its list by default; the count shows that
    // this does not happen here.
    QCOMPARE(zoom->count(), 9);
    W<QToolButton>(&preview, "btnFitToWidth")->click();
    QCOMPARE(zoom->currentIndex(), 6);
    QVERIFY(view->PageSize().width() <= view->maximumViewportSize().width());
    // Printing from the preview asks for the printer, and tells a cancelled run.
    CancellingProgress cancelling;
    preview.SetProgress(&cancelling);
    f.script.Then(PrintToFile(f.pdf));
    preview.SetRunner(f.script.Runner());
    W<QToolButton>(&preview, "btnPrint")->click();
    QVERIFY(f.script.Done());
    // The preview has its own text for a cancelled run, different from the gallery's.
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::PreviewPrintCancelled)});
    QVERIFY(preview.isVisible());
}

// Prints one layout twice, directly and through the preview, and compares the files. Whatever the
// dialog does to the printer in between, the sheet and the text on each page must stay as laid
// out.
void TestPrintDialogs::previewPrintKeepsTheLaidOutSheet()
{
    Fixture f;
    PagePrinter prn(f.clock, &f.printer);
    ApplyReportPreset(prn);
    BuildReport(prn, ReportOptions(), f.ws);
    CancellingProgress never(false);
    const QString direct = f.env.Path(QStringLiteral("direct.pdf"));
    // The reference file is printed before the preview exists, while the printer still has the
    // settings used for the layout.
    f.printer.setOutputFileName(direct);
    QVERIFY(prn.Print(&never));
    // Print asks, and the dialog's Properties could turn the sheet.
    bool pageSetupOffered = true;
    int lastPageOffered = 0;
    f.script.Then([&](QDialog& d) {
        auto& dialog = static_cast<QPrintDialog&>(d);
        pageSetupOffered = dialog.testOption(QAbstractPrintDialog::PrintShowPageSize);
        // The page range it offers is honoured by the run, within the document's pages.
        if (dialog.testOption(QAbstractPrintDialog::PrintPageRange))
            lastPageOffered = dialog.maxPage();
        // Accepting comes first, so the dialog cannot overwrite the changes made to the printer
        // below.
        d.accept();
        f.printer.setPageOrientation(QPageLayout::Landscape);
        f.printer.setPageSize(QPageSize(QPageSize::A5));
        f.printer.setPageMargins(QMarginsF(40, 40, 40, 40), QPageLayout::Millimeter);
        f.printer.setResolution(600);  // another printer
        f.printer.setOutputFileName(f.pdf);
    });
    PrintPreviewDialog preview(prn, f.store, f.prompts);
    preview.SetRunner(f.script.Runner());
    preview.SetProgress(&never);
    W<QToolButton>(&preview, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u"|")));
    // An equal page size rules out the turned A5 sheet, and equal text page by page rules out a
    // new layout for the larger margins or the other resolution.
    QCOMPARE(PdfPageSize(f.pdf), PdfPageSize(direct));
    QCOMPARE(PdfPageTexts(f.pdf, prn.PageCount()), PdfPageTexts(direct, prn.PageCount()));
    QVERIFY(!pageSetupOffered);
    QCOMPARE(lastPageOffered, prn.PageCount());
}

void TestPrintDialogs::datePickersShowFourDigitYears()
{
    // A default-built QLocale is a copy of the current default, kept to be put back.
    const QLocale before;
    // The short date of this locale has a two-digit year, so the pickers must widen it themselves.
    // It is set before the gallery is built, because widgets take the default locale when they are
    // created.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A failed QCOMPARE returns early; the guard restores the locale then too, for the tests that
    // follow.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    Fixture f;
    ReportGalleryDialog gallery(f.Context());
    for (const char* name :
         {"deActiveDueDate", "deDiarySpecific", "deDiaryFrom", "deDiaryTo", "deDailyDate"})
        QCOMPARE(W<QDateEdit>(&gallery, name)->text(), QStringLiteral("12/22/2026"));
}

// Pending edits are stored before the gallery appears, and the closing callback runs after it has
// gone. Each callback adds its name to one list, so the order itself is compared.
void TestPrintDialogs::galleryEntryPointOrder()
{
    Fixture f;
    QStringList steps;
    ReportGalleryContext context = f.Context(ReportKind::TaskLog);
    context.storePendingEdits = [&] { steps.append(QStringLiteral("store")); };
    context.afterClose = [&] { steps.append(QStringLiteral("alarms")); };
    f.script.Then([&](QDialog& d) {
        steps.append(QStringLiteral("gallery"));
        QCOMPARE(W<QListWidget>(&d, "lbReports")->currentRow(), int(ReportKind::TaskLog));
    });
    RunReportGallery(context);
    QCOMPARE(steps, (QStringList{QStringLiteral("store"), QStringLiteral("gallery"),
                                 QStringLiteral("alarms")}));
}

// Uses the window alone, with no report or printer behind it, and starts it twice to show that a
// second run inherits nothing from the first.
void TestPrintDialogs::progressWindow()
{
    AppFixture f;
    PrintProgressDialog progress;
    // Six steps match three pages in two copies; the last argument says whether Cancel is offered.
    progress.Start(QStringLiteral("Weekly"), QStringLiteral("Sending"), 6, true);
    QVERIFY(progress.isVisible());
    QCOMPARE(progress.windowTitle(), QStringLiteral("Weekly"));
    QCOMPARE(W<QLabel>(&progress, "lblStatus")->text(), QStringLiteral("Sending"));
    progress.Step(2, QStringLiteral("Page 3 of 3 x 2 Copies"));
    QCOMPARE(W<QProgressBar>(&progress, "ProgBar")->value(), 2);
    QCOMPARE(W<QLabel>(&progress, "lblPageNumber")->text(),
             QStringLiteral("Page 3 of 3 x 2 Copies"));
    QVERIFY(!progress.CancelRequested());
    W<QPushButton>(&progress, "btnCancel")->click();
    QVERIFY(progress.CancelRequested());
    progress.Finish();
    QVERIFY(!progress.isVisible());
    // Without Cancel the button is gone and the window shorter.
    const int withCancel = progress.sizeHint().height();
    progress.Start(QStringLiteral("Weekly"), QStringLiteral("Sending"), 6, false);
    QVERIFY(!W<QPushButton>(&progress, "btnCancel")->isVisible());
    QVERIFY(progress.height() < withCancel);
    // Cancel was pressed in the first run, so Start must have cleared it.
    QVERIFY(!progress.CancelRequested());
}

// Supplies main with a QApplication. The moc file is included because the class with Q_OBJECT is
// declared in this source file.
QTEST_MAIN(TestPrintDialogs)
#include "test_print_dialogs.moc"
