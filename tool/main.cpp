#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "tool.h"

namespace {

bool writeAll(FILE* stream, const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    quillary::ToolIo io;
    // Progress is for a person watching; a script's standard error stays quiet.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        io.progress = [](const QString& stage) {
            const QByteArray line = "\rquillary-tool: " + stage.toUtf8() + "...\x1b[K";
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        };
    }
    int status = quillary::runTool(QCoreApplication::arguments().mid(1), io);
    if (terminal) std::fputs("\r\x1b[K", stderr);
    if (!writeAll(stdout, io.out) && status == quillary::tool_exit::kSuccess) {
        io.err += "quillary-tool: cannot write to standard output\n";
        status = quillary::tool_exit::kFailure;
    }
    writeAll(stderr, io.err);
    return status;
}
