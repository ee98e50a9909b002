#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The decoded result of the first QR code found in a picture.
struct QrReading
{
    QString text;
    QString errorCorrection; // "L", "M", "Q" or "H" (as the reader reports it)
};

// Reads the first QR code in `image` (a screenshot, a photo, a saved picture); none when the
// picture holds none or cannot be read.
std::optional<QrReading> readQrCode(const QImage &image);
