#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "scripted_services.h"

// Readable values in test failures.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << "[" << bytes.toHex(' ').toUpper().toStdString() << "]";
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quillary {
inline void PrintTo(const Notice& n, std::ostream* os) {
    *os << "{\"" << n.text.toStdString() << "\", \"" << n.caption.toStdString() << "\", icon "
        << static_cast<int>(n.icon) << "}";
}
}  // namespace quillary

namespace quillary::testing {

// Builds the bytes of the program's files in tests: little-endian numbers and stored texts.
class Bytes {
public:
    Bytes& u8(int v);
    Bytes& u16(int v);
    Bytes& u32(uint32_t v);
    Bytes& raw(std::string_view bytes);
    Bytes& text(std::string_view t);  // 16-bit length, then the bytes
    // A stored person record: type 9991, count/limit/delta, the texts.
    Bytes& record(const std::vector<std::string>& texts);
    // The data file header written by this program, with a key range.
    Bytes& dataHeader(int firstKey = 0, int lastKey = 0, std::string_view creator = "Quillary");
    const QByteArray& data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Hex dump for readable failures: "EF FE 08 ...".
std::string hex(const QByteArray& bytes);

// Runs `work` in a child process that the kernel kills the moment it renames a file: the instant
// between writing a file whole under a temporary name and putting it in place. Returns the
// child's wait status.
int runKilledAtRename(const std::function<void()>& work);

// A device that accepts `limit` bytes and then fails every write.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    const QByteArray& written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    qint64 m_limit;
    QByteArray m_written;
};

// Runs each test in a fresh temporary working directory, with scripted services (script()) to
// hand to what it builds.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dirPath() const { return m_dir.path(); }
    ScriptedServices& script() { return *m_services; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    ScopedScriptedServices m_services;
};

// As TempDirTest, and fails a test that leaves a top-level window open.
class WidgetTest : public TempDirTest {
protected:
    void TearDown() override;
};

}  // namespace quillary::testing
