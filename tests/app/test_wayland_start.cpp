#include "app/application.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/datasets.h"
#include "tests/support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <unistd.h>

// The program under a Wayland compositor (weston, started by the test's launcher): its window
// shows, a second start wakes it, and what Wayland does not allow a program to do (stay on
// top, place its windows) changes nothing the user sees: no message box, no lost window.
class TestWaylandStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsNatively();
};

namespace {
constexpr const char* ReportVariable = "TASKLANE_TEST_WAYLAND_REPORT";

// Inside the started program: notes in the report file what the user would see, step by step.
class Observer : public QObject {
public:
    explicit Observer(QString path)
        : QObject(qApp)
        , report(std::move(path))
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Observer::Step);
        timer->start(20);
    }

private:
    void Note(const QString& line)
    {
        if (report.open(QIODevice::Append)) {
            report.write(line.toUtf8() + '\n');
            report.close();
        }
    }
    static QMainWindow* Window()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("TfmMain"))
                return qobject_cast<QMainWindow*>(w);
        }
        return nullptr;
    }
    static bool OnScreen(QWidget* w)
    {
        return w && w->isVisible() && !w->isMinimized() && w->windowHandle() &&
               w->windowHandle()->isExposed();
    }
    void Step()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && !boxes.contains(box->text())) {
                boxes.append(box->text());
                Note(QStringLiteral("box ") + box->text());
            }
        }
        QMainWindow* window = Window();
        switch (stage) {
        case 0:
            if (!OnScreen(window))
                return;
            Note(QStringLiteral("shown on ") + QGuiApplication::platformName());
            window->findChild<QAction*>(QStringLiteral("miMainMenuStayOnTop"))->trigger();
            stage = 1;
            return;
        case 1:
            // Staying on top is kept as the user's choice; the window stays where it was.
            if (!OnScreen(window))
                return;
            Note(window->findChild<QAction*>(QStringLiteral("miMainMenuStayOnTop"))->isChecked()
                     ? QStringLiteral("stays on top")
                     : QStringLiteral("stay on top lost"));
            window->findChild<QAction*>(QStringLiteral("Minimize1"))->trigger();
            stage = 2;
            return;
        case 2:
            // Qt under Wayland does not say a window is minimized: it only leaves the screen.
            if (OnScreen(window))
                return;
            Note(QStringLiteral("minimized"));
            stage = 3;
            return;
        case 3:
            if (!OnScreen(window))
                return;
            Note(QStringLiteral("woken"));
            stage = 4;
            return;
        default:
            return;
        }
    }

    QFile report;
    int stage = 0;
    QStringList boxes;
};

void StartObserver()
{
    if (qEnvironmentVariableIsSet(ReportVariable))
        new Observer(qEnvironmentVariable(ReportVariable));
}
Q_COREAPP_STARTUP_FUNCTION(StartObserver)

// Waits until the report holds the line, the program still running.
bool WaitForLine(const QString& path, const QString& line, QProcess& program)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QStringList lines = QString::fromUtf8(TestEnv::ReadFile(path)).split(u'\n');
        if (lines.contains(line))
            return true;
        if (program.state() != QProcess::Running)
            return false;
        QTest::qWait(50);
    }
    return false;
}
}  // namespace

void TestWaylandStart::runsNatively()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QSKIP("no Wayland compositor (weston) to run under");
    HomeDatasetFixture f;
    f.Write("tasks.tln", "300\t\t\t\t\t\t\t\t\t\t\r\n0\tA task\t100000\t\t\t\t\t\t\t0\t\r\n");
    const QString report = f.env.Path(QStringLiteral("report.txt"));
    // Where the window was in a session that could place it.
    const QString placement = QStringLiteral("Forms\\Position");
    f.store.WriteString(placement, QStringLiteral("NormPos"), QStringLiteral("300,200,760,540"));

    const auto environment = [](const QString& reportFile) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        e.remove(QStringLiteral("DISPLAY"));
        // Without Qt's drawn window frame: its plugin, unloaded at the end, leaves allocations
        // the leak checker can no longer name or suppress.
        e.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
        e.insert(QString::fromLatin1(ReportVariable), reportFile);
        return e;
    };
    QProcess program;
    program.setProcessEnvironment(environment(report));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    const auto output = [&program, &report] {
        return QString::fromUtf8(TestEnv::ReadFile(report) + program.readAll());
    };
    const auto stop = qScopeGuard([&program] {
        if (program.state() == QProcess::Running) {
            program.kill();
            program.waitForFinished();
        }
    });

    QVERIFY2(WaitForLine(report, QStringLiteral("shown on wayland"), program),
             qPrintable(output()));
    QVERIFY2(WaitForLine(report, QStringLiteral("stays on top"), program), qPrintable(output()));
    QVERIFY2(WaitForLine(report, QStringLiteral("minimized"), program), qPrintable(output()));

    // A second start in the same session wakes the first and ends at once.
    QProcess second;
    second.setProcessEnvironment(environment(f.env.Path(QStringLiteral("second.txt"))));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(second.waitForFinished(30000));
    QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
             second.readAll().constData());
    QVERIFY2(WaitForLine(report, QStringLiteral("woken"), program), qPrintable(output()));

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    const QString seen = output();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             qPrintable(seen));
    QVERIFY2(!seen.contains(QLatin1String("\nbox ")) && !seen.startsWith(QLatin1String("box ")),
             qPrintable(seen));
    // The choice to stay on top and the place stay for a session that can honour them.
    const SettingsStore written(f.env.ConfigFile());
    QVERIFY(written.Read(keys::StayOnTop));
    const QString place = written.ReadString(placement, QStringLiteral("NormPos"), QString());
    QVERIFY2(place.startsWith(QLatin1String("300,200,")), qPrintable(place));
}

int main(int argc, char** argv)
{
    // Started by the test: the program itself, observed from inside.
    if (qEnvironmentVariableIsSet(ReportVariable))
        return RunProgram(argc, argv);
    QApplication app(argc, argv);
    TestWaylandStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_wayland_start.moc"
