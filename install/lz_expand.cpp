/*
 * Turns a file's bytes into an LzFile: plain input is copied as it stands, SZDD input is expanded
 * by libmspack entirely in memory. expandLz fills a MemorySystem with callbacks, and the library
 * reads the caller's buffer under the name "in" and writes the result under "out". The kind is set
 * to Broken as soon as the magic is seen and becomes Compressed only after a complete expansion.
 * expandedName works from the finished LzFile, so expandLz has to run first.
 */
#include "lz_expand.h"

#include <mspack.h>

#include <cstdlib>
#include <cstring>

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

// libmspack reads and writes through this: the input is a buffer, the output a growing array
// that takes no byte past the declared length.
struct MemoryFile {
    bool output = false;
    size_t position = 0;
};

struct MemorySystem : mspack_system {
    QByteArrayView input;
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

// Opening rewinds the file. A name that doesn't fit the mode gives null, so the input buffer can't
// be opened for writing.
mspack_file* memOpen(mspack_system* self, const char* name, int mode) {
    MemorySystem& sys = systemOf(self);
    const bool wantsOutput = std::strcmp(name, "out") == 0;
    if (wantsOutput != (mode == MSPACK_SYS_OPEN_WRITE)) return nullptr;
    auto* handle = new Handle{&sys, wantsOutput ? &sys.out : &sys.in};
    handle->file->position = 0;
    return reinterpret_cast<mspack_file*>(handle);
}

void memClose(mspack_file* file) { delete reinterpret_cast<Handle*>(file); }

int memRead(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h->file->output || bytes < 0) return -1;
    const size_t size = static_cast<size_t>(h->system->input.size());
    // The subtraction can't wrap, since memSeek and this method keep the position within the
    // input. At the end n is 0, the sign of end of file.
    const size_t n = std::min(static_cast<size_t>(bytes), size - h->file->position);
    std::memcpy(buffer, h->system->input.data() + h->file->position, n);
    h->file->position += n;
    return static_cast<int>(n);
}

int memWrite(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (!h->file->output || bytes < 0) return -1;
    QByteArray& out = *h->system->output;
    // Stays at zero or above because no append exceeds it: with a limit of 100 and 90 bytes held,
    // a block of 32 adds only 10.
    const qint64 room = h->system->limit - out.size();
    out.append(static_cast<const char*>(buffer),
               static_cast<qsizetype>(std::min<qint64>(bytes, room)));
    return bytes;  // whatever runs past the declared length is dropped, not an error
}

int memSeek(mspack_file* file, off_t offset, int mode) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h->file->output) return -1;
    const off_t size = static_cast<off_t>(h->system->input.size());
    off_t base = 0;
    if (mode == MSPACK_SYS_SEEK_CUR) base = static_cast<off_t>(h->file->position);
    if (mode == MSPACK_SYS_SEEK_END) base = size;
    const off_t to = base + offset;
    if (to < 0 || to > size) return -1;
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

LzFile expandLz(QByteArrayView bytes) {
    LzFile file;
    if (!isSzdd(bytes)) {
        file.content = bytes.toByteArray();
        return file;
    }
    // Each early return below leaves the file Broken with empty content.
    file.kind = LzFile::Kind::Broken;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    file.missingChar = static_cast<char>(b[9]);
    // The length is little-endian: bytes 34 12 00 00 give 0x1234, or 4660. Reading through
    // unsigned char keeps bytes above 0x7F from being sign-extended.
    file.declaredLength =
        uint32_t(b[10]) | uint32_t(b[11]) << 8 | uint32_t(b[12]) << 16 | uint32_t(b[13]) << 24;

    if (file.declaredLength > kMaxExpanded) return file;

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
    sys.input = bytes;
    QByteArray out;
    sys.output = &out;
    sys.limit = file.declaredLength;

    msszdd_decompressor* szdd = mspack_create_szdd_decompressor(&sys);
    if (!szdd) return file;
    msszddd_header* header = szdd->open(szdd, "in");
    if (header && header->format == MSSZDD_FMT_NORMAL) {
        // The size test catches a stream that ends early; one that runs long was already cut by
        // memWrite and passes.
        if (szdd->extract(szdd, header, "out") == MSPACK_ERR_OK &&
            out.size() == static_cast<qsizetype>(file.declaredLength)) {
            file.kind = LzFile::Kind::Compressed;
            file.content = std::move(out);
        }
    }
    if (header) szdd->close(szdd, header);
    mspack_destroy_szdd_decompressor(szdd);
    return file;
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
