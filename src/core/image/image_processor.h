#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

// An image turned into JPEG bytes, with a text saying what happened to it (for the cached
// processing: its key) and the file that holds the bytes when they come from the disk cache.
struct ProcessedImage
{
    QByteArray bytes;
    QString text;
    QString file;
};

// What one processing does to a picture: scale it to a width (the aspect ratio kept; never
// enlarged), blur it with a Gaussian of a radius, encode it as JPEG of a quality.
struct ImageProcessing
{
    std::optional<int> width;
    std::optional<int> blurRadius;
    int quality = 100;
    bool operator==(const ImageProcessing &) const = default;
};

// Decoding, scaling and blurring of pictures, away from the window's thread. An instance is a
// processor with a disk cache: the results of `processImage` are kept in its folder under their
// key (the MD5 of the picture's bytes and the processing), so the same cover is worked on once.
class ImageProcessor
{
public:
    // What a cover becomes when no processing is given: the blurred backdrop the now-playing
    // views fade between.
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultBlurRadius = 14;
    // The cache keeps at most this many results; the oldest go first.
    static constexpr int kCacheLimit = 300;

    explicit ImageProcessor(QString cacheFolder);
    // The cache folder of the app ("tn_caches/images" in the user's cache location).
    static QString defaultCacheFolder();
    const QString &cacheFolder() const { return m_cacheFolder; }

    // The picture in the file at `path`, processed (width and radius default to the backdrop's
    // when not given) and cached. Throws std::runtime_error when the file cannot be read or is
    // no picture.
    QCoro::Task<ProcessedImage> processImage(QString path, std::optional<int> width = std::nullopt,
        std::optional<int> blurRadius = std::nullopt) const;
    // The same for a picture's bytes.
    QCoro::Task<ProcessedImage> processImageBytes(
        QByteArray bytes, ImageProcessing processing) const;
    // Off the window's thread without the cache; the text is the key.
    static QCoro::Task<ProcessedImage> processBytesAsync(
        QByteArray bytes, ImageProcessing processing);

    // The key of a processing of these bytes: the MD5 hex digest of the bytes followed by the
    // processing's parameters.
    static QString keyOf(const QByteArray &bytes, const ImageProcessing &processing);
    // Does the work on the caller's thread; the text is the key. Throws std::runtime_error when
    // the bytes are no picture.
    static ProcessedImage processBytes(const QByteArray &bytes, const ImageProcessing &processing);
    // A Gaussian blur of `radius` pixels: a kernel of 2 × radius + 1 taps with a standard
    // deviation of 2/3 × radius, normalised to sum 1, applied along rows and then columns with
    // the edge pixels repeated. Radius 0 (or an empty image) gives the image unchanged.
    static QImage gaussianBlur(const QImage &image, int radius);
    // The kernel of `gaussianBlur`.
    static std::vector<float> gaussianKernel(int radius);

    // The picture at `path`, scaled so that its longer side is at most `maxSide` (when given)
    // and blurred with a Gaussian of `blurSigma` pixels (when given and above 0), as JPEG bytes.
    // Throws std::runtime_error when the file is not a picture.
    static ProcessedImage process(
        const QString &path, std::optional<float> maxSide, std::optional<float> blurSigma);
    static QCoro::Task<ProcessedImage> processAsync(
        QString path, std::optional<float> maxSide, std::optional<float> blurSigma);
    // A Gaussian blur (three box passes) of an image; sigma in pixels. Cheaper than
    // `gaussianBlur` for the large sigmas of custom backgrounds.
    static QImage blurred(const QImage &image, double sigma);

private:
    static ProcessedImage processCached(
        const QString &folder, const QByteArray &bytes, const ImageProcessing &processing);

    QString m_cacheFolder;
};
