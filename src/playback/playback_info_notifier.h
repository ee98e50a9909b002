#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One audio output of the media engine: its id ("pulse/alsa_output...", "auto") and the name
// to show.
struct AudioDeviceInfo
{
    QString name;
    QString description;
    bool operator==(const AudioDeviceInfo &) const = default;
};

// The app-wide record of what the local media engine offers: its audio outputs and the one in
// use. The local player keeps it current; the developer page lists it.
class PlaybackInfoNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<AudioDeviceInfo> &audioDevices() const { return m_devices; }
    QString audioDevice() const { return m_device; }
    void setAudioDevices(QList<AudioDeviceInfo> devices);
    void setAudioDevice(const QString &name);

    // mpv's "audio-device-list" in its JSON form; an answer of another shape is no device.
    static QList<AudioDeviceInfo> parseDeviceList(const QString &json);

    static PlaybackInfoNotifier *&currentSlot();

Q_SIGNALS:
    void changed();

private:
    QList<AudioDeviceInfo> m_devices;
    QString m_device;
};
