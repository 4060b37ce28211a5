#pragma once

#include <QByteArrayView>
#include <QString>

namespace quillary {

// The one way the program writes a file. The whole content is written to a temporary file in the
// same folder with every write checked, flushed and synced to disk, and only then renamed into
// place, so a crash or a full disk never leaves a half-written file. With a backup path, the
// previous file is kept under that name (replacing an older backup) just before the new one
// takes its place; at every instant the file or its backup holds a complete version. Returns
// false when the new content could not be put in place; the old file is then unchanged.
bool saveFileAtomically(const QString& path, QByteArrayView content,
                        const QString& backupPath = QString());

}  // namespace quillary
