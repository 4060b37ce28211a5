#include "bitmap_file.h"

#include <cstdlib>

#include "core/byte_io.h"
#include "core/read_file.h"

namespace quillary {
namespace {

constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kBitFields = 3;     // BI_BITFIELDS: uncompressed rows too

}  // namespace

BitmapCheck checkBitmapFile(QByteArrayView bytes) {
    ByteReader reader(bytes);
    uint16_t type = 0;
    uint32_t fileSize = 0;
    uint32_t dataOffset = 0;
    if (!reader.u16(type) || !reader.u32(fileSize) || !reader.skip(4) || !reader.u32(dataOffset)) {
        return BitmapCheck::ShortFileHeader;
    }
    if (type != kBitmapType) return BitmapCheck::NotBitmap;

    uint32_t headerSize = 0;
    if (!reader.u32(headerSize)) return BitmapCheck::ShortInfoHeader;
    if (headerSize != kInfoHeaderSize) return BitmapCheck::OtherHeaderKind;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    if (!reader.u32(width) || !reader.u32(height) || !reader.u16(planes) || !reader.u16(bitCount) ||
        !reader.u32(compression) || !reader.u32(imageSize) || !reader.skip(16)) {
        return BitmapCheck::ShortInfoHeader;
    }
    const uint64_t length = static_cast<uint64_t>(bytes.size());
    const uint64_t pixelsAt = dataOffset;
    if (fileSize > length || pixelsAt < kFileHeaderSize + kInfoHeaderSize || pixelsAt > length) {
        return BitmapCheck::SizeBeyondFile;
    }
    const bool rows = compression == kUncompressed || compression == kBitFields;
    // Uncompressed rows are checked by their own size below: many writers state an image size
    // that counts more than they wrote (or nothing at all), and decoders read the rows alone. For
    // compressed pixels the stated size is the only length there is.
    if (!rows && pixelsAt + imageSize > length) return BitmapCheck::SizeBeyondFile;
    if (rows) {
        // Each row is padded to whole 32-bit words; a negative height means top-down rows.
        const int64_t rows = std::abs(static_cast<int64_t>(static_cast<int32_t>(height)));
        const uint64_t columns = static_cast<int32_t>(width) < 0 ? 0 : width;
        const uint64_t stride = (columns * bitCount + 31) / 32 * 4;
        if (rows > 0 && stride > (length - pixelsAt) / static_cast<uint64_t>(rows)) {
            return BitmapCheck::PixelsBeyondFile;
        }
    }
    return BitmapCheck::Accepted;
}

std::optional<QByteArray> readBitmapFile(const QString& path, qint64 maxBytes) {
    FileContent content = readRegularFile(path, maxBytes, Excess::Fail);
    if (content.status != FileRead::Read) return std::nullopt;
    if (checkBitmapFile(content.bytes) != BitmapCheck::Accepted) return std::nullopt;
    return std::move(content.bytes);
}

}  // namespace quillary
