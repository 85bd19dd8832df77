#include "app/application.h"

#include "app/main.h"
#include "platform/instance_guard.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "shell/help_window.h"
#include "shell/language.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
// The program's picture: a check mark on a note, drawn so no image file is needed.
QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal m = size / 16.0;
        p.setPen(QPen(QColor(40, 60, 110), m));
        p.setBrush(QColor(255, 244, 190));
        p.drawRoundedRect(QRectF(1.5 * m, 1.5 * m, 13 * m, 13 * m), 2 * m, 2 * m);
        p.setPen(QPen(QColor(200, 30, 30), 2.2 * m, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF check[] = {{4.5 * m, 8.5 * m}, {7 * m, 11 * m}, {12 * m, 4.5 * m}};
        p.drawPolyline(check, 3);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
}  // namespace

int RunProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ProductName));
    QApplication::setOrganizationName(QString::fromLatin1(MakerName));
    QApplication::setApplicationVersion(QStringLiteral(TASKLANE_VERSION));
    // No display name: the desktop would append it to every caption, and the main window's
    // caption already starts with the product name.
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start wakes the running program and ends without a window.
    InstanceGuard guard(QString::fromLatin1(ProductName));
    if (guard.WakeRunningInstance())
        return 0;

    SystemTimeSource clock;
    SettingsStore store(SettingsFilePath());
    LanguageCatalog language(ShippedFilesFolder());
    SetActiveLanguageCatalog(&language);
    Help::Install(&store);
    // The program data folder holds the datasets list and the default dataset.
    QDir().mkpath(ProgramDataFolder());

    int status = 0;
    {
        TfmMain window(store, clock, language);
        if (window.TerminateFlag() || !window.Start())
            return 0;
        QObject::connect(&guard, &InstanceGuard::WakeUpReceived, &window, &TfmMain::WakeUp);
        // Closing the main window ends the program, whatever other windows are open.
        QObject::connect(&window, &TfmMain::Closed, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        // Asked to end by the system (a logout, `kill`): the same close as the window's close
        // box, saving as it does. A request while that close is under way adds nothing.
        StopSignals stop;
        bool closing = false;
        QObject::connect(&stop, &StopSignals::StopRequested, &window, [&window, &closing] {
            if (closing)
                return;
            closing = true;
            window.close();
            closing = false;
        });
        window.show();
        status = app.exec();
    }
    if (HelpWindow* help = Help::Window())
        delete help;
    SetActiveLanguageCatalog(nullptr);
    return status;
}
