/*
 * Decodes a picture, shrinks and blurs it on request and encodes it as JPEG. process runs these
 * steps in that order, so sigma counts pixels of the reduced picture, and processAsync hands the
 * same work to offThread. blurred unpacks the pixels into floats, sends them through up to three
 * pairs of box passes between two buffers and packs them again. Each pass keeps a running sum, so
 * its cost per pixel does not grow with the radius.
 */
#include "shell/background/image_processor.h"

#include "core/async/off_thread.h"

#include <QBuffer>
#include <QImageReader>

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {
// The widths of three box blurs whose sum approximates a Gaussian of `sigma`.
std::array<int, 3> boxSizes(double sigma)
{
    const int n = 3;
    // The box width at which n equal passes have the variance of the Gaussian: sigma 10 gives the
    // root of 401, about 20.02.
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    // Widths must be odd to have a centre pixel, so 20 becomes 19 and the next choice is 21.
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // How many passes use the smaller width so that the total variance comes closest. For sigma 10
    // this is -120 / -80 = 1.5, rounded to 2, giving widths 19, 19 and 21.
    const double m = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n)
        / (-4.0 * lower - 4.0);
    const int smaller = int(std::lround(m));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[std::size_t(i)] = i < smaller ? lower : upper;
    return sizes;
}

// One running-sum box pass along rows (horizontal) or columns, edges clamped.
void boxPass(std::vector<float> &src, std::vector<float> &dst, int width, int height, int radius,
    bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Maps a line and a position on it to a pixel index, so one loop serves both rows and columns.
    const auto at = [&](int line, int i) -> std::size_t {
        return horizontal ? std::size_t(line) * width + std::size_t(i)
                          : std::size_t(i) * width + std::size_t(line);
    };
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            // With radius 1 the row 10, 20, 60 starts at 10 + 10 + 20 = 40, the edge counted
            // twice. The next step adds 60 and drops 10, giving 90 and a mean of 30.
            for (int i = -radius; i <= radius; ++i)
                sum += src[at(line, std::clamp(i, 0, length - 1)) * 4 + std::size_t(c)];
            for (int i = 0; i < length; ++i) {
                dst[at(line, i) * 4 + std::size_t(c)] = sum * scale;
                // Reads a pixel already passed, so src and dst must be different buffers.
                const int out = std::clamp(i - radius, 0, length - 1);
                const int in = std::clamp(i + radius + 1, 0, length - 1);
                sum += src[at(line, in) * 4 + std::size_t(c)]
                    - src[at(line, out) * 4 + std::size_t(c)];
            }
        }
    }
}
} // namespace

QImage ImageProcessor::blurred(const QImage &image, double sigma)
{
    if (sigma <= 0 || image.isNull())
        return image;
    // Premultiplied colours are weighted by their alpha, so the hidden colour of transparent
    // pixels does not bleed into their neighbours.
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width(), height = source.height();
    std::vector<float> a(std::size_t(width) * height * 4), b(a.size());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4;
            a[i] = float(qAlpha(line[x]));
            a[i + 1] = float(qRed(line[x]));
            a[i + 2] = float(qGreen(line[x]));
            a[i + 3] = float(qBlue(line[x]));
        }
    }
    for (int size : boxSizes(sigma)) {
        const int radius = (size - 1) / 2;
        // A tiny sigma such as 0.1 gives widths 1, 1, 1, and nothing is blurred. Skipping both
        // passes together leaves the result in a.
        if (radius <= 0)
            continue;
        boxPass(a, b, width, height, radius, true);
        boxPass(b, a, width, height, radius, false);
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4;
            const auto channel
                = [&](std::size_t k) { return std::clamp(int(std::lround(a[i + k])), 0, 255); };
            const int alpha = channel(0);
            // A premultiplied colour may not exceed its alpha, which rounding errors in the
            // running sums could otherwise cause.
            line[x] = qRgba(std::min(channel(1), alpha), std::min(channel(2), alpha),
                std::min(channel(3), alpha), alpha);
        }
    }
    return result;
}

ProcessedImage ImageProcessor::process(
    const QString &path, std::optional<float> maxSide, std::optional<float> blurSigma)
{
    QImageReader reader(path);
    // Applies the stored orientation first, so the size test and the blur see the upright picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("cannot read the picture %1: %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    QStringList steps;
    // Only shrinks: with a limit of 500, 4000x3000 becomes 500x375, while 400x300 stays as it is.
    if (maxSide && *maxSide > 0 && std::max(image.width(), image.height()) > *maxSide) {
        image = image.scaled(
            int(*maxSide), int(*maxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        steps << QStringLiteral("scaled to %1x%2").arg(image.width()).arg(image.height());
    }
    if (blurSigma && *blurSigma > 0) {
        image = blurred(image, *blurSigma);
        steps << QStringLiteral("blurred by %1").arg(*blurSigma);
    }
    ProcessedImage result;
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: transparent parts become black, as in the saved original.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90))
        throw std::runtime_error("cannot encode the picture " + path.toStdString());
    result.text = steps.isEmpty() ? QStringLiteral("unchanged") : steps.join(QStringLiteral(", "));
    return result;
}

QCoro::Task<ProcessedImage> ImageProcessor::processAsync(
    QString path, std::optional<float> maxSide, std::optional<float> blurSigma)
{
    // The captures are copies, so the work does not depend on variables of the caller.
    std::function<ProcessedImage()> work
        = [path, maxSide, blurSigma] { return process(path, maxSide, blurSigma); };
    co_return co_await offThread<ProcessedImage>(std::move(work));
}
