#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct HostInfo;

class AppSettings;

// The streaming quality of one address of one server: "Default" follows the general setting,
// a quality overrides it for that address. Saved with the server configurations at once.
class HostQualityController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY changed)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool followsDefault READ followsDefault NOTIFY changed)
    // {quality, label, selected}
    Q_PROPERTY(QVariantList qualities READ qualities NOTIFY changed)

public:
    explicit HostQualityController(QObject *parent = nullptr);

    QString serverId() const { return m_serverId; }
    void setServerId(const QString &id);
    QString host() const { return m_host; }
    void setHost(const QString &host);
    bool found() const { return address() != nullptr; }
    bool followsDefault() const;
    QVariantList qualities() const;

    // -1: "Default". Ignored when the address is no longer configured.
    Q_INVOKABLE void choose(int quality);

Q_SIGNALS:
    void changed();

private:
    HostInfo *address() const;

    AppSettings &m_settings;
    QString m_serverId;
    QString m_host;
};
