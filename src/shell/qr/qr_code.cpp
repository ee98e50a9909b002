/*
 * Encodes text into a matrix of dark and light modules and paints it with the app icon in the
 * centre, into an image or as a Quick item. Both ways share one drawing routine. The item encodes
 * only when its text or level changes and keeps the matrix, so a repaint does no encoding.
 */
#include "shell/qr/qr_code.h"

#include <QPainter>
#include <QSvgRenderer>

#include <qrencode.h>

namespace {

constexpr int kQuietModules = 2;
constexpr double kIconShare = 0.2;
const QString kIcon = QStringLiteral(":/Tonvale/Shell/assets/icons/app_icon.svg");

void drawCode(QPainter &p, const QrMatrix &m, const QRectF &area)
{
    p.fillRect(area, Qt::white);
    // An empty matrix, as a failed encoding gives, leaves a plain white area.
    if (m.size == 0)
        return;
    // Whole pixels per module: fractional modules leave seams that readers take for light ones.
    const int unit
        = std::max(1, int(std::min(area.width(), area.height())) / (m.size + 2 * kQuietModules));
    // With 25 modules in an area of 200 by 200 the unit is 200 / 29 = 6, so the code is 150 wide
    // and starts 25 from each edge; the remainder of the division widens the margin.
    const int codeSide = unit * m.size;
    const QPoint origin(int(area.left() + (area.width() - codeSide) / 2),
        int(area.top() + (area.height() - codeSide) / 2));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < m.size; ++y) {
        for (int x = 0; x < m.size; ++x) {
            if (m.at(x, y))
                p.fillRect(
                    QRect(origin.x() + x * unit, origin.y() + y * unit, unit, unit), Qt::black);
        }
    }
    // Brings back the antialiasing both callers set, so the icon is drawn smooth.
    p.restore();
    const double iconSide = codeSide * kIconShare;
    const QRectF icon(origin.x() + (codeSide - iconSide) / 2,
        origin.y() + (codeSide - iconSide) / 2, iconSide, iconSide);
    QSvgRenderer renderer(kIcon);
    if (renderer.isValid())
        renderer.render(&p, icon);
}

} // namespace

// Level M at least, not L: the icon in the centre hides about 4 % of the modules, more than a
// level-L code of a short address can lose and still be read.
QrMatrix encodeQr(const QString &text, QrErrorCorrection level)
{
    QrMatrix matrix;
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the data.
    QRcode *code = QRcode_encodeData(int(data.size()),
        reinterpret_cast<const unsigned char *>(data.constData()), 0,
        level == QrErrorCorrection::high ? QR_ECLEVEL_H : QR_ECLEVEL_M);
    // Null comes back for empty or too long data; the matrix then keeps no modules.
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.modules.resize(std::size_t(code->width) * std::size_t(code->width));
    // Only the lowest bit tells dark from light; the others carry the library's notes on the
    // module's function.
    for (std::size_t i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return matrix;
}

QImage qrCodeImage(const QString &text, int side, QrErrorCorrection level)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawCode(p, encodeQr(text, level), QRectF(0, 0, side, side));
    return image;
}

QrCodeView::QrCodeView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void QrCodeView::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = encodeQr(text, m_level);
    Q_EMIT textChanged();
    update();
}

void QrCodeView::setHighErrorCorrection(bool on)
{
    const QrErrorCorrection level = on ? QrErrorCorrection::high : QrErrorCorrection::medium;
    if (level == m_level)
        return;
    m_level = level;
    m_matrix = encodeQr(m_text, m_level);
    Q_EMIT textChanged();
    update();
}

void QrCodeView::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawCode(*painter, m_matrix, QRectF(0, 0, width(), height()));
}
