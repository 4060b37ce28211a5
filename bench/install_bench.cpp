// The installer's expansion of compressed files: a file whose stream expands far past its
// declared length, beside a file of the same declared length that expands to it exactly.
#include <QBuffer>
#include <cstdint>

#include "install/lz_expand.h"
#include "ratio_reporter.h"

namespace quillary {
namespace {

constexpr uint32_t kDeclared = 16u << 20;

QByteArray szdd(uint32_t length, const QByteArray& stream) {
    QByteArray head(
        "SZDD\x88\xF0\x27\x33"
        "A\0",
        10);
    for (int i = 0; i < 4; ++i) head += static_cast<char>((length >> (8 * i)) & 0xFF);
    return head + stream;
}

void expand(benchmark::State& state, const QByteArray& file) {
    for (auto _ : state) {
        QByteArray bytes = file;
        QBuffer input(&bytes);
        input.open(QIODevice::ReadOnly);
        const install::LzFile expanded = install::expandLz(input);
        if (expanded.kind != install::LzFile::Kind::Compressed) state.SkipWithError("broken");
        benchmark::DoNotOptimize(expanded.content.data());
    }
}

// Flag bytes of eight longest matches: every 17 bytes give 144, so 15 MB of stream would give
// eight times the declared length.
void SzddPastItsLength(benchmark::State& state) {
    const QByteArray group = QByteArray(1, '\0') + QByteArray("\x00\x0F", 2).repeated(8);
    expand(state, szdd(kDeclared, group.repeated(kDeclared / 18)));
}
BENCHMARK(SzddPastItsLength)->Unit(benchmark::kMillisecond);

// Literals only, as a file of random bytes compresses: eight bytes for every nine read.
void SzddPastItsLength_Baseline(benchmark::State& state) {
    expand(state, szdd(kDeclared, QByteArray("\xFF"
                                             "abcdefgh")
                                      .repeated(kDeclared / 8)));
}
BENCHMARK(SzddPastItsLength_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(argc, argv, {{"SzddPastItsLength", 10.0}});
}
