#pragma once

#include "shell/audio_handler.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The system media controls of the Linux desktop: MPRIS 2 on the session bus, fed by the audio
// handler. Besides the two MPRIS interfaces the object carries a Tonvale interface for what
// MPRIS lacks (the starred flag of the current song).
class MprisService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.tonvale";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *rootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char *playerInterface = "org.mpris.MediaPlayer2.Player";
    static constexpr const char *tonvaleInterface = "cn.plovik.tonvale.Player";
    static constexpr double minimumRate = 0.25;
    static constexpr double maximumRate = 4.0;

    // `raise` shows the main window.
    MprisService(AudioHandler &handler, std::function<void()> raise, QObject *parent = nullptr);
    ~MprisService() override;

    // Puts the object and the name on `bus`. A bus that is not connected, or that refuses the
    // object, gives false and one log line; a name another program holds is replaced by this
    // process's instance name.
    bool exportOn(QDBusConnection bus);
    // The bus name in use, empty while not exported.
    QString busName() const { return m_busName; }

    static QDBusObjectPath trackIdOf(const std::optional<MediaItem> &item);
    static QVariantMap metadataOf(const std::optional<MediaItem> &item);
    static QString loopStatusOf(MediaRepeatMode repeat, MediaShuffleMode shuffle);

    // Property values as the bus reads them (Position, read live, is not among them).
    QVariantMap playerProperties() const;
    QVariantMap tonvaleProperties() const;

    AudioHandler &handler() { return m_handler; }
    const AudioHandler &handler() const { return m_handler; }
    void raise();

    // Writes and calls of the bus, routed to the handler.
    void setLoopStatus(const QString &status);
    void setShuffle(bool shuffle);
    void setRate(double rate);
    void next();
    void previous();
    void seekBy(qlonglong offsetUs);
    void setPosition(const QDBusObjectPath &trackId, qlonglong positionUs);

Q_SIGNALS:
    void seeked(qlonglong positionUs);

private:
    void onChanged();
    void sendChanges(const QString &interface, const QVariantMap &before, const QVariantMap &now);

    AudioHandler &m_handler;
    std::function<void()> m_raise;
    std::optional<QDBusConnection> m_bus;
    QString m_busName;
    QVariantMap m_player;
    QVariantMap m_tonvale;
};

class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool Fullscreen READ fullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService *service);

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool fullscreen() const { return false; }
    bool canSetFullscreen() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tonvale"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    // The app's own exit flow ends it; CanQuit says so.
    void Quit() { }

private:
    MprisService *m_service;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisService *service);

    QString playbackStatus() const { return value("PlaybackStatus").toString(); }
    QString loopStatus() const { return value("LoopStatus").toString(); }
    void setLoopStatus(const QString &status) { m_service->setLoopStatus(status); }
    double rate() const { return value("Rate").toDouble(); }
    void setRate(double rate) { m_service->setRate(rate); }
    bool shuffle() const { return value("Shuffle").toBool(); }
    void setShuffle(bool shuffle) { m_service->setShuffle(shuffle); }
    QVariantMap metadata() const { return value("Metadata").toMap(); }
    double volume() const { return value("Volume").toDouble(); }
    void setVolume(double volume) { m_service->handler().setVolume(volume); }
    qlonglong position() const;
    double minimumRate() const { return MprisService::minimumRate; }
    double maximumRate() const { return MprisService::maximumRate; }
    bool canGoNext() const { return value("CanGoNext").toBool(); }
    bool canGoPrevious() const { return value("CanGoPrevious").toBool(); }
    bool canPlay() const { return value("CanPlay").toBool(); }
    bool canPause() const { return value("CanPause").toBool(); }
    bool canSeek() const { return value("CanSeek").toBool(); }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next() { m_service->next(); }
    void Previous() { m_service->previous(); }
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset) { m_service->seekBy(Offset); }
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
    {
        m_service->setPosition(TrackId, Position);
    }
    // No address can be opened: SupportedUriSchemes is empty.
    void OpenUri(const QString &) { }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    QVariant value(const char *name) const
    {
        return m_service->playerProperties().value(QString::fromLatin1(name));
    }
    MprisService *m_service;
};

class TonvalePlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "cn.plovik.tonvale.Player")
    Q_PROPERTY(bool Starred READ starred)
    Q_PROPERTY(QString CurrentLyrics READ currentLyrics)
public:
    explicit TonvalePlayerAdaptor(MprisService *service);

    bool starred() const { return m_service->tonvaleProperties().value("Starred").toBool(); }
    QString currentLyrics() const
    {
        return m_service->tonvaleProperties().value("CurrentLyrics").toString();
    }

public Q_SLOTS:
    // The "starred" action: flips the current song's favourite flag.
    void ToggleStarred();

private:
    MprisService *m_service;
};
