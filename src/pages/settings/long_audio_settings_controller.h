#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The long-audio page: from how many minutes on a track counts as long audio, whether such
// tracks are left out of the queue, whether their speed and progress are remembered, and how
// far the rewind control jumps back. Each control saves its whole group at once.
class LongAudioSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int minDuration READ minDuration NOTIFY changed)
    Q_PROPERTY(bool excludeLongAudio READ excludeLongAudio WRITE setExcludeLongAudio NOTIFY changed)
    Q_PROPERTY(bool rememberSpeed READ rememberSpeed WRITE setRememberSpeed NOTIFY changed)
    Q_PROPERTY(bool saveProgress READ saveProgress WRITE setSaveProgress NOTIFY changed)
    Q_PROPERTY(int rewindSeconds READ rewindSeconds NOTIFY changed)

public:
    // The duration field takes at most this many digits (9999 minutes).
    static constexpr int kMaxDigits = 4;
    static constexpr int kMinDuration = 3;

    explicit LongAudioSettingsController(QObject *parent = nullptr);

    int minDuration() const;
    bool excludeLongAudio() const;
    void setExcludeLongAudio(bool on);
    bool rememberSpeed() const;
    void setRememberSpeed(bool on);
    bool saveProgress() const;
    void setSaveProgress(bool on);
    int rewindSeconds() const;

    // Every change of the duration field's text: empty changes nothing; 1 to 4 digits of at
    // least 3 are stored, a smaller number shows a notice; anything else (more digits, other
    // characters) is no duration and changes nothing.
    Q_INVOKABLE void durationEdited(const QString &text);
    // 10 or 15; other values change nothing.
    Q_INVOKABLE void chooseRewindSeconds(int seconds);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
};
