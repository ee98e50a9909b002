/*
 * Turns a request to play a list into a play queue for the player manager, and republishes queue
 * changes as bloc states for the views. A play event runs as a coroutine that may first ask about
 * mobile data, then builds the queue and leaves the manager's start task in `m_start`. The way
 * back is the queue manager's `queueChanged` signal, which each bloc turns into an event of its
 * own, so states are emitted only from `onEvent`.
 */
#include "playback/play_service_bloc.h"

#include "core/async/error_text.h"
#include "playback/mobile_data_prompt.h"
#include "playback/player_manager.h"
#include "service/model/text_form.h"
#include "service/settings/app_settings.h"
#include "store/library_store.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <random>

QString PlayServicePlayEvent::toString() const
{
    return QStringLiteral("PlayServicePlayEvent {songs: %1, pageInfo: %2, playMode: %3, index: %4}")
        .arg(songs.size())
        .arg(queryPair(pageInfo), TextForm::of(playMode))
        .arg(index);
}

QString PlayServiceQueueChangeEvent::toString() const
{
    return QStringLiteral("PlayServiceQueueChangeEvent {playMode: ") + TextForm::of(playMode)
        + QLatin1Char('}');
}

const PlayServiceFields &playServiceFields(const PlayServiceState &state)
{
    // Both state types derive from PlayServiceFields, so either binds to the base without a copy.
    // The written return type matters: without it the lambda would return by value. The reference
    // lives only as long as `state`.
    return std::visit([](const auto &s) -> const PlayServiceFields & { return s; }, state);
}

PlayServiceBloc::PlayServiceBloc(
    PlayerManager *player, MobileDataPrompt *prompt, Options options, QObject *parent)
    : Bloc(QStringLiteral("PlayServiceBloc"), PlayServiceInitial{}, parent)
    , m_player(player)
    , m_prompt(prompt)
    , m_options(std::move(options))
{
    // Without a player the bloc gets no queue events, and `onPlay` starts nothing.
    if (m_player) {
        AudioQueueManager *queue = m_player->queueManager();
        connect(queue, &AudioQueueManager::queueChanged, this, [this, queue] {
            // The signal is only the trigger: the mode is read from the manager's queue at that
            // moment, with `all` standing in when there is no queue.
            const auto &current = queue->queue();
            add(PlayServiceQueueChangeEvent{current ? current->playMode : PlayMode::all});
        });
    }
}

PlayServiceBloc *&PlayServiceBloc::currentSlot()
{
    static PlayServiceBloc *slot = nullptr;
    return slot;
}

void PlayServiceBloc::onEvent(const PlayServiceEvent &event)
{
    if (const auto *change = std::get_if<PlayServiceQueueChangeEvent>(&event)) {
        emitState(PlayServiceQueueChanged{{false, change->playMode}});
        return;
    }
    // The coroutine takes its event by value, so its own copy survives the suspensions after this
    // call has returned.
    m_play.emplace(onPlay(std::get<PlayServicePlayEvent>(event)));
}

void PlayServiceBloc::showLoading()
{
    if (m_options.showLoading)
        m_options.showLoading();
}

void PlayServiceBloc::dismissLoading()
{
    if (m_options.dismissLoading)
        m_options.dismissLoading();
}

QCoro::Task<void> PlayServiceBloc::onPlay(PlayServicePlayEvent event)
{
    if (event.songs.isEmpty())
        co_return;
    // The bloc can be destroyed while the prompt or the build is awaited, so the guard is checked
    // before members are used again.
    QPointer<PlayServiceBloc> self(this);
    if (MobileDataPrompt::isNeeded()) {
        // With no prompt to ask, the answer counts as no and nothing plays.
        const bool yes = m_prompt ? co_await m_prompt->ask() : false;
        if (!self || !yes)
            co_return;
    }
    showLoading();
    std::optional<PlayQueue> queue;
    try {
        queue = co_await buildQueue(
            event.songs, event.index, event.pageInfo, event.playMode, queryPair(event.pageInfo));
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        logError(name(), QStringLiteral("创建播放队列失败：") + failure);
    }
    if (!self)
        co_return;
    dismissLoading();
    // A build that threw or gave no songs ends here with the loading sign gone and no start.
    if (queue && !queue->items.isEmpty() && m_player)
        m_start.emplace(m_player->playQueue(std::move(*queue))); // not waited for
}

QCoro::Task<std::optional<PlayQueue>> PlayServiceBloc::buildQueue(QList<SongRecord> songs,
    std::optional<qsizetype> index, PageInfo pageInfo, PlayMode playMode, QString id)
{
    if (songs.isEmpty())
        co_return std::nullopt;
    showLoading();
    // The chosen song is copied before the shuffle, after which `index` no longer points at it.
    // Index 7 in a list of 5 chooses nothing.
    const std::optional<SongRecord> chosen = index && *index >= 0 && *index < songs.size()
        ? std::optional(songs.at(*index))
        : std::nullopt;

    QList<SongRecord> list = songs;
    if (playMode == PlayMode::shuffle)
        std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
    // The same row, whatever else a later read of it changed.
    if (chosen && std::none_of(list.cbegin(), list.cend(), [&](const SongRecord &s) {
            return s._id == chosen->_id;
        }))
        list.prepend(*chosen);

    const PlayerSettings &settings = AppSettings::instance().player;
    const qint64 longAudio = settings.longAudioMinDuration * 60;
    // Long songs are left out only when the chosen one is itself short and its duration is known.
    // With a setting of 10 the limit is 600: choosing a song of 599 filters the list, choosing one
    // of 600 does not. A listed song of exactly 600 stays.
    if (chosen && chosen->duration > 0 && chosen->duration < longAudio
        && settings.excludeLongAudio) {
        QList<SongRecord> shortOnes;
        for (const SongRecord &song : list) {
            if (song.duration <= longAudio)
                shortOnes << song;
        }
        list = shortOnes;
    }
    if (list.isEmpty())
        list = songs;

    // Duplicates are found by `id`, but the chosen song by `_id`. The chosen row can therefore
    // drop out as a later duplicate, and the start then falls back to 0.
    QList<SongRecord> kept;
    QSet<QString> seen;
    for (const SongRecord &song : list) {
        if (seen.contains(song.id))
            continue;
        seen.insert(song.id);
        if (!song.missing)
            kept << song;
    }

    QPointer<PlayServiceBloc> self(this);
    QList<LocalSongInfo> rows;
    for (SongRecord &song : kept) {
        song = co_await loadLocalInfo(song);
        rows << *song.localInfo;
    }
    co_await saveLocalSongInfos(rows);

    QList<AudioInfo> items;
    std::optional<qsizetype> current;
    if (index)
        current = 0;
    for (const SongRecord &song : kept) {
        // The size before the append is the place this song is about to take: with A, B, C kept
        // and B chosen, `current` becomes 1.
        if (chosen && song._id == chosen->_id)
            current = items.size();
        items << AudioInfo::fromSong(song);
    }
    // Only this call needs the bloc; the rest works on locals and parameters.
    if (self)
        dismissLoading();
    co_return PlayQueue::create(std::move(items), current, id, playMode, {}, pageInfo);
}

QString UpdatePlayQueueEvent::toString() const
{
    return QStringLiteral("UpdatePlayQueueEvent {queue: %1}").arg(queue.size());
}

PlayQueueBloc::PlayQueueBloc(PlayerManager *player, QObject *parent)
    : Bloc(QStringLiteral("PlayQueueBloc"), PlayQueueInitial{}, parent)
{
    if (player) {
        connect(player->queueManager(), &AudioQueueManager::queueChanged, this,
            [this](const QList<AudioInfo> &items) { add(UpdatePlayQueueEvent{items}); });
    }
}

PlayQueueBloc *&PlayQueueBloc::currentSlot()
{
    static PlayQueueBloc *slot = nullptr;
    return slot;
}

const QList<AudioInfo> &PlayQueueBloc::queue() const
{
    return std::visit([](const auto &s) -> const QList<AudioInfo> & { return s.queue; }, state());
}

void PlayQueueBloc::onEvent(const PlayQueueEvent &event)
{
    // The event variant has a single alternative, so this `std::get` cannot throw.
    emitState(PlayQueueUpdated{std::get<UpdatePlayQueueEvent>(event).queue});
}
