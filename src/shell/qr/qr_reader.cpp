/*
 * Converts a picture to 8-bit gray and lets ZXing search it for a QR code, returning text and
 * correction level or none.
 */
#include "shell/qr/qr_reader.h"

// The reader's texts as UTF-8 (its older wide-text accessors are on their way out).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

std::optional<QrReading> readQrCode(const QImage &image)
{
    if (image.isNull() || image.width() < 21 || image.height() < 21)
        return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The view only borrows the pixels, so gray must outlive the decoding. QImage pads its rows,
    // hence the explicit bytes per line.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
        ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return QrReading{
        QString::fromStdString(result.text()), QString::fromStdString(result.ecLevel())};
}
