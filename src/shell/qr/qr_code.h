#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// How much of a code may be lost and still be read: about 15 % (M) or 30 % (H).
enum class QrErrorCorrection { medium, high };

// The modules of a QR code, row by row; empty when the text cannot be encoded (too long).
struct QrMatrix
{
    int size = 0;
    std::vector<bool> modules;
    bool at(int x, int y) const { return modules[std::size_t(y) * std::size_t(size) + x]; }
};
QrMatrix encodeQr(const QString &text, QrErrorCorrection level = QrErrorCorrection::medium);

// The code drawn black on white with a quiet zone, `side` pixels square, the app icon in its
// centre at a fifth of the code's size.
QImage qrCodeImage(
    const QString &text, int side, QrErrorCorrection level = QrErrorCorrection::medium);

// The QR code of a text as a QML item.
class QrCodeView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)
    // Level H instead of M, for a code that must survive a camera's glare and blur too.
    Q_PROPERTY(bool highErrorCorrection READ highErrorCorrection WRITE setHighErrorCorrection NOTIFY
            textChanged)

public:
    explicit QrCodeView(QQuickItem *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool valid() const { return m_matrix.size > 0; }
    bool highErrorCorrection() const { return m_level == QrErrorCorrection::high; }
    void setHighErrorCorrection(bool on);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QrErrorCorrection m_level = QrErrorCorrection::medium;
    QrMatrix m_matrix;
};
