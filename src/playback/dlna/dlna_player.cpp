/*
 * Sends commands to a network renderer and builds the player's state from its loose reports.
 * play() loads the queue's current item when needed, sets the volume and starts it; subscription
 * events and the state poll then meet in onState(), which updates m_state and starts the progress
 * reads. updateProgress() keeps believable positions in m_kept and feeds a stopped state back to
 * onState() at a track's end, which may start the next song. A renderer found by devices() has to
 * be chosen with selectDevice() before commands can work. Coroutines here hold a QPointer to
 * notice that the player was destroyed during a wait.
 */
#include "playback/dlna/dlna_player.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/redact.h"
#include "playback/audio_queue_manager.h"
#include "playback/audio_session.h"
#include "playback/global_blocs.h"
#include "playback/stop_timer.h"
#include "playback/volume_bloc.h"
#include "store/cache/resolve_cover.h"

#include <QElapsedTimer>
#include <QPointer>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
const QString kTag = QStringLiteral("DlnaPlayer");

QString stateName(RsPlaybackState state)
{
    switch (state) {
    case RsPlaybackState::paused:
        return QStringLiteral("paused");
    case RsPlaybackState::playing:
        return QStringLiteral("playing");
    case RsPlaybackState::stopped:
        return QStringLiteral("stopped");
    case RsPlaybackState::transitioning:
        return QStringLiteral("transitioning");
    }
    return QString();
}

// Transitioning counts as playing, so a renderer between two states keeps its progress reads, and
// toggle() pauses it instead of starting it again.
bool isPlayingState(RsPlaybackState state)
{
    return state == RsPlaybackState::playing || state == RsPlaybackState::transitioning;
}

std::chrono::milliseconds fromSeconds(std::uint64_t seconds)
{
    return std::chrono::milliseconds(static_cast<qint64>(seconds) * 1000);
}

// The fraction is cut, not rounded: 1999 ms gives 1. Renderer positions come in whole seconds, so
// kept values are compared in the same unit.
qint64 wholeSeconds(std::chrono::milliseconds value)
{
    return value.count() / 1000;
}

// Runs a step nobody waits for; a failure ends only that step.
void detach(QCoro::Task<void> task, QString what)
{
    // The task and label are passed as parameters because a coroutine keeps its parameters in its
    // own frame. Captures would live in the temporary lambda, which is gone before a suspended run
    // resumes.
    runDetached(nullptr, [](QCoro::Task<void> running, QString label) -> QCoro::Task<void> {
        try {
            co_await running;
        } catch (...) {
            logError(kTag, label + errorText(std::current_exception()));
        }
    }(std::move(task), std::move(what)));
}
} // namespace

DlnaPlayer::DlnaPlayer(AudioQueueManager *queueManager, std::unique_ptr<DlnaControl> control,
    Options options, QObject *parent)
    : AudioPlayer(queueManager, false, true, parent)
    , m_control(std::move(control))
    , m_options(std::move(options))
{
    const TimerFactory &timers = m_options.timers;
    m_renewTimer = timers();
    m_pollTimer = timers();
    m_readTimer = timers();
    m_resetTimer = timers();
    m_seekTimer = timers();
    m_stopPauseTimer = timers();
    if (queueManager)
        connect(
            queueManager, &AudioQueueManager::currentItemChanged, this, &DlnaPlayer::onItemChanged);
}

DlnaPlayer::~DlnaPlayer() = default;

QCoro::Task<void> DlnaPlayer::init()
{
    co_return; // everything is set up at construction
}

std::optional<DlnaRenderer> DlnaPlayer::selectedRenderer() const
{
    if (!m_selectedKey)
        return std::nullopt;
    // Looked up by key each time, because a successful search replaces m_renderers. A selected
    // renderer that is absent from the newest results counts as none.
    for (const auto &[key, renderer] : m_renderers) {
        if (key == *m_selectedKey)
            return renderer;
    }
    return std::nullopt;
}

DlnaRenderer DlnaPlayer::requireRenderer() const
{
    if (const auto renderer = selectedRenderer())
        return *renderer;
    // A command without a renderer is refused where it is given, and said in the log, since
    // some callers do not wait for the outcome.
    logError(kTag, QStringLiteral("没有选中的 DLNA 设备"));
    throw std::runtime_error("no DLNA renderer is selected");
}

double DlnaPlayer::dlnaVolume() const
{
    if (m_options.dlnaVolume)
        return m_options.dlnaVolume();
    if (VolumeBloc *bloc = volumeBloc()) {
        // A muted renderer stays silent when the next song is loaded.
        const VolumeFields &volume = volumeFields(bloc->state());
        return volume.muted ? 0.0 : volume.dlnaVolume;
    }
    // Half volume is the last resort, when neither the option nor a volume state is there.
    return 0.5;
}

// Tries the item's own cover address, then the configured function, then the cover cache. Only a
// failure of the cache is swallowed here; one from the configured function reaches play().
QCoro::Task<std::optional<QString>> DlnaPlayer::coverUrlOf(AudioInfo item)
{
    std::optional<QString> address;
    if (item.artwork.coverUrl)
        co_return item.artwork.coverUrl->toString();
    if (m_options.coverUrl) {
        address = co_await m_options.coverUrl(item);
        co_return address;
    }
    CoverResult cover;
    try {
        cover = co_await resolveCover(forQueueItem(item));
    } catch (...) {
        // a renderer plays without a cover
    }
    co_return cover.first;
}

void DlnaPlayer::onItemChanged(const std::optional<AudioInfo> &item)
{
    // The queue also publishes the current item again after a mere refresh. Comparing with the id
    // loaded last keeps such a repeat from restarting the song, and a player that is not playing
    // stays quiet until play() is called.
    if (!item || (m_lastLoadedId && item->id == *m_lastLoadedId) || !isPlaying())
        return;
    logDebug(kTag, QStringLiteral("手动切换歌曲，自动播放"));
    detach(play(), QStringLiteral("播放失败："));
}

QCoro::Task<void> DlnaPlayer::play(bool restart)
{
    // What lives across a wait is declared here, at the top: g++ 12 mishandles the locals of
    // inner blocks of a coroutine.
    Q_UNUSED(restart);
    const std::optional<AudioInfo> item
        = queueManager() ? queueManager()->currentItem() : std::nullopt;
    if (!item)
        co_return;
    // Throws before the timers are stopped, so a refused play leaves the polling as it was.
    const DlnaRenderer renderer = requireRenderer();
    QPointer<DlnaPlayer> self(this);
    std::optional<DlnaMediaInfo> loaded;
    std::optional<QString> url;
    std::optional<QString> cover;
    const StreamUrlFunction streamUrl
        = m_options.streamUrl ? m_options.streamUrl : StreamUrlFunction(audioStreamUrl);
    // Polling and reading rest while the media may be exchanged. startPoll() below brings the poll
    // back, and onState() restarts the reads once the renderer plays.
    m_pollTimer->stop();
    m_readTimer->stop();

    loaded = co_await m_control->mediaInfo(renderer);
    if (!self)
        co_return;
    // A renderer that reports no media id is taken to hold what this player loaded last. With song
    // A paused and A still current, nothing is loaded and playback resumes; with B current, or
    // after a stop, the media is loaded anew.
    const std::optional<QString> loadedId = loaded && loaded->id ? loaded->id : m_lastLoadedId;
    const bool load = loadedId != item->id || m_state == RsPlaybackState::stopped;
    if (load) {
        // Set before the next waits, so a refresh of the same item that arrives during them does
        // not make onItemChanged() start a second play. Clearing the known duration keeps
        // onState() from seeing an end of track until a reading supplies a length again.
        m_lastLoadedId = item->id;
        m_knownDuration.reset();
        url = co_await streamUrl(*item);
        if (!self)
            co_return;
        cover = co_await coverUrlOf(*item);
        if (!self)
            co_return;
        logDebug(kTag, QStringLiteral("stream Url ") + redactUrl(url.value_or(QString())));
        // Raised before the load is sent, because a renderer may report stopped while it swaps
        // media. onState() does not advance the queue while this is set and clears it at the first
        // state other than stopped.
        m_justLoaded = true;
        const DlnaMediaInfo media{item->id, url.value_or(QString()), item->title,
            item->artists.isEmpty() ? std::nullopt : std::optional<QString>(item->artists),
            item->album, cover, RsMediaType::audio};
        co_await m_control->loadMedia(renderer, media);
        if (!self)
            co_return;
    }
    co_await m_control->setVolume(renderer, static_cast<float>(dlnaVolume()));
    if (!self)
        co_return;
    co_await m_control->play(renderer);
    if (!self)
        co_return;
    startPoll();
    // The new track's first readings start below the old kept position.
    m_resetTimer->startOnce(kPollInterval, [this] {
        // Example: two songs of 200 s each, with 150 s kept from the first. A reading of 3 s is
        // behind and the length has not changed, so updateProgress() would drop it until the kept
        // position is back at zero.
        m_kept.progress = 0ms;
        m_kept.buffered = 0ms;
    });
    // play() does not set m_state itself; this first poll fetches it at once instead of after a
    // full interval.
    detach(pollState(), QStringLiteral("读取 DLNA 状态失败："));
    if (!ensureAudioSession())
        logWarning(kTag, QStringLiteral("获取音频焦点失败"));
}

void DlnaPlayer::startPoll()
{
    m_pollTimer->startOnce(kPollInterval, [this] {
        // The timer fires once, so it is armed again before the poll starts. A slow or failing
        // poll therefore cannot break the chain.
        startPoll();
        detach(pollState(), QStringLiteral("读取 DLNA 状态失败："));
    });
}

QCoro::Task<void> DlnaPlayer::pause()
{
    // Set before the renderer is asked, so isPlaying() is false at once. A missing renderer or a
    // refused command is logged and not thrown, and a later poll or event may correct the state.
    m_state = RsPlaybackState::paused;
    try {
        co_await m_control->pause(requireRenderer());
    } catch (...) {
        logError(kTag, QStringLiteral("暂停播放失败：") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> DlnaPlayer::toggle()
{
    if (isPlaying())
        co_await pause();
    else
        co_await play();
}

QCoro::Task<void> DlnaPlayer::seek(std::chrono::milliseconds position)
{
    const std::chrono::milliseconds target = std::max(position, 0ms);
    // The renderer gets whole seconds: a target of 2750 ms is sent as 2, while the kept position
    // later takes the full value.
    co_await m_control->seek(requireRenderer(), wholeSeconds(target));
    // Needed for seeking backwards. From 150 s to 30 s, a reading of 31 s looks stale while 150 is
    // kept; once 30 is kept, it is accepted.
    m_seekTimer->startOnce(
        std::chrono::milliseconds(1000), [this, target] { m_kept.progress = target; });
}

QCoro::Task<void> DlnaPlayer::stop()
{
    // The media is not unloaded, and m_state becomes paused rather than stopped, so a following
    // play can resume the same song.
    co_await pause();
}

QCoro::Task<void> DlnaPlayer::setSpeed(double rate)
{
    Q_UNUSED(rate);
    co_return;
}

QCoro::Task<void> DlnaPlayer::setVolume(double volume)
{
    co_await m_control->setVolume(requireRenderer(), static_cast<float>(volume));
}

QCoro::Task<void> DlnaPlayer::fade(bool gradual)
{
    Q_UNUSED(gradual);
    // A renderer stays audible unless its own volume goes down (muting); the next play sets
    // the volume again.
    const std::optional<DlnaRenderer> renderer = selectedRenderer();
    // Having no renderer is no error here, unlike in setVolume(), which throws.
    if (renderer)
        co_await m_control->setVolume(*renderer, 0.0f);
}

QCoro::Task<void> DlnaPlayer::applyReplayGain(bool, bool, double)
{
    co_return;
}

QCoro::Task<void> DlnaPlayer::setProperty(QString, QString)
{
    co_return;
}

QCoro::Task<QList<OutputDevice>> DlnaPlayer::devices()
{
    QPointer<DlnaPlayer> self(this);
    std::optional<QList<QPair<QString, DlnaRenderer>>> found;
    QString failure;
    // A call during a running search does not start another; it answers with the renderers known
    // so far.
    if (m_searching)
        co_return devicesFromRenderers();
    m_searching = true;
    try {
        found = co_await m_control->search(kSearchSeconds);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return QList<OutputDevice>();
    // Only a successful search replaces the list, even with an empty one. After a failure the
    // earlier renderers stay selectable.
    if (found)
        m_renderers = std::move(*found);
    else
        logError(kTag, QStringLiteral("搜索 DLNA 设备失败，请检查是否赋予权限：") + failure);
    m_searching = false;
    co_return devicesFromRenderers();
}

QList<OutputDevice> DlnaPlayer::knownDevices() const
{
    return devicesFromRenderers();
}

QList<OutputDevice> DlnaPlayer::devicesFromRenderers() const
{
    QList<OutputDevice> devices;
    for (const auto &[key, renderer] : m_renderers) {
        QString name = key;
        try {
            // The text itself is not used. If reading it throws, the name is not asked for and the
            // key stays as the label.
            m_control->rendererText(renderer);
            name = m_control->rendererName(renderer);
        } catch (const std::exception &) {
            // a renderer without a readable name is listed by its key
        }
        devices.append(OutputDevice{PlayerType::dlna,
            m_selectedKey && key == *m_selectedKey ? ConnectingState::connected
                                                   : ConnectingState::disconnected,
            key, name});
    }
    return devices;
}

void DlnaPlayer::cancelSubscription()
{
    m_subscription.reset();
    m_renewTimer->stop();
}

QCoro::Task<bool> DlnaPlayer::selectDevice(OutputDevice device)
{
    // Nothing loaded on the previous renderer counts for the new one. With the state at stopped,
    // play() loads the media even if the new renderer already reports the same id.
    m_selectedKey.reset();
    m_lastLoadedId.reset();
    m_state = RsPlaybackState::stopped;
    logDebug(kTag,
        QStringLiteral("选中设备：") + device.name + QStringLiteral("(") + device.id
            + QStringLiteral(")"));
    cancelSubscription();
    bool known = false;
    for (const auto &entry : m_renderers)
        known = known || entry.first == device.id;
    if (!known) {
        // Gone since the last search: the output stays where it is.
        logWarning(kTag, QStringLiteral("未找到设备：") + device.id);
        co_return false;
    }
    m_selectedKey = device.id;
    const DlnaRenderer renderer = requireRenderer();
    QPointer<DlnaPlayer> self(this);
    std::shared_ptr<DlnaSubscription> subscription;
    // The listener holds a guarded pointer instead of `this`, so an event that comes after the
    // player's destruction is dropped.
    const DlnaControl::Listener listener = [self](const DlnaRendererEvent &event) {
        if (self)
            detach(self->onState(event), QStringLiteral("处理 DLNA 状态失败："));
    };
    try {
        subscription = co_await m_control->subscribe(renderer, listener);
    } catch (...) {
        // The state poll still follows the renderer.
        logError(
            kTag, QStringLiteral("订阅 DLNA 事件失败：") + errorText(std::current_exception()));
    }
    if (!self)
        co_return false;
    // Another selection may have been made during the wait. This subscription is then let go
    // instead of replacing the newer one.
    if (m_selectedKey == device.id)
        m_subscription = std::move(subscription);
    // Armed even when subscribing failed. renewSubscription() keeps the cycle going while a key is
    // selected and lets it end otherwise.
    m_renewTimer->startOnce(kRenewInterval, [this] { detach(renewSubscription(), QString()); });
    co_return true;
}

QCoro::Task<void> DlnaPlayer::renewSubscription()
{
    // Periodic: the next renewal is due whatever this one brings.
    if (m_selectedKey)
        m_renewTimer->startOnce(kRenewInterval, [this] { detach(renewSubscription(), QString()); });
    // A key can be selected while its renderer is missing from the latest search. This round is
    // then skipped, with the next one already armed.
    const auto renderer = selectedRenderer();
    if (!renderer)
        co_return;
    try {
        co_await m_control->renewSubscription(*renderer);
        logDebug(kTag, QStringLiteral("成功续订 DLNA 事件"));
    } catch (...) {
        logError(kTag, QStringLiteral("续订 DLNA 失败：") + errorText(std::current_exception()));
    }
}

// The order matters: pausing and unsubscribing both look the renderer up by the selected key, so
// the key is cleared last.
QCoro::Task<void> DlnaPlayer::stopForSwitch()
{
    QPointer<DlnaPlayer> self(this);
    co_await pause();
    if (!self)
        co_return;
    if (const auto renderer = selectedRenderer()) {
        try {
            // Not waited for, so a slow renderer does not hold up the switch. detach() logs a
            // failure of the running task; the surrounding catch covers a call that throws before
            // it returns one.
            detach(m_control->unsubscribe(*renderer), QStringLiteral("取消订阅 DLNA 失败："));
            logDebug(kTag, QStringLiteral("已取消订阅 DLNA 事件"));
        } catch (...) {
            logError(
                kTag, QStringLiteral("取消订阅 DLNA 失败：") + errorText(std::current_exception()));
        }
    }
    cancelSubscription();
    m_pollTimer->stop();
    m_readTimer->stop();
    m_selectedKey.reset();
}

QCoro::Task<void> DlnaPlayer::pollState()
{
    const std::optional<DlnaRenderer> renderer = selectedRenderer();
    QPointer<DlnaPlayer> self(this);
    if (!renderer)
        co_return;
    const RsPlaybackState state = co_await m_control->playbackState(*renderer);
    if (!self)
        co_return;
    // A poll knows only the state. Without an id, onState() asks the renderer for its media before
    // it believes a playing state.
    const DlnaRendererEvent event{std::nullopt, state};
    co_await onState(event);
}

// Works with two states: `event.state` is what the renderer said and decides about the end of a
// track, while `effective` is what this player makes of it and becomes m_state.
QCoro::Task<void> DlnaPlayer::onState(DlnaRendererEvent event)
{
    QPointer<DlnaPlayer> self(this);
    RsPlaybackState effective = event.state;
    std::optional<QString> mediaId = event.mediaId;
    std::optional<DlnaMediaInfo> media;
    std::optional<AudioInfo> item;
    std::exception_ptr failure;
    const std::optional<DlnaRenderer> renderer = selectedRenderer();
    const bool askMedia = isPlayingState(event.state) && !mediaId && renderer;
    if (askMedia) {
        media = co_await m_control->mediaInfo(*renderer);
        if (!self)
            co_return;
        mediaId = media ? media->id : std::nullopt;
    }
    // Example: A was loaded here and the renderer reports B playing. The effective state is
    // stopped, so isPlaying() turns false and reads cease, but the queue does not advance because
    // the reported state is still playing.
    if (isPlayingState(event.state)) {
        const bool noMedia = askMedia && !media;
        // Media this player did not load (another controller took over) counts as stopped.
        if (!m_lastLoadedId || noMedia || (mediaId && *mediaId != *m_lastLoadedId))
            effective = RsPlaybackState::stopped;
    }
    if (effective != m_state) {
        logDebug(kTag,
            QStringLiteral("DLNA 播放状态: ") + mediaId.value_or(QString()) + QStringLiteral(" - ")
                + stateName(effective));
        m_state = effective;
    }
    // Sent for every report, changed or not, so receivers have to expect repeats.
    Q_EMIT playingChanged(isPlaying());

    // A stop counts as the end only near either edge of the track. With 200 s known, a kept
    // position of 198 s (2 s left) or 3 s qualifies, while 100 s is an ordinary stop. Tracks of 2
    // s or less do not qualify.
    const bool ended = event.state == RsPlaybackState::stopped && m_knownDuration
        && *m_knownDuration > 2s && (m_kept.total - m_kept.progress < 4s || m_kept.progress < 4s);
    if (ended) {
        if (m_justLoaded || m_advancing)
            co_return; // the renderer has not started the new media yet
        item = queueManager() ? queueManager()->currentItem() : std::nullopt;
        // Items with a direct URL are neither reported as completed nor followed by the next song.
        if (item && !item->directUrl) {
            m_advancing = true;
            Q_EMIT trackCompleted(
                PlaybackReport{item->serverId, item->itemId, m_kept.progress, m_kept.total, true});
            StopTimer *timer = m_options.stopTimer;
            // When a stop is due after this song, no next song is started; the renderer is told to
            // pause three seconds later instead.
            if (timer && timer->pendingStopAfterSong()) {
                timer->stopNow();
                m_stopPauseTimer->startOnce(
                    std::chrono::milliseconds(3000), [this] { detach(pause(), QString()); });
            } else {
                try {
                    co_await playNextAfterEnd();
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!self)
                    co_return;
            }
            // Cleared before a kept failure is thrown on. Otherwise one failed start would leave
            // the flag set, and later track ends would be ignored.
            m_advancing = false;
            if (failure)
                std::rethrow_exception(failure);
        }
        co_return;
    }
    // The reported state is used, not the effective one: anything but stopped shows that the
    // renderer has left its stop after the load.
    if (event.state != RsPlaybackState::stopped)
        m_justLoaded = false;

    if (isPlaying()) {
        // A read chain keeps itself going through scheduleRead(). Checking both the timer and the
        // running read keeps polls and events from starting a second chain beside it.
        if (!m_readTimer->isActive() && !m_reading)
            detach(updateProgress(), QStringLiteral("读取 DLNA 进度失败："));
    } else {
        m_readTimer->stop();
    }
}

QCoro::Task<void> DlnaPlayer::playNextAfterEnd()
{
    QPointer<DlnaPlayer> self(this);
    // Needs a queue manager; onState() gets here only after taking an item from it. When the queue
    // has nothing more to give, playback is left ended.
    const bool more = co_await queueManager()->next(false, false);
    if (!self || !more)
        co_return;
    logDebug(kTag, QStringLiteral("自动播放下一首"));
    // Waited for, so m_advancing in onState() stays set until the new song has been started or has
    // failed.
    co_await play();
}

void DlnaPlayer::onStoppedNow()
{
    // A stopped event needs no media query, so onState() reaches its end-of-track test without
    // suspending and sees the position kept at this moment.
    detach(onState(DlnaRendererEvent{std::nullopt, RsPlaybackState::stopped}),
        QStringLiteral("处理 DLNA 状态失败："));
}

void DlnaPlayer::scheduleRead(std::chrono::milliseconds delay)
{
    m_readTimer->startOnce(std::max(delay, 0ms),
        [this] { detach(updateProgress(), QStringLiteral("读取 DLNA 进度失败：")); });
}

QCoro::Task<void> DlnaPlayer::updateProgress()
{
    const auto renderer = selectedRenderer();
    if (!renderer)
        co_return;
    QPointer<DlnaPlayer> self(this);
    QElapsedTimer took;
    took.start();
    // The read timer is idle during the wait below, so this flag is what tells onState() that a
    // read is under way.
    m_reading = true;
    DlnaPosition reading;
    std::exception_ptr failure;
    try {
        reading = co_await m_control->position(*renderer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_reading = false;
    // A failed read schedules none: the next playing state starts reads again.
    if (failure)
        std::rethrow_exception(failure);
    const auto p = static_cast<qint64>(reading.position);
    const auto d = static_cast<qint64>(reading.duration);
    // Accepts a position that is not behind the kept one, or a new nonzero length. With 150 of 200
    // kept, 149 of 200 is dropped, while 0 of 180 is taken as another track.
    const bool accepted
        = p >= wholeSeconds(m_kept.progress) || (d != wholeSeconds(m_kept.total) && d > 0);
    if (accepted) {
        // A position equal to the length, such as 200 of 200, is handled as stopped, whatever
        // state the renderer reports. So is 0 of 0.
        if (p == d) {
            // Judged on the kept position of the previous reading, before it moves.
            onStoppedNow();
            if (!self)
                co_return;
        }
        // The renderer gives no buffered amount, so the played position stands in for it.
        m_kept = DurationStateEvent{fromSeconds(reading.position), fromSeconds(reading.position),
            fromSeconds(reading.duration)};
        // The first nonzero length since the load is kept, which also arms the end-of-track test
        // in onState().
        if (d > 0 && !m_knownDuration)
            m_knownDuration = std::chrono::seconds(d);
    } else {
        logTrace(kTag,
            QStringLiteral("丢弃的进度：") + QString::number(p) + QStringLiteral(" - ")
                + QString::number(d));
        // A position that fell back together with a zero length means the media is gone: 0 of 0
        // after 198 of 200 is handled as the end. No further read is scheduled; the next playing
        // state starts them again.
        if (d == 0) {
            onStoppedNow();
            co_return;
        }
    }
    // A dropped reading still publishes the kept position, so listeners see no jump backwards.
    Q_EMIT positionChanged(m_kept);
    // The time spent reading is taken off the interval: 300 ms leaves a delay of 700 ms. After
    // 1300 ms the result is negative, and scheduleRead() raises it to zero.
    scheduleRead(kReadInterval - std::chrono::milliseconds(took.elapsed()));
}

bool DlnaPlayer::isPlaying() const
{
    return isPlayingState(m_state);
}

std::optional<std::chrono::milliseconds> DlnaPlayer::position() const
{
    return m_kept.progress;
}

std::optional<std::chrono::milliseconds> DlnaPlayer::duration() const
{
    // The length from the latest accepted reading comes first; the one remembered since the load
    // helps when that reading had none.
    if (m_kept.total > 0ms)
        return m_kept.total;
    if (m_knownDuration)
        return std::chrono::duration_cast<std::chrono::milliseconds>(*m_knownDuration);
    return std::nullopt;
}
