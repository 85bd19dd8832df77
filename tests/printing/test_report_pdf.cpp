/*
 * Has WriteReportPdf print a small workspace to PDF and reads the file back, through PdfPageTexts
 * for the words and through the pdffonts and pdfinfo programs for fonts and page size. Tasks come
 * from the workspace and the font from the settings store, while the request carries the kind,
 * title, orientation and target. An empty string returned means the report was written; another
 * string tells why it was not. The last test writes no report and compares two lists of kind
 * names.
 */
#include "app/cli/cli_report_options.h"
#include "base/language.h"
#include "platform/time_source.h"
#include "printing/report_pdf.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tests/printing/pdf_text.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
const QDateTime Moment(QDate(2024, 3, 5), QTime(9, 0));

// pdffonts has to be on the PATH. When it can't be started the result is empty, so a check for a
// font name fails instead of being passed over.
QString PdfFonts(const QString& pdf)
{
    QProcess run;
    run.start(QStringLiteral("pdffonts"), {pdf});
    run.waitForFinished();
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Members are built from top to bottom: the store needs env's path, and the workspace needs the
// store and the clock, so their order matters.
struct Fixture {
    TestEnv env;
    SettingsStore store{env.ConfigFile()};
    FixedTimeSource time{Moment};
    Workspace ws{store, time};
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
    Fixture() { SetActiveLanguageCatalog(&language); }
    // The destructor body runs before the members are destroyed, so the active catalog is unset
    // while language still exists.
    ~Fixture() { SetActiveLanguageCatalog(nullptr); }
};
}  // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsOnTheRightPages();
    void storedSettingsAndLandscape();
    void failuresLeaveTheOldFile();
    void commandLineHelpNamesEveryKind();
};

void TestReportPdf::textsOnTheRightPages()
{
    Fixture f;
    QList<QStringList> rows;
    // Two digits make name order equal number order and keep "Task 1" from matching inside "Task
    // 10".
    for (int i = 0; i < 60; ++i)
        rows.append(TaskRow(QStringLiteral("Task %1").arg(i, 2, 10, QChar(u'0'))));
    FillTasks(f.ws.tasks, rows);
    f.ws.Sort.Keys[0] = ColumnKind::TaskName;  // by name
    PdfReportRequest request;
    request.kind = QStringLiteral("active");
    request.pdfFile = f.env.Path(QStringLiteral("active.pdf"));
    QCOMPARE(WriteReportPdf(request, f.ws, f.store, f.time), QString());
    const int pages = PdfPageCount(request.pdfFile);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    const QStringList texts = PdfPageTexts(request.pdfFile, pages);
    for (int p = 0; p < pages; ++p) {
        QVERIFY(texts[p].contains(QLatin1String("Active tasks")));  // the default title
        QVERIFY(texts[p].contains(QStringLiteral("Page %1").arg(p + 1)));
        QCOMPARE(texts[p].contains(QLatin1String("Task name")), p == 0);  // headings once
    }
    QVERIFY(texts[0].contains(QLatin1String("Task 00")));
    QVERIFY(!texts[0].contains(QLatin1String("Task 59")));
    QVERIFY(texts[pages - 1].contains(QLatin1String("Task 59")));
    // Every task once, in order, across the pages.
    int next = 0;
    // next moves on when the expected name turns up, by one step a line at most. Were Task 07
    // missing or printed ahead of Task 06, it would stop at 7.
    for (const QString& page : texts)
        for (const QString& line : page.split(u'\n'))
            if (line.contains(QStringLiteral("Task %1").arg(next, 2, 10, QChar(u'0'))))
                ++next;
    QCOMPARE(next, 60);
    // The stored default "Arial" is drawn with its metric twin.
    QVERIFY2(PdfFonts(request.pdfFile).contains(QLatin1String("LiberationSans")),
             qPrintable(PdfFonts(request.pdfFile)));
}

void TestReportPdf::storedSettingsAndLandscape()
{
    Fixture f;
    FillTasks(f.ws.tasks, {TaskRow(QStringLiteral("Only task"))});
    // The request is given no font, so this name has to reach the PDF through the store.
    f.store.Write(keys::PrintFontName, QStringLiteral("Courier New"));
    PdfReportRequest request;
    request.kind = QStringLiteral("active");
    request.title = QStringLiteral("My list");
    request.landscape = true;
    request.pdfFile = f.env.Path(QStringLiteral("wide.pdf"));
    QCOMPARE(WriteReportPdf(request, f.ws, f.store, f.time), QString());
    const QString text = PdfPageTexts(request.pdfFile, 1).front();
    QVERIFY(text.contains(QLatin1String("My list")));
    QVERIFY(text.contains(QLatin1String("Only task")));
    // The stored "Courier New" is drawn with its metric twin.
    QVERIFY2(PdfFonts(request.pdfFile).contains(QLatin1String("LiberationMono")),
             qPrintable(PdfFonts(request.pdfFile)));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {request.pdfFile});
    info.waitForFinished();
    const QString size = QString::fromUtf8(info.readAllStandardOutput());
    // A landscape Letter page reads "Page size: 792 x 612 pts" and yields 792 and 612. Comparing
    // the two with each other leaves the paper size itself open.
    const QRegularExpression pageSize(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    const QRegularExpressionMatch m = pageSize.match(size);
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
}

void TestReportPdf::failuresLeaveTheOldFile()
{
    Fixture f;
    const QString target = f.env.Path(QStringLiteral("keep.pdf"));
    // The first two calls below aim at this file, so its content would show if a refused report
    // had opened it for writing.
    TestEnv::WriteFile(target, "old");
    PdfReportRequest request;
    request.pdfFile = target;
    request.kind = QStringLiteral("weekly");
    QCOMPARE(WriteReportPdf(request, f.ws, f.store, f.time),
             QStringLiteral("Unknown report: weekly"));
    // A report with nothing to print says so and writes nothing.
    request.kind = QStringLiteral("diary");
    request.date = QDate(2024, 3, 5);
    QCOMPARE(WriteReportPdf(request, f.ws, f.store, f.time), MessageText(677));
    request.kind = QStringLiteral("active");
    request.pdfFile = f.env.Path(QStringLiteral("missing/folder/x.pdf"));
    QVERIFY(WriteReportPdf(request, f.ws, f.store, f.time).startsWith(MessageText(1450)));
    QCOMPARE(TestEnv::ReadFile(target), QByteArray("old"));
}

// tasklane-cli, which runs the report in a helper, names the kinds in its help without this
// library.
void TestReportPdf::commandLineHelpNamesEveryKind()
{
    // Split at single spaces and compared in order, so a kind added, renamed or moved on one side
    // alone fails here.
    QCOMPARE(QString::fromLatin1(ReportKinds).split(u' '), ReportKindNames());
}

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf.moc"
