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
    if (m.size == 0)
        return;
    const double unit = std::min(area.width(), area.height()) / (m.size + 2 * kQuietModules);
    const QPointF origin(area.left() + (area.width() - unit * m.size) / 2,
        area.top() + (area.height() - unit * m.size) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < m.size; ++y) {
        for (int x = 0; x < m.size; ++x) {
            if (m.at(x, y))
                p.drawRect(QRectF(origin.x() + x * unit, origin.y() + y * unit, unit, unit));
        }
    }
    const double codeSide = unit * m.size;
    const double iconSide = codeSide * kIconShare;
    const QRectF icon(origin.x() + (codeSide - iconSide) / 2, origin.y() + (codeSide - iconSide) / 2,
        iconSide, iconSide);
    QSvgRenderer renderer(kIcon);
    if (renderer.isValid()) {
        p.setBrush(Qt::white);
        p.drawRect(icon.adjusted(-unit / 2, -unit / 2, unit / 2, unit / 2));
        renderer.render(&p, icon);
    }
}

} // namespace

QrMatrix encodeQr(const QString &text)
{
    QrMatrix matrix;
    const QByteArray data = text.toUtf8();
    QRcode *code = QRcode_encodeData(
        int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.modules.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return matrix;
}

QImage qrCodeImage(const QString &text, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawCode(p, encodeQr(text), QRectF(0, 0, side, side));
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
    m_matrix = encodeQr(text);
    Q_EMIT textChanged();
    update();
}

void QrCodeView::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawCode(*painter, m_matrix, QRectF(0, 0, width(), height()));
}
