#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace quillary {

FileContent readRegularFile(const QString& path, qint64 maxBytes, Excess excess) {
    FileContent content;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return content;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return content;
    }
    content.status = FileRead::Failed;
    if (st.st_size > maxBytes && excess == Excess::Fail) {
        ::close(fd);
        return content;
    }
    // One more byte than allowed shows a file that grew past its limit meanwhile.
    const qint64 wanted = std::min<qint64>(st.st_size, maxBytes) + 1;
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(wanted - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return content;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes) {
        if (excess == Excess::Fail) return content;
        got = maxBytes;
    }
    bytes.truncate(got);
    content.bytes = std::move(bytes);
    content.status = FileRead::Read;
    return content;
}

}  // namespace quillary
