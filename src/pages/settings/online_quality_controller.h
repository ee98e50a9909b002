#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The streaming quality on Wi-Fi, the DLNA compatible mode and the transcode format; each
// choice is stored in the transform settings and saved at once. The formats offered follow
// the current server's kind.
class OnlineQualityController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {quality, label, selected}
    Q_PROPERTY(QVariantList qualities READ qualities NOTIFY changed)
    Q_PROPERTY(
        bool dlnaCompatibleMode READ dlnaCompatibleMode WRITE setDlnaCompatibleMode NOTIFY changed)
    // {format: position, label, description, selected}
    Q_PROPERTY(QVariantList formats READ formats NOTIFY changed)

public:
    explicit OnlineQualityController(QObject *parent = nullptr);

    QVariantList qualities() const;
    bool dlnaCompatibleMode() const;
    void setDlnaCompatibleMode(bool on);
    QVariantList formats() const;

    Q_INVOKABLE void chooseQuality(int quality);
    Q_INVOKABLE void chooseFormat(int format);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
};
