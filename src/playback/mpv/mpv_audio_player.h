#pragma once

#include "playback/audio_player.h"
#include "playback/mpv/mpv_engine.h"
#include "playback/native_library.h"
#include "playback/proxy/proxy_http_server.h"
#include "playback/stream_source.h"
#include "service/model/enums.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StopTimer;

// The back end of this computer: plays the queue through libmpv, keeping the engine's
// playlist at [current, next] so the advance between two songs is gapless.
class MpvAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    struct Options
    {
        // Engine options on top of the fixed ones (tests put ao=null here).
        MpvEngine::Options engineOptions;
        // The local volume 0..1 a fade-in returns to; unset, the volume state's (0 while
        // muted).
        std::function<double()> localVolume;
        // The first wait before a retry; each further one doubles it.
        std::chrono::milliseconds retryDelay{500};
        // Between the end of a served song and its notices (embedded lyrics, cached).
        std::chrono::milliseconds songCachedDelay{1000};
        // The stream URL of an item; unset, the one its music service builds.
        StreamUrlFunction streamUrl;
        // The sleep timer that may stop playback at the end of a song; none never does.
        StopTimer *stopTimer = nullptr;
    };

    static constexpr int kMaxRetries = 3;
    static constexpr std::chrono::milliseconds kFadeMax{350};
    static constexpr std::chrono::milliseconds kFadeDelay{100};
    // The longest a fade-in waits for the song's first audio.
    static constexpr std::chrono::milliseconds kRestartWaitMax{3000};

    MpvAudioPlayer(AudioQueueManager *queueManager, bool allowPlayWithOtherApps,
        bool volumeFadeInOut, Options options, QObject *parent = nullptr);
    ~MpvAudioPlayer() override;

    QCoro::Task<void> init() override;
    QCoro::Task<void> play(bool restart = false) override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> toggle() override;
    QCoro::Task<void> seek(std::chrono::milliseconds position) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> setSpeed(double rate) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> fade(bool gradual = false) override;
    QCoro::Task<void> applyReplayGain(
        bool enable, bool preferAlbumGain, double preAmplification) override;
    QCoro::Task<void> setProperty(QString name, QString value) override;
    QCoro::Task<QList<OutputDevice>> devices() override;
    QList<OutputDevice> knownDevices() const override;
    QCoro::Task<bool> selectDevice(OutputDevice device) override;
    QCoro::Task<void> stopForSwitch() override;

    bool isPlaying() const override;
    // None until the song is loaded and a seek asked for has landed (a restored position is
    // not taken for the 0 the engine reads before).
    std::optional<std::chrono::milliseconds> position() const override;
    std::optional<std::chrono::milliseconds> duration() const override;
    double speed() const override;

    MpvEngine *engine() { return &m_engine; }
    // Moves the engine's output to the audio device of that id (see PlaybackInfoNotifier).
    void setAudioDevice(const QString &name);
    // The ids of the items in the engine playlist, in order.
    QStringList engineItemIds() const;

    // The wait between two fade steps: a fade takes at most 350 ms and never runs past the
    // end of the track.
    static std::chrono::milliseconds fadeTick(qint64 remainingMs, double target);
    // mpv's "ao" list for a stored driver choice.
    static QString outputDrivers(MpvAudioOutDriver driver);
    // A log text with every URL in it masked.
    static QString redactedText(const QString &text);
    // redactedText, with the proxy's token masked too.
    QString maskedText(const QString &text) const;
    // An engine error that says the address could not be reached at all.
    static bool isConnectionFailure(const QString &text);
    // The audio filter of a file whose replay gain mpv does not apply: it reads a gain tag
    // without its peak tag as no gain at all. Empty when the gain is off, or mpv's own applies.
    static QString gainFilter(const std::optional<NativeLibrary::FileReplayGain> &tags, bool enable,
        bool preferAlbumGain);

    // The streaming proxy songs play through while they are saved (started on first use).
    ProxyHttpServer *proxy() { return &m_proxy; }
    // The proxy finished serving a song: a moment later its embedded lyric (if any) goes out
    // as a LyricsUpdateEvent, then a SongCachedEvent.
    void onSongCached(const QString &songId, const QString &cacheFile);

Q_SIGNALS:
    // Every engine volume the player sets (0..1), in order.
    void volumeSet(double volume);

private:
    struct Entry
    {
        AudioInfo item;
        QString url;
        qint64 engineId = -1;
        // The file's replay gain tags (a local file's only), and the filter it was given.
        std::optional<NativeLibrary::FileReplayGain> gainTags;
        QString gainFilter;
    };
    QCoro::Task<std::optional<NativeLibrary::FileReplayGain>> gainTagsFor(AudioInfo item);
    // Appends (or, first, replaces the playlist with) an entry, with its gain filter.
    void loadEntry(const AudioInfo &item, const QString &url,
        std::optional<NativeLibrary::FileReplayGain> tags, bool replace);
    // The queued entry gets the filter of the replay gain settings now; the playing one keeps
    // its own until it ends (mpv 0.35 takes a file's own "af" set while it plays, yet does not
    // apply it, and a changed global one would hold for the files after it).
    void applyGainFilters();

    QCoro::Task<void> buildPlaylist();
    QCoro::Task<QString> mediaFor(AudioInfo item);
    StreamUrlFunction streamUrlFunction() const;
    QCoro::Task<void> fadeIn(double target, std::chrono::milliseconds tick);
    QCoro::Task<void> fadeOutGradually();
    // Fades in to the local volume from the song's first audio on (starting the engine at
    // volume 0 first when asked).
    QCoro::Task<void> fadeInWhenAudible(bool startEngine);
    void cancelFade();
    void seekNow(std::chrono::milliseconds position);
    void applyVolume(double volume);
    // The volume a play or a fade-in ends at: the local volume, none while muted.
    double targetVolume() const;
    qint64 remainingMs() const;
    qint64 enginePos() const;

    void onPosition(double seconds);
    void onCacheTime(double seconds);
    void onEndFile(MpvEngine::EndReason reason, qint64 entryId, const QString &error);
    void onEofReached(bool reached);
    void completeAtEof();
    void onCompleted(bool finished);
    void onError(const QString &text, const QString &url);
    void onCurrentItem(const std::optional<AudioInfo> &item);
    void onQueue();
    void start(QCoro::Task<void> task);

    Options m_options;
    // Declared before the engine, so the engine stops reading before the proxy goes.
    ProxyHttpServer m_proxy;
    MpvEngine m_engine;
    std::vector<Entry> m_entries;
    std::optional<std::chrono::milliseconds> m_pendingSeek;
    bool m_fileLoaded = false;
    bool m_seekInFlight = false;
    // The engine reported the current song's audio (after its load or the last seek).
    bool m_audioStarted = false;
    // A play asked for while the song loads: the engine starts once it is loaded.
    bool m_unpauseOnLoad = false;
    std::chrono::milliseconds m_lastPosition{0};
    std::optional<std::chrono::milliseconds> m_filteredPosition;
    std::optional<QString> m_lastSyncedId;
    quint64 m_fadeGeneration = 0;
    bool m_fadeRunning = false;
    // The last volume set on the engine (it starts at full volume).
    double m_volume = 1.0;
    bool m_playRequested = false;
    bool m_rebuildRequested = false;
    int m_failures = 0;
    bool m_completedAtEof = false;
    bool m_gainEnabled = false;
    bool m_preferAlbumGain = false;
    bool m_eofReached = false; // the engine's last "eof-reached"
};
