/*
 * Starts the whole main window on a small dataset and prints twice in a row from each way into the
 * report gallery. A script answers the nested dialogs: an optional log viewer, the gallery, an
 * optional preview, then two print dialogs. The two output files show whether the second print
 * asked again or reused the first choice.
 */
#include "app/main_window.h"
#include "store/data_files.h"
#include "tests/printing/pdf_text.h"
#include "tests/printing/print_steps.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QFrame>
#include <QTest>
#include <QToolButton>

namespace {
// The program on a dataset with a task and a task log entry, its dialogs answered by a script.
struct Fixture : HomeDatasetFixture {
    DialogScript script;
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        // Both files must be written before Start, which opens the dataset; the task and the log
        // entry give the reports something to print.
        Write(DataFile::Tasks, "300\t\t\t\t\t\t\t\t\t\t\r\n"
                               "0\tWater the garden\t100000\tGarden\t\t\t\t\t\t0\t\r\n");
        Write(DataFile::TaskLog, "250\r\nPaid the rent\t100000\tHome\t\t46000\t\t\r\n");
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        if (!window->Start())
            qWarning("the dataset did not open");
        window->show();
    }
    // The window uses the prompts and the script's runner, so it goes while they still exist.
    ~Fixture() { window.reset(); }
};

// Travels through the data table as an int and is cast back for the switch.
enum class Entry { Shortcut, Toolbar, LogViewer };
}  // namespace

class TestPrintWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPrintAsksForThePrinter_data();
    void everyPrintAsksForThePrinter();
};

void TestPrintWindow::everyPrintAsksForThePrinter_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<bool>("printAgain");  // else the second print dialog is cancelled
    QTest::newRow("Ctrl+P, the gallery's Print") << int(Entry::Shortcut) << false << true;
    QTest::newRow("toolbar, the gallery's Print") << int(Entry::Toolbar) << false << true;
    QTest::newRow("log viewer, the gallery's Print") << int(Entry::LogViewer) << false << true;
    QTest::newRow("Ctrl+P, the preview's Print") << int(Entry::Shortcut) << true << true;
    QTest::newRow("toolbar, cancelled") << int(Entry::Toolbar) << false << false;
    QTest::newRow("log viewer, the preview's Print cancelled")
        << int(Entry::LogViewer) << true << false;
}

// All steps are queued before the window is touched, outermost dialog first. The log viewer with a
// preview takes five: viewer, gallery, preview and two print dialogs.
void TestPrintWindow::everyPrintAsksForThePrinter()
{
    QFETCH(int, entry);
    QFETCH(bool, fromPreview);
    QFETCH(bool, printAgain);
    Fixture f;
    const QString first = f.env.Path(QStringLiteral("first.pdf"));
    const QString second = f.env.Path(QStringLiteral("second.pdf"));
    // Two prints in a row: the file chosen for the first is no reason to skip the dialog.
    auto printTwice = [&](QDialog& d, const char* button) {
        Click(d, button);
        QVERIFY2(PdfPageCount(first) >= 1, qPrintable(first));
        // Removed so that a second print to the old name would show up as a file again.
        QFile::remove(first);
        Click(d, button);
    };
    if (entry == int(Entry::LogViewer))
        f.script.Then([](QDialog& d) { Click(d, "btnPrint"); });
    f.script.Then([&](QDialog& gallery) {
        QCOMPARE(gallery.objectName(), QStringLiteral("TfmPrint"));
        if (fromPreview)
            Click(gallery, "btnPreview");
        else
            printTwice(gallery, "btnPrint");
    });
    if (fromPreview)
        f.script.Then([&](QDialog& preview) { printTwice(preview, "btnPrint"); });
    f.script.Then(PrintToFile(first));
    f.script.Then(printAgain ? PrintToFile(second) : CancelPrinting());

    switch (Entry(entry)) {
    case Entry::Shortcut:
        // A keyboard shortcut reaches only an active window.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_P, Qt::ControlModifier);
        break;
    case Entry::Toolbar: {
        QToolButton* print = nullptr;
        // Toolbar buttons are found through the name of their default action, as the buttons
        // themselves are not looked up by name.
        for (QToolButton* b :
             FindWidget<QFrame>(f.window.get(), "ToolBar1")->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("btnPrint"))
                print = b;
        QVERIFY(print);
        print->click();
        break;
    }
    case Entry::LogViewer:
        f.window->Commands().Find(cmd::ViewTaskLog)->trigger();
        break;
    }
    QVERIFY(f.script.Done());
    QStringList dialogs = f.script.Titles();
    // Counts print dialogs alone, so the total is two whichever other dialogs the row opens.
    QCOMPARE(dialogs.count(QStringLiteral("QPrintDialog")), 2);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u"|")));
    QVERIFY(!QFile::exists(first));
    // A cancelled second dialog must leave no file behind.
    QCOMPARE(QFile::exists(second), printAgain);
    if (printAgain)
        QVERIFY(PdfPageCount(second) >= 1);
}

QTEST_MAIN(TestPrintWindow)
#include "test_print_window.moc"
