#include "printing/PagePrnt.h"
#include "printing/PgPrnPrg.h"
#include "printing/page_preview.h"
#include "printing/preview.h"
#include "printing/print.h"
#include "printing/report_layout.h"
#include "settings/keys.h"
#include "shell/message_ids.h"
#include "store/workspace.h"
#include "tests/printing/pdf_text.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/tasklist/task_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontDialog>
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
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {
// A progress window that presses Cancel before the second page (or never).
class CancellingProgress final : public PrintProgress {
public:
    explicit CancellingProgress(bool cancel = true)
        : cancel(cancel)
    {
    }
    void Start(const QString&, const QString&, int, bool) override {}
    bool CancelRequested() override { return cancel && steps > 0; }
    void Step(int, const QString&) override { ++steps; }
    void Finish() override {}
    bool cancel;
    int steps = 0;
};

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
        for (int i = 0; i < 80; ++i)
            rows.append(TaskRow(QStringLiteral("Chore %1").arg(i)).Project(QStringLiteral("Home")));
        FillTasks(ws.MainGrid, rows);
        ws.Projects.Assign({QStringLiteral("Home"), QStringLiteral("Work")});
    }
    ReportGalleryContext Context(ReportKind report = ReportKind::ActiveTasks)
    {
        ReportGalleryContext c(ws, store, prompts, clock);
        c.printer = &printer;
        c.runner = script.Runner();
        c.report = report;
        return c;
    }
};

template <typename T> T* W(QWidget* form, const char* name)
{
    T* w = FindWidget<T>(form, name);
    if (!w)
        qFatal("%s missing", name);
    return w;
}
}  // namespace

class TestPrintDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noPrinterWithinReach();
    void reportChoiceSwitchesPages_data();
    void reportChoiceSwitchesPages();
    void marginsFollowTheUnit();
    void settingsReadAndWrittenAtClose();
    void fontDialogChangesTheDescription();
    void printRunOutcomes();
    void landscapeFromPrintSetup();
    void printWithoutATargetAsksFirst();
    void previewZoomAndPages();
    void previewPrintKeepsTheLaidOutSheet();
    void galleryEntryPointOrder();
    void progressWindow();
};

void TestPrintDialogs::noPrinterWithinReach()
{
    // The machine's printers stay out of the tests: a printer that is found would take the
    // jobs meant for files, and its paper would change the layouts.
    QVERIFY2(QPrinterInfo::availablePrinterNames().isEmpty(),
             qPrintable(QPrinterInfo::availablePrinterNames().join(u", ")));
    QVERIFY(QPrinterInfo::defaultPrinterName().isEmpty());
    QCOMPARE(QPrinter().outputFormat(), QPrinter::PdfFormat);
}

void TestPrintDialogs::reportChoiceSwitchesPages_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("extra");  // empty: no extra-columns page
    QTest::addColumn<bool>("project");
    QTest::addColumn<bool>("assignee");
    QTest::newRow("active") << 0 << "ActiveTasks"
                            << "Active" << true << true;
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
    TfmPrint gallery(f.Context());
    gallery.show();
    auto* list = W<QListWidget>(&gallery, "lbReports");
    list->setCurrentRow(report);
    QCOMPARE(W<QStackedWidget>(&gallery, "Notebook1")->currentWidget()->objectName(), details);
    auto* extraPages = W<QStackedWidget>(&gallery, "NotebookExtra");
    QCOMPARE(extraPages->isVisible(), !extra.isEmpty());
    if (!extra.isEmpty())
        QCOMPARE(extraPages->currentWidget()->objectName(), extra);
    QCOMPARE(W<QCheckBox>(&gallery, "chkProject")->isEnabled(), project);
    QCOMPARE(W<QCheckBox>(&gallery, "chkAssignee")->isEnabled(), assignee);
    QCOMPARE(W<QLineEdit>(&gallery, "edTitle")->text(), list->item(report)->text());
    QCOMPARE(int(gallery.Options().kind), report);
    // The name lists offer an empty entry first, for the tasks without one.
    QCOMPARE(W<QComboBox>(&gallery, "cbProjects")->itemText(0), QString());
    QCOMPARE(W<QComboBox>(&gallery, "cbProjects")->count(), 3);
    QCOMPARE(W<QComboBox>(&gallery, "cbMonth")->currentIndex(), 11);  // December today
}

void TestPrintDialogs::marginsFollowTheUnit()
{
    Fixture f;
    TfmPrint gallery(f.Context());
    auto* mm = W<QRadioButton>(&gallery, "rbMillimeters");
    auto* inches = W<QRadioButton>(&gallery, "rbInches");
    auto* left = W<QDoubleSpinBox>(&gallery, "seLeft");
    auto* right = W<QDoubleSpinBox>(&gallery, "seRight");
    auto* top = W<QDoubleSpinBox>(&gallery, "seTop");
    auto* bottom = W<QDoubleSpinBox>(&gallery, "seBottom");
    mm->setChecked(true);
    QCOMPARE(left->value(), 25.4);
    QCOMPARE(bottom->value(), 50.0);  // 50.8 is beyond the box's 50
    left->setValue(10);
    right->setValue(30);
    top->setValue(50);
    inches->setChecked(true);
    QCOMPARE(left->value(), 1.0);  // 0.39 inch is held at the box's least value
    QCOMPARE(right->value(), 1.18);
    QCOMPARE(top->value(), 1.97);
    QCOMPARE(gallery.Options().unit, TMeasureUnit::muInches);
    mm->setChecked(true);
    W<QPushButton>(&gallery, "btnReset")->click();
    QVERIFY(inches->isChecked());
    QCOMPARE((QList<double>{left->value(), right->value(), top->value(), bottom->value()}),
             (QList<double>{1, 1, 1, 2}));
}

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
        TfmPrint gallery(f.Context());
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
    QCOMPARE(f.store.Read(keys::PrintMarginTop), QStringLiteral("1"));
    QCOMPARE(f.store.Read(keys::PrintFontHeight), -16);
    QCOMPARE(f.store.Read(keys::PrintMeasureUnit), 1);
}

void TestPrintDialogs::fontDialogChangesTheDescription()
{
    Fixture f;
    f.script.Then([](QDialog& d) {
        auto& dialog = static_cast<QFontDialog&>(d);
        QFont chosen(QStringLiteral("Courier New"));
        chosen.setPointSize(11);
        chosen.setItalic(true);
        dialog.setCurrentFont(chosen);
        dialog.accept();
    });
    TfmPrint gallery(f.Context());
    W<QPushButton>(&gallery, "btnChooseFont")->click();
    QVERIFY(f.script.Done());
    QVERIFY(W<QLabel>(&gallery, "pnlFont")->text().endsWith(QStringLiteral(", 11 pt, italic")));
    QCOMPARE(gallery.Options().font.pointSize(), 11);
}

void TestPrintDialogs::printRunOutcomes()
{
    Fixture f;
    TfmPrint gallery(f.Context());
    gallery.show();
    CancellingProgress cancelling;
    gallery.SetProgress(&cancelling);
    // Cancelled between pages: said so, and the gallery stays open.
    W<QPushButton>(&gallery, "btnPrint")->click();
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::PrintCancelled)});
    QVERIFY(gallery.isVisible());
    QCOMPARE(PdfPageCount(f.pdf), 1);
    // An empty report prints nothing.
    f.prompts.messages.clear();
    W<QListWidget>(&gallery, "lbReports")->setCurrentRow(int(ReportKind::Diary));
    W<QPushButton>(&gallery, "btnPrint")->click();
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::ReportEmpty)});
    // A printer that cannot take the job gives its reason, nothing escapes.
    f.prompts.messages.clear();
    f.printer.setOutputFileName(f.env.Path(QStringLiteral("no/such/folder/out.pdf")));
    W<QListWidget>(&gallery, "lbReports")->setCurrentRow(0);
    W<QPushButton>(&gallery, "btnPrint")->click();
    QCOMPARE(f.prompts.messages.size(), 1);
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
        f.printer.setPageOrientation(QPageLayout::Landscape);
        d.accept();
    });
    bool previewWide = false;
    f.script.Then([&](QDialog& d) {
        auto& preview = static_cast<TfmPreview&>(d);
        const PageGeometry& g = preview.View()->Document()->Geometry();
        previewWide = g.paper.width() > g.paper.height();
    });
    TfmPrint gallery(f.Context());
    W<QPushButton>(&gallery, "btnPrintSetup")->click();
    W<QPushButton>(&gallery, "btnPreview")->click();
    QVERIFY(f.script.Done());
    QVERIFY(previewWide);
    CancellingProgress never(false);
    gallery.SetProgress(&never);
    W<QPushButton>(&gallery, "btnPrint")->click();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {f.pdf});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(text);
    QVERIFY2(m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble(), qPrintable(text));
}

void TestPrintDialogs::printWithoutATargetAsksFirst()
{
    Fixture f;
    f.printer.setOutputFileName(QString());  // no printer and no file chosen yet
    f.script.Then([](QDialog& d) { d.reject(); });
    f.script.Then([&](QDialog& d) {
        d.accept();  // the dialog applies its own choices on accepting; then the file is chosen
        f.printer.setOutputFileName(f.pdf);
    });
    TfmPrint gallery(f.Context());
    CancellingProgress never(false);
    gallery.SetProgress(&never);
    W<QPushButton>(&gallery, "btnPrint")->click();  // the dialog cancelled: nothing happens
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(!QFile::exists(f.pdf));
    W<QPushButton>(&gallery, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u"|")));
    QVERIFY(PdfPageCount(f.pdf) >= 2);
}

void TestPrintDialogs::previewZoomAndPages()
{
    Fixture f;
    TPagePrinter prn(f.clock, &f.printer);
    ApplyReportPreset(prn);
    ReportOptions options;
    options.font = QFont(QStringLiteral("Arial"), 9);
    BuildReport(prn, options, f.ws);
    QVERIFY(prn.PageCount() >= 2);
    TfmPreview preview(prn, f.store, f.prompts);
    preview.resize(700, 600);
    preview.show();
    auto* zoom = W<QComboBox>(&preview, "ZoomList");
    auto* page = W<QLabel>(&preview, "lblPage");
    TPagePreview* view = preview.View();
    // Opening fits the page to the height; the box then shows the percentage reached.
    QCOMPARE(zoom->currentIndex(), 7);
    QVERIFY(view->PageSize().height() <= view->maximumViewportSize().height());
    QVERIFY(view->PageSize().height() > view->maximumViewportSize().height() - 40);
    QTRY_COMPARE(zoom->currentText(), QString::number(view->ZoomPercent()) + u'%');
    QCOMPARE(page->text(), QStringLiteral("Page 1 of %1   ").arg(prn.PageCount()));
    // No page before the first or after the last.
    W<QToolButton>(&preview, "btnPrevPage")->click();
    QCOMPARE(prn.PageNumber(), 1);
    for (int i = 1; i < prn.PageCount() + 2; ++i)
        W<QToolButton>(&preview, "btnNextPage")->click();
    QCOMPARE(prn.PageNumber(), prn.PageCount());
    QCOMPARE(page->text(), QStringLiteral("Page %1 of %1   ").arg(prn.PageCount()));
    // Typed zooms, with or without "%"; a word changes nothing.
    for (const QString& typed :
         {QStringLiteral("80"), QStringLiteral(" 120% "), QStringLiteral("big")}) {
        zoom->lineEdit()->setText(typed);
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    }
    QCOMPARE(view->ZoomPercent(), 120);
    QCOMPARE(zoom->count(), 9);  // Enter adds nothing to the list
    W<QToolButton>(&preview, "btnFitToWidth")->click();
    QCOMPARE(zoom->currentIndex(), 6);
    QVERIFY(view->PageSize().width() <= view->maximumViewportSize().width());
    // Printing from the preview tells a cancelled run.
    CancellingProgress cancelling;
    preview.SetProgress(&cancelling);
    W<QToolButton>(&preview, "btnPrint")->click();
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::PreviewPrintCancelled)});
    QVERIFY(preview.isVisible());
}

void TestPrintDialogs::previewPrintKeepsTheLaidOutSheet()
{
    Fixture f;
    TPagePrinter prn(f.clock, &f.printer);
    ApplyReportPreset(prn);
    BuildReport(prn, ReportOptions(), f.ws);
    CancellingProgress never(false);
    const QString direct = f.env.Path(QStringLiteral("direct.pdf"));
    f.printer.setOutputFileName(direct);
    QVERIFY(prn.Print(&never));
    // No file chosen yet: Print asks, and the dialog's Properties could turn the sheet.
    f.printer.setOutputFileName(QString());
    bool pageSetupOffered = true;
    int lastPageOffered = 0;
    f.script.Then([&](QDialog& d) {
        auto& dialog = static_cast<QPrintDialog&>(d);
        pageSetupOffered = dialog.testOption(QAbstractPrintDialog::PrintShowPageSize);
        // The page range it offers is honoured by the run, within the document's pages.
        if (dialog.testOption(QAbstractPrintDialog::PrintPageRange))
            lastPageOffered = dialog.maxPage();
        d.accept();
        f.printer.setPageOrientation(QPageLayout::Landscape);
        f.printer.setPageSize(QPageSize(QPageSize::A5));
        f.printer.setPageMargins(QMarginsF(40, 40, 40, 40), QPageLayout::Millimeter);
        f.printer.setResolution(600);  // another printer
        f.printer.setOutputFileName(f.pdf);
    });
    TfmPreview preview(prn, f.store, f.prompts);
    preview.SetRunner(f.script.Runner());
    preview.SetProgress(&never);
    W<QToolButton>(&preview, "btnPrint")->click();
    QVERIFY(f.script.Done());
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u"|")));
    QCOMPARE(PdfPageSize(f.pdf), PdfPageSize(direct));
    QCOMPARE(PdfPageTexts(f.pdf, prn.PageCount()), PdfPageTexts(direct, prn.PageCount()));
    QVERIFY(!pageSetupOffered);
    QCOMPARE(lastPageOffered, prn.PageCount());
}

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

void TestPrintDialogs::progressWindow()
{
    AppFixture f;
    TPPPrnPrgDlg progress;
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
    QVERIFY(!progress.CancelRequested());
}

QTEST_MAIN(TestPrintDialogs)
#include "test_print_dialogs.moc"
