// Speed of the cover work of the now-playing views on a 1000 × 1000 cover: its colour palette
// (goal: within 30 ms) and its Gaussian blur of radius 14 (goal: within 40 ms). Both run on a
// worker thread in the app; measured here on the calling thread.
#include "core/image/color_palette.h"
#include "core/image/image_processor.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A cover-like picture: soft colour fields under noise, so the median cut has real work.
QImage coverPicture()
{
    QImage image(1000, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1000, 1000);
    gradient.setColorAt(0, QColor(0xC0, 0x30, 0x40));
    gradient.setColorAt(0.5, QColor(0x30, 0x50, 0x70));
    gradient.setColorAt(1, QColor(0xE0, 0xD0, 0xA0));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(40)) - 20;
            line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255),
                std::clamp(qGreen(line[x]) + n, 0, 255), std::clamp(qBlue(line[x]) + n, 0, 255));
        }
    }
    return image;
}

void BM_PaletteOf1000x1000Cover(benchmark::State &state)
{
    const QImage cover = coverPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorPalette::fromImage(cover));
}
BENCHMARK(BM_PaletteOf1000x1000Cover)->Unit(benchmark::kMillisecond);

void BM_GaussianBlurRadius14Of1000x1000Cover(benchmark::State &state)
{
    const QImage cover = coverPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcessor::gaussianBlur(cover, 14));
}
BENCHMARK(BM_GaussianBlurRadius14Of1000x1000Cover)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
