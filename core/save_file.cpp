#include "save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include "byte_io.h"
#include "read_file.h"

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

// Whether the kernel's protection of links in shared folders (fs.protected_symlinks) would
// refuse to follow this link: in a world-writable sticky folder, only the follower's own links
// and the folder owner's are followed. A save follows links itself, so it applies the rule too.
bool plantedInSharedFolder(const QString& link) {
    struct stat linkStat {
    }, dirStat{};
    return ::lstat(QFile::encodeName(link).constData(), &linkStat) == 0 &&
           ::stat(QFile::encodeName(QFileInfo(link).absolutePath()).constData(), &dirStat) == 0 &&
           (dirStat.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
           linkStat.st_uid != ::geteuid() && linkStat.st_uid != dirStat.st_uid;
}

// The file a save must write: a symbolic link is followed to its final target, so that the link
// stays a link and the target gets the new content. Empty for a loop, an over-long chain or a
// link the kernel would not follow.
QString finalTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink()) return current;
        if (plantedInSharedFolder(current)) return QString();
        current = info.symLinkTarget();
    }
    return QString();
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Where the backup of a file goes: its backup name, or the target of the user's own link there.
// Empty when that place holds what no save may replace: a folder, a FIFO, a device, a file the
// user cannot read and write, or a link of someone else's.
QString backupPlace(const QString& backupPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(backupPath).constData(), &st) != 0) {
        return errno == ENOENT ? backupPath : QString();
    }
    QString place = backupPath;
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != ::geteuid()) return QString();
        place = finalTarget(backupPath);
        if (place.isEmpty()) return QString();
        if (::stat(QFile::encodeName(place).constData(), &st) != 0) {
            return errno == ENOENT ? place : QString();
        }
    }
    if (!S_ISREG(st.st_mode) || ::access(QFile::encodeName(place).constData(), R_OK | W_OK) != 0) {
        return QString();
    }
    return place;
}

// Keeps the current file under the backup name; false when it could not be kept. A hard link
// leaves the file itself in place, so the file name never goes missing; where no link can be
// made (another file system, or one without links) the previous content is copied instead.
bool makeBackup(const QString& path, const QString& backupPath) {
    if (!QFileInfo(path).isFile()) return true;  // nothing to keep yet
    // A book named like its own backup is its own previous version until the rename.
    if (sameFile(path, backupPath)) return true;
    const QString place = backupPlace(backupPath);
    if (place.isEmpty()) return false;
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(place);
    const QByteArray link = to + ".lnk~";
    ::unlink(link.constData());
    if (::link(from.constData(), link.constData()) == 0) {
        if (::rename(link.constData(), to.constData()) == 0) return true;
        ::unlink(link.constData());
    }
    const FileContent previous = readRegularFile(path, qint64(1) << 40, Excess::Fail);
    return previous.status == FileRead::Read && saveFileAtomically(place, previous.bytes);
}

// The last checks before a written file may take its name: its size on disk and the sync.
bool syncedWhole(QFileDevice& file, qint64 size) {
    struct stat st {};
    return ::fstat(file.handle(), &st) == 0 && st.st_size == size && ::fsync(file.handle()) == 0;
}

}  // namespace

bool saveFileAtomically(const QString& path, QByteArrayView content, const QString& backupPath,
                        bool* backupKept) {
    if (backupKept) *backupKept = false;
    const QString target = finalTarget(path);
    if (target.isEmpty()) return false;
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    // Only a regular file is ever replaced: never a folder, a FIFO or a device node.
    if (existed && !S_ISREG(old.st_mode)) return false;
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // QSaveFile can report success after a failed final flush, so every stage is checked here:
    // the counts of the writes, the flush, the size on disk and the sync.
    bool ok = writeAllChecked(file, content) && file.flush();
    if (ok && existed) {
        // The new file takes the old one's owner (where permitted) and exactly its mode.
        if (::fchown(file.handle(), old.st_uid, old.st_gid) != 0) {
            // Not permitted for a file of another owner: the mode below still holds.
        }
        ok = ::fchmod(file.handle(), old.st_mode & 07777) == 0;
    }
    ok = ok && syncedWhole(file, content.size());
    if (!ok) {
        file.cancelWriting();
        file.commit();  // discards the temporary file
        return false;
    }
    // A backup that cannot be kept does not stop the save: the new version is the one to keep.
    const bool kept = backupPath.isEmpty() || makeBackup(target, backupPath);
    if (!file.commit()) return false;
    if (backupKept) *backupKept = kept;
    syncDirectory(target);
    return true;
}

bool saveFileUnsynced(const QString& path, QByteArrayView content) {
    const QString target = finalTarget(path);
    if (target.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(name.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return false;
    // The copy is named as the leftover clean-up knows it: six letters and digits, not all of
    // them lower-case letters.
    static constexpr char kFirst[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char kRest[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray copy;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        QRandomGenerator& random = *QRandomGenerator::global();
        copy = name + '.' + kFirst[random.bounded(int(sizeof kFirst - 1))];
        for (int i = 0; i < 5; ++i) copy += kRest[random.bounded(int(sizeof kRest - 1))];
        // A new name only: O_EXCL follows no link.
        fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        done += n;
    }
    if (ok && existed) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for a file of another owner: the mode below still holds.
        }
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    struct stat written {};
    ok = ok && ::fstat(fd, &written) == 0 && written.st_size == content.size();
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(copy.constData(), name.constData()) == 0;
    if (!ok) ::unlink(copy.constData());
    return ok;
}

bool syncToDisk(const QString& path) {
    const QString target = finalTarget(path);
    if (target.isEmpty()) return false;
    // Never blocked by a FIFO planted under the name.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    syncDirectory(target);
    return ok;
}

bool replaceFileAtomically(const QString& path, QByteArrayView content, unsigned mode) {
    const QByteArray name = QFile::encodeName(path);
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0) {
        if (S_ISREG(old.st_mode)) {
            mode = old.st_mode;
        } else if (!S_ISLNK(old.st_mode)) {
            return false;
        }
    }
    // Made with O_EXCL under a fresh name: its creation follows no link either.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) return false;
    const bool ok = writeAllChecked(file, content) && file.flush() &&
                    ::fchmod(file.handle(), mode & 07777) == 0 &&
                    syncedWhole(file, content.size()) &&
                    ::rename(QFile::encodeName(file.fileName()).constData(), name.constData()) == 0;
    if (!ok) return false;  // the temporary file goes with `file`
    file.setAutoRemove(false);
    syncDirectory(path);
    return true;
}

void removeLeftoverTemporaries(const QString& directory, const QStringList& fileNames) {
    const QDir dir(directory);
    // One look at the folder for all the names: a start-up otherwise lists it once per file.
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : fileNames) {
        // Qt names its temporary copy after the file with six random letters and digits. A
        // lower-case word there ("DATA.dat.backup") is far more likely the user's own file than
        // a random name, so it is kept.
        std::optional<QRegularExpression> own;
        for (const QString& entry : entries) {
            if (entry.size() <= name.size() || !entry.startsWith(name)) continue;
            if (!own) {
                own.emplace(QStringLiteral("^%1(?:[.-](?![a-z]{6}$)[0-9A-Za-z]{6}|\\.lnk~)$")
                                .arg(QRegularExpression::escape(name)));
            }
            const QString path = dir.filePath(entry);
            if (own->match(entry).hasMatch() && !QFileInfo(path).isSymLink()) QFile::remove(path);
        }
    }
}

namespace {

// A note names one output being written: "output-<pid>-<n>.wip", holding the output's path.
const QRegularExpression& outputNoteName() {
    static const QRegularExpression name(QStringLiteral("^output-([0-9]+)-[0-9]+\\.wip$"));
    return name;
}

bool isRunning(pid_t pid) {
    return pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

bool saveOutputFile(const QString& path, QByteArrayView content, const QString& journalFolder) {
    if (journalFolder.isEmpty()) return saveFileAtomically(path, content);
    const QByteArray named = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The writer and what it writes: one process writes one output at a time.
    QFile note(QDir(journalFolder)
                   .filePath(QStringLiteral("output-%1-%2.wip").arg(::getpid()).arg(qHash(named))));
    // A note that cannot be made costs only the clean-up after a kill, never the output.
    const bool noted = note.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                       writeAllChecked(note, named) && note.flush();
    note.close();
    const bool saved = saveFileAtomically(path, content);
    if (noted) note.remove();
    return saved;
}

void removeLeftoverOutputs(const QString& journalFolder) {
    const QDir dir(journalFolder);
    for (const QString& entry : dir.entryList({QStringLiteral("output-*.wip")}, QDir::Files)) {
        const QRegularExpressionMatch match = outputNoteName().match(entry);
        if (!match.hasMatch() || isRunning(match.captured(1).toInt())) continue;
        const QString notePath = dir.filePath(entry);
        const FileContent note = readRegularFile(notePath, 65536, Excess::Fail);
        if (note.status == FileRead::Read && !note.bytes.isEmpty()) {
            const QFileInfo output(QFile::decodeName(note.bytes));
            // Qt's copy: the name and six random letters and digits, made after the note. Any
            // six letters, since a write was under way; a file older than the note is not its.
            const QRegularExpression copy(QStringLiteral("^%1[.-][0-9A-Za-z]{6}$")
                                              .arg(QRegularExpression::escape(output.fileName())));
            const QDateTime noted = QFileInfo(notePath).lastModified();
            const QDir folder = output.absoluteDir();
            for (const QFileInfo& candidate :
                 folder.entryInfoList({output.fileName() + QLatin1Char('*')},
                                      QDir::Files | QDir::Hidden | QDir::System)) {
                if (copy.match(candidate.fileName()).hasMatch() && !candidate.isSymLink() &&
                    candidate.lastModified() >= noted) {
                    QFile::remove(candidate.filePath());
                }
            }
        }
        QFile::remove(notePath);
    }
}

}  // namespace quillary
