#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace quillary {

// The one way the program writes a file. The whole content is written to a temporary file in the
// same folder with every write checked, flushed and synced to disk, and only then renamed into
// place, so a crash or a full disk never leaves a half-written file. With a backup path, the
// previous file is kept under that name (replacing an older backup) just before the new one
// takes its place; at every instant the file or its backup holds a complete version. Returns
// false when the new content could not be put in place; the old file is then unchanged.
// A symbolic link is followed: the link stays, its target gets the new content and the target's
// previous content is the backup; a link the kernel would refuse to follow (someone else's, in a
// world-writable sticky folder) is refused. Only a regular file is ever replaced, and it keeps
// its mode. The backup's place is replaced only where it holds a regular file the user can read
// and write, or the user's own link (whose target takes the backup); otherwise the save goes on
// without a backup, and `backupKept`, where given, says whether the backup was kept.
bool saveFileAtomically(const QString& path, QByteArrayView content,
                        const QString& backupPath = QString(), bool* backupKept = nullptr);

// Writes the file as saveFileAtomically does (no backup) without waiting for the disk: the new
// content takes the name whole once it is with the system, so a killed program loses nothing,
// but it reaches the disk when the system writes it out. For a file that must be on the disk
// only before another one is replaced: syncToDisk() waits for it then.
bool saveFileUnsynced(const QString& path, QByteArrayView content);

// Waits until the file's content and its name are on the disk; false when they could not be
// written there.
bool syncToDisk(const QString& path);

// Puts the content in place as a regular file of that name without ever writing through a
// link, for folders where others may have planted one: written and synced as above, it takes
// the name by a rename, which replaces a symbolic link there instead of following it. A
// regular file there keeps its mode; a link or a new name gets `mode` (permission bits, set on
// the new file itself). A folder, FIFO or device of that name is never replaced: false, and
// nothing changes.
bool replaceFileAtomically(const QString& path, QByteArrayView content, unsigned mode);

// Writes an output to a place of the user's choosing (an export, a report) as
// saveFileAtomically does. While it is written, a note in `journalFolder` (the program's home)
// names it, so that when the writer is killed half-way the next start of the program there can
// remove what the write left beside the output (removeLeftoverOutputs). Without a journal folder
// nothing is noted.
bool saveOutputFile(const QString& path, QByteArrayView content, const QString& journalFolder);

// Removes what killed writes of outputs left beside them, by the notes in the folder, and the
// notes; notes of a writer still running are kept.
void removeLeftoverOutputs(const QString& journalFolder);

// Removes, from the folder, the temporary files that a save killed half-way can leave beside
// the given files of the program (a copy under the file's name and six random letters, and the
// backup's link). Nothing else is touched.
void removeLeftoverTemporaries(const QString& directory, const QStringList& fileNames);

}  // namespace quillary
