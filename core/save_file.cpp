#include "save_file.h"

#include "byte_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillary {
namespace {

void syncDirectory(const QString& filePath) {
    const QByteArray dir = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

enum class BackupMade { None, Linked, Moved };

// Keeps the current file under the backup name. A hard link leaves the file itself in place, so
// the file name never goes missing; where links are not supported the file is moved instead.
BackupMade makeBackup(const QString& path, const QString& backupPath) {
    if (backupPath.isEmpty() || !QFileInfo(path).isFile()) return BackupMade::None;
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(backupPath);
    const QByteArray link = to + ".lnk~";
    ::unlink(link.constData());
    if (::link(from.constData(), link.constData()) == 0) {
        if (::rename(link.constData(), to.constData()) == 0) return BackupMade::Linked;
        ::unlink(link.constData());
        return BackupMade::None;
    }
    if (QFileInfo(backupPath).isDir()) return BackupMade::None;
    return ::rename(from.constData(), to.constData()) == 0 ? BackupMade::Moved : BackupMade::None;
}

}  // namespace

bool saveFileAtomically(const QString& path, QByteArrayView content, const QString& backupPath) {
    if (QFileInfo(path).isDir()) return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // QSaveFile can report success after a failed final flush, so every stage is checked here:
    // the counts of the writes, the flush, the size on disk and the sync.
    bool ok = writeAllChecked(file, content) && file.flush();
    if (ok) {
        struct stat st {};
        ok = ::fstat(file.handle(), &st) == 0 && st.st_size == content.size() &&
             ::fsync(file.handle()) == 0;
    }
    if (!ok) {
        file.cancelWriting();
        file.commit();  // discards the temporary file
        return false;
    }
    const BackupMade backup = makeBackup(path, backupPath);
    if (!file.commit()) {
        if (backup == BackupMade::Moved) {
            ::rename(QFile::encodeName(backupPath).constData(), QFile::encodeName(path).constData());
        }
        return false;
    }
    syncDirectory(path);
    return true;
}

}  // namespace quillary
