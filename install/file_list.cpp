#include "file_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>

#include "core/ansi_text.h"
#include "core/byte_io.h"
#include "install_notices.h"

namespace quillary::install {
namespace {

// No list of 8 sections of 25 files of 255-character lines comes near this.
constexpr qint64 kMaxFileListBytes = 1 << 20;

// Hands out the lines of the file one by one, without their CR LF (or LF).
class LineReader {
public:
    explicit LineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool next(std::string_view& line) {
        // A line break at the end of the file starts no further line: "A\nB\n" gives two. The line
        // number then stays at the last line read.
        if (m_pos >= static_cast<size_t>(m_bytes.size())) return false;
        const std::string_view all(m_bytes.data(), static_cast<size_t>(m_bytes.size()));
        size_t end = all.find('\n', m_pos);
        const size_t next = end == std::string_view::npos ? all.size() : end + 1;
        if (end == std::string_view::npos) end = all.size();
        // The first test keeps the index inside this line; for an empty first line it would fall
        // before the start of the data.
        if (end > m_pos && all[end - 1] == '\r') --end;
        line = all.substr(m_pos, end - m_pos);
        m_pos = next;
        ++m_line;
        return true;
    }
    int lineNumber() const { return m_line; }

private:
    QByteArrayView m_bytes;
    size_t m_pos = 0;
    int m_line = 0;
};

bool parseSize(std::string_view text, int32_t& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts no plus sign, so it is removed beforehand, like the blanks above.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text has to be used up: "12 KB" stops at the blank and fails, and a number too
    // large for 32 bits sets ec.
    return ec == std::errc() && ptr == text.data() + text.size();
}

// A line of nothing but spaces and tabs, where a name must stand.
bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

FileListResult failure(FileListError error, int line, std::string culprit = {}) {
    FileListResult r;
    r.error = error;
    r.line = line;
    r.culprit = std::move(culprit);
    return r;
}

}  // namespace

// Refuses whatever could lead to another folder or drive, so that a name appended to a folder
// stays directly in it.
bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    }
    return true;
}

bool isRelativeFolder(std::string_view path) {
    if (path.empty()) return true;
    if (path.back() != '\\') return false;
    size_t start = 0;
    while (start < path.size()) {
        // The path is known to end in a backslash, so one is found each time. "A\B\" passes, "\A\"
        // fails on its empty first part and "A\..\" on its second.
        const size_t end = path.find('\\', start);
        if (!isPlainFileName(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

FileListResult parseFileList(QByteArrayView bytes) {
    LineReader reader(bytes);
    std::string_view line;
    FileList list;

    // Reads the next line into `out`, refusing one over `limit` characters.
    FileListError error = FileListError::None;
    auto take = [&](int limit, std::string& out) {
        if (!reader.next(line)) {
            error = FileListError::EndsEarly;
            return false;
        }
        if (line.size() > static_cast<size_t>(limit)) {
            error = FileListError::LineTooLong;
            return false;
        }
        out.assign(line);
        return true;
    };

    std::string kind;
    if (!take(kMaxLine, kind) || !take(kMaxTarget, list.defaultTarget)) {
        return failure(error, reader.lineNumber());
    }
    list.offersUpgrade = kind.size() >= 5 && kind[4] == 'S';

    for (;;) {
        InstallSection section;
        std::string size;
        if (!take(kMaxGroup, section.group) || !take(kMaxText, section.title) ||
            !take(kMaxText, section.subdirectory) || !take(kMaxText, section.programFile) ||
            !take(kMaxLine, size)) {
            return failure(error, reader.lineNumber());
        }
        const int sizeLine = reader.lineNumber();
        if (!isRelativeFolder(section.subdirectory)) {
            return failure(FileListError::LeavesFolder, sizeLine - 2, section.subdirectory);
        }
        if (isBlank(section.programFile)) return failure(FileListError::BlankName, sizeLine - 1);
        if (!isPlainFileName(section.programFile)) {
            return failure(FileListError::LeavesFolder, sizeLine - 1, section.programFile);
        }
        if (!parseSize(size, section.size)) return failure(FileListError::BadSize, sizeLine);
        if (list.sections.empty() && section.size == 0) {
            return failure(FileListError::FirstSizeZero, sizeLine);
        }

        bool more = false;
        for (;;) {
            std::string name;
            if (!take(kMaxLine, name)) return failure(error, reader.lineNumber());
            // A line with both markers starts another section.
            if (name.find(">>") != std::string::npos) {
                more = true;
                break;
            }
            if (name.find("<<") != std::string::npos) break;
            if (section.files.size() == static_cast<size_t>(kMaxFiles)) {
                return failure(FileListError::TooManyFiles, reader.lineNumber());
            }
            if (isBlank(name)) return failure(FileListError::BlankName, reader.lineNumber());
            if (!isPlainFileName(name)) {
                return failure(FileListError::LeavesFolder, reader.lineNumber(), name);
            }
            section.files.push_back(std::move(name));
        }
        list.sections.push_back(std::move(section));
        if (!more) break;
        if (list.sections.size() == static_cast<size_t>(kMaxSections)) {
            return failure(FileListError::TooManySections, reader.lineNumber());
        }
    }
    FileListResult r;
    r.list = std::move(list);
    return r;
}

FileListResult readFileList(const QString& sourceDirectory) {
    const QString path = QDir(sourceDirectory).filePath(QStringLiteral("FILES.DAT"));
    QFile file(path);
    // Only a regular file: a FIFO or device would block or never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return failure(FileListError::Missing, 0);
    }
    QByteArray bytes;
    if (!readWholeDevice(file, bytes, kMaxFileListBytes)) {
        return failure(FileListError::Unreadable, 0);
    }
    return parseFileList(bytes);
}

// Only a name that leaves the folder is shown to the user. Every other result, a missing file
// included, gets the same notice, and so would one without an error, so call this after a failure
// only.
Notice fileListNotice(const FileListResult& result) {
    if (result.error == FileListError::LeavesFolder) return leavesFolderNotice(result.culprit);
    return corruptedListNotice();
}

}  // namespace quillary::install
