#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

// The bytes of a small PNG picture that carries `tag` in a text chunk, so that pictures of
// different tags differ: what a cover server answers.
inline QByteArray pictureBytes(const QString &tag)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setText(QStringLiteral("tag"), tag);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
