#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

#include "application.h"
#include "book_read_ahead.h"
#include "command_line.h"
#include "kit/desktop_identity.h"
#include "kit/first_paint.h"
#include "kit/installed_faces.h"
#include "kit/qt_services.h"
#include "main_frame.h"
#include "process_settings.h"

namespace {

int g_signalPipe[2] = {-1, -1};
// Set by the signal itself, so that long work running when it comes can see it and stop.
std::atomic<bool> g_endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onTerminate(int) {
    g_endRequested.store(true, std::memory_order_relaxed);
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}

// Prints the command line's answer; returns the exit status, or -1 to go on.
int answer(const quillary::CommandLine& line) {
    using Action = quillary::CommandLine::Action;
    if (line.action == Action::Run) return -1;
    const QByteArray text = line.text.toLocal8Bit();
    std::fputs(text.constData(), line.action == Action::Error ? stderr : stdout);
    return line.action == Action::Error ? 2 : 0;
}

// Rejects whatever modal dialog start-up has open, and goes on doing so for the ones that follow
// until the frame is made.
void dismissStartupDialogs(const quillary::Application& quillaryApp) {
    if (quillaryApp.frame()) return;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->done(QDialog::Rejected);
    }
    QTimer::singleShot(10, [&quillaryApp] { dismissStartupDialogs(quillaryApp); });
}

}  // namespace

int main(int argc, char* argv[]) {
    quillary::applyProcessSettings();
    // The options are read before the display is opened: the help, the version and every wrong
    // option answer without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const quillary::CommandLine line =
        quillary::parseCommandLine(quillary::withoutToolkitOptions(arguments));
    if (const int status = answer(line); status >= 0) return status;
    const quillary::WorkFolder folder = quillary::workFolder(
        line, QDir::currentPath(), qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
    // The book is read while the display is opened and the window made; the session takes it
    // if the file is still the one read, and reads it again otherwise.
    std::optional<quillary::BookReading> reading;
    if (folder.error.isEmpty()) {
        const QString canonical = QFileInfo(folder.path).canonicalFilePath();
        if (!canonical.isEmpty()) {
            reading.emplace(QDir(canonical).absoluteFilePath(
                QString::fromLatin1(quillary::Book::kDefaultFileName)));
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    quillary::installDesktopIdentity();
    quillary::installFaces();
    if (!folder.error.isEmpty() || !QDir::setCurrent(folder.path)) {
        const QByteArray text =
            (folder.error.isEmpty()
                 ? QStringLiteral("quillary: cannot work in %1\n").arg(folder.path)
                 : folder.error)
                .toLocal8Bit();
        std::fputs(text.constData(), stderr);
        return 2;
    }
    quillary::QtServices services;
    quillary::Application quillaryApp(services, QDir::currentPath());

    quillaryApp.context().bookReading = reading ? &*reading : nullptr;
    quillaryApp.context().endRequested = [] {
        return g_endRequested.load(std::memory_order_relaxed);
    };

    // The desktop ends a session with SIGTERM: the files are written as on Close. The signal is
    // taken from the start, so that one that comes while start-up shows its password or a
    // message ends the program as well: start-up's dialogs are dismissed and, once the frame is
    // there, it ends as on Close.
    bool endRequested = false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app,
                         [&quillaryApp, &endRequested] {
                             char byte;
                             [[maybe_unused]] auto n = ::read(g_signalPipe[0], &byte, 1);
                             if (quillary::MainFrame* frame = quillaryApp.frame()) {
                                 frame->endSession();
                             } else {
                                 endRequested = true;
                                 dismissStartupDialogs(quillaryApp);
                             }
                         });
        struct sigaction action {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    if (!quillaryApp.start()) return 0;
    // What the first sight of the window can do without waits until it has been painted: the
    // window icon, and the lists' learning of the book's values (done sooner where anything
    // looks at the lists or changes the book first).
    quillary::runAfterFirstPaint(*quillaryApp.frame(), [&quillaryApp] {
        quillary::installWindowIcon();
        quillaryApp.context().document.learnPendingValues();
    });
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&quillaryApp, &app] {
        if (quillaryApp.frame()->hasShutDown()) app.quit();
    });
    app.setQuitOnLastWindowClosed(false);
    // Ended from inside the event loop, where the last window's closing ends the program.
    if (endRequested) QTimer::singleShot(0, quillaryApp.frame(), &quillary::MainFrame::endSession);
    return app.exec();
}
