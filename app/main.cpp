#include "application.h"
#include "main_frame.h"
#include "process_settings.h"
#include "kit/qt_services.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    quillary::applyProcessSettings();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    quillary::QtServices services;
    quillary::Services::install(&services);

    quillary::Application quillaryApp(QDir::currentPath());
    if (!quillaryApp.start()) return 0;

    // The desktop ends a session with SIGTERM: the files are written as on Close.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&quillaryApp] {
            char byte;
            [[maybe_unused]] auto n = ::read(g_signalPipe[0], &byte, 1);
            quillaryApp.frame()->close();
        });
        struct sigaction action {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&quillaryApp, &app] {
        if (quillaryApp.frame()->hasShutDown()) app.quit();
    });
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}
