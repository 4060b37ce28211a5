#pragma once

#include <QString>
#include <string>
#include <vector>

#include "drive_map.h"
#include "installation.h"

namespace quillary::install {

// A command of the program manager's conversation: "[CreateGroup(<group>)]" or
// "[AddItem(<command line>,<title>)]", sent unchanged; each carries the item it speaks of.
struct ProgramManagerCommand {
    enum class Kind { CreateGroup, AddItem };
    Kind kind;
    std::string text;
    ProgramItem item;
};

// Per item, in order: its group, then the item.
std::vector<ProgramManagerCommand> programManagerCommands(const std::vector<ProgramItem>& items);

// Carries the commands out; false when it could not, and then nothing further is tried.
class ProgramManager {
public:
    virtual ~ProgramManager() = default;
    virtual bool execute(const std::vector<ProgramManagerCommand>& commands) = 0;
};

// On the Linux desktop a group is a menu directory entry and an item a desktop entry in it,
// both installed through xdg-desktop-menu for the user (under $XDG_DATA_HOME and the menus of
// $XDG_CONFIG_HOME). The item starts the program in its installation folder.
class XdgProgramManager : public ProgramManager {
public:
    explicit XdgProgramManager(DriveMap drives, QString tool = QStringLiteral("xdg-desktop-menu"))
        : m_drives(std::move(drives)), m_tool(std::move(tool)) {}
    bool execute(const std::vector<ProgramManagerCommand>& commands) override;

private:
    DriveMap m_drives;
    QString m_tool;
};

// The file names, without folders: "quillary-<group>-<hash>.directory" and
// "quillary-<group>-<hash>-<title>-<hash>.desktop" (letters and digits of the names only).
QString directoryFileName(const std::string& group);
QString desktopFileName(const std::string& group, const std::string& title);
// The entries' texts, every value escaped by the Desktop Entry rules so that no name can add a
// key or change the command.
QByteArray directoryEntry(const std::string& group);
QByteArray desktopEntry(const std::string& title, const QString& program, const QString& folder);
// A string value: backslash, line breaks and tabs escaped, a leading space kept.
QString escapeDesktopValue(const QString& value);
// The Exec value: the program quoted, for the command line and then as a string value.
QString execValue(const QString& program);

}  // namespace quillary::install
