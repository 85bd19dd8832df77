/*
 * Drives the import wizard and the export dialog through the main window's own commands and
 * compares the list, the tasks file and the messages with what should be there. A test builds its
 * own Fixture, queues a lambda with script.Then and triggers the command; the lambda works the
 * modal dialog while trigger() runs, so the checks after it see the finished result. Inside the
 * lambdas widgets are found by object name, and renaming one in a dialog breaks these tests.
 */
#include "app/main_window.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/ui/export_dialog.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/task_fields.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {
// The main window on a dataset with one task, "work task".
struct Fixture : AppFixture {
    DialogScript script;
    QString folder = MakeDataset(QStringLiteral("work"));
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        // The dataset list and the startup dataset are stored before the window is built, because
        // Start() reads them to open "Work".
        SaveDatasetList({{QStringLiteral("Work"), folder}});
        store.Write(keys::StartupDataset, QStringLiteral("Work"));
        store.Write(keys::ConfirmExit, false);
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        // A failed start only leaves a warning in the log; the test body still runs.
        if (!window->Start())
            qWarning("the dataset did not open");
        window->show();
    }
    // The window goes first, while the script it got its runner from and the base's store, clock,
    // language and prompts still exist.
    ~Fixture() { window.reset(); }
    QByteArray TasksFile() const
    {
        return TestEnv::ReadFile(JoinPath(folder, QString::fromLatin1(DataFile::Tasks)));
    }
    QStringList Shown() const
    {
        // Read from the table behind the list, not from the widget. Cell takes the column first,
        // then the row; column 1 is the task name.
        QStringList names;
        const StringTable& view = window->Work().view;
        for (int r = 0; r < view.RowCount(); ++r)
            names.append(view.Cell(1, r));
        return names;
    }
};

// Selects one entry by its full text. A failed check returns from Pick only, so the calling lambda
// goes on with its next click.
void Pick(QDialog& d, const char* list, const QString& text)
{
    auto* w = FindWidget<QListWidget>(&d, list);
    const QList<QListWidgetItem*> items = w->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    w->setCurrentItem(items.first());
}
}  // namespace

class TestExchangeWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importReachesTheListAndTheFile();
    void cancelledImportWritesNothing();
    void everyWayOutRebuildsTheList();
    void exportWritesTheList();
};

void TestExchangeWindow::importReachesTheListAndTheFile()
{
    Fixture f;
    const QString file = f.env.Path("in.txt");
    TestEnv::WriteFile(file, "Subject\tGroup\r\nPlant roses\tGarden\r\n");
    bool modal = false;
    f.script.Then([&](QDialog& d) {
        // Only noted here and checked after trigger(): a QVERIFY in the lambda would leave the
        // lambda, not the test.
        modal = f.window->ModalDialogOpen();
        FindWidget<QLineEdit>(&d, "fe")->setText(file);
        Click(d, "btnNext");
        // The value 2 keeps the heading line out of the import; the count of 2 checked at the end
        // is "work task" plus "Plant roses".
        FindWidget<QSpinBox>(&d, "se")->setValue(2);
        Click(d, "btnNext");
        // A pair is one entry selected in each list and then btnMatch. The file's columns are
        // listed as zero-based number and heading, so "1 - Group" is the second column.
        Pick(d, "Source", "Task name");
        Pick(d, "List", "0 - Subject");
        Click(d, "btnMatch");
        Pick(d, "Source", "Project");
        Pick(d, "List", "1 - Group");
        Click(d, "btnMatch");
        Click(d, "btnNext");
        Click(d, "btnNext");
    });
    f.window->Commands().Find(cmd::ImportTasks)->trigger();
    QVERIFY(f.script.Done());
    QVERIFY(modal);
    QVERIFY(!f.window->ModalDialogOpen());
    QVERIFY(f.Shown().contains("Plant roses"));
    // The tabs pin neighbouring fields: the name, one empty field, then the project.
    QVERIFY(f.TasksFile().contains("\tPlant roses\t\tGarden\t"));
    QCOMPARE(f.window->StatusPanel(1)->text(), MessageText(msg::TaskCount) + "2");
}

void TestExchangeWindow::cancelledImportWritesNothing()
{
    Fixture f;
    const QByteArray before = f.TasksFile();
    f.script.Then([](QDialog& d) { Click(d, "btnCancel"); });
    f.window->Commands().Find(cmd::ImportTasks)->trigger();
    QVERIFY(f.script.Done());
    QCOMPARE(f.TasksFile(), before);
    QCOMPARE(f.Shown(), QStringList{"work task"});
}

// However the wizard is left, the list is rebuilt from the task table; nothing is saved when
// no row came in.
void TestExchangeWindow::everyWayOutRebuildsTheList()
{
    using Step = std::function<void(QDialog&, const QString& folder)>;
    // The file has to exist before Next is pressed on its path.
    const auto open = [](QDialog& d, const QString& file, const QByteArray& bytes) {
        TestEnv::WriteFile(file, bytes);
        FindWidget<QLineEdit>(&d, "fe")->setText(file);
        Click(d, "btnNext");
    };
    // "no pairs" walks through the pages without matching anything, "first row past the end"
    // matches a pair but asks for row 5 of a one-line file, and the calendar ends after two Next
    // clicks because it has no columns to match.
    const QList<std::pair<const char*, Step>> ways = {
        {"Cancel", [](QDialog& d, const QString&) { Click(d, "btnCancel"); }},
        {"Esc", [](QDialog& d, const QString&) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"no pairs",
         [&](QDialog& d, const QString& folder) {
             open(d, folder + "/in.txt", "a\tb\r\n");
             Click(d, "btnNext");
             Click(d, "btnNext");
             Click(d, "btnNext");
         }},
        {"first row past the end",
         [&](QDialog& d, const QString& folder) {
             open(d, folder + "/in.txt", "a\tb\r\n");
             FindWidget<QSpinBox>(&d, "se")->setValue(5);
             Click(d, "btnNext");
             Pick(d, "Source", "Task name");
             Pick(d, "List", "0 - a");
             Click(d, "btnMatch");
             Click(d, "btnNext");
             Click(d, "btnNext");
         }},
        {"calendar without to-dos",
         [&](QDialog& d, const QString& folder) {
             open(d, folder + "/empty.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
             Click(d, "btnNext");
         }},
    };
    for (const auto& [name, step] : ways) {
        Fixture f;
        const QByteArray before = f.TasksFile();
        // Changed behind the list: only a rebuild shows it.
        f.window->Work().tasks.SetCell(TaskField::TaskName, 0, "renamed task");
        QCOMPARE(f.Shown(), QStringList{"work task"});
        bool left = false;
        // Before C++20 a lambda could not capture a structured binding; the init capture copies it
        // into an ordinary variable.
        f.script.Then([&, step = step](QDialog& d) {
            step(d, f.env.Path(QString()));
            // Taken right after the step, so it proves that the step itself closed the wizard.
            left = !d.isVisible();
        });
        f.window->Commands().Find(cmd::ImportTasks)->trigger();
        QVERIFY2(f.script.Done() && left, name);
        QVERIFY2(f.Shown() == QStringList{"renamed task"}, name);
        // The rename was made in memory only, so a save on the way out would show up here as
        // changed bytes.
        QVERIFY2(f.TasksFile() == before, name);
    }
}

void TestExchangeWindow::exportWritesTheList()
{
    Fixture f;
    const QString file = f.env.Path("out.csv");
    f.script.Then([&](QDialog& d) {
        // The chooser stands in for the save dialog and must be set before the last btnOK asks for
        // a file. static_cast checks nothing; it relies on ExportTasks opening an ExportDialog.
        static_cast<ExportDialog&>(d).SetFileChooser([&](QWidget*, const QString&) {
            return std::optional<ExportTarget>(ExportTarget{file, ExportFileType::Csv});
        });
        // The first btnOK turns to the columns page, the second one exports.
        Click(d, "btnOK");
        Pick(d, "SrcList", "Task name");
        Click(d, "IncludeBtn");
        Click(d, "btnOK");
    });
    f.window->Commands().Find(cmd::ExportTasks)->trigger();
    QVERIFY(f.script.Done());
    QCOMPARE(TestEnv::ReadFile(file), QByteArray("Task name\r\nwork task\r\n"));
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::ExportFinished)});

    // The tasks file itself would lose the tasks to their export.
    const QString tasks = JoinPath(f.window->Work().DataPath, QStringLiteral("tasks.tln"));
    const QByteArray before = f.TasksFile();
    f.script.Then([&](QDialog& d) {
        static_cast<ExportDialog&>(d).SetFileChooser([&](QWidget*, const QString&) {
            return std::optional<ExportTarget>(ExportTarget{tasks, ExportFileType::Csv});
        });
        Click(d, "btnOK");
        Pick(d, "SrcList", "Task name");
        Click(d, "IncludeBtn");
        Click(d, "btnOK");
    });
    f.window->Commands().Find(cmd::ExportTasks)->trigger();
    QVERIFY(f.script.Done());
    QCOMPARE(f.TasksFile(), before);
    // Index 1, since the first export left its message at 0. value() gives an empty string if no
    // second message came, which fails the comparison without reading out of range.
    QCOMPARE(f.prompts.messages.value(1), MessageText(msg::ExportNotWritten) +
                                              MessageText(msg::DatasetFileNotReplaced) +
                                              QDir::toNativeSeparators(tasks));
}

QTEST_MAIN(TestExchangeWindow)
#include "test_exchange_window.moc"
