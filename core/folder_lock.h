#pragma once

#include <QString>
#include <optional>

#include "notice.h"

namespace quillary {

// Another copy of the program runs in this working folder; this one ends.
Notice alreadyRunningNotice();

// One copy of the program per working folder. The lock is the kernel's lock on the folder
// itself: it is held exactly as long as the copy holding it lives (a crash or a kill releases
// it, so nothing is ever stale), it needs no file (so a full disk or a read-only folder does not
// lose it), and it cannot be mistaken for another folder's copy.
class FolderLock {
public:
    enum class Outcome { Locked, HeldByAnotherCopy, Unavailable };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    Outcome lock(const QString& directory);
    void unlock();

    // What to tell the user when the lock was not taken; nothing for Locked.
    static std::optional<Notice> noticeFor(Outcome outcome, const QString& directory);

private:
    int m_fd = -1;
};

}  // namespace quillary
