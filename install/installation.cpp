#include "installation.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "core/ansi_text.h"
#include "core/byte_io.h"
#include "core/save_file.h"
#include "install_notices.h"
#include "lz_expand.h"

namespace quillary::install {
namespace {

const char kDefaultCaption[] = "Installer for Windows";

// The existing entry of `dir` named `name` in any case of a-z, or `name` itself.
QString entryIn(const QString& dir, const QString& name) {
    // The exact name wins. Otherwise an entry that differs only in case is used, so on a
    // case-sensitive file system "PROG.EXE" replaces "prog.exe" instead of landing beside it.
    if (QFileInfo::exists(QDir(dir).filePath(name))) return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (sameNameFolded(e, name)) return e;
    }
    return name;
}

// Every prefix of `target` that ends before a backslash, from the first directory on:
// "C:\A\B\" gives "C:\A" and "C:\A\B".
std::vector<std::string> levels(const std::string& target) {
    std::vector<std::string> out;
    // Index 3 lies just past "C:\", so the root is never a level and "C:\" alone gives an empty
    // list. Text after the last backslash is dropped, so the target must end in one.
    for (size_t i = 3; i < target.size(); ++i) {
        if (target[i] == '\\') out.push_back(target.substr(0, i));
    }
    return out;
}

// The bytes a listed file takes once expanded: the length its header declares, or its size.
qint64 expandedSize(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(14);
    if (head.size() == 14 && isSzdd(head)) {
        ByteReader r(head);
        uint32_t length = 0;
        if (r.skip(10) && r.u32(length)) return length;
    }
    return file.size();
}

// True when a folder below `base` on the way to `dir` is a symbolic link, which would lead the
// copies elsewhere.
bool passesALink(const QString& base, const QString& dir) {
    const QString below = QDir(base).relativeFilePath(dir);
    if (below.isEmpty() || below == QLatin1String(".")) return false;
    QString at = base;
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = QDir(at).filePath(part);
        if (QFileInfo(at).isSymLink()) return true;
    }
    return false;
}

}  // namespace

std::optional<qint64> freeSpaceOf(const QString& folder) {
    // A folder still to be made takes its space from the nearest one that exists.
    QString at = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        if (up == at) return std::nullopt;
        at = up;
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(at).constData(), &fs) != 0) return std::nullopt;
    return static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
}

// Empty text becomes a single backslash, so the result always has a first character to look at.
std::string withBackslash(std::string text) {
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

// The target must already end in a backslash, as withBackslash leaves it, because the loop finds
// the end of each part by the backslash after it. "C:\" has no parts and passes.
std::optional<Notice> checkDirectoryName(const std::string& target) {
    if (target.size() < 3 || target[1] != ':') return invalidDirectoryNotice();
    const char drive = foldAZ(target[0]);
    if (drive < 'A' || drive > 'Z') return invalidDirectoryNotice();
    for (char c : target) {
        // strchr also matches the terminating NUL, hence the extra test; a NUL is refused just
        // below.
        if (std::strchr(" \"+,;<=>[]|", c) && c != '\0') return invalidDirectoryNotice();
        // A "/" or NUL would split a name on this system.
        if (c == '/' || c == '\0') return invalidDirectoryNotice();
    }
    // The path is written from the drive's root: "C:\MYDIR\".
    if (target[2] != '\\') return invalidDirectoryNotice();
    size_t start = 3;
    while (start < target.size()) {
        const size_t end = target.find('\\', start);
        const std::string_view part(target.data() + start, end - start);
        // The limit counts the whole part with any dot: "MY.DIR" passes with 6 characters,
        // "MYDIR.NEW" is refused with 9. An empty part comes from a doubled backslash, as in
        // "C:\A\\B\".
        if (part.empty() || part.size() > 8) return invalidDirectoryNotice();
        // "." and ".." would lead out of the folder the drive stands for.
        if (part == "." || part == "..") return invalidDirectoryNotice();
        start = end + 1;
    }
    return std::nullopt;
}

// Decides which existing files copyFile leaves alone. The start of the name is enough, so
// "DATABASE.EXE" counts as data. Otherwise the three characters after the first dot decide:
// "NAMES.DAT" and "NAMES.DATX" count, "A.B.DAT" does not, because there they are "B.D".
bool isDataFileName(std::string_view name) {
    if (name.size() >= 4 && equalsFoldedAZ(name.substr(0, 4), "data")) return true;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1, 3);
    if (ext.size() != 3) return false;
    for (const char* data : {"DAT", "CNT", "SHR", "LST", "CMB", "CAT", "STD"}) {
        if (equalsFoldedAZ(ext, data)) return true;
    }
    return false;
}

// Cuts at the first dot: "PROG.EXE" gives "PROG.ex$". A name without a dot is kept whole and gets
// the ending added.
std::string backupName(std::string_view programFile) {
    const size_t dot = programFile.find('.');
    return std::string(programFile.substr(0, dot)) + ".ex$";
}

Installation::Installation(FileList list, InstallMode mode, QString sourceDirectory,
                           DriveMap drives)
    : m_list(std::move(list)),
      m_mode(mode),
      m_source(std::move(sourceDirectory)),
      m_drives(std::move(drives)),
      m_confirmed(m_list.sections.size()),
      m_freeSpace(freeSpaceOf) {}

std::string Installation::searchingCaption() { return "PLEASE WAIT - Searching your hard drive"; }

InstallView Installation::firstTimeView() const {
    return {kDefaultCaption,
            "The program will be installed to the directory listed below. If you want to install "
            "the program to a different directory than the one listed, change it now. Press "
            "Continue button to proceed or Exit Installation button to abort the Installer.",
            m_list.defaultTarget};
}

InstallView Installation::searchAndShow() {
    InstallSection& section = m_list.sections[static_cast<size_t>(m_confirming)];
    // An empty string stands for "not found"; confirm relies on that when it decides whether the
    // section is installed in place.
    section.foundDirectory = search(section.programFile).value_or(std::string());
    if (!section.foundDirectory.empty()) {
        return {"UPGRADE installation:  " + section.title,
                "The program is already installed on your computer in the directory listed "
                "below. If you want to replace the old version of the program press Continue "
                "button (your data WILL NOT BE overwritten) or Exit Installation button to abort "
                "the Installer",
                section.foundDirectory};
    }
    // The subdirectory is already part of the proposal, because in an upgrade sectionDirectory
    // takes the confirmed text as it is and adds nothing.
    return {section.title,
            "The program has not been found on your computer. It will be installed to the "
            "directory listed below. Press Continue button to proceed or Exit Installation button "
            "to abort the Installer.",
            m_list.defaultTarget + section.subdirectory};
}

std::optional<std::string> Installation::search(const std::string& programFile) const {
    std::vector<char> order;
    const char own = m_drives.driveOf(m_source);
    // The installer's own drive goes first, unless it is below C. From E the order is E, C, D, F
    // and so on, and the first match ends the search.
    if (own >= 'C') order.push_back(own);
    for (char d = 'C'; d <= 'Z'; ++d) {
        if (d != own) order.push_back(d);
    }
    const QString wanted = fromAnsi(programFile);
    for (char drive : order) {
        const std::optional<QString> root = m_drives.folder(drive);
        if (!root || !QFileInfo(*root).isDir()) continue;  // cannot be made current
        // Depth-first from the root, each folder's subfolders in the order the system gives.
        std::vector<QString> stack{*root};
        while (!stack.empty()) {
            const QString dir = stack.back();
            stack.pop_back();
            const QDir d(dir);
            for (const QString& f : d.entryList(QDir::Files, QDir::Unsorted)) {
                if (sameNameFolded(f, wanted)) return m_drives.dosPath(drive, dir);
            }
            // Names without an extension, never followed through a link (no loops).
            const QFileInfoList subdirs = d.entryInfoList(
                QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
            // Pushed in reverse because the stack hands back the last one first: with subfolders A
            // and B, A and all below it are searched before B.
            for (auto it = subdirs.crbegin(); it != subdirs.crend(); ++it) {
                const QString name = it->fileName();
                if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('.'))) continue;
                stack.push_back(it->filePath());
            }
        }
    }
    return std::nullopt;
}

Validation Installation::confirm(const std::string& text) {
    bool inPlace = false;
    if (m_mode == InstallMode::Upgrade) {
        InstallSection& section = m_list.sections[static_cast<size_t>(m_confirming)];
        m_confirmed[static_cast<size_t>(m_confirming)] = text;
        if (!section.foundDirectory.empty()) section.inPlace = text == section.foundDirectory;
        inPlace = section.inPlace;
    }
    const std::string target = withBackslash(text);
    auto refused = [](Notice n) { return Validation{Validation::Verdict::Refused, std::move(n)}; };

    const char drive = foldAZ(target[0]);
    // A letter that names no drive is as invalid as A: or B:.
    if (drive < 'C' || drive > 'Z' || !m_drives.folder(drive)) {
        return refused(invalidDriveNotice());
    }
    if (auto bad = checkDirectoryName(target)) return refused(*bad);
    // Refused only when the space is known and too small; where it cannot be told (some
    // container and network file systems), a copy that then fails is reported as any other.
    if (const std::optional<QString> local = m_drives.localPath(target)) {
        const std::optional<qint64> free = m_freeSpace(*local);
        if (free && *free < requiredSpace()) return refused(notEnoughSpaceNotice());
    }

    if (!inPlace) {
        bool failed = false;
        auto create = [&](const std::string& dos) {
            const std::optional<QString> local = m_drives.localPath(dos);
            return local && QDir().mkdir(*local);
        };
        const std::vector<std::string> own = levels(target);
        for (size_t i = 0; i < own.size(); ++i) {
            const bool made = create(own[i]);
            if (i + 1 == own.size()) failed = !made;
        }
        if (m_mode == InstallMode::FirstTime) {
            for (const InstallSection& s : m_list.sections) {
                if (s.subdirectory.empty()) continue;
                const std::vector<std::string> sub = levels(target + s.subdirectory);
                for (size_t i = own.size(); i < sub.size(); ++i) {
                    const bool made = create(sub[i]);
                    if (i + 1 == sub.size() && !made) failed = true;
                }
            }
        }
        if (failed) {
            const std::optional<QString> local = m_drives.localPath(target);
            if (local && QFileInfo(*local).isDir()) {
                return {Validation::Verdict::Exists, directoryExistsNotice()};
            }
            return refused(cannotCreateDirectoryNotice());
        }
    }
    return {};
}

qint64 Installation::requiredSpace() const {
    qint64 total = 0;
    for (size_t i = 0; i < m_list.sections.size(); ++i) {
        // In upgrade mode each section is confirmed, and checked, for its own folder.
        if (m_mode == InstallMode::Upgrade && i != static_cast<size_t>(m_confirming)) continue;
        for (const std::string& f : m_list.sections[i].files) {
            total += expandedSize(QDir(m_source).filePath(fromAnsi(f)));
        }
    }
    return total;
}

// First-time mode has one directory for all sections and answers false at once. An upgrade with
// three sections answers true twice, moving from 0 to 1 to 2, and then false.
bool Installation::advance() {
    if (m_mode != InstallMode::Upgrade || m_confirming >= m_list.lastSection()) return false;
    ++m_confirming;
    return true;
}

// In first-time mode this depends on m_target, so it gives the right directory only after
// startCopying.
std::string Installation::sectionDirectory(int index) const {
    const size_t i = static_cast<size_t>(index);
    if (m_mode == InstallMode::Upgrade) return withBackslash(m_confirmed[i]);
    return m_target + m_list.sections[i].subdirectory;
}

void Installation::becomeCurrent(int index) {
    m_current = index;
    m_nextFile = 0;
    const InstallSection& section = m_list.sections[static_cast<size_t>(index)];
    // Must happen before the section's first file is copied, or the new program would already have
    // taken the old one's place.
    if (section.inPlace) backUpProgram(section);
}

std::string Installation::startCopying(const std::string& text) {
    m_target = withBackslash(text);
    becomeCurrent(0);
    m_progress = 4;
    return m_list.sections[0].title;
}

// m_nextFile doubles as the state. Below the file count a file is copied, at the count 100% is
// shown for one tick, and past it the next section begins or the copying ends. A section with two
// files thus takes four ticks.
CopyTick Installation::tick() {
    CopyTick t;
    const InstallSection& section = m_list.sections[static_cast<size_t>(m_current)];
    if (m_nextFile == section.files.size()) {
        m_progress = 100;
        ++m_nextFile;  // one tick shows 100%
    } else if (m_nextFile > section.files.size()) {
        if (m_current == m_list.lastSection()) {
            t.finished = true;
        } else {
            becomeCurrent(m_current + 1);
            m_progress = 10;
            // Looked up again through m_current, since section still refers to the one just
            // finished.
            t.caption = m_list.sections[static_cast<size_t>(m_current)].title;
        }
    } else {
        copyFile(section.files[m_nextFile]);
        ++m_nextFile;
        const size_t count = section.files.size();
        // Per cent rounded to the nearest: of three files the first gives (200 + 3) / 6 = 33, the
        // second 403 / 6 = 67 and the third 100. The count cannot be zero in this branch, and a
        // file that failed counts as well.
        m_progress = static_cast<int>((m_nextFile * 200 + count) / (2 * count));
    }
    t.progress = m_progress;
    return t;
}

void Installation::copyFile(const std::string& listed) {
    auto fail = [&](const char* why) { m_failures.push_back(listed + " (" + why + ")"); };
    const QString source = QDir(m_source).filePath(fromAnsi(listed));
    // Only a regular file is read, so that a FIFO there cannot block the installer.
    QFile input(source);
    if (!QFileInfo(source).isFile() || !input.open(QIODevice::ReadOnly)) {
        return fail("cannot be read");
    }
    const LzFile file = expandLz(input);
    if (file.kind == LzFile::Kind::Broken) return fail("damaged");
    const std::optional<std::string> name = expandedName(listed, file);
    if (!name) return fail("its stored name would lead outside the folder");
    const std::optional<QString> dir = m_drives.localPath(sectionDirectory(m_current));
    if (!dir || !QFileInfo(*dir).isDir()) return fail("no such directory");
    // The folders of FILES.DAT below the chosen one are the installer's own: one that is a link
    // someone planted would take the files elsewhere.
    if (m_mode == InstallMode::FirstTime) {
        const std::optional<QString> chosen = m_drives.localPath(m_target);
        if (chosen && passesALink(*chosen, *dir)) return fail("its folder is a link");
    }

    const QString targetName = entryIn(*dir, fromAnsi(*name));
    const QString target = QDir(*dir).filePath(targetName);
    const QFileInfo existing(target);
    const bool existed = existing.exists() || existing.isSymLink();
    if (existed && isDataFileName(toAnsi(targetName))) return;  // the user's data stays
    // A link in the target is replaced, never written through; a new file takes the permissions
    // of its source (no set-id bits), so programs stay executable, and an existing one keeps its
    // own mode.
    struct stat from {};
    const unsigned mode =
        ::stat(QFile::encodeName(source).constData(), &from) == 0 ? from.st_mode & 0777 : 0644;
    if (!replaceFileAtomically(target, file.content, mode)) return fail("cannot be written");
    ++m_copied;
}

void Installation::backUpProgram(const InstallSection& section) {
    const std::optional<QString> dir = m_drives.localPath(section.foundDirectory);
    if (!dir) return;
    const QString program = QDir(*dir).filePath(entryIn(*dir, fromAnsi(section.programFile)));
    const QString backup =
        QDir(*dir).filePath(entryIn(*dir, fromAnsi(backupName(section.programFile))));
    // QFile::rename does not replace an existing file, so an earlier backup has to go first.
    if (QFileInfo(backup).isFile()) QFile::remove(backup);
    QFile::rename(program, backup);
}

// Sections updated in place give no item, so the list is empty when all of them were.
std::vector<ProgramItem> Installation::programItems() const {
    std::vector<ProgramItem> out;
    for (size_t i = 0; i < m_list.sections.size(); ++i) {
        const InstallSection& s = m_list.sections[i];
        if (s.inPlace) continue;
        // The program's path is made by plain joining, "C:\APP\" with "PROG.EXE", so the directory
        // has to end in a backslash.
        const std::string dir = withBackslash(sectionDirectory(static_cast<int>(i)));
        out.push_back({s.group, s.title, dir + s.programFile, dir});
    }
    return out;
}

}  // namespace quillary::install
