#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <string_view>

#include "tool.h"

namespace {

bool writeAll(FILE* stream, const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}

// Qt's own notes (a missing runtime folder, a font fallback) are not the tool's to tell: its
// standard error carries its one line. Critical and fatal messages still go through.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A run reads and writes whole books of a few megabytes and then ends: its buffers come from
    // the heap and stay there, instead of each being mapped, faulted in page by page and
    // unmapped again.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    qInstallMessageHandler(quietQt);
    // Only reports need fonts and a paint device; the tool never shows a window.
    std::unique_ptr<QCoreApplication> application;
    if (argc > 1 && std::string_view(argv[1]) == "report") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    quillary::ToolIo io;
    // Progress is for a person watching; a script's standard error stays quiet.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        io.progress = [](const QString& stage) {
            const QByteArray line = "\rquillary-tool: " + stage.toUtf8() + "...\x1b[K";
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        };
    }
    io.firstInputLine = []() -> std::optional<QByteArray> {
        // A password is one short line; nothing beyond the first line is read.
        QByteArray line;
        for (int c; line.size() < 64 * 1024 && (c = std::fgetc(stdin)) != EOF;) {
            if (c == '\n') return line.endsWith('\r') ? line.chopped(1) : line;
            line += static_cast<char>(c);
        }
        if (line.isEmpty()) return std::nullopt;
        return line.endsWith('\r') ? line.chopped(1) : line;
    };
    int status = quillary::runTool(QCoreApplication::arguments().mid(1), io);
    if (terminal) std::fputs("\r\x1b[K", stderr);
    if (!writeAll(stdout, io.out) && status == quillary::tool_exit::kSuccess) {
        io.err += "quillary-tool: cannot write to standard output\n";
        status = quillary::tool_exit::kFailure;
    }
    writeAll(stderr, io.err);
    return status;
}
