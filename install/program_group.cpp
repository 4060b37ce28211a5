/*
 * Puts the installed programs into the desktop's menu. programManagerCommands turns each item into
 * a CreateGroup followed by an AddItem, and XdgProgramManager::execute relies on that order: the
 * first writes a directory entry to a staging folder, the second writes the desktop entry and
 * passes both files to the tool. File names come from slug, and the text of the entries goes
 * through escapeDesktopValue and execValue, so raw names reach neither.
 */
#include "program_group.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "core/ansi_text.h"
#include "core/save_file.h"

namespace quillary::install {
namespace {

// "quillary" is the vendor prefix xdg-desktop-menu asks for.
QString slug(const std::string& text) {
    QString out;
    for (char c : text) {
        const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) && out.size() < 24)
            out += QLatin1Char(l);
    }
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1).toHex();
    return (out.isEmpty() ? QString() : out + QLatin1Char('-')) + QString::fromLatin1(hash.left(8));
}

}  // namespace

std::vector<ProgramManagerCommand> programManagerCommands(const std::vector<ProgramItem>& items) {
    std::vector<ProgramManagerCommand> out;
    for (const ProgramItem& item : items) {
        out.push_back(
            {ProgramManagerCommand::Kind::CreateGroup, "[CreateGroup(" + item.group + ")]", item});
        out.push_back({ProgramManagerCommand::Kind::AddItem,
                       "[AddItem(" + item.commandLine + "," + item.title + ")]", item});
    }
    return out;
}

QString directoryFileName(const std::string& group) {
    return QStringLiteral("quillary-") + slug(group) + QStringLiteral(".directory");
}

QString desktopFileName(const std::string& group, const std::string& title) {
    return QStringLiteral("quillary-") + slug(group) + QLatin1Char('-') + slug(title) +
           QStringLiteral(".desktop");
}

QString escapeDesktopValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (c == QLatin1Char(' ') && i == 0) {
            // Desktop entry readers ignore blanks after the "=", so a leading space has to be
            // written as an escape; later ones can stand.
            out += QStringLiteral("\\s");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QLatin1Char('?');  // no control character has a place in an entry
        } else {
            out += c;
        }
    }
    return out;
}

// Escapes twice, because a reader undoes the string escapes first and the command-line quoting
// second. A "$" ends up as two backslashes and "$", and one backslash ends up as four. The order
// of the two passes can't be swapped.
QString execValue(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');  // no field code
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeDesktopValue(quoted);
}

QByteArray directoryEntry(const std::string& group) {
    return (QStringLiteral("[Desktop Entry]\nType=Directory\nVersion=1.0\nName=") +
            escapeDesktopValue(fromAnsi(group)) + QLatin1Char('\n'))
        .toUtf8();
}

// Path takes only the string escapes, as it is a plain value and not a command line like Exec.
QByteArray desktopEntry(const std::string& title, const QString& program, const QString& folder) {
    return (QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") +
            escapeDesktopValue(fromAnsi(title)) + QStringLiteral("\nExec=") + execValue(program) +
            QStringLiteral("\nPath=") + escapeDesktopValue(folder) +
            QStringLiteral("\nTerminal=false\nCategories=Office;\n"))
        .toUtf8();
}

// Stops at the first failure and leaves items installed before it in place. The staging folder is
// removed when the method returns, on every path.
bool XdgProgramManager::execute(const std::vector<ProgramManagerCommand>& commands) {
    // xdg-desktop-menu splits its arguments at spaces: the staging folder's name has none.
    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/quillary-menu-XXXXXX"));
    if (!staging.isValid()) return false;
    QString directoryFile;
    for (const ProgramManagerCommand& command : commands) {
        const ProgramItem& item = command.item;
        if (command.kind == ProgramManagerCommand::Kind::CreateGroup) {
            directoryFile = staging.filePath(directoryFileName(item.group));
            if (!saveFileAtomically(directoryFile, directoryEntry(item.group))) return false;
            continue;
        }
        const std::optional<QString> folder = m_drives.localPath(item.directory);
        const std::optional<QString> program = m_drives.localPath(item.commandLine);
        // An item without a CreateGroup before it, or whose paths have no local equivalent, ends
        // the run.
        if (directoryFile.isEmpty() || !folder || !program) return false;
        const QString desktopFile = staging.filePath(desktopFileName(item.group, item.title));
        if (!saveFileAtomically(desktopFile, desktopEntry(item.title, *program, *folder))) {
            return false;
        }
        // Arguments go to the tool one by one, never through a shell.
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(m_tool,
                   {QStringLiteral("install"), QStringLiteral("--mode"), QStringLiteral("user"),
                    QStringLiteral("--noupdate"), directoryFile, desktopFile});
        // Covers a tool that can't start, runs past 30 seconds, crashes or reports an error.
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            // After a timeout the tool is still running; it is killed and waited for so that the
            // QProcess isn't destroyed under a live process.
            tool.kill();
            tool.waitForFinished();
            return false;
        }
        // Each AddItem uses up its group file, so the next item needs its own CreateGroup, even
        // within the same group.
        directoryFile.clear();
    }
    return true;
}

}  // namespace quillary::install
