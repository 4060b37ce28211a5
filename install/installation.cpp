/*
 * Finds, checks and creates the target directories, copies the files and tells which program items
 * to add. The dialog first takes firstTimeView or searchAndShow, then calls confirm and advance
 * until advance answers false, then startCopying, and then tick until it reports the end.
 * m_confirming is the section whose directory is being asked for, m_current the one being copied;
 * the second starts only when the first is done. Directories are kept in DOS form and turned into
 * local paths through the drive map just before the disk is touched.
 */
#include "installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cstring>

#include "core/ansi_text.h"
#include "core/byte_io.h"
#include "core/save_file.h"
#include "install_notices.h"
#include "lz_expand.h"

namespace quillary::install {
namespace {

// Nothing sets a required amount: only a drive whose free space cannot be told fails.
constexpr qint64 kRequiredSpace = 0;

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

bool readRegularFile(const QString& path, QByteArray& out) {
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && readWholeDevice(file, out);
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

}  // namespace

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
      m_confirmed(m_list.sections.size()) {}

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

// Goes from the drive to the name and only then creates directories, so a refusal for the first
// two leaves the disk untouched. In an upgrade it also records the text for the current section;
// confirming again overwrites it.
Validation Installation::confirm(const std::string& text) {
    bool inPlace = false;
    if (m_mode == InstallMode::Upgrade) {
        InstallSection& section = m_list.sections[static_cast<size_t>(m_confirming)];
        m_confirmed[static_cast<size_t>(m_confirming)] = text;
        // Compared exactly as typed, so a change of case alone already counts as another
        // directory. Being in place decides whether directories are made, the old program is
        // backed up and a menu item is added.
        if (!section.foundDirectory.empty()) section.inPlace = text == section.foundDirectory;
        inPlace = section.inPlace;
    }
    const std::string target = withBackslash(text);
    auto refused = [](Notice n) { return Validation{Validation::Verdict::Refused, std::move(n)}; };

    const char drive = foldAZ(target[0]);
    if (drive < 'C' || drive > 'Z') return refused(invalidDriveNotice());
    const std::optional<QString> root = m_drives.folder(drive);
    const QStorageInfo storage(root.value_or(QString()));
    if (!root || !storage.isValid() || !storage.isReady() ||
        storage.bytesAvailable() < kRequiredSpace) {
        return refused(notEnoughSpaceNotice());
    }
    if (auto bad = checkDirectoryName(target)) return refused(*bad);

    if (!inPlace) {
        bool failed = false;
        auto create = [&](const std::string& dos) {
            const std::optional<QString> local = m_drives.localPath(dos);
            // mkdir makes one level and fails if it already exists. That is why the levels are
            // made one by one and only the last one's result counts: for "C:\A\B\" an existing
            // "C:\A" does no harm.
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
                // Starts after the target's own levels, which were tried above. With "C:\A\" and
                // "SUB\X\" only "C:\A\SUB" and "C:\A\SUB\X" are made here.
                for (size_t i = own.size(); i < sub.size(); ++i) {
                    const bool made = create(sub[i]);
                    if (i + 1 == sub.size() && !made) failed = true;
                }
            }
        }
        if (failed) {
            const std::optional<QString> local = m_drives.localPath(target);
            // A failed mkdir does not tell why. If the target is there as a directory, the user is
            // asked; otherwise it could not be made and the installation is refused.
            if (local && QFileInfo(*local).isDir()) {
                return {Validation::Verdict::Exists, directoryExistsNotice()};
            }
            return refused(cannotCreateDirectoryNotice());
        }
    }
    return {};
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

// A failure is noted with its reason and the copying goes on with the next file; the dialogs list
// the failures at the end.
void Installation::copyFile(const std::string& listed) {
    auto fail = [&](const char* why) { m_failures.push_back(listed + " (" + why + ")"); };
    QByteArray bytes;
    if (!readRegularFile(QDir(m_source).filePath(fromAnsi(listed)), bytes)) {
        return fail("cannot be read");
    }
    const LzFile file = expandLz(bytes);
    if (file.kind == LzFile::Kind::Broken) return fail("damaged");
    // The name to write can differ from the listed one, so the steps below use this name, while
    // the source is still read under the listed one.
    const std::optional<std::string> name = expandedName(listed, file);
    if (!name) return fail("its stored name would lead outside the folder");
    const std::optional<QString> dir = m_drives.localPath(sectionDirectory(m_current));
    if (!dir || !QFileInfo(*dir).isDir()) return fail("no such directory");

    const QString targetName = entryIn(*dir, fromAnsi(*name));
    const QString target = QDir(*dir).filePath(targetName);
    // Must be asked before saving, because afterwards the target exists in either case.
    const bool existed = QFileInfo::exists(target);
    if (existed && isDataFileName(toAnsi(targetName))) return;  // the user's data stays
    if (!saveFileAtomically(target, file.content)) return fail("cannot be written");
    if (!existed) {
        // A new file takes the mode of its source, so programs stay executable.
        QFile::setPermissions(target,
                              QFileInfo(QDir(m_source).filePath(fromAnsi(listed))).permissions());
    }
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
