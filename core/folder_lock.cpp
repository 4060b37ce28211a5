/*
 * Guards a working folder with a non-blocking flock on the directory itself. lock() opens the
 * folder and keeps the descriptor in m_fd, unlock() or the destructor closes it, and noticeFor()
 * turns a failed outcome into the message to show.
 */
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace quillary {

Notice alreadyRunningNotice() {
    return {QStringLiteral("Program is already running."), QStringLiteral("INFO"),
            MessageIcon::Information};
}

FolderLock::~FolderLock() { unlock(); }

FolderLock::Outcome FolderLock::lock(const QString& directory) {
    // flock belongs to each separate open, so locking the same folder again without this would
    // collide with our own lock.
    unlock();
    // O_CLOEXEC stops an exec'd program from inheriting the descriptor and holding the lock after
    // this copy ends.
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Outcome::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Outcome::HeldByAnotherCopy : Outcome::Unavailable;
    }
    m_fd = fd;
    return Outcome::Locked;
}

void FolderLock::unlock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    m_fd = -1;
}

std::optional<Notice> FolderLock::noticeFor(Outcome outcome, const QString& directory) {
    switch (outcome) {
        case Outcome::Locked:
            return std::nullopt;
        case Outcome::HeldByAnotherCopy:
            return alreadyRunningNotice();
        case Outcome::Unavailable:
            return Notice{QStringLiteral("The folder %1 cannot be locked against a second copy of "
                                         "the program, so it does not start: two copies could "
                                         "overwrite each other's work.")
                              .arg(QDir::toNativeSeparators(directory)),
                          QStringLiteral("ERROR"), MessageIcon::Stop};
    }
    return std::nullopt;
}

}  // namespace quillary
