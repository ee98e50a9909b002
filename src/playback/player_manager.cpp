/*
 * Runs playback over several output back ends that share one queue and one stop timer; commands go
 * to the back end whose type is `m_currentType`. `init` has to finish first: it restores the
 * queue, creates the back ends and sets `m_ready`, and until then `currentPlayer` answers none. A
 * new queue goes through `playQueue`, which throttles requests, to `startQueueNow`, which loads
 * and plays it and then completes everyone waiting. Signals of the back ends pass through
 * `publish`, which sends them on as the manager's own.
 */
#include "playback/player_manager.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "core/util/utils.h"
#include "playback/global_blocs.h"
#include "playback/long_audio.h"
#include "playback/mpv/mpv_audio_player.h"
#include "service/settings/app_settings.h"
#include "store/library_store.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

#include <exception>

namespace {

const QString kTag = QStringLiteral("PlayerManager");

// Formats a position for the log: 3723004 ms becomes "1:02:03.004". Hours are neither padded nor
// wrapped at 24.
QString positionText(std::chrono::milliseconds position)
{
    const qint64 ms = position.count();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000)
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

PlayerManager *&PlayerManager::currentSlot()
{
    static PlayerManager *current = nullptr;
    return current;
}

PlayerManager *playerManager()
{
    return CurrentInstance<PlayerManager>::find();
}

// Several members take their parts out of `m_options`, so it must be declared, and thereby
// initialized, before them. The callbacks look up the current player and item at each call, so
// switching the output needs no new wiring.
PlayerManager::PlayerManager(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_queueManager(
          [this] {
              if (m_options.cleanSongCache)
                  m_options.cleanSongCache();
          },
          std::move(m_options.cleanUpTimer), this)
    , m_playThrottle(kPlayThrottle, std::move(m_options.throttleTimer))
    , m_stopTimer([this] { return currentPlayer(); }, [this] { return currentItem(); })
{
    m_queueManager.setPlayerSource([this] { return currentPlayer(); });
}

void PlayerManager::setViews(Views views)
{
    m_options.showNotice = std::move(views.showNotice);
    m_options.dismissLoading = std::move(views.dismissLoading);
    m_options.showNowPlayingPage = std::move(views.showNowPlayingPage);
}

PlayerManager::~PlayerManager()
{
    // Parts torn down after the manager find none rather than a destroyed one.
    if (currentSlot() == this)
        currentSlot() = nullptr;
    // Wakes a `playQueue` that still waits for the start-up. A QPointer to the manager is not yet
    // null while this body runs, so it is the false that stops such a waiter.
    m_initDone->complete(false);
}

AudioPlayer *PlayerManager::currentPlayer(std::optional<PlayerType> type) const
{
    // Back ends are already added to `m_players` during `init`; this check hides them until all
    // are set up. Afterwards none means that no back end of this type could be created.
    if (!m_ready)
        return nullptr;
    const PlayerType wanted = type.value_or(m_currentType);
    for (const auto &[playerType, player] : m_players) {
        if (playerType == wanted)
            return player.get();
    }
    return nullptr;
}

std::optional<AudioInfo> PlayerManager::currentItem() const
{
    if (!m_ready)
        return std::nullopt;
    return m_queueManager.currentItem();
}

std::optional<qsizetype> PlayerManager::currentIndex() const
{
    const auto &queue = m_queueManager.queue();
    // A position in play order, not an item index. Unlike `currentItem`, it does not wait for
    // `m_ready`.
    return queue ? queue->currentIndex : std::nullopt;
}

QList<AudioInfo> PlayerManager::queueItems() const
{
    const auto &queue = m_queueManager.queue();
    return queue ? queue->orderedItems() : QList<AudioInfo>();
}

std::optional<std::chrono::milliseconds> PlayerManager::position() const
{
    const AudioPlayer *player = currentPlayer();
    return player ? player->position() : std::nullopt;
}

void PlayerManager::publish(const PlayerEvent &event)
{
    // Listeners of the general signal hear of an event before those of the typed one. Each `as<T>`
    // below must name the type the event was made with.
    Q_EMIT playerEvent(event);
    switch (event.type) {
    case PlayerEventType::playing:
        Q_EMIT playingChanged(event.as<bool>());
        break;
    case PlayerEventType::trackCompleted:
        Q_EMIT trackCompleted(event.as<PlaybackReport>());
        break;
    case PlayerEventType::speed:
        Q_EMIT speedChanged(event.as<double>());
        break;
    case PlayerEventType::duration:
        Q_EMIT durationChanged(event.as<std::chrono::milliseconds>());
        break;
    case PlayerEventType::position:
        Q_EMIT positionChanged(event.as<DurationStateEvent>());
        break;
    case PlayerEventType::audioInfo:
        Q_EMIT currentItemChanged(event.as<std::optional<AudioInfo>>());
        break;
    case PlayerEventType::switchPlayer:
        Q_EMIT playerSwitched(event.as<PlayerType>());
        break;
    // These two have no typed signal and reach listeners through `playerEvent` only.
    case PlayerEventType::queue:
    case PlayerEventType::skipNext:
        break;
    }
}

void PlayerManager::subscribe(PlayerType type, AudioPlayer *player)
{
    // Play state, duration and position count only from the output in use at the moment of
    // the event; completed tracks and speed changes from either.
    connect(player, &AudioPlayer::playingChanged, this, [this, type](bool playing) {
        // `type` is fixed at connection time while `m_currentType` is read now, so a late play
        // state from the output just left is dropped and triggers no save.
        if (type != m_currentType)
            return;
        publish(PlayerEvent::playing(playing));
        AppSettings::instance().scheduleLastPlaylistSave();
    });
    connect(player, &AudioPlayer::durationChanged, this,
        [this, type](std::chrono::milliseconds duration) {
            if (type == m_currentType)
                publish(PlayerEvent::duration(duration));
        });
    connect(player, &AudioPlayer::positionChanged, this,
        [this, type](const DurationStateEvent &position) {
            if (type == m_currentType)
                publish(PlayerEvent::position(position));
        });
    connect(player, &AudioPlayer::trackCompleted, this,
        [this](const PlaybackReport &report) { publish(PlayerEvent::trackCompleted(report)); });
    connect(player, &AudioPlayer::speedChanged, this,
        [this](double speed) { publish(PlayerEvent::speed(speed)); });
    connect(player, &AudioPlayer::noticeRaised, this, &PlayerManager::notice);
}

QCoro::Task<void> PlayerManager::applyEngineOption(AudioPlayer *player, EngineOption option)
{
    if (!player)
        co_return;
    const PlayerSettings &engine = AppSettings::instance().player;
    switch (option) {
    case EngineOption::outputDriver:
        co_await player->setProperty(
            QStringLiteral("ao"), MpvAudioPlayer::outputDrivers(engine.mpvAudioOutDriver));
        break;
    case EngineOption::gapless:
        // The enumerator's name is itself the value sent to the engine, so renaming an enumerator
        // changes what the engine receives.
        co_await player->setProperty(
            QStringLiteral("gapless-audio"), enumName(engine.mpvGaplessMode));
        break;
    case EngineOption::audioFormat:
        co_await player->setProperty(
            QStringLiteral("audio-format"), enumName(engine.mpvAudioFormat));
        break;
    }
}

QCoro::Task<void> PlayerManager::applyOutputDriver()
{
    // Goes to the local output even while a network renderer is in use, so the setting is in place
    // when playback returns. Before the manager is ready there is no player and this does nothing;
    // `init` applies all three options itself.
    co_await applyEngineOption(currentPlayer(PlayerType::local), EngineOption::outputDriver);
}

QCoro::Task<void> PlayerManager::applyGaplessMode()
{
    co_await applyEngineOption(currentPlayer(PlayerType::local), EngineOption::gapless);
}

QCoro::Task<void> PlayerManager::applyAudioFormat()
{
    co_await applyEngineOption(currentPlayer(PlayerType::local), EngineOption::audioFormat);
}

QCoro::Task<bool> PlayerManager::init()
{
    // A second caller gets false at once instead of waiting. The flag is not reset, so a start-up
    // that threw is not repeated by calling again.
    if (m_ready || m_initStarted)
        co_return false;
    m_initStarted = true;
    // Whoever waits for the start-up learns its end, also when a step of it throws.
    bool readyNow = false;
    // The guard holds its own share of the completion, and `readyNow` is declared before it so
    // that it still exists when the guard runs. An early exit therefore announces false.
    const auto announce = qScopeGuard([done = m_initDone, &readyNow] { done->complete(readyNow); });

    // Before the restore, so the restored current item reaches the listeners.
    connect(&m_queueManager, &AudioQueueManager::currentItemChanged, this,
        [this](const std::optional<AudioInfo> &item) { publish(PlayerEvent::audioInfo(item)); });

    if (m_options.restoreQueue) {
        // A failed restore is only logged; the outputs are still created.
        try {
            co_await m_options.restoreQueue(&m_queueManager);
        } catch (...) {
            logError(
                kTag, QStringLiteral("恢复播放队列失败：") + errorText(std::current_exception()));
        }
    }

    const AppSettings &settings = AppSettings::instance();
    for (const PlayerType type : {PlayerType::local, PlayerType::dlna}) {
        std::unique_ptr<AudioPlayer> player = m_options.playerFactory
            ? m_options.playerFactory(type, &m_queueManager, &m_stopTimer)
            : nullptr;
        if (!player) {
            logWarning(kTag, QStringLiteral("no output back end for ") + enumName(type));
            continue;
        }
        // The player has both a parent and a unique_ptr. `m_players` is destroyed before the
        // QObject base deletes its children, and a deleted child leaves its parent's list, so each
        // player is deleted once.
        player->setParent(this);
        // Before the restored queue is loaded: a file's own gain filter is given as it loads.
        if (type != PlayerType::dlna) {
            const ReplayGainSettings &gain = settings.replayGain;
            co_await player->applyReplayGain(
                gain.enable, gain.preferAlbumGain, gain.preAmplification);
        }
        co_await player->init();
        if (type != PlayerType::dlna) {
            // The player is passed directly because `currentPlayer` still answers none at this
            // point.
            co_await applyEngineOption(player.get(), EngineOption::audioFormat);
            co_await applyEngineOption(player.get(), EngineOption::gapless);
            co_await applyEngineOption(player.get(), EngineOption::outputDriver);
        }
        // Taken before the move, which leaves `player` empty. Subscribing comes after the player's
        // `init`, so signals it emits while starting are not passed on.
        AudioPlayer *raw = player.get();
        m_players.emplace_back(type, std::move(player));
        subscribe(type, raw);
    }

    // Set even when no back end could be created; commands then find no current player. The two
    // helpers come after it because they are given the manager, whose lookups answer only once
    // this is true.
    m_ready = true;
    m_longAudio = new LongAudioRestore(*this, this);
    m_speedPlugin = new PlaybackSpeedPlugin(*this, this);
    readyNow = true;
    co_return true;
}

void PlayerManager::notice(const QString &text)
{
    if (m_options.showNotice)
        m_options.showNotice(text);
    else
        logInfo(kTag, text);
}

void PlayerManager::dismissLoading()
{
    if (m_options.dismissLoading)
        m_options.dismissLoading();
}

QCoro::Task<void> PlayerManager::playQueue(PlayQueue queue)
{
    if (!m_ready) {
        // The view that asked may be showing its loading sign, which would otherwise stay up
        // through the wait below.
        dismissLoading();
        notice(QCoreApplication::translate("PlayerManager", "Connecting to the server"));
        // With no start-up under way there is nothing to wait for, and the request is dropped.
        if (!m_initStarted)
            co_return;
        // A tap during the start-up (right after login, say) plays once the player is ready.
        QPointer<PlayerManager> self(this);
        // The local share keeps the completion alive if the manager is destroyed during the wait.
        const std::shared_ptr<AsyncCompletion<bool>> started = m_initDone;
        const bool ready = co_await wait(started);
        if (!self || !ready)
            co_return;
    }
    // Must be read before the start: `startQueueNow` swaps in a fresh completer at its end, and if
    // it ended without suspending, a later read would wait on one that nobody completes.
    const std::shared_ptr<AsyncCompletion<bool>> completer = m_playCompleter;
    bool accepted = false;
    // `accepted` stays false for a request the throttle drops. While a start is running, such a
    // request discards its own queue and waits for that start to end.
    m_playThrottle.run([&accepted] { accepted = true; });
    if (accepted) {
        // Set before the start, which clears it at its end; the other way round, a start that
        // finishes at once would leave it stuck at true.
        m_startRunning = true;
        m_start.emplace(startQueueNow(std::move(queue)));
    } else if (!m_startRunning) {
        // Dropped while no start runs: there is nothing to wait for.
        co_return;
    }
    co_await wait(completer);
}

QCoro::Task<void> PlayerManager::startQueueNow(PlayQueue queue)
{
    QPointer<PlayerManager> self(this);
    bool newQueue = false;
    try {
        AudioPlayer *player = currentPlayer();
        // Asking for the queue that is already loaded pauses or resumes it instead of starting
        // over.
        if (m_queueManager.isSameQueue(queue)) {
            logInfo(kTag, QStringLiteral("相同的媒体资源，切换播放状态"));
            if (player) {
                if (m_currentType == PlayerType::dlna) {
                    if (player->isPlaying())
                        co_await player->pause();
                    else
                        co_await player->play();
                } else {
                    co_await player->toggle();
                }
            }
        } else {
            newQueue = true;
            // Has to come before `setQueue`, while the old queue and its position are still there
            // to be saved.
            co_await m_queueManager.saveLongAudioProgress();
            if (player)
                co_await player->pause();
            qsizetype i = queue.currentIndex.value_or(0);
            if (i < 0 || i >= queue.items.size())
                i = 0; // a start outside the list starts at the beginning
            // Rotates the list so the chosen song comes first and the songs before it go to the
            // end: A B C D with index 2 becomes C D A B with index 0.
            if (i > 0) {
                QList<AudioInfo> rotated = queue.items.mid(i);
                rotated += queue.items.mid(0, i);
                queue.items = std::move(rotated);
                queue.currentIndex = 0;
            } else if (queue.currentIndex) {
                // An index that was given becomes 0, also when it lay outside the list; one that
                // was not given stays absent.
                queue.currentIndex = 0;
            }
            // The old order holds indices into the list before the rotation, so it is replaced
            // rather than carried over.
            queue.order = identityOrder(queue.items.size());
            queue.position = 0;
            m_queueManager.setQueue(std::move(queue));
            co_await m_queueManager.switchPlayMode(std::nullopt, false);
            // Looked up again because the output may have been switched during the awaits above.
            player = currentPlayer();
            if (player)
                co_await player->play(true);
            if (AppSettings::instance().personalization.autoOpenPlayingPage
                && m_options.showNowPlayingPage)
                m_options.showNowPlayingPage();
        }
    } catch (...) {
        logError(kTag, QStringLiteral("播放失败：") + errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Every waiter completes, whatever happened above.
    const auto done = std::exchange(m_playCompleter, AsyncCompletion<bool>::create());
    m_startRunning = false;
    done->complete(true);
    dismissLoading();
    if (newQueue) {
        if (UserTipsBloc *tips = userTipsBloc())
            tips->add(PlayQueueUserTipsEvent{});
    }
}

QCoro::Task<void> PlayerManager::playSong(QString id)
{
    std::optional<SongRecord> song = co_await songRecordById(id);
    if (!song)
        co_return;
    // With no queue yet, the song becomes a queue of its own; otherwise it is played within the
    // existing one.
    if (!m_queueManager.queue()) {
        // A one-song queue is saved with the last queue, so the song needs its local row.
        if (!co_await findLocalSongInfo(song->_id)) {
            LocalSongInfo info;
            info._id = song->_id;
            co_await saveLocalSongInfo(info);
        }
        // Read again so that the song carries the row that may just have been saved.
        song = co_await loadLocalInfo(*song);
        QList<AudioInfo> items;
        items << AudioInfo::fromSong(*song);
        PlayQueue queue = PlayQueue::create(items, 0, randomString(10), PlayMode::all);
        co_await playQueue(std::move(queue));
        co_return;
    }
    co_await playInQueue(*song);
}

QCoro::Task<void> PlayerManager::playInQueue(SongRecord song)
{
    const auto &queue = m_queueManager.queue();
    // A song already queued is not added a second time. The reference into the queue manager is
    // not used after the first await, which may change the queue.
    if (!queue || !queue->positionOf(song._id))
        co_await m_queueManager.addSongToQueue(song, false);
    co_await m_queueManager.playSongById(song._id);
    if (AudioPlayer *player = currentPlayer())
        co_await player->play();
}

QCoro::Task<void> PlayerManager::next(bool forced)
{
    co_await m_queueManager.next(forced);
    AudioPlayer *player = currentPlayer();
    // Skipping while paused starts playback; a player that is already playing is left alone.
    // `previous` does the same.
    if (player && !player->isPlaying())
        co_await player->play();
}

QCoro::Task<void> PlayerManager::previous()
{
    co_await m_queueManager.previous();
    AudioPlayer *player = currentPlayer();
    if (player && !player->isPlaying())
        co_await player->play();
}

QCoro::Task<void> PlayerManager::skipForward()
{
    AudioPlayer *player = currentPlayer();
    if (!player)
        co_return;
    // An unknown position counts as 0. At 2:50 of a 3:00 song the target 3:20 is cut to 3:00;
    // without a known duration there is no upper limit.
    auto target = player->position().value_or(std::chrono::milliseconds(0))
        + std::chrono::milliseconds(30000);
    if (const auto duration = player->duration())
        target = std::min(target, *duration);
    co_await player->seek(target);
}

QCoro::Task<void> PlayerManager::skipBackward(std::chrono::milliseconds step)
{
    AudioPlayer *player = currentPlayer();
    if (!player)
        co_return;
    const auto target = player->position().value_or(std::chrono::milliseconds(0)) - step;
    // Stops at the start of the song: at 5 s a step of 10 s gives 0, not -5 s.
    co_await player->seek(std::max(target, std::chrono::milliseconds(0)));
}

QCoro::Task<void> PlayerManager::switchPlayer(OutputDevice device)
{
    if (device.connectingState == ConnectingState::connected)
        co_return;
    // Both are fetched before `m_currentType` changes. They are the same object when the device
    // belongs to the output type already in use.
    AudioPlayer *old = currentPlayer();
    AudioPlayer *target = currentPlayer(device.playerType);
    if (!target)
        co_return;
    // Read before the pause or stop below, which would change the answer. `oldWasPaused` records
    // which of the two happens: a network renderer is stopped for the switch, so it is not resumed
    // if the switch fails.
    const bool wasPlaying = old && old->isPlaying();
    const bool oldWasPaused = old && m_currentType != PlayerType::dlna;
    if (old) {
        if (m_currentType == PlayerType::dlna)
            co_await old->stopForSwitch();
        else
            co_await old->pause();
    }
    if (!co_await target->selectDevice(device)) {
        // The device went away since the list was made: the output stays where it was, and
        // the music it paused goes on.
        notice(QCoreApplication::translate("PlayerManager", "device not found"));
        if (wasPlaying && oldWasPaused)
            co_await old->play();
        co_return;
    }
    // Changes only after the device was selected, so a failure leaves the old output current. It
    // must also precede `play`, or the target's play state would be dropped as coming from an
    // output not in use.
    m_currentType = device.playerType;
    publish(PlayerEvent::switchPlayer(m_currentType));
    if (wasPlaying) {
        logInfo(kTag, QStringLiteral("正在播放，切换播放器后继续播放"));
        co_await target->play();
        // The new output starts first and then jumps to where the old one stood. Without a known
        // position it plays on from its own.
        if (const auto position = old ? old->position() : std::nullopt) {
            logInfo(kTag, QStringLiteral("跳转至上次播放位置：") + positionText(*position));
            co_await target->seek(*position);
        }
    }
}

// Answers at once from what the back ends already know, whereas `outputDevices` waits for each of
// them.
QList<OutputDevice> PlayerManager::knownDevices() const
{
    QList<OutputDevice> result;
    for (const auto &entry : m_players)
        result += entry.second->knownDevices();
    return result;
}

QCoro::Task<QList<OutputDevice>> PlayerManager::outputDevices()
{
    QList<OutputDevice> result;
    // Back ends are asked one after another, so the local devices come before the network
    // renderers. The loop keeps its place in `m_players` across each await, so the list must not
    // change meanwhile.
    for (const auto &entry : m_players) {
        const QList<OutputDevice> devices = co_await entry.second->devices();
        result += devices;
    }
    co_return result;
}
