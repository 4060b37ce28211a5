#include "lz_expand.h"

#include <mspack.h>

#include <QBuffer>
#include <cstdlib>
#include <cstring>

#include "core/byte_io.h"
#include "file_list.h"

namespace quillary::install {
namespace {

constexpr char kSzddMagic[] = "SZDD\x88\xF0\x27\x33";
// Covers the eight magic bytes, the name character at offset 9 and the expanded length at offsets
// 10 to 13.
constexpr size_t kSzddHeader = 14;
// No file the installer ships comes near this; a header that declares more is refused rather
// than let an expansion grow without bound.
constexpr uint32_t kMaxExpanded = uint32_t(1) << 30;

// The most an SZDD stream can expand to: a flag byte and eight matches of two bytes each, 17
// bytes in all, give eight times the longest match, 18 bytes.
constexpr qint64 kMostExpandedPer17 = 8 * 18;

// libmspack reads and writes through this: the input is the device, read as libmspack asks
// (a window of a few KiB at a time), the output an array of the declared length. Once the
// array is full the expansion is stopped: nothing past the declared length is ever decoded.
struct MemoryFile {
    bool output = false;
    size_t position = 0;
};

struct MemorySystem : mspack_system {
    QIODevice* input = nullptr;
    qint64 inputStart = 0;
    QByteArray* output = nullptr;
    qint64 limit = 0;
    MemoryFile in;
    MemoryFile out{true, 0};
};

// The downcast holds because the library hands back the pointer expandLz gave it, which is a
// MemorySystem.
MemorySystem& systemOf(mspack_system* self) { return *static_cast<MemorySystem*>(self); }

struct Handle {
    MemorySystem* system;
    MemoryFile* file;
};

mspack_file* memOpen(mspack_system* self, const char* name, int mode) {
    MemorySystem& sys = systemOf(self);
    const bool wantsOutput = std::strcmp(name, "out") == 0;
    if (wantsOutput != (mode == MSPACK_SYS_OPEN_WRITE)) return nullptr;
    if (!wantsOutput && !sys.input->seek(sys.inputStart)) return nullptr;
    auto* handle = new Handle{&sys, wantsOutput ? &sys.out : &sys.in};
    handle->file->position = 0;
    return reinterpret_cast<mspack_file*>(handle);
}

void memClose(mspack_file* file) { delete reinterpret_cast<Handle*>(file); }

int memRead(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h->file->output || bytes < 0) return -1;
    const qint64 n = h->system->input->read(static_cast<char*>(buffer), bytes);
    if (n < 0) return -1;
    h->file->position += static_cast<size_t>(n);
    return static_cast<int>(n);
}

int memWrite(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (!h->file->output || bytes < 0) return -1;
    QByteArray& out = *h->system->output;
    const qint64 room = h->system->limit - out.size();
    out.append(static_cast<const char*>(buffer),
               static_cast<qsizetype>(std::min<qint64>(bytes, room)));
    // Full: stop the expansion here (the caller tells a full array from a failure).
    return bytes <= room ? bytes : -1;
}

int memSeek(mspack_file* file, off_t offset, int mode) {
    auto* h = reinterpret_cast<Handle*>(file);
    QIODevice& in = *h->system->input;
    if (h->file->output || in.isSequential()) return -1;
    const off_t size = static_cast<off_t>(in.size() - h->system->inputStart);
    off_t base = 0;
    if (mode == MSPACK_SYS_SEEK_CUR) base = static_cast<off_t>(h->file->position);
    if (mode == MSPACK_SYS_SEEK_END) base = size;
    const off_t to = base + offset;
    if (to < 0 || to > size || !in.seek(h->system->inputStart + to)) return -1;
    h->file->position = static_cast<size_t>(to);
    return 0;
}

off_t memTell(mspack_file* file) {
    return static_cast<off_t>(reinterpret_cast<Handle*>(file)->file->position);
}

void memMessage(mspack_file*, const char*, ...) {}

void* memAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void memFree(void* p) { std::free(p); }
// libmspack passes the source first, the reverse of memmove.
void memCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

}  // namespace

bool isSzdd(QByteArrayView bytes) {
    return bytes.size() >= static_cast<qsizetype>(kSzddHeader) &&
           std::memcmp(bytes.data(), kSzddMagic, 8) == 0;
}

LzFile expandLz(QIODevice& input) {
    LzFile file;
    const QByteArray head = input.peek(kSzddHeader);
    if (!isSzdd(head)) {
        if (!readWholeDevice(input, file.content)) file.kind = LzFile::Kind::Broken;
        return file;
    }
    file.kind = LzFile::Kind::Broken;
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    file.missingChar = static_cast<char>(b[9]);
    file.declaredLength =
        uint32_t(b[10]) | uint32_t(b[11]) << 8 | uint32_t(b[12]) << 16 | uint32_t(b[13]) << 24;

    if (file.declaredLength > kMaxExpanded) return file;
    QByteArray out;
    if (!input.isSequential()) {
        // A length the stream cannot expand to is refused before any of it is decoded; one it
        // can is the output's size from the start.
        const qint64 packed = input.size() - input.pos() - qint64(kSzddHeader);
        if (file.declaredLength > (packed / 17 + 1) * kMostExpandedPer17) return file;
        out.reserve(file.declaredLength);
    }

    MemorySystem sys;
    sys.open = memOpen;
    sys.close = memClose;
    sys.read = memRead;
    sys.write = memWrite;
    sys.seek = memSeek;
    sys.tell = memTell;
    sys.message = memMessage;
    sys.alloc = memAlloc;
    sys.free = memFree;
    sys.copy = memCopy;
    sys.null_ptr = nullptr;
    sys.input = &input;
    sys.inputStart = input.pos();
    sys.output = &out;
    sys.limit = file.declaredLength;

    msszdd_decompressor* szdd = mspack_create_szdd_decompressor(&sys);
    if (!szdd) return file;
    msszddd_header* header = szdd->open(szdd, "in");
    if (header && header->format == MSSZDD_FMT_NORMAL) {
        const int result = szdd->extract(szdd, header, "out");
        const bool full = out.size() == static_cast<qsizetype>(file.declaredLength);
        // A write error is the stop at the declared length when the array is full.
        if (full && (result == MSPACK_ERR_OK || result == MSPACK_ERR_WRITE)) {
            file.kind = LzFile::Kind::Compressed;
            file.content = std::move(out);
        }
    }
    if (header) szdd->close(szdd, header);
    mspack_destroy_szdd_decompressor(szdd);
    return file;
}

LzFile expandLz(QByteArrayView bytes) {
    QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return expandLz(buffer);
}

std::optional<std::string> expandedName(std::string_view listed, const LzFile& file) {
    std::string name(listed);
    // With 'E' stored, "SETUP.EX_" becomes "SETUP.EXE". Broken files get their name restored too.
    if (file.kind != LzFile::Kind::Plain && file.missingChar != 0 && !name.empty()) {
        name.back() = file.missingChar;
    }
    if (!isPlainFileName(name)) return std::nullopt;
    return name;
}

}  // namespace quillary::install
