#include "playback/mpv/mpv_audio_player.h"
#include "playback/stop_timer.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/async/signal_resume.h"
#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "core/log/app_logger.h"
#include "core/redact.h"
#include "core/util/current_instance.h"
#include "playback/audio_queue_manager.h"
#include "playback/audio_session.h"
#include "playback/embedded_lyrics_notice.h"
#include "playback/global_blocs.h"
#include "playback/playback_info_notifier.h"
#include "playback/stream_source.h"
#include "playback/volume_bloc.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

const QString kTag = QStringLiteral("MpvAudioPlayer");

std::chrono::milliseconds fromSeconds(double seconds)
{
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

QString seconds(std::chrono::milliseconds position)
{
    return QString::number(position.count() / 1000.0, 'f', 3);
}

// mpv's disk cache: a folder of its own in the app's cache folder; without one (or when it
// cannot be made) the cache stays in memory.
MpvEngine::Options diskCacheOptions()
{
    if (const CustomCacheManager *caches = CurrentInstance<CustomCacheManager>::find()) {
        const QString dir = QDir(caches->cachesDirectory()).filePath(QStringLiteral("mpv"));
        if (QDir().mkpath(dir))
            return {{"cache-on-disk", "yes"}, {"cache-dir", QFile::encodeName(dir)}};
    }
    return {{"cache-on-disk", "no"}};
}

MpvEngine::Options engineOptions(const MpvEngine::Options &extra)
{
    MpvEngine::Options options{
        {"title", "Tonvale"},
        {"audio-client-name", "Tonvale"},
        {"vo", "null"},
        {"video", "no"},
        {"audio-display", "no"},
        {"terminal", "no"},
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"keep-open", "yes"},
        {"network-timeout", "5"},
        {"cache", "yes"},
        // The next entry's stream is opened while the current one still plays: a slow first
        // byte then costs no gap at the seam.
        {"prefetch-playlist", "yes"},
        {"demuxer-max-bytes", "33554432"},
        {"demuxer-max-back-bytes", "33554432"},
        {"demuxer-lavf-o",
            "protocol_whitelist=[file,http,https,tcp,tls,crypto,hls,applehttp,udp,rtp,data,"
            "httpproxy]"},
    };
    // The stored driver from the start on: the song restored at start opens the output too.
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    options.append({"ao",
        MpvAudioPlayer::outputDrivers(
            settings ? settings->player.mpvAudioOutDriver : MpvAudioOutDriver::auto_)
            .toUtf8()});
    options << diskCacheOptions();
    options << extra; // later settings win
    return options;
}

} // namespace

MpvAudioPlayer::MpvAudioPlayer(AudioQueueManager *queueManager, bool allowPlayWithOtherApps,
    bool volumeFadeInOut, Options options, QObject *parent)
    : AudioPlayer(queueManager, allowPlayWithOtherApps, volumeFadeInOut, parent)
    , m_options(std::move(options))
    , m_engine(engineOptions(m_options.engineOptions))
{
    if (!m_engine.isValid())
        logError(kTag, QStringLiteral("mpv 初始化失败"));
    const HttpClientHolder *http = CurrentInstance<HttpClientHolder>::find();
    if (http && !http->userAgent().isEmpty())
        m_engine.setProperty("user-agent", http->userAgent());

    connect(&m_engine, &MpvEngine::pausedChanged, this, [this](bool paused) {
        Q_EMIT playingChanged(!paused);
        if (paused)
            completeAtEof();
    });
    connect(&m_engine, &MpvEngine::speedChanged, this, &AudioPlayer::speedChanged);
    connect(&m_engine, &MpvEngine::durationChanged, this,
        [this](double s) { Q_EMIT durationChanged(fromSeconds(s)); });
    connect(&m_engine, &MpvEngine::positionChanged, this, &MpvAudioPlayer::onPosition);
    connect(&m_engine, &MpvEngine::cacheTimeChanged, this, &MpvAudioPlayer::onCacheTime);
    connect(&m_engine, &MpvEngine::endFile, this, &MpvAudioPlayer::onEndFile);
    connect(&m_engine, &MpvEngine::eofReachedChanged, this, &MpvAudioPlayer::onEofReached);
    connect(&m_engine, &MpvEngine::fileLoaded, this, [this] {
        m_fileLoaded = true;
        if (std::exchange(m_unpauseOnLoad, false))
            m_engine.setFlag("pause", false);
    });
    connect(&m_engine, &MpvEngine::playbackRestarted, this, [this] {
        m_seekInFlight = false;
        m_audioStarted = true;
    });
    // The retry count starts again once a song really plays: a file that loads and then fails
    // (no audio output, say) would otherwise be retried for ever.
    connect(&m_engine, &MpvEngine::positionChanged, this, [this](double seconds) {
        if (seconds > 0)
            m_failures = 0;
    });
    connect(&m_engine, &MpvEngine::logMessage, this,
        [this](const QString &level, const QString &prefix, const QString &text) {
            logDebug(kTag, QStringLiteral("[%1] %2: %3").arg(level, prefix, maskedText(text)));
        });
    // The app-wide record of the outputs follows the engine (looked up at each change).
    connect(&m_engine, &MpvEngine::audioDevicesChanged, this, [](const QString &devices) {
        logDebug(kTag, QStringLiteral("可用音频设备：") + devices);
        if (PlaybackInfoNotifier *info = CurrentInstance<PlaybackInfoNotifier>::find())
            info->setAudioDevices(PlaybackInfoNotifier::parseDeviceList(devices));
    });
    connect(&m_engine, &MpvEngine::audioDeviceChanged, this, [](const QString &device) {
        logDebug(kTag, QStringLiteral("当前音频设备：") + device);
        if (PlaybackInfoNotifier *info = CurrentInstance<PlaybackInfoNotifier>::find())
            info->setAudioDevice(device);
    });
    connect(
        queueManager, &AudioQueueManager::currentItemChanged, this, &MpvAudioPlayer::onCurrentItem);
    connect(queueManager, &AudioQueueManager::queueChanged, this, &MpvAudioPlayer::onQueue);
}

MpvAudioPlayer::~MpvAudioPlayer() = default;

void MpvAudioPlayer::start(QCoro::Task<void> task)
{
    // Runs on by itself; the coroutine frame goes when it ends.
    Q_UNUSED(task);
}

QString MpvAudioPlayer::outputDrivers(MpvAudioOutDriver driver)
{
    // A driver of this platform comes first; the trailing comma keeps mpv's fallback to any
    // other, so a missing sound server gives another output rather than silence. Another
    // platform's driver (a choice brought along from elsewhere) lets mpv pick among this one's.
    switch (driver) {
    case MpvAudioOutDriver::pipewire:
        return QStringLiteral("pipewire,");
    case MpvAudioOutDriver::pulse:
        return QStringLiteral("pulse,");
    case MpvAudioOutDriver::alsa:
        return QStringLiteral("alsa,");
    default:
        return QStringLiteral("pipewire,pulse,alsa,");
    }
}

QString MpvAudioPlayer::redactedText(const QString &text)
{
    static const QRegularExpression url(QStringLiteral(R"([a-zA-Z][a-zA-Z0-9+.-]*://[^\s'"]+)"));
    QString result;
    qsizetype last = 0;
    for (auto it = url.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        result += redactUrl(m.captured());
        last = m.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

QString MpvAudioPlayer::maskedText(const QString &text) const
{
    // The proxy's token is what lets a client in: it stays out of the log like a password.
    QString masked = redactedText(text);
    masked.replace(QString::fromLatin1(m_proxy.token()), QStringLiteral("***"));
    return masked;
}

bool MpvAudioPlayer::isConnectionFailure(const QString &text)
{
    return text.endsWith(QStringLiteral("Connection refused"))
        || text.contains(QStringLiteral("Failed to open http"));
}

QString MpvAudioPlayer::gainFilter(
    const std::optional<NativeLibrary::FileReplayGain> &tags, bool enable, bool preferAlbumGain)
{
    if (!enable || !tags)
        return {};
    // mpv's choice: the album's pair when asked for and there, else the track's, else the
    // album's.
    const bool album = (preferAlbumGain && tags->albumGain) || !tags->trackGain;
    const std::optional<double> gain = album ? tags->albumGain : tags->trackGain;
    const std::optional<double> peak = album ? tags->albumPeak : tags->trackPeak;
    if (!gain || peak)
        return {}; // no gain, or a whole pair that mpv applies itself
    // Without a peak nothing says how far the song may be raised: as mpv takes an unknown
    // peak for full scale (its clipping guard then never raises a song), only a lowering
    // applies. The pre-amplification is mpv's own, applied on top.
    const double db = std::min(*gain, 0.0);
    if (db == 0)
        return {};
    return QStringLiteral("lavfi=[volume=%1dB]").arg(QString::number(db, 'f', 2));
}

QCoro::Task<std::optional<NativeLibrary::FileReplayGain>> MpvAudioPlayer::gainTagsFor(
    AudioInfo item)
{
    if (item.directUrl || !NativeLibrary::isInitialized())
        co_return std::nullopt;
    const QString file = audioCacheFilePath(item);
    if (!QFileInfo(file).isFile())
        co_return std::nullopt; // streamed: mpv reads the stream's tags
    QString failure;
    try {
        co_return co_await NativeLibrary::readReplayGain(file);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    logDebug(kTag, QStringLiteral("读取回放增益失败：") + failure);
    co_return std::nullopt;
}

void MpvAudioPlayer::loadEntry(const AudioInfo &item, const QString &url,
    std::optional<NativeLibrary::FileReplayGain> tags, bool replace)
{
    const QString filter = gainFilter(tags, m_gainEnabled, m_preferAlbumGain);
    QStringList command{QStringLiteral("loadfile"), url,
        replace ? QStringLiteral("replace") : QStringLiteral("append")};
    // A file's own options: they hold for that file only. An engine that takes them in
    // another place (mpv 0.38 puts an index first) still gets the file.
    if (!filter.isEmpty())
        command << QStringLiteral("af=") + filter;
    if (m_engine.command(command) < 0 && !filter.isEmpty()) {
        logWarning(kTag, QStringLiteral("回放增益滤镜未被接受：") + filter);
        command.removeLast();
        m_engine.command(command);
    }
    const qint64 index = static_cast<qint64>(replace ? 0 : m_entries.size());
    m_entries.push_back({item, url,
        m_engine.intProperty(QStringLiteral("playlist/%1/id").arg(index).toUtf8().constData())
            .value_or(-1),
        tags, filter});
    logDebug(kTag, QStringLiteral("添加媒体：") + maskedText(url));
}

void MpvAudioPlayer::applyGainFilters()
{
    if (m_entries.size() < 2 || enginePos() == static_cast<qint64>(m_entries.size()) - 1)
        return;
    const Entry queued = m_entries.back();
    if (gainFilter(queued.gainTags, m_gainEnabled, m_preferAlbumGain) == queued.gainFilter)
        return;
    // A queued entry takes its options as it starts: it is queued again with the new ones.
    m_engine.command({QStringLiteral("playlist-remove"), QString::number(m_entries.size() - 1)});
    m_entries.pop_back();
    loadEntry(queued.item, queued.url, queued.gainTags, false);
}

void MpvAudioPlayer::onSongCached(const QString &songId, const QString &cacheFile)
{
    start([](QPointer<MpvAudioPlayer> self, QString id, QString file,
              std::chrono::milliseconds delay) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(delay);
        if (!self)
            co_return;
        if (QFileInfo(file).isFile()) {
            co_await postEmbeddedLyrics(id, file, kTag);
            if (!self)
                co_return;
        }
        appEventBus().fire(SongCachedEvent{id});
    }(QPointer<MpvAudioPlayer>(this), songId, cacheFile, m_options.songCachedDelay));
}

std::chrono::milliseconds MpvAudioPlayer::fadeTick(qint64 remainingMs, double target)
{
    if (target <= 0)
        return 0ms;
    const qint64 span = std::clamp<qint64>(remainingMs, 0, kFadeMax.count());
    return std::chrono::milliseconds(static_cast<qint64>(span / (target * 100)));
}

double MpvAudioPlayer::targetVolume() const
{
    if (m_options.localVolume)
        return m_options.localVolume();
    if (VolumeBloc *bloc = volumeBloc()) {
        const VolumeFields &volume = volumeFields(bloc->state());
        return volume.muted ? 0.0 : volume.localVolume;
    }
    return 1.0;
}

qint64 MpvAudioPlayer::enginePos() const
{
    return m_engine.intProperty("playlist-pos").value_or(-1);
}

qint64 MpvAudioPlayer::remainingMs() const
{
    return std::max<qint64>(0, fromSeconds(m_engine.duration() - m_engine.position()).count());
}

bool MpvAudioPlayer::isPlaying() const
{
    return !m_engine.paused();
}

double MpvAudioPlayer::speed() const
{
    return m_engine.speed();
}

std::optional<std::chrono::milliseconds> MpvAudioPlayer::position() const
{
    if (!m_fileLoaded || m_pendingSeek || m_seekInFlight)
        return std::nullopt;
    return std::max(fromSeconds(m_engine.position()), 0ms);
}

std::optional<std::chrono::milliseconds> MpvAudioPlayer::duration() const
{
    return fromSeconds(m_engine.duration());
}

QStringList MpvAudioPlayer::engineItemIds() const
{
    QStringList ids;
    for (const Entry &entry : m_entries)
        ids << entry.item.id;
    return ids;
}

QCoro::Task<void> MpvAudioPlayer::init()
{
    configureAudioSession(*this, allowPlayWithOtherApps());
    const std::optional<PlayQueue> &queue = queueManager()->queue();
    if (!queue)
        co_return;
    QPointer<MpvAudioPlayer> self(this);
    co_await buildPlaylist();
    if (!self)
        co_return;
    const std::optional<PlayQueue> &after = queueManager()->queue();
    if (after && after->position != 0 && !after->items.isEmpty()) {
        logDebug(kTag, QStringLiteral("恢复播放进度: ") + QString::number(after->position));
        co_await seek(std::chrono::milliseconds(after->position));
    }
}

StreamUrlFunction MpvAudioPlayer::streamUrlFunction() const
{
    return m_options.streamUrl ? m_options.streamUrl : StreamUrlFunction(audioStreamUrl);
}

QCoro::Task<QString> MpvAudioPlayer::mediaFor(AudioInfo item)
{
    if (item.directUrl)
        co_return *item.directUrl;
    if (AppSettings::instance().transform.saveWhenStreaming) {
        // Through the proxy, which keeps what it streams in the song cache. A song already
        // cached needs no address; one whose address cannot be built gets the empty one, and
        // its failure to open goes the way of every playback error.
        QPointer<MpvAudioPlayer> self(this);
        const QString cacheFile = audioCacheFilePath(item);
        std::optional<QString> upstream;
        if (!QFileInfo(cacheFile).isFile()) {
            const StreamUrlFunction streamUrl = streamUrlFunction();
            QString failure;
            try {
                upstream = co_await streamUrl(item);
            } catch (...) {
                failure = errorText(std::current_exception());
            }
            if (!failure.isEmpty())
                logWarning(kTag, QStringLiteral("获取播放地址失败：") + maskedText(failure));
        }
        if (!self)
            co_return QString();
        const QString id = item.id;
        auto source = ProxyStreamSource::create(upstream.value_or(QString()), id, cacheFile,
            [self](const QString &songId, const QString &file) {
                if (self)
                    self->onSongCached(songId, file);
            });
        co_return m_proxy.registerStarted(std::move(source)).toString();
    }
    const QString file = audioCacheFilePath(item);
    if (QFileInfo(file).isFile())
        co_return QUrl::fromLocalFile(file).toString();
    const StreamUrlFunction streamUrl = streamUrlFunction();
    const std::optional<QString> url = co_await streamUrl(item);
    co_return url.value_or(QString());
}

QCoro::Task<void> MpvAudioPlayer::buildPlaylist()
{
    const std::optional<PlayQueue> &queue = queueManager()->queue();
    const std::optional<AudioInfo> current = queue ? queue->currentItem() : std::nullopt;
    if (!current)
        co_return;
    QList<AudioInfo> wanted{*current};
    if (const std::optional<AudioInfo> next = queue->nextItem(); next && next->id != current->id)
        wanted << *next;
    m_lastSyncedId = current->id;

    const qint64 engineIndex = enginePos();
    qint64 found = -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].item.id == current->id)
            found = static_cast<qint64>(i);
    std::optional<std::chrono::milliseconds> resumeAt;
    if (found >= 0 && found == engineIndex)
        resumeAt = fromSeconds(m_engine.position());

    QPointer<MpvAudioPlayer> self(this);
    if (found < 0 || m_rebuildRequested) {
        logDebug(kTag, QStringLiteral("替换播放列表"));
        const bool startPlaying
            = (m_playRequested || m_rebuildRequested) && requestAudioFocus(true);
        if (startPlaying)
            co_await fade(false);
        QStringList urls;
        QList<std::optional<NativeLibrary::FileReplayGain>> tags;
        for (const AudioInfo &item : wanted) {
            urls << co_await mediaFor(item);
            if (!self)
                co_return;
            tags << co_await gainTagsFor(item);
            if (!self)
                co_return;
        }
        m_entries.clear();
        m_fileLoaded = false;
        m_seekInFlight = false;
        m_audioStarted = false;
        m_eofReached = false; // of the entry replaced now
        // The engine stays paused until the new song is loaded: unpaused before, it would
        // play on the previous one for a moment.
        m_engine.setFlag("pause", true);
        m_unpauseOnLoad = startPlaying;
        for (qsizetype i = 0; i < wanted.size(); ++i)
            loadEntry(wanted[i], urls[i], tags[i], i == 0);
    } else {
        QStringList wantedIds;
        for (const AudioInfo &item : wanted)
            wantedIds << item.id;
        if (wantedIds == engineItemIds()) {
            logWarning(kTag, QStringLiteral("播放列表未变更"));
            co_return;
        }
        logDebug(kTag, QStringLiteral("更新播放列表"));
        if (found != engineIndex) {
            m_audioStarted = false;
            m_eofReached = false;
            m_engine.command({QStringLiteral("playlist-play-index"), QString::number(found)});
        }
        const qint64 last = static_cast<qint64>(m_entries.size()) - 1;
        if (found < last) {
            // "playlist-move a b" puts entry a before b; past the end means last.
            m_engine.command({QStringLiteral("playlist-move"), QString::number(found),
                QString::number(last + 1)});
            Entry moved = m_entries[found];
            m_entries.erase(m_entries.begin() + found);
            m_entries.push_back(moved);
        }
        while (m_entries.size() > 1) {
            m_engine.command({QStringLiteral("playlist-remove"), QStringLiteral("0")});
            m_entries.erase(m_entries.begin());
        }
        if (wanted.size() == 2) {
            const QString url = co_await mediaFor(wanted[1]);
            if (!self)
                co_return;
            std::optional<NativeLibrary::FileReplayGain> tags = co_await gainTagsFor(wanted[1]);
            if (!self)
                co_return;
            loadEntry(wanted[1], url, std::move(tags), false);
        }
    }

    if (m_rebuildRequested) {
        m_rebuildRequested = false;
        if (resumeAt)
            seekNow(*resumeAt);
        if (volumeFadeInOut())
            co_await fadeInWhenAudible(false);
    }
}

QCoro::Task<void> MpvAudioPlayer::play(bool restart)
{
    m_pendingSeek.reset();
    const std::optional<PlayQueue> &queue = queueManager()->queue();
    const std::optional<AudioInfo> current = queue ? queue->currentItem() : std::nullopt;
    if (!current) {
        m_lastSyncedId.reset();
        co_return;
    }
    QPointer<MpvAudioPlayer> self(this);
    if (current->id != m_lastSyncedId) {
        // The engine went on to this song by itself (a gapless advance): the seam is already
        // heard, so only the entry after it is queued and the volume is left alone.
        const qint64 index = enginePos();
        const bool advancedByEngine = isPlaying() && !restart && index >= 0
            && index < static_cast<qint64>(m_entries.size())
            && m_entries[index].item.id == current->id;
        m_playRequested = true;
        logInfo(kTag, QStringLiteral("同步播放列表"));
        co_await buildPlaylist();
        if (!self || advancedByEngine)
            co_return;
    } else if (restart) {
        logInfo(kTag, QStringLiteral("重新开始播放"));
        seekNow(0ms);
    } else if (isPlaying()) {
        if (!m_playRequested) {
            // A pause still fading out is called off: the song goes on at its volume.
            m_playRequested = true;
            cancelFade();
            applyVolume(targetVolume());
        }
        co_return;
    }
    m_playRequested = true;
    if (volumeFadeInOut()) {
        co_await fadeInWhenAudible(true);
        if (!self)
            co_return;
    } else if (!isPlaying()) {
        // The volume state holds also without fades: a muted song starts silent.
        applyVolume(targetVolume());
        logInfo(kTag, QStringLiteral("开始播放"));
        if (!m_unpauseOnLoad)
            m_engine.setFlag("pause", false);
    }
    if (const std::optional<AudioInfo> now = queueManager()->currentItem())
        m_lastSyncedId = now->id;
}

QCoro::Task<void> MpvAudioPlayer::fadeInWhenAudible(bool startEngine)
{
    QPointer<MpvAudioPlayer> self(this);
    cancelFade();
    const quint64 generation = m_fadeGeneration;
    if (startEngine) {
        applyVolume(0);
        if (!isPlaying() && !m_unpauseOnLoad) {
            logInfo(kTag, QStringLiteral("开始播放"));
            m_engine.setFlag("pause", false);
        }
    }
    // The fade starts with the song's first audio, however long the load takes; a load that
    // never gets there (it failed) fades in after a while rather than staying silent.
    if (!m_audioStarted) {
        const FirstSignalWithin audible(&m_engine, &MpvEngine::playbackRestarted, kRestartWaitMax);
        co_await audible;
        if (!self)
            co_return;
    }
    if (m_fadeGeneration != generation)
        co_return; // a volume, a pause or another play came in meanwhile
    const double target = targetVolume();
    // The ramp runs on by itself: the play is done once the song is heard, and whoever waits
    // for it (the loading mark, a second request) does not wait for the ramp's 350 ms. A later
    // volume, pause or play stops it at its next step.
    runDetached(this, fadeIn(target, fadeTick(remainingMs(), target)));
}

QCoro::Task<void> MpvAudioPlayer::pause()
{
    logInfo(kTag, QStringLiteral("暂停播放"));
    m_pendingSeek.reset();
    m_playRequested = false;
    m_unpauseOnLoad = false;
    QPointer<MpvAudioPlayer> self(this);
    co_await fadeOutGradually();
    // A play that came in meanwhile wins.
    if (self && !m_playRequested)
        m_engine.setFlag("pause", true);
}

QCoro::Task<void> MpvAudioPlayer::stop()
{
    logInfo(kTag, QStringLiteral("停止播放"));
    m_playRequested = false;
    m_unpauseOnLoad = false;
    m_engine.setFlag("pause", true);
    co_return;
}

QCoro::Task<void> MpvAudioPlayer::toggle()
{
    const std::optional<PlayQueue> &queue = queueManager()->queue();
    if (!queue || queue->items.isEmpty())
        co_return;
    if (isPlaying())
        co_await pause();
    else
        co_await play(false);
}

QCoro::Task<void> MpvAudioPlayer::setSpeed(double rate)
{
    logInfo(kTag, QStringLiteral("设置播放速度：") + QString::number(rate));
    m_engine.setDouble("speed", rate);
    co_return;
}

QCoro::Task<void> MpvAudioPlayer::seek(std::chrono::milliseconds target)
{
    // A source with a seek index (a file, a ranged HTTP body) seeks at once; a plain stream
    // waits until its buffer reaches the target, which never lies past the end.
    if (m_engine.duration() > 0)
        target = std::min(target, fromSeconds(m_engine.duration()));
    target = std::max(target, 0ms);
    const bool seekable = m_engine.seekable() || target <= fromSeconds(m_engine.cacheTime());
    logInfo(kTag,
        QStringLiteral("跳转播放位置：%1, seekable: %2")
            .arg(seconds(target), seekable ? QStringLiteral("true") : QStringLiteral("false")));
    if (seekable) {
        m_pendingSeek.reset();
        seekNow(target);
    } else {
        m_pendingSeek = target;
    }
    co_return;
}

void MpvAudioPlayer::seekNow(std::chrono::milliseconds position)
{
    if (m_engine.command(
            {QStringLiteral("seek"), seconds(position), QStringLiteral("absolute+exact")})
        >= 0) {
        m_seekInFlight = true;
        m_audioStarted = false;
    }
}

void MpvAudioPlayer::onCacheTime(double cached)
{
    if (m_pendingSeek && fromSeconds(cached) >= *m_pendingSeek) {
        const std::chrono::milliseconds target = *m_pendingSeek;
        logDebug(kTag, QStringLiteral("恢复播放位置：") + seconds(target));
        m_pendingSeek.reset();
        seekNow(target);
    }
}

void MpvAudioPlayer::applyVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    m_volume = volume;
    m_engine.setDouble("volume", volume * 100);
    Q_EMIT volumeSet(volume);
}

QCoro::Task<void> MpvAudioPlayer::setVolume(double volume)
{
    // A volume asked for wins over a fade still running.
    cancelFade();
    applyVolume(volume);
    co_return;
}

void MpvAudioPlayer::cancelFade()
{
    ++m_fadeGeneration;
}

QCoro::Task<void> MpvAudioPlayer::fade(bool gradual)
{
    if (!volumeFadeInOut())
        co_return;
    if (gradual && isPlaying())
        co_await fadeOutGradually();
    else
        applyVolume(0);
}

QCoro::Task<void> MpvAudioPlayer::fadeOutGradually()
{
    if (!volumeFadeInOut() || !isPlaying())
        co_return;
    QPointer<MpvAudioPlayer> self(this);
    cancelFade();
    const quint64 asked = m_fadeGeneration;
    co_await QCoro::sleepFor(kFadeDelay);
    if (!self || m_fadeGeneration != asked)
        co_return; // a volume, a play or another fade came in meanwhile
    // From where the volume stands: a muted song is not made audible by its fade-out.
    const double from = m_volume;
    const std::chrono::milliseconds tick = fadeTick(remainingMs(), from);
    const quint64 generation = ++m_fadeGeneration;
    for (int step = static_cast<int>(std::lround(from * 100)); step >= 0; --step) {
        if (!self || m_fadeGeneration != generation)
            co_return;
        applyVolume(step / 100.0);
        co_await QCoro::sleepFor(tick);
    }
}

QCoro::Task<void> MpvAudioPlayer::fadeIn(double target, std::chrono::milliseconds tick)
{
    QPointer<MpvAudioPlayer> self(this);
    const quint64 generation = ++m_fadeGeneration;
    const int last = static_cast<int>(std::lround(std::clamp(target, 0.0, 1.0) * 100));
    for (int step = 1; step <= last; ++step) {
        if (!self || m_fadeGeneration != generation)
            co_return;
        applyVolume(step / 100.0);
        co_await QCoro::sleepFor(tick);
    }
}

QCoro::Task<void> MpvAudioPlayer::applyReplayGain(
    bool enable, bool preferAlbumGain, double preAmplification)
{
    const QString mode = !enable ? QStringLiteral("no")
        : preferAlbumGain        ? QStringLiteral("album")
                                 : QStringLiteral("track");
    m_engine.setProperty("replaygain", mode);
    m_engine.setProperty("replaygain-preamp", QString::number(preAmplification, 'f', 2));
    m_gainEnabled = enable;
    m_preferAlbumGain = preferAlbumGain;
    applyGainFilters();
    co_return;
}

QCoro::Task<void> MpvAudioPlayer::setProperty(QString name, QString value)
{
    const int result = m_engine.setProperty(name.toUtf8().constData(), value);
    if (result < 0)
        logWarning(kTag,
            QStringLiteral("设置属性失败：%1=%2, %3")
                .arg(name, value, MpvEngine::errorText(result)));
    co_return;
}

void MpvAudioPlayer::setAudioDevice(const QString &name)
{
    const int result = m_engine.setProperty("audio-device", name);
    if (result < 0)
        logWarning(kTag, QStringLiteral("切换音频设备失败：") + MpvEngine::errorText(result));
}

QCoro::Task<QList<OutputDevice>> MpvAudioPlayer::devices()
{
    co_return knownDevices();
}

QList<OutputDevice> MpvAudioPlayer::knownDevices() const
{
    return localOutputDevices();
}

QCoro::Task<bool> MpvAudioPlayer::selectDevice(OutputDevice)
{
    logInfo(kTag, QStringLiteral("连接到本机"));
    co_return true;
}

QCoro::Task<void> MpvAudioPlayer::stopForSwitch()
{
    co_await pause();
}

void MpvAudioPlayer::onPosition(double value)
{
    const std::chrono::milliseconds now = fromSeconds(value);
    // Just after a gapless advance the engine counts the previous song's audio still buffered
    // as before the start of this one: such positions are not published.
    if (now < 0ms) {
        m_lastPosition = now;
        return;
    }
    const std::optional<std::chrono::milliseconds> marker = std::exchange(m_filteredPosition, {});
    if (isPlaying() && now < m_lastPosition && m_lastPosition - now < 1000ms && !marker) {
        m_filteredPosition = now;
        logWarning(kTag, QStringLiteral("过滤噪音事件：") + seconds(now));
    }
    if (!m_filteredPosition) {
        Q_EMIT positionChanged(DurationStateEvent{
            now, fromSeconds(m_engine.cacheTime()), fromSeconds(m_engine.duration())});
    }
    m_lastPosition = now;
}

void MpvAudioPlayer::onEndFile(MpvEngine::EndReason reason, qint64 entryId, const QString &error)
{
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
        [entryId](const Entry &e) { return e.engineId == entryId; });
    if (entry == m_entries.end())
        return; // an entry already replaced or removed
    if (reason == MpvEngine::EndReason::eof) {
        onCompleted(true);
    } else if (reason == MpvEngine::EndReason::error) {
        const QString url = entry->url;
        const std::optional<AudioInfo> item = queueManager()->currentItem();
        const bool current = item && item->id == entry->item.id;
        if (current)
            onError(error, url);
        else
            logError(kTag,
                QStringLiteral("预加载失败：") + maskedText(error) + QStringLiteral(", ")
                    + maskedText(url));
    }
}

void MpvAudioPlayer::onEofReached(bool reached)
{
    m_eofReached = reached;
    if (!reached)
        m_completedAtEof = false;
    completeAtEof();
}

void MpvAudioPlayer::completeAtEof()
{
    // The last entry stays open at its end: that is its completion, once the engine has also
    // played the audio still buffered and paused there by itself. It reads the end of the
    // file earlier than that: the seek back to the start at the queue's end would cut the
    // song's last moments, and would play it again from its start while the pause after it
    // faded out, long enough for a short song to reach its end (and complete) again, and for
    // that pause to land on the next queue.
    if (m_eofReached && !m_completedAtEof && m_engine.paused()) {
        m_completedAtEof = true;
        onCompleted(true);
    }
}

void MpvAudioPlayer::onCompleted(bool finished)
{
    const std::optional<AudioInfo> current = queueManager()->currentItem();
    if (current && !current->directUrl) {
        Q_EMIT trackCompleted(PlaybackReport{current->serverId, current->itemId,
            fromSeconds(m_engine.position()), fromSeconds(m_engine.duration()), finished});
    }
    // A sleep timer that ran out during the song stops here, whichever way the track ended.
    if (StopTimer *timer = m_options.stopTimer; timer && timer->pendingStopAfterSong()) {
        timer->stopNow();
        return;
    }
    if (!finished || (current && current->directUrl))
        return;
    logDebug(kTag, QStringLiteral("播放完成，当前歌曲：") + (current ? current->title : QString()));
    m_pendingSeek.reset();
    start([](QPointer<MpvAudioPlayer> self, std::optional<QString> endedId) -> QCoro::Task<void> {
        const bool more = co_await self->queueManager()->next(false, true);
        if (!self)
            co_return;
        if (!more) {
            logWarning(kTag, QStringLiteral("队列播放完毕，停止播放"));
            self->m_playRequested = false;
            self->m_engine.setFlag("pause", true);
            co_return;
        }
        // The last engine entry stays open at its end, paused: the next song has to be
        // started here (the same song again starts over).
        const std::optional<AudioInfo> now = self->queueManager()->currentItem();
        if (now && endedId && now->id == *endedId && self->m_entries.size() == 1) {
            self->seekNow(0ms);
            self->m_engine.setFlag("pause", false);
        } else if (now && !self->isPlaying() && self->m_playRequested) {
            co_await self->play(false);
        }
    }(QPointer<MpvAudioPlayer>(this), current ? std::optional(current->id) : std::nullopt));
}

void MpvAudioPlayer::onError(const QString &text, const QString &url)
{
    const bool playing = isPlaying() || m_playRequested;
    logError(kTag,
        QStringLiteral("播放异常：playing: %1, %2, %3")
            .arg(playing ? QStringLiteral("true") : QStringLiteral("false"), maskedText(text),
                maskedText(url)));
    // A proxy that stopped answering is started again, on a new port; the rebuild below
    // registers the songs under it.
    const QUrl failed(url);
    const bool viaProxy = failed.path().startsWith(
        QLatin1Char('/') + QString::fromLatin1(m_proxy.token()) + QLatin1Char('/'));
    if (AppSettings::instance().transform.saveWhenStreaming && playing && viaProxy
        && (isConnectionFailure(text) || !m_proxy.isStarted()
            || failed.port() != int(m_proxy.port()))) {
        logError(QStringLiteral("ProxyPlayer"), QStringLiteral("代理服务异常，重启代理服务"));
        m_proxy.stop();
        m_proxy.start();
    }
    // The engine would go on to the next entry: the queue decides what plays, not mpv.
    m_engine.command({QStringLiteral("stop")});
    m_entries.clear();
    m_eofReached = false;
    m_fileLoaded = false;
    m_seekInFlight = false;
    m_unpauseOnLoad = false;
    if (!playing) {
        // The engine holds nothing now: the next play loads the song again instead of
        // unpausing an empty engine.
        m_lastSyncedId.reset();
        // A song loaded paused (the one restored at start) opens the output too: without
        // one, the user is told now, not only after the retries of the first play.
        if (MpvEngine::isAudioOutputFailure(text)) {
            const QString message = QCoreApplication::translate(
                "MpvAudioPlayer", "No audio output device could be opened");
            logError(kTag, message);
            Q_EMIT noticeRaised(message);
        }
        return;
    }
    if (m_failures >= kMaxRetries) {
        m_failures = 0;
        m_playRequested = false;
        m_lastSyncedId.reset();
        m_engine.setFlag("pause", true);
        // Without a sound device no song plays: that is said rather than blamed on the song.
        const QString message = MpvEngine::isAudioOutputFailure(text)
            ? QCoreApplication::translate(
                "MpvAudioPlayer", "Playback stopped: no audio output device could be opened")
            : QCoreApplication::translate(
                "MpvAudioPlayer", "Playback stopped: the song could not be opened");
        logError(kTag, message);
        Q_EMIT noticeRaised(message);
        return;
    }
    const std::chrono::milliseconds delay = m_options.retryDelay * (1 << m_failures);
    ++m_failures;
    logError(kTag, QStringLiteral("播放异常，即将重试..."));
    start([](QPointer<MpvAudioPlayer> self, std::chrono::milliseconds wait) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(wait);
        if (!self || !self->m_playRequested)
            co_return;
        self->m_rebuildRequested = true;
        self->m_pendingSeek.reset();
        co_await self->buildPlaylist();
    }(QPointer<MpvAudioPlayer>(this), delay));
}

void MpvAudioPlayer::onCurrentItem(const std::optional<AudioInfo> &item)
{
    if ((isPlaying() || m_unpauseOnLoad) && item && item->id != m_lastSyncedId) {
        logDebug(kTag, QStringLiteral("切换歌曲，自动播放：") + item->title);
        start(play(false));
    }
}

void MpvAudioPlayer::onQueue()
{
    const std::optional<PlayQueue> &queue = queueManager()->queue();
    if (queue && queue->playMode == PlayMode::one) {
        logDebug(kTag, QStringLiteral("设置单曲循环模式"));
        m_engine.setProperty("loop-file", QStringLiteral("inf"));
    } else {
        m_engine.setProperty("loop-file", QStringLiteral("no"));
    }
    if (!queue || queue->items.isEmpty())
        start(pause());
}
