/*
 * Pictures are decoded, shrunk, blurred and encoded as JPEG along two paths. processImage and
 * processImageBytes go through processCached, which looks for a stored result under a key made of
 * the picture's bytes and the parameters, and otherwise calls processBytes with its exact Gaussian
 * blur. process takes a longest side and a sigma instead, uses the box blur approximation and
 * keeps nothing. The asynchronous methods wrap the same static functions in a closure for
 * offThread. The closures own copies of what they need, so they do not depend on the processor
 * object.
 */
#include "core/image/image_processor.h"

#include "core/async/off_thread.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// One Gaussian pass over a line of `values` floats (pixels of `channels` floats each):
// `padded` holds the line with `radius` copies of its first and last pixel on either side.
void gaussianLine(const std::vector<float> &kernel, const float *__restrict padded,
    float *__restrict out, int values, int channels)
{
    std::fill(out, out + values, 0.0f);
    // Tap by tap over the whole line: each step is one long multiply-add the compiler can
    // vectorise.
    for (std::size_t k = 0; k < kernel.size(); ++k) {
        // For tap k, output pixel x reads padded pixel x + k, which is picture pixel x + k -
        // radius. The padding makes this valid at both ends without a test in the inner loop.
        const float w = kernel[k];
        const float *__restrict from = padded + k * std::size_t(channels);
        for (int i = 0; i < values; ++i)
            out[i] += w * from[i];
    }
}

// Runs `work(begin, end)` over the rows 0..rows, split between this thread and one more for
// big pictures (the work is done on a worker thread of the app already; two cores halve it).
void splitRows(int rows, const std::function<void(int, int)> &work)
{
    if (rows < 128) {
        work(0, rows);
        return;
    }
    // The two ranges meet without overlap: 129 rows become 0..64 and 64..129. `work` runs on both
    // at once, so it may write only what belongs to its own rows.
    const int half = rows / 2;
    std::thread other([&work, half, rows] { work(half, rows); });
    work(0, half);
    // Nothing is returned before both halves are done; the other thread uses `work` by reference.
    other.join();
}

QImage decodedPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so later widths are those of the upright
    // picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("cannot decode the picture: %1")
                                     .arg(reader.errorString())
                                     .toStdString());
    return image;
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: transparent parts become black, as in the saved original.
    if (!image.convertToFormat(QImage::Format_RGB32)
             .save(&buffer, "JPEG", std::clamp(quality, 0, 100)))
        throw std::runtime_error("cannot encode the picture");
    return bytes;
}

// Keeps the newest `limit` results of the cache folder; other files are not touched.
void trimImageCache(const QString &folder, int limit)
{
    // The 32 hex digits are the form keyOf produces; the suffix is optional.
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{32}(_[0-9a-z_]+)?\\.jpg$"));
    QFileInfoList entries;
    // QDir::Time sorts the newest first, so everything from index `limit` on is older than what
    // stays. With a limit of 3 and five results, indexes 3 and 4 are removed.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files, QDir::Time))
        if (name.match(info.fileName()).hasMatch() && !info.isSymLink())
            entries << info;
    for (qsizetype i = limit; i < entries.size(); ++i)
        QFile::remove(entries.at(i).absoluteFilePath());
}

// The widths of three box blurs whose sum approximates a Gaussian of `sigma`.
std::array<int, 3> boxSizes(double sigma)
{
    const int n = 3;
    // The width three equal boxes would need to match the variance of the Gaussian. It is seldom a
    // whole odd number, so two neighbouring odd widths are mixed. For sigma 2 it is about 4.12,
    // which gives the widths 3 and 5.
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    // An odd width has a middle pixel, so the picture does not shift.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // How many of the three boxes take the smaller width. For sigma 2 it is 1.5, rounded to 2, and
    // the widths are 3, 3, 5.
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
    // The index of a pixel, not of a float: callers multiply by 4 and add the channel.
    const auto at = [&](int line, int i) -> std::size_t {
        return horizontal ? std::size_t(line) * width + std::size_t(i)
                          : std::size_t(i) * width + std::size_t(line);
    };
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        for (int c = 0; c < 4; ++c) {
            // The first window is summed in full, then slides: one value enters, one leaves, so
            // the cost does not grow with the radius. For 10, 20, 30 and radius 1 the sums are 40,
            // 60 and 80, which is 13.3, 20 and 26.7 after scaling. `src` and `dst` must be
            // different buffers, because values already passed are read again when they leave.
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += src[at(line, std::clamp(i, 0, length - 1)) * 4 + std::size_t(c)];
            for (int i = 0; i < length; ++i) {
                dst[at(line, i) * 4 + std::size_t(c)] = sum * scale;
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
    // Premultiplied colours weigh by their alpha, so the hidden colour of transparent pixels does
    // not bleed into visible ones.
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
        // A box of width 1 would only copy.
        if (radius <= 0)
            continue;
        boxPass(a, b, width, height, radius, true);
        // Each round goes from `a` to `b` and back, so the result is in `a` whatever rounds were
        // skipped.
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
            // A premultiplied colour must not exceed its alpha; rounding the channels separately
            // could break that by one.
            line[x] = qRgba(std::min(channel(1), alpha), std::min(channel(2), alpha),
                std::min(channel(3), alpha), alpha);
        }
    }
    return result;
}

ImageProcessor::ImageProcessor(QString cacheFolder)
    : m_cacheFolder(std::move(cacheFolder))
{
}

QString ImageProcessor::defaultCacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("tn_caches/images"));
}

std::vector<float> ImageProcessor::gaussianKernel(int radius)
{
    // A negative radius counts as 0, which gives the single weight 1.
    radius = std::max(0, radius);
    std::vector<float> kernel(std::size_t(2 * radius + 1), 1.0f);
    if (radius == 0)
        return kernel;
    // Ties the spread to the radius, so the weights at the ends are already small. Radius 1 gives
    // about 0.197, 0.606, 0.197.
    const double sigma = 2.0 / 3.0 * radius;
    double sum = 0;
    std::vector<double> weights(kernel.size());
    for (int i = -radius; i <= radius; ++i) {
        weights[std::size_t(i + radius)] = std::exp(-double(i * i) / (2 * sigma * sigma));
        sum += weights[std::size_t(i + radius)];
    }
    // Divided by their sum the weights add up to 1, which keeps the brightness of the picture.
    for (std::size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = float(weights[i] / sum);
    return kernel;
}

QImage ImageProcessor::gaussianBlur(const QImage &image, int radius)
{
    if (radius <= 0 || image.isNull())
        return image;
    const std::vector<float> kernel = gaussianKernel(radius);
    // An opaque picture is blurred in its three colour channels only.
    const bool alpha = image.hasAlphaChannel();
    // The stride of a pixel in all float buffers below; alpha, when present, comes last.
    const int channels = alpha ? 4 : 3;
    // Both formats store a pixel as one 32-bit value, which lets one reading loop serve both.
    const QImage source
        = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const int width = source.width(), height = source.height();
    const int values = width * channels;

    // Rows: each padded line is blurred into `rows`.
    std::vector<float> rows(std::size_t(height) * std::size_t(values));
    // A Gaussian can be split into a row pass and a column pass, so a pixel costs two lines of
    // taps instead of a square. Each thread has its own `padded` buffer and writes its own rows of
    // `rows`.
    splitRows(height, [&](int begin, int end) {
        std::vector<float> padded(std::size_t(width + 2 * radius) * std::size_t(channels));
        for (int y = begin; y < end; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(source.constScanLine(y));
            float *to = padded.data();
            for (int x = -radius; x < width + radius; ++x) {
                // Clamping repeats the edge pixel on either side, so the border does not darken.
                const quint32 p = line[std::clamp(x, 0, width - 1)];
                *to++ = float(qRed(p));
                *to++ = float(qGreen(p));
                *to++ = float(qBlue(p));
                if (alpha)
                    *to++ = float(qAlpha(p));
            }
            gaussianLine(kernel, padded.data(), &rows[std::size_t(y) * std::size_t(values)], values,
                channels);
        }
    });

    // Columns, a whole row at a time: output row y sums the rows y - radius .. y + radius.
    QImage result(width, height, source.format());
    // Starts after the row pass has finished completely: near the middle a thread needs rows that
    // the other one blurred.
    splitRows(height, [&](int begin, int end) {
        auto sumLine = std::vector<float>(std::size_t(values));
        float *__restrict sum = sumLine.data();
        // The values are not negative, so adding a half and cutting off rounds to the nearest.
        const auto channel = [](float v) { return std::clamp(int(v + 0.5f), 0, 255); };
        for (int y = begin; y < end; ++y) {
            std::fill(sum, sum + values, 0.0f);
            for (int k = -radius; k <= radius; ++k) {
                const float w = kernel[std::size_t(k + radius)];
                // Above the first and below the last row the edge row is used again.
                const float *__restrict from
                    = &rows[std::size_t(std::clamp(y + k, 0, height - 1)) * std::size_t(values)];
                for (int i = 0; i < values; ++i)
                    sum[i] += w * from[i];
            }
            auto *line = reinterpret_cast<quint32 *>(result.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float *p = &sum[std::size_t(x) * std::size_t(channels)];
                if (alpha) {
                    // Alpha comes first, as it is the upper limit for the premultiplied colours.
                    const int a = channel(p[3]);
                    line[x] = qRgba(std::min(channel(p[0]), a), std::min(channel(p[1]), a),
                        std::min(channel(p[2]), a), a);
                } else {
                    line[x] = qRgb(channel(p[0]), channel(p[1]), channel(p[2]));
                }
            }
        }
    });
    return result;
}

QString ImageProcessor::keyOf(const QByteArray &bytes, const ImageProcessing &processing)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(bytes);
    // An unset width or radius is written as 0, and processBytes treats both alike, so they may
    // share a key. Width 800, no blur and quality 90 give "w800_r0_q90". A new parameter that
    // changes the picture must be added here, or old results would be served for it.
    const QString parameters = QStringLiteral("w%1_r%2_q%3")
                                   .arg(processing.width.value_or(0))
                                   .arg(processing.blurRadius.value_or(0))
                                   .arg(processing.quality);
    hash.addData(parameters.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

ProcessedImage ImageProcessor::processBytes(
    const QByteArray &bytes, const ImageProcessing &processing)
{
    QImage image = decodedPicture(bytes);
    // Pictures are shrunk but not enlarged. This comes before the blur, so the radius counts in
    // pixels of the smaller picture.
    if (processing.width && *processing.width > 0 && image.width() > *processing.width) {
        image = image.scaledToWidth(*processing.width, Qt::SmoothTransformation);
    }
    if (processing.blurRadius && *processing.blurRadius > 0)
        image = gaussianBlur(image, *processing.blurRadius);
    // The key is made from the original bytes, not the result, and the file stays empty because
    // nothing was stored.
    return ProcessedImage{jpegBytes(image, processing.quality), keyOf(bytes, processing), {}};
}

QCoro::Task<ProcessedImage> ImageProcessor::processBytesAsync(
    QByteArray bytes, ImageProcessing processing)
{
    // The bytes move into the closure, which keeps them alive for as long as the work runs.
    std::function<ProcessedImage()> work
        = [bytes = std::move(bytes), processing] { return processBytes(bytes, processing); };
    co_return co_await offThread<ProcessedImage>(std::move(work));
}

// The result of a processing from the cache folder when it is there, else worked out and kept.
ProcessedImage ImageProcessor::processCached(
    const QString &folder, const QByteArray &bytes, const ImageProcessing &processing)
{
    // Needs the whole input but no decoding, so a hit costs a hash, a read and a check of the
    // stored file.
    const QString key = keyOf(bytes, processing);
    const QString cached = QDir(folder).filePath(key + QStringLiteral(".jpg"));
    QFile hit(cached);
    if (hit.open(QIODevice::ReadOnly)) {
        const QByteArray kept = hit.readAll();
        // A cut-off or foreign file is worked out again.
        if (!QImage::fromData(kept, "JPEG").isNull())
            return ProcessedImage{kept, key, cached};
    }
    ProcessedImage result = processBytes(bytes, processing);
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and renames it on commit, so a broken write leaves no
    // half result under the final name.
    QSaveFile out(cached);
    if (out.open(QIODevice::WriteOnly) && out.write(result.bytes) == result.bytes.size()
        && out.commit()) {
        // Set only when the file is really in place. When storing fails, the caller still gets the
        // bytes, with an empty `file`.
        result.file = cached;
        // After the commit, so the new file is counted among the newest. A hit does not touch the
        // file's time: age counts from writing, not from last use.
        trimImageCache(folder, kCacheLimit);
    }
    return result;
}

QCoro::Task<ProcessedImage> ImageProcessor::processImage(
    QString path, std::optional<int> width, std::optional<int> blurRadius) const
{
    // A missing value means the default, not "none"; passing 0 switches the step off.
    const ImageProcessing processing{
        width.value_or(kDefaultWidth), blurRadius.value_or(kDefaultBlurRadius), 100};
    // The file is read inside the closure too, so the calling thread does not wait for the disk.
    std::function<ProcessedImage()> work = [path, processing, folder = m_cacheFolder] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
        return processCached(folder, file.readAll(), processing);
    };
    co_return co_await offThread<ProcessedImage>(std::move(work));
}

QCoro::Task<ProcessedImage> ImageProcessor::processImageBytes(
    QByteArray bytes, ImageProcessing processing) const
{
    // Takes the parameters as they are; no defaults are filled in here.
    std::function<ProcessedImage()> work
        = [bytes = std::move(bytes), processing, folder = m_cacheFolder] {
              return processCached(folder, bytes, processing);
          };
    co_return co_await offThread<ProcessedImage>(std::move(work));
}

ProcessedImage ImageProcessor::process(
    const QString &path, std::optional<float> maxSide, std::optional<float> blurSigma)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("cannot read the picture %1: %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    QStringList steps;
    // Compares the longer side: with a limit of 1000, 4000x3000 becomes 1000x750, and 800x600
    // stays as it is.
    if (maxSide && *maxSide > 0 && std::max(image.width(), image.height()) > *maxSide) {
        image = image.scaled(
            int(*maxSide), int(*maxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        steps << QStringLiteral("scaled to %1x%2").arg(image.width()).arg(image.height());
    }
    if (blurSigma && *blurSigma > 0) {
        // Here the strength is a sigma, not a radius in pixels as in processBytes, so the two
        // numbers are not interchangeable.
        image = blurred(image, *blurSigma);
        steps << QStringLiteral("blurred by %1").arg(*blurSigma);
    }
    // Only bytes and text are filled in; this path has no key and no cached file.
    ProcessedImage result;
    result.bytes = jpegBytes(image, 90);
    // Lists the steps in the order they were done, or says that none was needed. The bytes are
    // encoded anew even then.
    result.text = steps.isEmpty() ? QStringLiteral("unchanged") : steps.join(QStringLiteral(", "));
    return result;
}

QCoro::Task<ProcessedImage> ImageProcessor::processAsync(
    QString path, std::optional<float> maxSide, std::optional<float> blurSigma)
{
    // The path and both options are captured by value, since the work may outlast the caller's
    // variables.
    std::function<ProcessedImage()> work
        = [path, maxSide, blurSigma] { return process(path, maxSide, blurSigma); };
    co_return co_await offThread<ProcessedImage>(std::move(work));
}
