/*
 * Turns player events into one published picture of playback, and commands from the system
 * controls and the status-bar item into player calls. Once start has attached a player, its
 * signals lead to updatePlaybackState, which rebuilds the state, the window title and the
 * status-bar buttons, while publishMediaItem stores the song record. Lyric lines rewrite that
 * record, and position events are checked against the clock to tell seeks from normal play.
 * Commands are coroutines that await the active back end; the status-bar buttons start theirs
 * detached, so errors end up in the log.
 */
#include "shell/audio_handler.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "lyrics/current_lyrics_bloc.h"
#include "playback/global_blocs.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace {

const QString kTag = QStringLiteral("AudioHandler");
constexpr std::chrono::milliseconds kFastForwardStep{30000};
// Position events drift from the clock by a few hundred milliseconds; a jump beyond this is a
// seek.
constexpr qint64 kSeekToleranceMs = 2000;

// The form positions take in the log: "0:00:10.000000".
QString durationText(std::chrono::milliseconds position)
{
    // The sign is taken off here and put back in front, so no remainder is negative. 3723004 ms
    // gives "1:02:03.004000".
    const qint64 ms = std::abs(position.count());
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(position.count() < 0 ? QStringLiteral("-") : QString())
        .arg(ms / 3600000)
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms % 1000) * 1000, 6, 10, QLatin1Char('0'));
}

// Title and artists joined by " - "; only the non-empty one when the other is empty.
QString joinWithDash(const QString &title, const QString &artists)
{
    if (title.isEmpty())
        return artists;
    if (artists.isEmpty())
        return title;
    return title + QStringLiteral(" - ") + artists;
}

bool isLongAudio(const std::optional<AudioInfo> &item, qint64 longAudioMinDuration)
{
    // Integer division drops the remainder: with a threshold of 10, a count of 599 gives 9 and is
    // not long, while 600 is.
    return item && item->duration.count() / 60 >= longAudioMinDuration;
}

} // namespace

AudioHandler::AudioHandler(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_windowTitle(QCoreApplication::translate("AudioHandler", "Tonvale"))
{
}

AudioHandler::~AudioHandler() = default;

void AudioHandler::start(PlayerManager &player)
{
    if (m_player)
        return;
    m_player = &player;
    connect(
        &player, &PlayerManager::durationChanged, this, [this](std::chrono::milliseconds duration) {
            updatePlaybackState();
            if (m_mediaItem) {
                // Edited as a copy, since publishMediaItem compares it with the stored item and
                // stays silent when nothing differs.
                MediaItem item = *m_mediaItem;
                item.duration = duration;
                publishMediaItem(item);
            }
        });
    connect(&player, &PlayerManager::playingChanged, this, [this] { updatePlaybackState(); });
    connect(&player, &PlayerManager::currentItemChanged, this,
        [this](const std::optional<AudioInfo> &item) {
            // This check has to come before publishMediaItem below, which replaces the id compared
            // here. An update of the same song keeps the last position.
            if (!item || !m_mediaItem || m_mediaItem->id != item->id)
                m_lastPosition.reset(); // a new song starts where it starts: no seek
            updatePlaybackState();
            // Without an item the controls show nothing rather than a song that has gone.
            publishMediaItem(item ? std::optional<MediaItem>(mediaItemOf(*item)) : std::nullopt);
        });
    connect(&player, &PlayerManager::positionChanged, this,
        [this](const DurationStateEvent &position) { onPosition(position.progress); });
    connect(&player, &PlayerManager::speedChanged, this, [this](double speed) {
        // Kept for onPosition too, which scales elapsed time by it.
        m_speed = speed;
        updatePlaybackState();
    });
    connect(&player, &PlayerManager::playerSwitched, this, [this] { updatePlaybackState(); });
    // A new play mode or a changed queue moves the repeat and shuffle modes and the controls.
    connect(player.queueManager(), &AudioQueueManager::queueChanged, this,
        [this] { updatePlaybackState(); });
    // The volume is not part of the published state; listeners read volume() again when changed
    // arrives.
    if (VolumeBloc *volume = volumeBloc())
        connect(volume, &BlocBase::stateChanged, this, &AudioHandler::changed);
    m_lyrics = appEventBus().on<LyricsLines>(
        this, [this](const LyricsLines &lines) { onLyricLine(lines); });
    // An item the player already holds was announced before the connections above existed. It is
    // stored directly because updatePlaybackState emits changed anyway.
    if (const std::optional<AudioInfo> item = player.currentItem())
        m_mediaItem = mediaItemOf(*item);
    updatePlaybackState();
}

bool AudioHandler::isStarted() const
{
    return !m_player.isNull();
}

AudioPlayer *AudioHandler::activePlayer() const
{
    // Null before start and also once the player manager is destroyed, as the QPointer clears
    // itself; callers check the result.
    return m_player ? m_player->currentPlayer() : nullptr;
}

bool AudioHandler::activePlaying() const
{
    const AudioPlayer *player = activePlayer();
    return player && player->isPlaying();
}

std::chrono::milliseconds AudioHandler::currentPosition() const
{
    const AudioPlayer *player = activePlayer();
    return player ? player->position().value_or(std::chrono::milliseconds(0))
                  : std::chrono::milliseconds(0);
}

double AudioHandler::volume() const
{
    const VolumeBloc *bloc = volumeBloc();
    if (!bloc)
        return 1.0;
    const VolumeFields &fields = volumeFields(bloc->state());
    // Muting reports 0 while both stored volumes stay as they are.
    if (fields.muted)
        return 0.0;
    return fields.isLocalPlayer ? fields.localVolume : fields.dlnaVolume;
}

void AudioHandler::setVolume(double volume)
{
    if (VolumeBloc *bloc = volumeBloc())
        bloc->add(ChangePlayerVolumeEvent{std::clamp(volume, 0.0, 1.0), std::nullopt});
}

PlayMode AudioHandler::playMode() const
{
    if (!m_player)
        return PlayMode::all;
    const auto &queue = m_player->queueManager()->queue();
    return queue ? queue->playMode : PlayMode::all;
}

QCoro::Task<void> AudioHandler::setPlayMode(PlayMode mode)
{
    if (!m_player)
        co_return;
    co_await m_player->queueManager()->switchPlayMode(mode, false);
    updatePlaybackState();
}

MediaItem AudioHandler::mediaItemOf(const AudioInfo &item)
{
    MediaItem media;
    media.id = item.id;
    media.title = item.title;
    media.album = item.album;
    media.artist = item.artists;
    media.duration = item.duration;
    // Only a picture on disk: a cover address carries the server's credentials.
    if (item.artwork.coverUri && item.artwork.coverUri->isLocalFile())
        media.artUri = item.artwork.coverUri;
    media.extras.insert(QStringLiteral("itemId"), item.itemId);
    media.extras.insert(QStringLiteral("starred"), item.starred);
    return media;
}

QList<MediaControl> AudioHandler::controlsFor(const std::optional<PlayQueue> &queue,
    const std::optional<AudioInfo> &current, bool playing, qint64 longAudioMinDuration)
{
    if (!queue || queue->items.isEmpty())
        return {};
    const MediaControl playPause = playing ? MediaControl::pause : MediaControl::play;
    // Long audio gets jumps within the item in place of track changes, whatever neighbours the
    // queue has.
    if (isLongAudio(current, longAudioMinDuration))
        return {MediaControl::rewind, playPause, MediaControl::fastForward};
    QList<MediaControl> controls;
    // A missing neighbour shifts the positions: with a next but no previous item, play or pause
    // comes first. Compact positions must therefore be computed from this same list.
    if (queue->previousIndex())
        controls << MediaControl::skipToPrevious;
    controls << playPause;
    if (queue->nextIndex(true))
        controls << MediaControl::skipToNext;
    return controls;
}

QList<int> AudioHandler::compactControlsOf(const QList<MediaControl> &controls)
{
    // Holds indexes into controls, not the controls themselves. Previous, pause and next give 0,
    // 1, 2; rewind, pause and fast forward give 0, 1.
    QList<int> positions;
    for (int i = 0; i < controls.size(); ++i) {
        switch (controls.at(i)) {
        case MediaControl::skipToPrevious:
        case MediaControl::play:
        case MediaControl::pause:
        case MediaControl::skipToNext:
            positions << i;
            break;
        case MediaControl::rewind:
            if (positions.size() < 3)
                positions << i;
            break;
        case MediaControl::fastForward:
            break;
        }
    }
    return positions;
}

void AudioHandler::updatePlaybackState()
{
    // Built afresh from the player on each call, so callers need not say what changed. It also
    // sets ready again, which ends the idle state left by setIdle.
    MediaPlaybackState state;
    state.processingState = MediaProcessingState::ready;
    state.playing = activePlaying();
    std::optional<PlayQueue> queue;
    std::optional<AudioInfo> current;
    if (m_player) {
        queue = m_player->queueManager()->queue();
        current = m_player->currentItem();
    }
    state.controls = controlsFor(
        queue, current, state.playing, AppSettings::instance().player.longAudioMinDuration);
    state.compactControls = compactControlsOf(state.controls);
    state.position = currentPosition();
    // setSpeed sends nothing to a DLNA player, so normal speed is published for it and m_speed
    // keeps its value.
    state.speed = m_player && m_player->currentType() == PlayerType::dlna ? 1.0 : m_speed;
    state.queueIndex = queue ? queue->currentIndex : std::nullopt;
    const PlayMode mode = queue ? queue->playMode : PlayMode::all;
    // Shuffle is published as no repeat plus shuffle all. A missing queue counts as PlayMode::all
    // and gives repeat all.
    state.repeatMode = mode == PlayMode::one ? MediaRepeatMode::one
        : mode == PlayMode::shuffle          ? MediaRepeatMode::none
                                             : MediaRepeatMode::all;
    state.shuffleMode = mode == PlayMode::shuffle ? MediaShuffleMode::all : MediaShuffleMode::none;
    // Stored before the signals below go out, so a slot that reads playbackState() sees the new
    // values.
    m_state = state;
    updateTitleAndStatusBar();
    Q_EMIT changed();
}

void AudioHandler::setIdle()
{
    // Only these two fields change; controls, position and modes keep their last published values.
    m_state.processingState = MediaProcessingState::idle;
    m_state.playing = activePlaying();
    Q_EMIT changed();
}

void AudioHandler::publishMediaItem(std::optional<MediaItem> item)
{
    // The comparison covers the extras as well, so a new lyric line counts as a change.
    if (item == m_mediaItem)
        return;
    m_mediaItem = std::move(item);
    Q_EMIT changed();
}

QStringList AudioHandler::statusBarButtons(const std::optional<AudioInfo> &current, bool playing)
{
    QStringList buttons{QStringLiteral("previous"),
        playing ? QStringLiteral("pause") : QStringLiteral("play"), QStringLiteral("next")};
    if (!current || !current->directUrl)
        buttons << (current && current->starred ? QStringLiteral("unlove")
                                                : QStringLiteral("love"));
    return buttons;
}

void AudioHandler::updateTitleAndStatusBar()
{
    const std::optional<AudioInfo> current
        = m_player ? m_player->currentItem() : std::optional<AudioInfo>();
    const bool playing = activePlaying();
    const QString title = (playing ? QCoreApplication::translate("AudioHandler", "Playing")
                                   : QCoreApplication::translate("AudioHandler", "Paused"))
        + QStringLiteral(" - ")
        + (current ? current->title : QCoreApplication::translate("AudioHandler", "Tonvale"));
    // Each state update comes through here, so the comparison spares the title's bindings a signal
    // when only the position or the controls moved.
    if (title != m_windowTitle) {
        m_windowTitle = title;
        Q_EMIT windowTitleChanged();
    }

    const QStringList buttons = statusBarButtons(current, playing);
    MacStatusBarChannels *statusBar = macStatusBarChannels();
    if (!statusBar)
        return;
    // The tray's play buttons are there whatever the lyric switch says; the lyric is not.
    if (!AppSettings::instance().player.enableStatusBarLyric) {
        if (buttons != m_lastStatusButtons) {
            m_lastStatusButtons = buttons;
            push(statusBar->updateStatusButtons(buttons));
        }
        return;
    }
    // Recorded in this mode too: after the lyric switch is turned off, the same buttons are not
    // sent again.
    m_lastStatusButtons = buttons;
    const std::optional<QString> songId
        = current ? std::optional<QString>(current->id) : std::nullopt;
    // On a song change, title and artists fill the lyric's place until onLyricLine sends a line.
    // Losing the current song records the empty id but sends no text.
    if (songId != m_lastStatusSongId) {
        m_lastStatusSongId = songId;
        if (current)
            push(statusBar->updateLyrics(joinWithDash(current->title, current->artists)));
    }
    push(statusBar->showStatusItems(buttons));
}

void AudioHandler::onLyricLine(const LyricsLines &lines)
{
    const std::optional<AudioInfo> current
        = m_player ? m_player->currentItem() : std::optional<AudioInfo>();
    if (!current || !m_mediaItem)
        return;
    const PlayerSettings &settings = AppSettings::instance().player;
    const QString fallback = joinWithDash(current->title, current->artists);
    // Starting from the published item keeps the duration a durationChanged signal may have put
    // there.
    MediaItem item = *m_mediaItem;
    // Rebuilt from the song because the published title and artist may still hold an earlier lyric
    // line.
    const MediaItem own = mediaItemOf(*current);
    if (settings.enableLockLyric) {
        // With the line "la la" for the song "Blue" by "Ann", the title becomes "la la" and the
        // artist "Blue - Ann". Without a line, the song's own texts return.
        item.title = lines.currentLine.value_or(current->title);
        item.artist = lines.currentLine ? fallback : current->artists;
    } else {
        item.title = own.title;
        item.artist = own.artist;
    }
    item.artUri = own.artUri;
    // With the switch off the key is removed, or the last line would stay in the copied extras.
    if (settings.enableSystemStatusBarLyric)
        item.extras.insert(QStringLiteral("current_lyrics"), lines.currentLine.value_or(fallback));
    else
        item.extras.remove(QStringLiteral("current_lyrics"));
    if (settings.enableStatusBarLyric) {
        if (MacStatusBarChannels *statusBar = macStatusBarChannels())
            push(statusBar->updateLyrics(lines.currentLine.value_or(fallback)));
    }
    updatePlaybackState();
    publishMediaItem(item);
}

void AudioHandler::onPosition(std::chrono::milliseconds position)
{
    const qint64 now = m_clock.nowMs();
    if (m_lastPosition) {
        // From 10000 ms, 1000 ms later at speed 1.5, 11500 is expected: 11800 passes as playing
        // on, while 14000 is 2500 off and counts as a seek. When not playing, the expected
        // position stands still.
        const double elapsed = m_state.playing ? double(now - m_lastPositionAt) * m_speed : 0.0;
        const double expected = double(m_lastPosition->count()) + elapsed;
        if (std::abs(double(position.count()) - expected) > kSeekToleranceMs)
            Q_EMIT seeked(position);
    }
    // Updated after a seek as well, so the next event is measured from the new place and one jump
    // is reported once.
    m_lastPosition = position;
    m_lastPositionAt = now;
}

void AudioHandler::markSeek(std::chrono::milliseconds position)
{
    // Recorded before the signal, so a position event near the target is not taken for a second
    // seek.
    m_lastPosition = position;
    m_lastPositionAt = m_clock.nowMs();
    Q_EMIT seeked(position);
}

void AudioHandler::push(QCoro::Task<void> task)
{
    // Nobody waits for a push; without a host item there is nothing to feed.
    runDetached(this, std::move(task),
        [](const QString &error) { logDebug(QStringLiteral("MacStatusBarChannels"), error); });
}

void AudioHandler::runCommand(QCoro::Task<void> task)
{
    runDetached(this, std::move(task), [](const QString &error) { logError(kTag, error); });
}

QCoro::Task<void> AudioHandler::play()
{
    logDebug(kTag, QStringLiteral("系统指令：播放"));
    // Nothing is published here; the state follows when playingChanged arrives.
    if (AudioPlayer *player = activePlayer())
        co_await player->play();
}

QCoro::Task<void> AudioHandler::pause()
{
    logDebug(kTag, QStringLiteral("系统指令：暂停"));
    if (AudioPlayer *player = activePlayer())
        co_await player->pause();
}

QCoro::Task<void> AudioHandler::click()
{
    if (m_state.playing)
        co_await pause();
    else
        co_await play();
}

QCoro::Task<void> AudioHandler::stop()
{
    if (AudioPlayer *player = activePlayer()) {
        // A DLNA player is paused instead of stopped, yet the state goes to idle in both cases,
        // and also without a player.
        if (m_player->currentType() == PlayerType::dlna)
            co_await player->pause();
        else
            co_await player->stop();
    }
    setIdle();
}

QCoro::Task<void> AudioHandler::seek(std::chrono::milliseconds position)
{
    logDebug(kTag, QStringLiteral("跳转到指定位置：") + durationText(position));
    AudioPlayer *player = activePlayer();
    if (!player)
        co_return;
    // The handler may be destroyed while the seek is awaited; markSeek touches its members, so it
    // runs only if the handler still exists.
    const QPointer<AudioHandler> self(this);
    co_await player->seek(position);
    if (self)
        markSeek(position);
}

QCoro::Task<void> AudioHandler::setSpeed(double speed)
{
    logDebug(kTag, QStringLiteral("设置播放速度：") + QString::number(speed));
    // m_speed is not set here but by speedChanged, so it follows what the player reports.
    if (m_player && m_player->currentType() != PlayerType::dlna) {
        if (AudioPlayer *player = activePlayer())
            co_await player->setSpeed(speed);
    }
}

QCoro::Task<void> AudioHandler::skipToPrevious()
{
    logDebug(kTag, QStringLiteral("切换到上一首歌曲"));
    if (!m_player)
        co_return;
    // A local copy lives in the coroutine frame, so it can be read after the await even if the
    // handler is gone, and it turns null if the player is.
    const QPointer<PlayerManager> player = m_player;
    co_await player->queueManager()->previous();
    // The back end is fetched again after the step, since it may have changed meanwhile. Calling
    // play means a skip also starts a paused player.
    if (player && player->currentPlayer())
        co_await player->currentPlayer()->play();
}

QCoro::Task<void> AudioHandler::skipToNext()
{
    logDebug(kTag, QStringLiteral("切换到下一首歌曲"));
    if (!m_player)
        co_return;
    const QPointer<PlayerManager> player = m_player;
    // Passes the same true that controlsFor gives nextIndex when it decides whether to offer this
    // control.
    co_await player->queueManager()->next(true);
    if (player && player->currentPlayer())
        co_await player->currentPlayer()->play();
}

QCoro::Task<void> AudioHandler::rewind()
{
    if (!m_player)
        co_return;
    const QPointer<AudioHandler> self(this);
    const std::chrono::seconds step(AppSettings::instance().personalization.rewindSeconds.value());
    co_await m_player->skipBackward(step);
    if (!self)
        co_return;
    // Read back from the back end, not computed from the step, so seeked carries the position
    // really reported.
    markSeek(currentPosition());
    updatePlaybackState();
}

QCoro::Task<void> AudioHandler::fastForward()
{
    if (!m_player)
        co_return;
    const QPointer<AudioHandler> self(this);
    co_await m_player->skipForward();
    if (!self)
        co_return;
    markSeek(currentPosition());
    // The published position moves only with an update, so the jump would otherwise not show in
    // the state.
    updatePlaybackState();
}

QCoro::Task<void> AudioHandler::toggleStarred()
{
    const std::optional<AudioInfo> current
        = m_player ? m_player->currentItem() : std::optional<AudioInfo>();
    if (!current)
        co_return;
    if (!m_setFavourite) {
        logWarning(kTag, QStringLiteral("no favourite operation to change ") + current->itemId);
        co_return;
    }
    QStringList ids; // no braced list inside co_await on g++ 12
    ids << current->itemId;
    co_await m_setFavourite(!current->starred, ids);
}

void AudioHandler::playOrPause()
{
    AudioPlayer *player = activePlayer();
    if (!player)
        return;
    // For DLNA the choice is made here from isPlaying; other players decide in their own toggle.
    // m_player is set whenever activePlayer returned a player.
    if (m_player->currentType() == PlayerType::dlna)
        runCommand(player->isPlaying() ? player->pause() : player->play());
    else
        runCommand(player->toggle());
}

void AudioHandler::next()
{
    // The player is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the end of this statement. Unlike
    // skipToNext, no play call follows.
    if (m_player)
        runCommand([](QPointer<PlayerManager> player) -> QCoro::Task<void> {
            co_await player->queueManager()->next(true);
        }(m_player));
}

void AudioHandler::previous()
{
    // Passes the player as next does, and like it leaves out the play call that skipToPrevious
    // makes.
    if (m_player)
        runCommand([](QPointer<PlayerManager> player) -> QCoro::Task<void> {
            co_await player->queueManager()->previous();
        }(m_player));
}

void AudioHandler::toggleFavourite()
{
    // Started detached, so an exception from the favourite setter is logged and does not reach the
    // button's caller.
    runCommand(toggleStarred());
}
