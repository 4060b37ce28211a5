// Start-up of the program as a whole process, from its start to its first window mapped on the
// screen, with a full book of 16,380 records and with an empty book, beside the least Qt Widgets
// program showing one QLabel (label_window) built with the same Qt. Goals: 1.3 times the label's
// start-up with a full book, 1.1 with an empty one.
//
// The benchmark starts an X server of its own (Xvfb, no window manager), watches its root window
// for the first MapNotify of each program it starts, and ends the program with SIGKILL as soon
// as the window is mapped, so nothing is saved and the folder stays as it was.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "book_generator.h"
#include "core/book.h"
#include "core/data_file.h"
#include "ratio_reporter.h"

extern char** environ;

namespace quillary {
namespace {

constexpr uint32_t kSeed = 20240611;

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
            const std::string& folder, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// An X server of the benchmark's own, and a connection that hears every window mapped on it.
class Display {
public:
    Display() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                          "-screen", "0", "1024x768x24"},
                         {}, {}, -1);
        ::close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        ::close(fds[0]);
        if (number.empty()) return;
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(m_connection, screen->root,
                                                                        XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            return;
        }
        m_ok = true;
    }
    ~Display() {
        if (m_connection) xcb_disconnect(m_connection);
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
    }

    bool ok() const { return m_ok; }
    const std::string& name() const { return m_name; }

    // Waits up to 20 s for a window to be mapped on the root window; drops what came before.
    bool waitForMap() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) return true;
            }
            if (xcb_connection_has_error(m_connection)) return false;
            ::poll(&p, 1, 100);
        }
        return false;
    }
    // Drops the events of a program ended, once the server has sent them all.
    void dropEvents() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
    }

private:
    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
    bool m_ok = false;
};

struct Setup {
    QTemporaryDir dir;
    Display display;
    QString fullFolder;
    QString emptyFolder;
    QString labelFolder;
    bool ok = false;

    Setup() {
        fullFolder = dir.filePath("full");
        emptyFolder = dir.filePath("empty");
        labelFolder = dir.filePath("label");
        if (!dir.isValid() || !display.ok()) return;
        for (const QString& folder : {fullFolder, emptyFolder, labelFolder}) {
            if (!QDir().mkpath(folder)) return;
        }
        ok = write(QDir(fullFolder).filePath("DATA.dat"),
                   generatedDataFile(Book::kCapacity, kSeed)) &&
             write(QDir(emptyFolder).filePath("DATA.dat"), serializeBook(Book()));
    }

    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // What a desktop session would give the programs, less the session bus: none is running.
    std::vector<std::string> environment() const {
        std::vector<std::string> env{
            "DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
            "HOME=" + QFile::encodeName(dir.path()).toStdString(),
            "XDG_RUNTIME_DIR=" + QFile::encodeName(dir.path()).toStdString(),
            "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        if (const char* lang = std::getenv("LANG")) env.push_back(std::string("LANG=") + lang);
        return env;
    }
};

Setup* g_setup = nullptr;

void startUntilMapped(benchmark::State& state, const char* program, const QString& folder) {
    if (!g_setup || !g_setup->ok) {
        state.SkipWithError("Xvfb could not be started or the books were not made");
        return;
    }
    Setup& s = *g_setup;
    const std::vector<std::string> env = s.environment();
    const std::string where = QFile::encodeName(folder).toStdString();
    for (auto _ : state) {
        const pid_t pid = spawn({program}, env, where);
        const bool mapped = pid > 0 && s.display.waitForMap();
        state.PauseTiming();
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        s.display.dropEvents();
        state.ResumeTiming();
        if (!mapped) {
            state.SkipWithError("no window was mapped");
            break;
        }
    }
}

void StartupFullBook(benchmark::State& state) {
    startUntilMapped(state, QUILLARY_PATH, g_setup ? g_setup->fullFolder : QString());
}
BENCHMARK(StartupFullBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartupEmptyBook(benchmark::State& state) {
    startUntilMapped(state, QUILLARY_PATH, g_setup ? g_setup->emptyFolder : QString());
}
BENCHMARK(StartupEmptyBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void LabelWindow(benchmark::State& state) {
    startUntilMapped(state, LABEL_WINDOW_PATH, g_setup ? g_setup->labelFolder : QString());
}
BENCHMARK(LabelWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr Goal kGoals[] = {{"StartupFullBook", 1.3, "LabelWindow"},
                           {"StartupEmptyBook", 1.1, "LabelWindow"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    quillary::Setup setup;
    quillary::g_setup = &setup;
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
