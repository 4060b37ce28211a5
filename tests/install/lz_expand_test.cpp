#include "install/lz_expand.h"

#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>

#include "support/test_support.h"

namespace quillary::install {
namespace {

using testing::readFile;
using testing::writeFile;

class LzExpand : public testing::TempDirTest {
protected:
    // Compresses `name` holding `content` with mscompress alone (no name kept in the header).
    QByteArray mscompress(const QString& name, const QByteArray& content) {
        writeFile(path(name), content);
        EXPECT_EQ(QProcess::execute("mscompress", {path(name)}), 0);
        return readFile(path(name + "_"));
    }
    // The same through the build's script, which keeps the name's last character.
    QByteArray compressWithName(const QString& name, const QByteArray& content) {
        writeFile(path(name), content);
        EXPECT_EQ(QProcess::execute(QUILLARY_COMPRESS_SCRIPT, {path(name), dirPath()}), 0);
        // The packed file is looked for under the name with its last character replaced, so
        // quillary is read back as quillar_.
        QString shortened = name;
        shortened.back() = '_';
        return readFile(path(shortened));
    }
};

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (char& c : out) c = static_cast<char>(gen.bounded(256));
    return out;
}

TEST_F(LzExpand, ExpandsWhatMscompressMade) {
    // No input at all, text full of repeats, noise with little to match, and a run of zeros longer
    // than a 16-bit count can hold.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello world hello world hello world\r\n").repeated(50)},
        {"random", randomBytes(100000)},
        {"zeros", QByteArray(70000, '\0')},
    };
    for (const auto& c : cases) {
        const QByteArray packed = mscompress(c.name, c.content);
        ASSERT_TRUE(isSzdd(packed)) << c.name;
        const LzFile file = expandLz(packed);
        EXPECT_EQ(file.kind, LzFile::Kind::Compressed) << c.name;
        EXPECT_EQ(file.declaredLength, static_cast<uint32_t>(c.content.size())) << c.name;
        EXPECT_TRUE(file.content == c.content) << c.name;
        EXPECT_EQ(file.missingChar, '\0');
        EXPECT_EQ(expandedName("listed.tx_", file), "listed.tx_") << "no name kept: unchanged";
    }
}

TEST_F(LzExpand, RestoresTheNameKeptInTheHeader) {
    // The literal is split because E is a hex digit: written together, \x7fE would be read as one
    // escape.
    const QByteArray content = QByteArray(
                                   "\x7f"
                                   "ELF program bytes ")
                                   .repeated(200);
    const LzFile file = expandLz(compressWithName("quillary", content));
    ASSERT_EQ(file.kind, LzFile::Kind::Compressed);
    EXPECT_EQ(file.missingChar, 'y');
    EXPECT_TRUE(file.content == content);
    EXPECT_EQ(expandedName("quillar_", file), "quillary");
}

TEST_F(LzExpand, PlainFilesPassUnchanged) {
    // The second input is the eight signature bytes alone. With no length field after them it is
    // too short to be a packed file, so it counts as plain.
    for (const QByteArray& bytes :
         {QByteArray("plain text"), QByteArray("SZDD\x88\xF0\x27\x33", 8)}) {
        const LzFile file = expandLz(bytes);
        EXPECT_EQ(file.kind, LzFile::Kind::Plain);
        EXPECT_TRUE(file.content == bytes);
        EXPECT_EQ(expandedName("README.md", file), "README.md");
    }
}

// The header's length, little-endian at offset 10.
QByteArray withDeclaredLength(QByteArray packed, uint32_t length) {
    // A length of 1000 is 0x3E8, so bytes 10 to 13 become E8 03 00 00.
    for (int i = 0; i < 4; ++i) packed[10 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return packed;
}

TEST_F(LzExpand, NeverRunsPastTheDeclaredLengthAndRefusesAShortOne) {
    const QByteArray content = randomBytes(5000);
    const QByteArray packed = mscompress("data", content);

    // A declared length below the real one cuts the output: 1000 of the 5000 bytes come back and
    // the file still counts as compressed.
    const LzFile cut = expandLz(withDeclaredLength(packed, 1000));
    EXPECT_EQ(cut.kind, LzFile::Kind::Compressed);
    EXPECT_TRUE(cut.content == content.left(1000));

    // One byte more than the data yields is already broken, as is a stream cut in half under its
    // true length.
    EXPECT_EQ(expandLz(withDeclaredLength(packed, 5001)).kind, LzFile::Kind::Broken);
    EXPECT_EQ(expandLz(packed.left(packed.size() / 2)).kind, LzFile::Kind::Broken);
    EXPECT_EQ(expandLz(withDeclaredLength(packed, 0xFFFFFFFF)).kind, LzFile::Kind::Broken);
}

// An SZDD header declaring `length`, then `stream`.
QByteArray szdd(uint32_t length, const QByteArray& stream) {
    return withDeclaredLength(QByteArray("SZDD\x88\xF0\x27\x33"
                                         "A\0\0\0\0\0",
                                         14),
                              length) +
           stream;
}

// `groups` groups of a flag byte and eight items: literal bytes 'a'-'h', or (flag 0) eight
// matches of the longest length, 18 of the window's first spaces each.
QByteArray literals(int groups) {
    return QByteArray(
               "\xFF"
               "abcdefgh")
        .repeated(groups);
}
QByteArray longestMatches(int groups) {
    return (QByteArray(1, '\0') + QByteArray("\x00\x0F", 2).repeated(8)).repeated(groups);
}

TEST_F(LzExpand, ReadsNoMoreInputThanTheDeclaredLengthNeeds) {
    const struct {
        const char* what;
        QByteArray file;
        LzFile::Kind kind;
        QByteArray content;
        qint64 mostRead;  // of the input, header included
    } cases[] = {
        // 8 MiB expanded from a 1 MiB stream, of which the first 1,000 bytes are wanted.
        {"a stream far longer than declared", szdd(1000, literals(1 << 17)),
         LzFile::Kind::Compressed, literals(125).replace("\xFF", ""), 14 + 4096},
        {"the most a stream can expand to", szdd(1000 * 144, longestMatches(1000)),
         LzFile::Kind::Compressed, QByteArray(1000 * 144, ' '), 14 + 17000},
        {"more than the stream can expand to", szdd(1001 * 144 + 1, longestMatches(1000)),
         LzFile::Kind::Broken, QByteArray(), 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.file;
        QBuffer input(&bytes);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const LzFile file = expandLz(input);
        EXPECT_EQ(file.kind, c.kind);
        EXPECT_TRUE(file.content == c.content) << file.content.size();
        EXPECT_LE(input.pos(), c.mostRead);
    }
}

TEST_F(LzExpand, ARestoredNameThatWouldLeaveTheFolderIsRefused) {
    LzFile file = expandLz(compressWithName("x.bin", "abc"));
    ASSERT_EQ(file.kind, LzFile::Kind::Compressed);
    // With the last character put back these become a path with a separator, the dot names ".."
    // and ".", or the drive "c:".
    const struct {
        std::string listed;
        char restored;
    } refused[] = {{"evil_", '/'}, {"evil_", '\\'}, {"._", '.'}, {"_", '.'}, {"c_", ':'}};
    for (const auto& r : refused) {
        file.missingChar = r.restored;
        EXPECT_EQ(expandedName(r.listed, file), std::nullopt) << r.listed << " + " << r.restored;
    }
    file.missingChar = 'n';
    EXPECT_EQ(expandedName("x.bi_", file), "x.bin");
}

}  // namespace
}  // namespace quillary::install
