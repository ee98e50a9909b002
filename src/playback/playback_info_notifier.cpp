/*
 * Records the media engine's audio outputs and the one in use, and emits `changed` only when a
 * setter brings a different value, so repeated reports cause no repaint.
 */
#include "playback/playback_info_notifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void PlaybackInfoNotifier::setAudioDevices(QList<AudioDeviceInfo> devices)
{
    if (devices == m_devices)
        return;
    m_devices = std::move(devices);
    Q_EMIT changed();
}

void PlaybackInfoNotifier::setAudioDevice(const QString &name)
{
    if (name == m_device)
        return;
    m_device = name;
    Q_EMIT changed();
}

QList<AudioDeviceInfo> PlaybackInfoNotifier::parseDeviceList(const QString &json)
{
    QList<AudioDeviceInfo> devices;
    // Text that is not JSON gives a null document, and an object has no array; either way the loop
    // runs zero times and the list is empty.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    for (const QJsonValue &entry : doc.array()) {
        const QString name = entry.toObject().value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        const QString description
            = entry.toObject().value(QStringLiteral("description")).toString();
        // An output without a description is shown by its name.
        devices << AudioDeviceInfo{name, description.isEmpty() ? name : description};
    }
    return devices;
}

PlaybackInfoNotifier *&PlaybackInfoNotifier::currentSlot()
{
    static PlaybackInfoNotifier *slot = nullptr;
    return slot;
}
