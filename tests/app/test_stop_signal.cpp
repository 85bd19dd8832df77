#include "app/application.h"
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/datasets.h"
#include "store/notes.h"
#include "tests/support/app_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

// The program asked to end by the system (a logout, `kill`) in any state: it saves what was
// typed, frees its dataset and ends. Each case starts the program itself on a dataset; inside
// it a small script plays the user and then sends the signal.
class TestStopSignal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsAndSavesInEveryState_data();
    void endsAndSavesInEveryState();
};

namespace {
constexpr const char* ScriptVariable = "TASKLANE_TEST_USER_SCRIPT";
const QString Notes = QStringLiteral("ring back");

// Inside the started program: types into the notes box, opens what the case names, then asks
// the program to end. Steps run from a timer, so that they run inside any dialog's event loop.
class UserScript : public QObject {
public:
    explicit UserScript(QString state)
        : QObject(qApp)
        , state(std::move(state))
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &UserScript::Step);
        timer->start(20);
    }

private:
    static QMainWindow* Window()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("TfmMain") && w->isVisible())
                return qobject_cast<QMainWindow*>(w);
        }
        return nullptr;
    }
    static bool ModalOpen(const char* name)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && modal->objectName() == QLatin1String(name);
    }
    static void Later(QAction* action) { QTimer::singleShot(0, action, &QAction::trigger); }
    void Stop()
    {
        stopped = true;
        ::kill(::getpid(), SIGTERM);
    }

    void Step()
    {
        if (stopped)
            return;
        QMainWindow* window = Window();
        if (!typed) {
            if (!window)
                return;
            auto* notes = window->findChild<QPlainTextEdit*>(QStringLiteral("memoPreview"));
            notes->setFocus();
            QTest::keyClicks(notes, Notes);
            typed = true;
            if (state == QLatin1String("typing"))
                Stop();
            else if (state == QLatin1String("exit question"))
                Later(window->findChild<QAction*>(QStringLiteral("Exit1")));
            else if (state == QLatin1String("special days"))
                Later(window->findChild<QAction*>(QStringLiteral("Specialdays1")));
            else
                Later(window->findChild<QAction*>(QStringLiteral("Preferences1")));
            return;
        }
        if (state == QLatin1String("exit question") && ModalOpen("TfmConfirm"))
            return Stop();
        if (state == QLatin1String("options") && ModalOpen("TfmPreferences"))
            return Stop();
        if (state == QLatin1String("special days") && ModalOpen("TfmSpecial")) {
            // Deletes the first day, then starts to change the next one shown.
            QWidget* editor = QApplication::activeModalWidget();
            editor->findChild<QAbstractButton*>(QStringLiteral("btnDelete"))->click();
            editor->findChild<QSpinBox*>(QStringLiteral("spinMonth"))->stepUp();
            return Stop();
        }
        if (state == QLatin1String("a dialog of a dialog")) {
            if (ModalOpen("TfmProjName"))
                return Stop();
            if (ModalOpen("TfmPreferences") && !nested) {
                nested = true;
                auto* add = QApplication::activeModalWidget()->findChild<QAbstractButton*>(
                    QStringLiteral("btnNewProject"));
                QTimer::singleShot(0, add, &QAbstractButton::click);
            }
        }
    }

    QString state;
    bool typed = false;
    bool nested = false;
    bool stopped = false;
};

void StartUserScript()
{
    if (qEnvironmentVariableIsSet(ScriptVariable))
        new UserScript(qEnvironmentVariable(ScriptVariable));
}
Q_COREAPP_STARTUP_FUNCTION(StartUserScript)
}  // namespace

void TestStopSignal::endsAndSavesInEveryState_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("typing in the notes box") << "typing";
    QTest::newRow("the exit question open") << "exit question";
    QTest::newRow("the options dialog open") << "options";
    QTest::newRow("a dialog opened from a dialog") << "a dialog of a dialog";
    QTest::newRow("the special days editor open, a day deleted") << "special days";
}

void TestStopSignal::endsAndSavesInEveryState()
{
    QFETCH(QString, state);
    AppFixture f;
    const QString folder = f.MakeDataset(QStringLiteral("home"));
    SaveDatasetList({{QStringLiteral("Home"), folder}});
    f.store.Write(keys::StartupDataset, QStringLiteral("Home"));
    f.store.Write(keys::ConfirmExit, true);
    f.store.Write(keys::ConfirmSpecialDeletion, false);
    const QString special = JoinPath(folder, QStringLiteral("special.tln"));
    TestEnv::WriteFile(special, "Birthday\tM\t5\t4\t\t\r\nFair\tM\t9\t1\t\t\r\n");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ScriptVariable), state);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    // Ended by itself, not killed: a logout would send SIGKILL a few seconds later.
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QByteArray tasks = TestEnv::ReadFile(JoinPath(folder, QStringLiteral("tasks.tln")));
    QVERIFY2(tasks.contains(EncodeNotesText(Notes).toUtf8()), tasks.constData());
    if (state == QLatin1String("special days")) {
        // The deletion was made; the rule edit not stored was not.
        QCOMPARE(TestEnv::ReadFile(special), "Fair\tM\t9\t1\t\t\r\n");
    }
    DatasetLock probe;
    QVERIFY(probe.Open(folder));
    // Saved as at an accepted exit: the settings too.
    QVERIFY(SettingsStore(f.env.ConfigFile())
                .HasValue(QStringLiteral("Size"), QStringLiteral("Width")));
}

int main(int argc, char** argv)
{
    // Started by a case of this test: the program itself, with the user script inside.
    if (qEnvironmentVariableIsSet(ScriptVariable))
        return RunProgram(argc, argv);
    QApplication app(argc, argv);
    TestStopSignal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_stop_signal.moc"
