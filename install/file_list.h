#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notice.h"

namespace quillary::install {

// One program of the distribution: its own subdirectory, program file, menu group and item,
// and its list of files.
struct InstallSection {
    bool enabled = true;
    std::string title;
    std::string group;
    std::string subdirectory;  // below the target, with a trailing backslash, or empty
    std::string programFile;
    int32_t size = 0;
    std::vector<std::string> files;  // names in the installer's folder, in list order
    std::string foundDirectory;      // where an existing installation was found (upgrade)
    bool inPlace = false;            // the user confirmed exactly the found directory

    friend bool operator==(const InstallSection&, const InstallSection&) = default;
};

// The content of FILES.DAT.
struct FileList {
    bool offersUpgrade = false;  // the fifth character of the first line is "S"
    std::string defaultTarget;
    std::vector<InstallSection> sections;

    int lastSection() const { return static_cast<int>(sections.size()) - 1; }
};

inline constexpr int kMaxLine = 255;
inline constexpr int kMaxTarget = 81;
inline constexpr int kMaxGroup = 30;
inline constexpr int kMaxText = 80;
inline constexpr int kMaxFiles = 25;
inline constexpr int kMaxSections = 8;

enum class FileListError {
    None,
    Missing,
    Unreadable,
    EndsEarly,     // the file ends before "<<"
    LineTooLong,   // a line over its limit
    TooManyFiles,  // more files in a section than it holds
    TooManySections,
    BadSize,  // the size line is not a decimal number
    FirstSizeZero,
    BlankName,     // an empty line (or only spaces) where a program or file name must stand
    LeavesFolder,  // a name that would leave the installer's or the target folder
};

struct FileListResult {
    std::optional<FileList> list;
    FileListError error = FileListError::None;
    int line = 0;         // the line at fault (1-based), 0 when none
    std::string culprit;  // the refused name, for LeavesFolder
};

// Parses FILES.DAT: lines end with CR LF (or LF); markers ">>" and "<<" count anywhere in a
// file line. Every name is checked to stay inside its folder.
FileListResult parseFileList(QByteArrayView bytes);
// Reads FILES.DAT from the installer's folder (only a regular file, up to a size no list needs).
FileListResult readFileList(const QString& sourceDirectory);

// The message for a refused list.
Notice fileListNotice(const FileListResult& result);

// True for a plain file name: not empty, not "." or "..", no path separator, drive or NUL.
bool isPlainFileName(std::string_view name);
// True for a relative folder path of plain names, each followed by a backslash, or empty.
bool isRelativeFolder(std::string_view path);

}  // namespace quillary::install
