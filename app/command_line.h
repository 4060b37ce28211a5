#pragma once

#include <QString>
#include <QStringList>

namespace quillary {

// What the command line asks for. Qt's own options (-platform, ...) are taken out before.
struct CommandLine {
    enum class Action {
        Run,      // start in `folder`, or in the data folder, or in the current folder
        Help,     // print `text` to standard output and end with status 0
        Version,  // likewise
        Error,    // print `text` to standard error and end with status 2
    };
    Action action = Action::Run;
    QString folder;           // --folder DIR
    bool dataFolder = false;  // --data-folder
    QString text;
};

// Reads the arguments after the program's name.
CommandLine parseCommandLine(const QStringList& arguments);

// The arguments without the toolkit's own options (-platform NAME, -style=NAME, --reverse, ...),
// which the toolkit takes when it starts. The program's own options are read from what is left
// before any display is opened, so that help, version and every usage error need none.
QStringList withoutToolkitOptions(const QStringList& arguments);

// The folder the program works in: `--folder` as given (it must exist), the data folder
// (`$XDG_DATA_HOME/quillary`, `~/.local/share/quillary` when that is unset or not absolute,
// created when missing), or the current folder. `error` holds the message when it cannot be used.
struct WorkFolder {
    QString path;
    QString error;
};
WorkFolder workFolder(const CommandLine& line, const QString& currentFolder,
                      const QString& xdgDataHome, const QString& home);

}  // namespace quillary
