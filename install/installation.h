#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/notice.h"
#include "drive_map.h"
#include "file_list.h"

namespace quillary::install {

enum class InstallMode { FirstTime, Upgrade };

// What the installation dialog shows: its caption, explanation and directory.
struct InstallView {
    std::string caption;
    std::string explanation;
    std::string directory;

    friend bool operator==(const InstallView&, const InstallView&) = default;
};

// The outcome of Continue's check of the directory.
struct Validation {
    enum class Verdict { Accepted, Refused, Exists };
    Verdict verdict = Verdict::Accepted;
    Notice notice;  // what to tell (Refused) or ask with OK and Cancel (Exists)
};

// One step of the copy timer.
struct CopyTick {
    int progress = 0;
    std::optional<std::string> caption;  // a new section's title
    bool finished = false;               // every section is done
};

// A program group and item for the desktop's menu, one per section not installed in place.
struct ProgramItem {
    std::string group;
    std::string title;
    std::string commandLine;  // the installation folder, written with its drive, and the program
    std::string directory;    // the installation folder, with a trailing backslash

    friend bool operator==(const ProgramItem&, const ProgramItem&) = default;
};

// The installation itself: which directory each section goes to, the search for an existing
// copy, the checks of Continue, and the copying, one file per timer tick. Knows nothing of
// windows; the installation dialog shows what it returns.
class Installation {
public:
    Installation(FileList list, InstallMode mode, QString sourceDirectory, DriveMap drives);

    InstallMode mode() const { return m_mode; }
    const FileList& list() const { return m_list; }
    int confirming() const { return m_confirming; }

    static std::string searchingCaption();
    // First-time mode: the default target and its explanation.
    InstallView firstTimeView() const;
    // Upgrade mode: searches the drives for the program of the section being confirmed and
    // tells what was found.
    InstallView searchAndShow();

    // Continue with the directory's text: records it for the section being confirmed (upgrade)
    // and checks it, creating the directories.
    Validation confirm(const std::string& text);
    // After an accepted directory: true when, in upgrade mode, another section is to be
    // confirmed (it becomes the one being confirmed); false when copying may start.
    bool advance();

    // Starts copying to `text` (the directory shown; first-time mode). Returns the caption.
    std::string startCopying(const std::string& text);
    int progress() const { return m_progress; }
    CopyTick tick();

    // The groups and items to add once every file is copied.
    std::vector<ProgramItem> programItems() const;
    // Files that could not be put in place, each with the reason.
    const std::vector<std::string>& failures() const { return m_failures; }
    // The count of files put in place (the user's data files left as they were not counted).
    int copied() const { return m_copied; }
    // True when files were to be copied and not one of them could be.
    bool copiedNothing() const { return m_copied == 0 && !m_failures.empty(); }

    // The free space of the file system a folder is (or will be) on; nothing when it cannot be
    // told. freeSpaceOf unless a test sets another.
    using FreeSpace = std::function<std::optional<qint64>(const QString& folder)>;
    void setFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }

    // The folder of section `index`, written with its drive and a trailing backslash.
    std::string sectionDirectory(int index) const;

private:
    // The bytes the files going to the folder being confirmed take once expanded.
    qint64 requiredSpace() const;
    void becomeCurrent(int index);
    void copyFile(const std::string& listed);
    void backUpProgram(const InstallSection& section);
    std::optional<std::string> search(const std::string& programFile) const;

    FileList m_list;
    InstallMode m_mode;
    QString m_source;
    DriveMap m_drives;
    std::vector<std::string> m_confirmed;  // upgrade: the directory confirmed per section
    int m_confirming = 0;
    std::string m_target;  // first-time: the directory copied to
    int m_current = -1;
    size_t m_nextFile = 0;
    int m_progress = 0;
    std::vector<std::string> m_failures;
    int m_copied = 0;
    FreeSpace m_freeSpace;
};

// The space free to this user on the file system of `folder`, read from the folder itself (or,
// for one still to be made, the nearest folder above it that exists); nothing when it cannot be
// told.
std::optional<qint64> freeSpaceOf(const QString& folder);

// The directory text with a trailing backslash.
std::string withBackslash(std::string text);
// The checks of a target directory that need no disk: nothing when the name is good.
std::optional<Notice> checkDirectoryName(const std::string& target);
// True for a name the installer never overwrites: the user's data files.
bool isDataFileName(std::string_view name);
// The backup name of the old program file: its name up to the first "." and "ex$".
std::string backupName(std::string_view programFile);

}  // namespace quillary::install
