// One command on one task in the main window over a large dataset, from the key press to the
// repaint of the list: the command, its save to the disk (synced) and the list's paint. The
// window is the program's own, on the offscreen platform, with a dataset written as the program
// writes it; each key goes to the window as the user's would, its shortcut included.
#include "app/main_window.h"
#include "base/language.h"
#include "bench/bench_fixture.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "store/datasets.h"
#include "store/day_number.h"
#include "store/task_fields.h"
#include "tasklist/ui/task_list_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
const QDate Today(2024, 6, 12);

// Tasks of about the size of real ones, none with an alarm (an alarm dialog would come up).
QList<QStringList> WindowTasks(int count)
{
    QRandomGenerator rnd(11);
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList row(TaskTableColumns);
        row[Col(TaskField::Completion)] =
            rnd.bounded(10) == 0 ? QStringLiteral("100") : QStringLiteral("0");
        row[Col(TaskField::TaskName)] = QStringLiteral("Call the supplier about order %1").arg(i);
        row[Col(TaskField::Due)] = FormatDayNumber(
            DateToDay(Today.addDays(rnd.bounded(730) - 200)) + rnd.bounded(96) / 96.0);
        row[Col(TaskField::Project)] = QStringLiteral("Project %1").arg(rnd.bounded(25));
        row[Col(TaskField::Priority)] = QString::number(rnd.bounded(5));
        row[Col(TaskField::Notes)] = QStringLiteral("Ask for the delivery date and the invoice");
        row[Col(TaskField::Assignee)] = QStringLiteral("Person %1").arg(rnd.bounded(12));
        row[Col(TaskField::Recurrence)] = QStringLiteral("0");
        rows.append(row);
    }
    return rows;
}

// Counts the list's paints.
class PaintWatch final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct WindowFixture {
    QTemporaryDir home;
    QString folder;
    std::unique_ptr<SettingsStore> store;
    FixedTimeSource clock{QDateTime(Today, QTime(9, 0))};
    std::unique_ptr<LanguageCatalog> language;
    SilentPrompts prompts;
    std::unique_ptr<MainWindow> window;
    TaskListView* list = nullptr;
    PaintWatch watch;

    explicit WindowFixture(int count)
    {
        for (const char* name : {"HOME", "TASKLANE_HOME"})
            qputenv(name, home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        folder = home.path() + QStringLiteral("/dataset");
        QDir().mkpath(folder);
        store = std::make_unique<SettingsStore>(SettingsFilePath());
        {
            Workspace ws(*store, clock);
            ws.tasks.Assign(WindowTasks(count));
            ws.DataPath = folder;
            SaveTasks(ws);
        }
        SaveDatasetList({{QStringLiteral("Bench"), folder}});
        store->Write(keys::StartupDataset, QStringLiteral("Bench"));
        store->Write(keys::ConfirmExit, false);
        store->Write(keys::AlarmsEnabled, false);
        language = std::make_unique<LanguageCatalog>(ShippedFilesFolder());
        SetActiveLanguageCatalog(language.get());
        window = std::make_unique<MainWindow>(*store, clock, *language, &prompts);
        window->SetModalRunner([this](QDialog& dialog) { return AnswerDialog(dialog); });
        if (!window->Start())
            return;
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return;
        list = window->findChild<TaskListView*>(QStringLiteral("ViewGrid"));
        list->viewport()->installEventFilter(&watch);
        list->setFocus();
        list->SelectRow(count / 2);
        QTest::qWait(50);
    }
    ~WindowFixture()
    {
        window.reset();
        SetActiveLanguageCatalog(nullptr);
    }

    // The task dialog of an edit: a new name, then OK.
    int AnswerDialog(QDialog& dialog)
    {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("edittask")))
            name->setText(name->text() + QStringLiteral("!"));
        if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK")))
            ok->click();
        return dialog.result();
    }

    // Milliseconds from the key press to the end of the list's next paint; negative when no
    // paint came within two seconds.
    double TimeKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        const int before = watch.paints;
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(window->focusWidget(), key, modifiers);
        while (watch.paints == before && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        return watch.paints == before ? -1 : ms;
    }
};

enum class Command { Check, Delete, Edit };

void BM_WindowOneTaskCommand(benchmark::State& state)
{
    const auto command = static_cast<Command>(state.range(0));
    WindowFixture f(int(state.range(1)));
    if (!f.list) {
        state.SkipWithError("the window did not start on the dataset");
        return;
    }
    const int rows = f.window->Work().tasks.RowCount();
    const QString file = f.folder + QStringLiteral("/tasks.tln");
    const QDateTime written = QFileInfo(file).lastModified();
    for (auto _ : state) {
        double ms = 0;
        switch (command) {
        case Command::Check:
            ms = f.TimeKey(Qt::Key_Space, Qt::ControlModifier);
            break;
        case Command::Delete:
            ms = f.TimeKey(Qt::Key_Delete, Qt::ControlModifier);
            break;
        case Command::Edit:
            ms = f.TimeKey(Qt::Key_F2, Qt::NoModifier);
            break;
        }
        if (ms < 0) {
            state.SkipWithError("the list was not painted after the key");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
    if (QFileInfo(file).lastModified() == written)
        state.SkipWithError("the command saved nothing");
    else if (command == Command::Delete && f.window->Work().tasks.RowCount() >= rows)
        state.SkipWithError("no task was deleted");
}

void Commands(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"command", "tasks"});
    for (int command : {0, 1, 2})
        b->Args({command, 100000});
    b->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
}
}  // namespace

BENCHMARK(BM_WindowOneTaskCommand)->Apply(Commands);
