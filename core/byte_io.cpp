#include "byte_io.h"

#include <QIODevice>
#include <cstring>

namespace quillary {

bool ByteReader::u32(uint32_t& out) {
    if (remaining() < 4) return false;
    auto b = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(m_data[m_pos + i]));
    };
    out = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
    m_pos += 4;
    return true;
}

bool ByteReader::u64(uint64_t& out) {
    if (remaining() < 8) return false;
    uint32_t lo = 0, hi = 0;
    u32(lo);
    u32(hi);
    out = (static_cast<uint64_t>(hi) << 32) | lo;
    return true;
}

bool ByteReader::bytes(size_t n, std::string& out) {
    // Comparing n with the bytes left, instead of adding it to the position, cannot overflow, and
    // a huge n fails before anything is allocated.
    if (remaining() < n) return false;
    out.assign(m_data.data() + m_pos, n);
    m_pos += n;
    return true;
}

bool ByteReader::skip(size_t n) {
    if (remaining() < n) return false;
    m_pos += n;
    return true;
}

bool ByteReader::text(std::string& out) {
    const size_t start = m_pos;
    uint16_t n;
    if (!u16(n)) return false;
    if (!bytes(n, out)) {
        // The length word is already consumed here, so the position goes back to before it.
        m_pos = start;
        return false;
    }
    return true;
}

void ByteWriter::u16(uint16_t v) { storeU16(extend(2), v); }

char* ByteWriter::extend(qsizetype n) {
    const qsizetype at = m_out.size();
    m_out.resize(at + n);
    return m_out.data() + at;
}

void ByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::text(std::string_view v) {
    const size_t n = v.size() > 0xFFFF ? 0xFFFF : v.size();
    // A text of 70,000 bytes is stored as length 65,535 and its first 65,535 bytes, so the length
    // word and the data agree.
    char* p = extend(2 + static_cast<qsizetype>(n));
    storeU16(p, static_cast<uint16_t>(n));
    if (n) std::memcpy(p + 2, v.data(), n);
}

bool readWholeDevice(QIODevice& device, QByteArray& out, qint64 maxBytes) {
    out.clear();
    if (!device.isSequential()) {
        // A file: one read straight into a buffer of its size, then on as for any device in
        // case it grew meanwhile.
        const qint64 size = device.size() - device.pos();
        if (size > maxBytes) return false;
        if (size > 0) {
            out.resize(size);
            qint64 got = 0;
            while (got < size) {
                const qint64 n = device.read(out.data() + got, size - got);
                if (n < 0) return false;
                if (n == 0) break;
                got += n;
            }
            out.resize(got);
            if (got < size) return true;
        }
    }
    char chunk[65536];
    for (;;) {
        const qint64 n = device.read(chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) {
            // A sequential device can return 0 before its end; with a wait of zero the loop goes
            // on only if more data is ready now.
            if (device.isSequential() && device.waitForReadyRead(0)) continue;
            return true;
        }
        if (out.size() + n > maxBytes) return false;
        out.append(chunk, n);
    }
}

bool writeAllChecked(QIODevice& device, QByteArrayView data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = device.write(data.data() + done, data.size() - done);
        // A count of 0 fails as well, or the loop would never end.
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace quillary
