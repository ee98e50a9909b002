#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <utility>

struct mpv_handle;

// One libmpv player instance driven from the Qt event loop. libmpv's wakeup callback only
// posts a queued call; that call drains the event queue on this object's thread, so every
// mpv call and every signal happens there. Observed properties are cached and announced.
class MpvEngine : public QObject
{
    Q_OBJECT
public:
    using Options = QList<std::pair<QByteArray, QByteArray>>;

    // Why an entry ended (the subset of mpv's reasons this player tells apart).
    enum class EndReason { eof, stop, quit, error, redirect };

    // Options are set before the player starts; the engine starts idle and paused.
    explicit MpvEngine(const Options &options, QObject *parent = nullptr);
    ~MpvEngine() override;

    bool isValid() const { return m_handle != nullptr; }

    // 0 on success, else the negative mpv error code.
    int setProperty(const char *name, const QString &value);
    int setFlag(const char *name, bool value);
    int setDouble(const char *name, double value);
    std::optional<QString> property(const char *name) const;
    std::optional<qint64> intProperty(const char *name) const;
    int command(const QStringList &args);

    // Read from the engine at once (a change set just now counts).
    bool paused() const;
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double speed() const { return m_speed; }
    double cacheTime() const { return m_cacheTime; }
    bool seekable() const { return m_seekable; }
    double volume() const { return m_volume; }

    static QString errorText(int code);
    // The error of an entry that ended because no audio output could be opened.
    static bool isAudioOutputFailure(const QString &error);

Q_SIGNALS:
    // Each change of the pause state, also one set here and set back before the engine
    // reported it.
    void pausedChanged(bool paused);
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void speedChanged(double rate);
    void cacheTimeChanged(double seconds);
    void playlistPosChanged(qint64 index);
    void eofReachedChanged(bool reached);
    void seekableChanged(bool seekable);
    void volumeChanged(double volume);
    void audioDeviceChanged(const QString &device);
    void audioDevicesChanged(const QString &devices);
    void fileLoaded();
    // Playback starts again after a load or a seek: the position is where it was asked to be.
    void playbackRestarted();
    void endFile(EndReason reason, qint64 entryId, const QString &error);
    void logMessage(const QString &level, const QString &prefix, const QString &text);

private:
    static void wakeup(void *self);
    void drain();
    void handlePropertyChange(quint64 id, int format, void *data);
    // pausedChanged when `paused` differs from the state announced last.
    void announcePaused(bool paused);

    mpv_handle *m_handle = nullptr;
    std::atomic<bool> m_wakeupPending{false};
    bool m_paused = true;
    double m_position = 0;
    double m_duration = 0;
    double m_speed = 1;
    double m_cacheTime = 0;
    bool m_seekable = false;
    double m_volume = 100;
};
