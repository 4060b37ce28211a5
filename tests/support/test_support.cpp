#include "test_support.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <cstddef>

namespace quillary::testing {

Bytes& Bytes::u8(int v) {
    m_data.append(static_cast<char>(v & 0xFF));
    return *this;
}

Bytes& Bytes::u16(int v) {
    u8(v & 0xFF);
    return u8((v >> 8) & 0xFF);
}

Bytes& Bytes::u32(uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    return u16(static_cast<int>(v >> 16));
}

Bytes& Bytes::raw(std::string_view bytes) {
    m_data.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return *this;
}

Bytes& Bytes::text(std::string_view t) {
    u16(static_cast<int>(t.size()));
    return raw(t);
}

Bytes& Bytes::record(const std::vector<std::string>& texts) {
    // Count and limit are both the number of texts, and the delta is 1.
    u16(9991).u16(static_cast<int>(texts.size())).u16(static_cast<int>(texts.size())).u16(1);
    for (const auto& t : texts) text(t);
    return *this;
}

Bytes& Bytes::dataHeader(int firstKey, int lastKey, std::string_view creator) {
    u16(0xFEEF).u8(static_cast<int>(creator.size())).raw(creator);
    return u8(firstKey).u8(lastKey);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::string hex(const QByteArray& bytes) { return bytes.toHex(' ').toUpper().toStdString(); }

qint64 FailingDevice::writeData(const char* data, qint64 len) {
    const qint64 room = m_limit - m_written.size();
    if (room <= 0) return -1;
    // With a limit of 10 and 8 bytes written, a write of 5 takes 2, and the next one fails.
    const qint64 n = std::min(room, len);
    m_written.append(data, n);
    return n;
}

void TempDirTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
}

void TempDirTest::TearDown() {
    // The folder is left before m_dir, destroyed with the fixture, removes it.
    QDir::setCurrent(m_previous);
    m_services->verifyAndReset();
}

void WidgetTest::TearDown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            ADD_FAILURE() << "window left open: " << w->objectName().toStdString() << " \""
                          << w->windowTitle().toStdString() << "\"";
            w->close();
        }
    }
    // The base comes last, so whatever a closing window asks of the services is still judged by
    // its check.
    TempDirTest::TearDown();
}

int runKilledAtRename(const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A seccomp filter: every rename system call ends the process on the spot.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            ::_exit(2);
        }
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace quillary::testing
