#include "app/application.h"
#include "app/termination_signals.h"
#include "core/async/detached.h"
#include "core/util/utils.h"
#include "desktop/desktop_host.h"
#include "shell/window/single_instance.h"

#include <QApplication>
#include <QQuickWindow>

#include <clocale>

int main(int argc, char *argv[])
{
    pinLocalTimeZone(); // before any thread starts
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tonvale"));
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationVersion(QStringLiteral(TONVALE_VERSION));
    // libmpv refuses to start under a locale whose decimal separator is not '.'.
    std::setlocale(LC_NUMERIC, "C");

    // A second launch shows the running app's window and ends.
    SingleInstance instance(SingleInstance::defaultName());
    if (!instance.claim())
        return 0;

    // Built after the application object and destroyed before it.
    Application application;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app,
        [&application] { application.raiseMainWindow(); });
    // The status item's end of the channel is open before the app first shows it.
    DesktopHost desktop({[&application] { return application.mainWindow(); },
        [&application] { application.exitApplication(); }});
    // Every way out saves the play queue first: a signal, or closing the last window while
    // nothing (tray icon, lyric strip) could bring it back.
    quitOnTerminationSignals([&application] { runDetached(nullptr, application.quit()); });
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&application, &desktop] {
        if (!desktop.keepsRunningWithoutWindow())
            runDetached(nullptr, application.quit());
    });
    runDetached(
        nullptr, application.start()); // runs on the event loop; the steps await one another
    return app.exec();
}
