// Peak resident memory of a process holding a full book of 16,380 generated records against the
// same process holding an empty book. Each book is loaded in a fresh child process (this program
// started again with --hold FILE), which reports its peak resident set (VmHWM).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "book_generator.h"
#include "core/data_file.h"

namespace {

using namespace quillary;

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int hold(const char* path) {
    Book book;
    book.setFilePath(QString::fromLocal8Bit(path));
    if (!loadBook(book).empty()) return 1;
    std::printf("%d %ld\n", book.count(), peakResidentKb());
    return 0;
}

// Runs a child holding the book of `path`; its peak in kB, or -1.
long childPeak(const QString& program, const QString& path, int expectedCount) {
    QProcess child;
    child.start(program, {QStringLiteral("--hold"), path});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) return -1;
    int count = 0;
    long kb = -1;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%d %ld", &count, &kb) != 2 ||
        count != expectedCount) {
        return -1;
    }
    return kb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) return hold(argv[2]);

    const int full = Book::kCapacity;
    QTemporaryDir dir;
    const QByteArray fullBytes = generatedDataFile(full, 20240611);
    const QByteArray emptyBytes = generatedDataFile(0, 20240611);
    const QString fullPath = dir.filePath(QStringLiteral("FULL.dat"));
    const QString emptyPath = dir.filePath(QStringLiteral("EMPTY.dat"));
    for (const auto& [path, bytes] :
         {std::pair{fullPath, fullBytes}, std::pair{emptyPath, emptyBytes}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const long emptyKb = childPeak(self, emptyPath, 0);
    const long fullKb = childPeak(self, fullPath, full);
    if (emptyKb < 0 || fullKb < 0) {
        std::fprintf(stderr, "a measuring child failed\n");
        return 1;
    }
    const double ratio = double(fullKb - emptyKb) * 1024.0 / double(fullBytes.size());
    std::printf("data file         %lld bytes (%d records)\n",
                static_cast<long long>(fullBytes.size()), full);
    std::printf("peak, empty book  %ld kB\n", emptyKb);
    std::printf("peak, full book   %ld kB\n", fullKb);
    std::printf("Memory ratio      %.2f (goal at most 2.5) %s\n", ratio,
                ratio <= 2.5 ? "met" : "MISSED");
    return 0;
}
