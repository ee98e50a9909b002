#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

// An image turned into JPEG bytes, with a text saying what happened to it.
struct ProcessedImage
{
    QByteArray bytes;
    QString text;
};

// Resize and blur of pictures, done away from the window's thread.
namespace ImageProcessor {
// The picture at `path`, scaled so that its longer side is at most `maxSide` (when given) and
// blurred with a Gaussian of `blurSigma` pixels (when given and above 0), as JPEG bytes.
// Throws std::runtime_error when the file is not a picture.
ProcessedImage process(
    const QString &path, std::optional<float> maxSide, std::optional<float> blurSigma);
QCoro::Task<ProcessedImage> processAsync(
    QString path, std::optional<float> maxSide, std::optional<float> blurSigma);
// A Gaussian blur (three box passes) of an image in place; sigma in pixels.
QImage blurred(const QImage &image, double sigma);
} // namespace ImageProcessor
