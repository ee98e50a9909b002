#include "core/image/image_processor.h"

#include "support/coro.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {
QByteArray encodedPicture(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QStringList cachedNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

TEST(ImageProcessor, KernelOfRadius14Has29NormalisedTapsOfSigmaTwoThirdsOfTheRadius)
{
    const std::vector<float> kernel = ImageProcessor::gaussianKernel(14);
    ASSERT_EQ(kernel.size(), 29u);
    EXPECT_NEAR(std::accumulate(kernel.begin(), kernel.end(), 0.0), 1.0, 1e-5);
    const double sigma = 28.0 / 3.0;
    for (int i = 1; i <= 14; ++i) {
        EXPECT_FLOAT_EQ(kernel[std::size_t(14 - i)], kernel[std::size_t(14 + i)]) << i;
        EXPECT_NEAR(
            kernel[std::size_t(14 + i)] / kernel[14], std::exp(-i * i / (2 * sigma * sigma)), 1e-5)
            << i;
    }
}

TEST(ImageProcessor, BlurSpreadsAPointByTheKernelAndKeepsFlatAreasAndEdges)
{
    // A flat picture stays flat to its borders: the edge pixels are repeated, not darkened.
    const QImage flat = ImageProcessor::gaussianBlur(filled(40, 30, QColor(200, 100, 50)), 14);
    for (const QPoint at : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15), QPoint(0, 29)})
        EXPECT_EQ(flat.pixel(at) & 0xFFFFFF, QColor(200, 100, 50).rgb() & 0xFFFFFF) << at.x();

    // A white line across black becomes the kernel along both directions, and nothing lies
    // beyond the radius.
    const std::vector<float> k = ImageProcessor::gaussianKernel(14);
    QImage column = filled(61, 40, Qt::black);
    QImage row = filled(40, 61, Qt::black);
    for (int i = 0; i < 40; ++i) {
        column.setPixel(30, i, qRgb(255, 255, 255));
        row.setPixel(i, 30, qRgb(255, 255, 255));
    }
    const QImage columnBlurred = ImageProcessor::gaussianBlur(column, 14);
    const QImage rowBlurred = ImageProcessor::gaussianBlur(row, 14);
    for (const int d : {0, 3, -7, 14, 15, -20}) {
        const double expected = std::abs(d) > 14 ? 0.0 : 255.0 * k[std::size_t(14 + d)];
        EXPECT_NEAR(qGreen(columnBlurred.pixel(30 + d, 20)), expected, 0.6) << d;
        EXPECT_NEAR(qGreen(rowBlurred.pixel(20, 30 + d)), expected, 0.6) << d;
    }
    QImage point = filled(9, 9, Qt::black);
    point.setPixel(4, 4, qRgb(255, 255, 255));
    EXPECT_EQ(ImageProcessor::gaussianBlur(point, 0), point);
}

TEST(ImageProcessor, ProcessingScalesDownToTheWidthAndKeysByBytesAndParameters)
{
    const QByteArray wide = encodedPicture(filled(400, 200, Qt::darkCyan));
    const QByteArray small = encodedPicture(filled(60, 90, Qt::darkCyan));
    struct Case
    {
        QByteArray bytes;
        ImageProcessing processing;
        QSize size;
    };
    const Case cases[] = {
        {wide, {100, 14, 100}, {100, 50}}, {wide, {std::nullopt, std::nullopt, 90}, {400, 200}},
        {small, {100, 14, 100}, {60, 90}}, // never enlarged
    };
    for (const Case &c : cases) {
        const ProcessedImage result = ImageProcessor::processBytes(c.bytes, c.processing);
        const QImage image = QImage::fromData(result.bytes, "JPEG");
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(result.text, ImageProcessor::keyOf(c.bytes, c.processing));
    }
    const ImageProcessing backdrop{100, 14, 100};
    EXPECT_EQ(ImageProcessor::keyOf(wide, backdrop), ImageProcessor::keyOf(wide, backdrop));
    EXPECT_NE(ImageProcessor::keyOf(wide, backdrop), ImageProcessor::keyOf(small, backdrop));
    EXPECT_NE(ImageProcessor::keyOf(wide, backdrop), ImageProcessor::keyOf(wide, {100, 13, 100}));
    EXPECT_NE(ImageProcessor::keyOf(wide, backdrop), ImageProcessor::keyOf(wide, {120, 14, 100}));
    EXPECT_THROW(ImageProcessor::processBytes("not a picture", backdrop), std::runtime_error);
}

TEST(ImageProcessor, ProcessedCoversComeFromTheDiskCacheOnceWorkedOut)
{
    TempDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const ImageProcessor processor(cache);
    const QString cover = dir.write(
        QStringLiteral("cover.png"), encodedPicture(filled(300, 300, QColor(0x30, 0x60, 0x90))));

    const ProcessedImage first = wait(processor.processImage(cover));
    EXPECT_EQ(QImage::fromData(first.bytes).width(), ImageProcessor::kDefaultWidth);
    ASSERT_FALSE(first.file.isEmpty());
    EXPECT_EQ(cachedNames(cache), QStringList{first.text + QStringLiteral(".jpg")});

    // What the cache holds is answered as it is (here: a stand-in picture put there).
    const QByteArray standIn = encodedPicture(filled(7, 7, Qt::red), "JPEG");
    {
        QFile file(first.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(standIn);
    }
    const ProcessedImage second = wait(processor.processImage(cover));
    EXPECT_EQ(second.text, first.text);
    EXPECT_EQ(second.bytes, standIn);

    // A cut-off cache file is worked out again.
    {
        QFile file(first.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(first.bytes.left(20));
    }
    const ProcessedImage third = wait(processor.processImage(cover));
    EXPECT_EQ(QImage::fromData(third.bytes).width(), ImageProcessor::kDefaultWidth);

    // Unreadable files and broken pictures fail.
    const QString broken = dir.write(QStringLiteral("broken.jpg"), "no picture");
    EXPECT_THROW(wait(processor.processImage(broken)), std::runtime_error);
    EXPECT_THROW(wait(processor.processImage(dir.filePath(QStringLiteral("missing.jpg")))),
        std::runtime_error);
}

TEST(ImageProcessor, CacheKeepsTheNewestResultsAndLeavesOtherFilesAlone)
{
    TempDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QDir().mkpath(cache);
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < ImageProcessor::kCacheLimit; ++i) {
        const QString name = QStringLiteral("%1.jpg").arg(i, 32, 16, QLatin1Char('0'));
        QFile file(QDir(cache).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        file.setFileTime(old.addSecs(i), QFileDevice::FileModificationTime);
    }
    dir.write(QStringLiteral("cache/notes.txt"), "the user's own");
    const QString cover
        = dir.write(QStringLiteral("cover.png"), encodedPicture(filled(50, 50, Qt::blue)));

    const ProcessedImage result = wait(ImageProcessor(cache).processImage(cover));
    const QStringList names = cachedNames(cache);
    EXPECT_EQ(names.size(), ImageProcessor::kCacheLimit + 1);
    EXPECT_TRUE(names.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(names.contains(result.text + QStringLiteral(".jpg")));
    // The oldest went.
    EXPECT_FALSE(names.contains(QStringLiteral("%1.jpg").arg(0, 32, 16, QLatin1Char('0'))));
}
