#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The volume page: the fade in and out of the local player, and replay gain (on or off, album
// or track gain, the preamplifier). Each change saves its whole group at once; the replay-gain
// ones are applied to the current player (a renderer gets none).
class VolumeSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fadeInOut READ fadeInOut WRITE setFadeInOut NOTIFY changed)
    Q_PROPERTY(bool replayGain READ replayGain WRITE setReplayGain NOTIFY changed)
    Q_PROPERTY(bool preferAlbumGain READ preferAlbumGain WRITE setPreferAlbumGain NOTIFY changed)
    // In decibels, -15..15.
    Q_PROPERTY(double preAmplification READ preAmplification NOTIFY changed)
    // The value with one decimal and " dB".
    Q_PROPERTY(QString preAmplificationText READ preAmplificationText NOTIFY changed)

public:
    static constexpr double kPreampMin = -15.0;
    static constexpr double kPreampMax = 15.0;

    explicit VolumeSettingsController(QObject *parent = nullptr);

    bool fadeInOut() const;
    void setFadeInOut(bool on);
    bool replayGain() const;
    void setReplayGain(bool on);
    bool preferAlbumGain() const;
    void setPreferAlbumGain(bool on);
    double preAmplification() const;
    QString preAmplificationText() const;

    // "Prefer Track Replay Gain": the opposite of album gain.
    Q_INVOKABLE void setPreferTrackGain(bool on);
    // The handle moves: the value follows, nothing is saved yet.
    Q_INVOKABLE void dragPreAmplification(double decibels);
    // The drag ends: save and apply.
    Q_INVOKABLE void finishPreAmplification();
    Q_INVOKABLE void resetPreAmplification();

    // Hands the three replay-gain values to the current player; a renderer gets nothing.
    static QCoro::Task<void> applyReplayGain();

Q_SIGNALS:
    void changed();

private:
    void saveAndApply();

private:
    AppSettings &m_settings;
};
