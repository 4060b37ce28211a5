/*
 * Checks what applyProcessSettings does about core files and about writes past a file-size limit.
 * inChild forks, applies the settings in the child and returns the result as an exit code, so the
 * test process keeps its own limits and signal handling.
 */
#include "app/process_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace quillary {
namespace {

// Runs `body` in a child process after the settings; the child's exit code.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        applyProcessSettings();
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus the signal's number, which can't be mistaken for
    // the 0 of success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ProcessSettings, NoCoreFileIsWritten) {
    EXPECT_EQ(inChild([] {
                  rlimit rl{};
                  return ::getrlimit(RLIMIT_CORE, &rl) == 0 && rl.rlim_cur == 0 && rl.rlim_max == 0
                             ? 0
                             : 1;
              }),
              0);
}

TEST(ProcessSettings, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProgram) {
    char name[] = "/tmp/quillary-fsize-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    const int result = inChild([fd] {
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const char bytes[64] = {};
        const ssize_t n = ::write(fd, bytes, sizeof bytes);  // cut at the limit
        // The file already holds 16 bytes, so nothing more fits; with the default action of
        // SIGXFSZ this write would end the child.
        const ssize_t more = ::write(fd, bytes, sizeof bytes);
        return n == 16 && more < 0 && errno == EFBIG ? 0 : 1;
    });
    ::close(fd);
    ::unlink(name);
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace quillary
