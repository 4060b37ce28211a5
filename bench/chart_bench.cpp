// Loading a chart file through the viewer's route (read whole, header checks, QImage's BMP
// reader) beside QImage's own load of the same file, for a window-sized picture and a large one.
// The goal is at most 1.5 times the baseline.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "graphs/chart_picture.h"
#include "ratio_reporter.h"

namespace quillary {
namespace {

// A 24-bit picture of colour bands, saved by QImage itself.
QString pictureFile(int width, int height) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart_%1x%2.bmp").arg(width).arg(height));
    if (!QFile::exists(path)) {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width * 3; ++x) line[x] = static_cast<uchar>((x + y) / 7);
        }
        if (!image.save(path, "BMP")) std::abort();
    }
    return path;
}

void LoadChartPicture(benchmark::State& state) {
    const QString path =
        pictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::optional<QImage> picture = loadChartPicture(path);
        if (!picture) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(LoadChartPicture)->Args({500, 400})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BaselineQImageLoad(benchmark::State& state) {
    const QString path =
        pictureFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QImage picture;
        if (!picture.load(path, "BMP")) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BaselineQImageLoad)->Args({500, 400})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

constexpr Goal kGoals[] = {{"LoadChartPicture/500/400", 1.5, "BaselineQImageLoad/500/400"},
                           {"LoadChartPicture/4000/3000", 1.5, "BaselineQImageLoad/4000/3000"}};

}  // namespace
}  // namespace quillary

int main(int argc, char** argv) {
    return quillary::runBenchmarksWithGoals(
        argc, argv, {std::begin(quillary::kGoals), std::end(quillary::kGoals)});
}
