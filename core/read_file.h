#pragma once

#include <QByteArray>
#include <QString>

namespace quillary {

enum class FileRead {
    Read,       // the bytes are in `bytes`
    NotOpened,  // missing, not permitted, or not a regular file (a FIFO, a device, a folder)
    Failed,     // a read error, or the file is larger than its format allows
};

struct FileContent {
    FileRead status = FileRead::NotOpened;
    QByteArray bytes;
};

// What to do with bytes after the first `maxBytes`: some formats ignore them, for others a
// longer file cannot be one of theirs.
enum class Excess { Ignore, Fail };

// The one way the program reads a file of its own. Only a regular file is read (a symbolic link
// is followed); a FIFO or device is refused without blocking on it, and no more than `maxBytes`
// is ever read.
FileContent readRegularFile(const QString& path, qint64 maxBytes, Excess excess);

}  // namespace quillary
