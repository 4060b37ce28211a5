#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace quillary {

// Why a file's bytes are not a bitmap the chart viewer decodes. Every kind gives the user the
// same message; the kinds tell tests and the fuzz target which check refused the file.
enum class BitmapCheck {
    Accepted,
    ShortFileHeader,   // fewer than the 14 bytes of the file header
    NotBitmap,         // the type word is not "BM"
    ShortInfoHeader,   // the file ends inside the information header
    OtherHeaderKind,   // the information header is not the 40-byte Windows one
    SizeBeyondFile,    // the header's file size, the data offset or the size of compressed pixels
                       // lies beyond the file
    PixelsBeyondFile,  // uncompressed rows that the file does not hold
};

// The header checks made before a bitmap file is decoded: the 14-byte file header read whole
// with the type "BM", an information header of exactly 40 bytes, and no size or offset in the
// headers that reaches past the end of the file (the headers' sizes are never trusted). The
// rows of an uncompressed picture must be in the file; the image size it states is not checked.
BitmapCheck checkBitmapFile(QByteArrayView bytes);

// Reads a chart file whole, when it is a regular file no larger than `maxBytes` that passes
// checkBitmapFile; nothing otherwise. Never blocks on a FIFO or device.
std::optional<QByteArray> readBitmapFile(const QString& path, qint64 maxBytes);

}  // namespace quillary
