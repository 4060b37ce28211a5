#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillary {

// What a run of the command-line companion says, kept apart from the process so that the
// commands run alike in tests and in the program.
struct ToolIo {
    QByteArray out;  // standard output
    QByteArray err;  // standard error: the usage or failure line
    // Where the stages of long work go; set only when standard error is a terminal.
    std::function<void(const QString& stage)> progress;
    // The first line of standard input, without its line end; nullopt when there is none. Read
    // only by a command that asks for it (a password).
    std::function<std::optional<QByteArray>()> firstInputLine;
};

namespace tool_exit {
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr int kPartlyDone = 3;     // an import saved the records that fitted in the full book
constexpr int kConflictsKept = 3;  // a sync kept both versions of records changed on both sides
}  // namespace tool_exit

// Runs one command: `arguments` are those after the program's name. Returns the exit status.
int runTool(const QStringList& arguments, ToolIo& io);

}  // namespace quillary
