#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <string>
#include <string_view>

class QIODevice;

namespace quillary {

// Little-endian reads from a byte buffer. Every read is checked: a read past the end fails,
// leaves the position where it was and never allocates more than the bytes left.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    // The reads a book's 160,000 texts go through are inline.
    bool u8(uint8_t& out) {
        if (remaining() < 1) return false;
        out = static_cast<uint8_t>(m_data[m_pos]);
        m_pos += 1;
        return true;
    }
    bool u16(uint16_t& out) {
        if (remaining() < 2) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(m_data.data() + m_pos);
        out = static_cast<uint16_t>(p[0] | (p[1] << 8));
        m_pos += 2;
        return true;
    }
    bool i16(int16_t& out) {
        uint16_t v;
        if (!u16(v)) return false;
        out = static_cast<int16_t>(v);
        return true;
    }
    bool u32(uint32_t& out);
    bool u64(uint64_t& out);
    bool bytes(size_t n, std::string& out);
    bool skip(size_t n);
    // A stored text: 16-bit length, then that many bytes.
    bool text(std::string& out);
    // The same, as a view into the buffer (valid while the buffer lives).
    bool textView(std::string_view& out) {
        if (remaining() < 2) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(m_data.data() + m_pos);
        const auto n = static_cast<uint16_t>(p[0] | (p[1] << 8));
        if (remaining() - 2 < n) return false;
        out = std::string_view(m_data.data() + m_pos + 2, n);
        m_pos += 2 + size_t(n);
        return true;
    }

    size_t position() const { return m_pos; }
    size_t remaining() const { return static_cast<size_t>(m_data.size()) - m_pos; }
    bool atEnd() const { return remaining() == 0; }
    void seek(size_t pos) { m_pos = pos <= static_cast<size_t>(m_data.size()) ? pos : m_pos; }

private:
    QByteArrayView m_data;
    size_t m_pos = 0;
};

// Stores v little-endian in the two bytes at `at`.
inline void storeU16(char* at, uint16_t v) {
    at[0] = static_cast<char>(v & 0xFF);
    at[1] = static_cast<char>(v >> 8);
}

// Little-endian writes into a growing buffer; the buffer is written out whole afterwards.
class ByteWriter {
public:
    void u8(uint8_t v) { m_out.append(static_cast<char>(v)); }
    void u16(uint16_t v);
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void bytes(std::string_view v) { m_out.append(v.data(), static_cast<qsizetype>(v.size())); }
    // A stored text: 16-bit length, then the bytes. Longer texts are cut at 65,535 bytes.
    void text(std::string_view v);

    // Adds n bytes, left for the caller to fill, and returns where they start: a caller that
    // knows an entry's size fills it in one go (valid until the next write).
    char* extend(qsizetype n);

    void reserve(qsizetype n) { m_out.reserve(n); }
    const QByteArray& data() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// Reads everything an open device holds, up to maxBytes; false when the device reports an error
// or holds more than maxBytes. Files are read by path with readRegularFile (core/read_file.h),
// which refuses what is not a regular file.
bool readWholeDevice(QIODevice& device, QByteArray& out, qint64 maxBytes = qint64(1) << 30);

// Writes all bytes, checking every returned count; a short or failed write gives false.
bool writeAllChecked(QIODevice& device, QByteArrayView data);

}  // namespace quillary
