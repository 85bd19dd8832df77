#include "app/application.h"

#include "app/main_window.h"
#include "base/language.h"
#include "base/ui/help_window.h"
#include "base/ui/icons.h"
#include "platform/instance_guard.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "shell/ui/shell_controller.h"
#include "store/table_prefetch.h"

#include <QApplication>
#include <QIcon>

#include <optional>

int RunProgram(int argc, char** argv)
{
    SettingsStore store(SettingsFilePath());
    // The start-up dataset's tasks are split on a worker thread while Qt and the window are set
    // up.
    std::optional<TablePrefetch> prefetch(std::in_place, StartupTasksFile(store));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ProductName));
    QApplication::setOrganizationName(QString::fromLatin1(MakerName));
    QApplication::setApplicationVersion(QStringLiteral(TASKLANE_VERSION));
    // No display name: the desktop would append it to every caption, and the main window's
    // caption already starts with the product name.
    QApplication::setWindowIcon(Icons::Program());
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start wakes the running program and ends without a window.
    InstanceGuard guard(QString::fromLatin1(ProductName));
    if (guard.WakeRunningInstance())
        return 0;

    SystemTimeSource clock;
    LanguageCatalog language(ShippedFilesFolder());
    SetActiveLanguageCatalog(&language);
    Help::Install(&store);
    // The program data folder holds the datasets list and the default dataset.
    MakeProgramDataFolder();

    int status = 0;
    {
        MainWindow window(store, clock, language);
        if (window.TerminateFlag() || !window.Start(&*prefetch))
            return 0;
        prefetch.reset();
        QObject::connect(&guard, &InstanceGuard::WakeUpReceived, &window, &MainWindow::WakeUp);
        // Closing the main window ends the program, whatever other windows are open.
        QObject::connect(&window, &MainWindow::Closed, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        // Asked to end by the system (a logout, `kill`): saved as at an accepted exit, whatever
        // is open; then every event loop ends, those of the dialogs that were open included.
        StopSignals stop;
        QObject::connect(&stop, &StopSignals::StopRequested, &window, [&window] {
            window.EndOnRequest();
            QCoreApplication::exit(0);
        });
        window.Shell().ShowAtStart();
        status = app.exec();
    }
    if (HelpWindow* help = Help::Window())
        delete help;
    SetActiveLanguageCatalog(nullptr);
    return status;
}
