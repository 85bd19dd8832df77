/*
 * Drives the command line program's report command and judges it from outside: by exit status, by
 * its two output streams and by the PDF it leaves behind, which pdfinfo and pdftotext read back.
 * Both tests build a fresh AppFixture with a dataset first and run the command against it. The
 * good case checks page count and text; the table of bad calls checks status, message and that no
 * file appears.
 */
#include "settings/keys.h"
#include "tests/printing/pdf_text.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cli_runner.h"

#include <QTest>

// `tasklane-cli report`: the program's reports as PDF files, without a display.
class TestCliReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activeTasksToPdf();
    void usageErrors_data();
    void usageErrors();
};

void TestCliReport::activeTasksToPdf()
{
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    const QString pdf = f.env.Path(QStringLiteral("tasks.pdf"));
    // The stored sort keys and fonts apply, as in the program's gallery.
    f.store.Write(keys::PrintFontName, QStringLiteral("Courier New"));
    qunsetenv("QT_QPA_PLATFORM");  // it must not need a display of any kind
    qunsetenv("DISPLAY");
    // The file is given as --pdf=FILE here, while the rows of the error table use the two-word
    // form --pdf FILE, so both spellings are covered.
    const CliRun run = RunCli({QStringLiteral("--dataset"), dataset, QStringLiteral("report"),
                               QStringLiteral("active"), QStringLiteral("--pdf=") + pdf,
                               QStringLiteral("--title"), QStringLiteral("Weekend list")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(PdfPageCount(pdf), 1);
    const QString text = PdfPageTexts(pdf, 1).front();
    QVERIFY(text.contains(QLatin1String("Weekend list")));
    QVERIFY(text.contains(QLatin1String("Home task")));
    QVERIFY(text.contains(QLatin1String("Page 1")));
}

void TestCliReport::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown kind") << QStringList{"report", "weekly", "--pdf", "x.pdf"} << 1
                                  << "unknown report weekly";
    QTest::newRow("no file") << QStringList{"report", "active"} << 1 << "report needs --pdf FILE";
    QTest::newRow("bad date") << QStringList{"report", "diary",  "--pdf",
                                             "x.pdf",  "--date", "5.3.2024"}
                              << 1 << "--date needs YYYY-MM-DD";
    QTest::newRow("half a range") << QStringList{"report", "diary",  "--pdf",
                                                 "x.pdf",  "--from", "2024-03-01"}
                                  << 1 << "--from and --to go together";
    QTest::newRow("month out of range")
        << QStringList{"report", "special", "--pdf", "x.pdf", "--month", "13"} << 1
        << "--month needs 1 to 12";
    // Well-formed arguments that select nothing end with status 2, apart from the status 1 of the
    // rows above.
    QTest::newRow("nothing to print")
        << QStringList{"report", "diary", "--pdf", "x.pdf"} << 2 << "The report is empty.";
}

void TestCliReport::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    AppFixture f;
    const QString dataset = f.MakeDataset(QStringLiteral("Home"));
    const CliRun run = RunCliOn(dataset, args);
    QCOMPARE(run.status, status);
    // The message may be part of a longer error text, so it is searched for together with the
    // program name in front of it.
    QVERIFY2(run.err.contains(QStringLiteral("tasklane-cli: ") + message), qPrintable(run.err));
    // The name has no folder, so this looks in the test's own working directory.
    QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_cli_report.moc"
