/*
 * Provides the surroundings in which a save can run out of room, as a small disk or as a file-size
 * limit. The functions that alter a process do so in a forked child, so the mount namespace,
 * signal setting and limit end with that child and the test program keeps its own. A report comes
 * back through a pipe, a plain result as an exit code. The folder helpers are meant for use inside
 * the sweep, where the tmpfs is visible.
 */
#include "fault_support.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace quillary::testing {

std::string runOnSmallTmpfs(const QString& mountPoint,
                            const std::function<std::string(const QString&)>& sweep) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        // A mount of our own, seen by this child only.
        ::close(fds[0]);
        std::string report;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") !=
                0) {
            // The conditions stop at the first failed call, so errno still belongs to that call.
            report = std::string("SKIP: cannot mount a small tmpfs here (") + std::strerror(errno) +
                     "); needs root or CAP_SYS_ADMIN";
        } else {
            report = sweep(mountPoint);
        }
        ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    // This loop ends only when every write end of the pipe is closed, so the parent closes its own
    // copy first.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A sweep that crashes may have written nothing, and an empty report would count as success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "the sweep did not end normally";
    return report;
}

size_t freeBytes(const QString& dir) {
    struct statvfs s {};
    ::statvfs(QFile::encodeName(dir).constData(), &s);
    return static_cast<size_t>(s.f_bavail) * s.f_frsize;
}

void emptyFolder(const QString& dir) {
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(dir + "/" + name);
    }
}

std::string fillLeaving(const QString& dir, size_t freePages) {
    const size_t free = freeBytes(dir);
    if (free < freePages * kPage) {
        return "the tmpfs is too small for " + std::to_string(freePages) + " free pages\n";
    }
    {
        // The block closes the filler, which flushes QFile's buffer before the free space is
        // measured again. With 16 pages free and 3 to leave, 13 chunks are written.
        QFile filler(dir + "/filler");
        filler.open(QIODevice::WriteOnly | QIODevice::Append);
        const QByteArray chunk(static_cast<qsizetype>(kPage), 'f');
        for (size_t i = 0; i < free / kPage - freePages; ++i) filler.write(chunk);
    }
    if (freeBytes(dir) != freePages * kPage) {
        return "could not leave " + std::to_string(freePages) + " pages free\n";
    }
    return {};
}

int runUnderSizeLimit(rlim_t limit, bool ignoreSignal, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace quillary::testing
