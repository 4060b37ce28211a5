#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillary::install {

// The installer's drives C: to Z: are folders: C: is the home folder unless QUILLARY_DRIVE_C
// names another, and D: to Z: exist only where QUILLARY_DRIVE_<letter> names one. Paths are
// written as "C:\DIR\SUB\" and mapped onto the folders below, matching existing names without
// regard to the case of a-z.
class DriveMap {
public:
    DriveMap() = default;
    explicit DriveMap(std::map<char, QString> folders) : m_folders(std::move(folders)) {}
    static DriveMap fromEnvironment();

    // The folder of drive `letter` (C to Z), or nothing when the drive does not exist.
    std::optional<QString> folder(char letter) const;
    // The drive whose folder holds `localPath` (the deepest one when drives nest), or 0.
    char driveOf(const QString& localPath) const;

    // The local path of "X:\A\B\" (a trailing backslash optional). Components already present
    // are matched without regard to case; the rest are taken as written. Nothing when the
    // drive does not exist, or a component is empty, "." or "..", or holds "/" or NUL.
    std::optional<QString> localPath(std::string_view dosPath) const;
    // The written form of a local folder on drive `letter`, with a trailing backslash.
    std::string dosPath(char letter, const QString& localPath) const;

private:
    std::map<char, QString> m_folders;
};

// a-z folded, as the installer compares names.
bool sameNameFolded(const QString& a, const QString& b);

}  // namespace quillary::install
