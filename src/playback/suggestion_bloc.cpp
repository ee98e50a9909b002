/*
 * Keeps two lists for the playing song, similar songs and its artists' songs sorted by rating, and
 * sometimes adds a similar song to the queue. An item change becomes a LoadSuggestionEvent; load
 * asks for both lists and answers with an UpdateSuggestionEvent, the same event that carries store
 * changes into the lists. m_currentItem is the shared reference point: a load compares its own
 * item with it after the waits and leaves the state alone if another song took over. Player,
 * service and randomness are reached through the Environment functions.
 */
#include "playback/suggestion_bloc.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/music_service_ext.h"
#include "store/tables/folder_table.h"
#include "store/tables/song_table.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <random>

namespace {
const QString kSuggestionTag = QStringLiteral("SuggestionBloc");

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isRadio(const AudioInfo &item)
{
    return item.directUrl.has_value();
}
} // namespace

QString LoadSuggestionEvent::toString() const
{
    return QStringLiteral("LoadSuggestionEvent (tryRoaming: ") + flag(tryRoaming)
        + QStringLiteral(", isRadio: ") + flag(isRadio) + QLatin1Char(')');
}

QString UpdateSuggestionEvent::toString() const
{
    return QStringLiteral("UpdateSuggestionEvent(hotSongs: %1, similarSongs: %2)")
        .arg(hotSongs.size())
        .arg(similarSongs.size());
}

bool sameSuggestedSongs(const QList<SongRecord> &a, const QList<SongRecord> &b)
{
    // Lists of different length or order are unequal; a change to another field, such as the
    // title, goes unnoticed.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const SongRecord &x, const SongRecord &y) {
            return x._id == y._id && x.starred == y.starred && x.rating == y.rating;
        });
}

// The reference points into the given state and is valid only as long as that state is, so callers
// copy the lists before emitting a new one.
const SuggestionFields &suggestionFields(const SuggestionState &state)
{
    return std::visit([](const auto &s) -> const SuggestionFields & { return s; }, state);
}

SuggestionBloc *&SuggestionBloc::currentSlot()
{
    static SuggestionBloc *current = nullptr;
    return current;
}

SuggestionBloc *suggestionBloc()
{
    return CurrentInstance<SuggestionBloc>::find();
}

SuggestionBloc::Environment SuggestionBloc::environmentOf(
    PlayerManager *player, const MusicServiceHub &hub, const AppSettings &settings)
{
    // The player is held by QPointer, so these functions answer with nothing once it is gone. The
    // hub and the settings are captured by plain reference and must outlive the environment.
    QPointer<PlayerManager> manager(player);
    Environment env;
    env.currentItem
        = [manager] { return manager ? manager->currentItem() : std::optional<AudioInfo>(); };
    env.currentQueue = [manager] {
        return manager ? manager->queueManager()->queue() : std::optional<PlayQueue>();
    };
    env.currentService = [&hub] { return hub.currentService(); };
    env.similarSongs = [](std::shared_ptr<MusicService> service,
                           AudioInfo item) -> QCoro::Task<QList<SongRecord>> {
        const QList<Song> songs = co_await service->similarSongs(item.itemId);
        QList<SongRecord> records;
        for (const Song &song : songs)
            records << songRecordFromSong(song);
        // An empty answer skips the store. Otherwise the folder step comes first, because it
        // returns the records that are then saved and handed back.
        if (records.isEmpty())
            co_return records;
        records = co_await saveFoldersOfSongs(records);
        co_await saveSongRecords(records);
        co_return records;
    };
    env.hotSongs = [](std::shared_ptr<MusicService> service,
                       AudioInfo item) -> QCoro::Task<QList<SongRecord>> {
        QList<ListFilter> filters;
        filters << ListFilter{FilterType::artist, item.artistIds};
        QList<SortType> sorts;
        sorts << SortType::ratingDesc;
        const PagedResult<SongRecord> page
            = co_await MusicServiceExt::songs(service, 30, filters, false, 1, sorts);
        co_return page.items;
    };
    env.addRoamingSong = [manager](SongRecord song) -> QCoro::Task<void> {
        if (manager)
            co_await manager->queueManager()->addSongToQueue(song, true, true);
    };
    env.roamingMode = [&settings] { return settings.personalization.musicRoamingMode; };
    env.random = [] { return QRandomGenerator::global()->generateDouble(); };
    env.shuffle = [](QList<SongRecord> &songs) {
        std::shuffle(songs.begin(), songs.end(), *QRandomGenerator::global());
    };
    return env;
}

SuggestionBloc::SuggestionBloc(Environment environment, QObject *parent)
    : Bloc(QStringLiteral("SuggestionBloc"), SuggestionInitial{}, parent)
    , m_env(std::move(environment))
{
    m_songsChanged = appEventBus().on<SongsChangedEvent>(
        this, [this](const SongsChangedEvent &e) { songsChanged(e.songs); });
    // m_currentItem is set before the event because load reads it; a later signal for the same
    // item is then ignored by itemChanged.
    if (const std::optional<AudioInfo> item = m_env.currentItem()) {
        m_currentItem = item;
        add(LoadSuggestionEvent{true, isRadio(*item)});
    }
}

void SuggestionBloc::attach(PlayerManager *player)
{
    // Old connections go first, so attaching the same player twice doesn't handle one signal
    // twice. A null player just detaches.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!player)
        return;
    m_connections << connect(player, &PlayerManager::currentItemChanged, this,
        [this](const std::optional<AudioInfo> &item) { itemChanged(item); });
    m_connections << connect(
        player->queueManager(), &AudioQueueManager::skippedNext, this, [this] { skippedNext(); });
}

// Lets go of the player and the song events; a load already under way isn't ended here.
void SuggestionBloc::close()
{
    attach(nullptr);
    m_songsChanged = {};
}

void SuggestionBloc::itemChanged(const std::optional<AudioInfo> &item)
{
    const auto idOf = [](const std::optional<AudioInfo> &i) {
        return i ? std::optional<QString>(i->id) : std::nullopt;
    };
    // Only the store id is compared. A repeated signal for the same song returns before
    // m_skipNextSeen is used, so the flag is kept for the next real change.
    if (idOf(item) == idOf(m_currentItem))
        return;
    m_currentItem = item;
    add(LoadSuggestionEvent{m_skipNextSeen, item && isRadio(*item)});
    m_skipNextSeen = false;
}

void SuggestionBloc::songsChanged(const std::optional<QList<SongRecord>> &songs)
{
    if (!songs)
        return;
    const SuggestionFields &fields = suggestionFields(state());
    // Works on copies: the shown lists change only through the update event, and no event is sent
    // if none of the changed songs is in a list.
    QList<SongRecord> hot = fields.hotSongs;
    QList<SongRecord> similar = fields.similarSongs;
    bool replaced = false;
    for (QList<SongRecord> *list : {&hot, &similar}) {
        for (SongRecord &entry : *list) {
            const auto fresh = std::find_if(songs->begin(), songs->end(),
                [&entry](const SongRecord &s) { return s._id == entry._id; });
            if (fresh != songs->end()) {
                entry = *fresh;
                replaced = true;
            }
        }
    }
    if (replaced)
        add(UpdateSuggestionEvent{hot, similar});
}

void SuggestionBloc::onEvent(const SuggestionEvent &event)
{
    if (const auto *update = std::get_if<UpdateSuggestionEvent>(&event)) {
        SuggestionLoaded loaded;
        loaded.hotSongs = update->hotSongs;
        loaded.similarSongs = update->similarSongs;
        emitState(loaded);
        return;
    }
    // load runs up to its first wait inside this call, so the loading state is emitted before
    // onEvent returns.
    m_load.emplace(load(std::get<LoadSuggestionEvent>(event)));
}

QCoro::Task<void> SuggestionBloc::load(LoadSuggestionEvent event)
{
    if (!m_currentItem || event.isRadio) {
        emitState(SuggestionInitial{});
        co_return;
    }
    {
        // Carries the old lists into the loading state, so views can keep showing them until the
        // new ones arrive.
        const SuggestionFields &fields = suggestionFields(state());
        SuggestionLoading loading;
        loading.loading = true;
        loading.hotSongs = fields.hotSongs;
        loading.similarSongs = fields.similarSongs;
        emitState(loading);
    }
    // A copy, since m_currentItem can change during the waits below.
    const AudioInfo item = *m_currentItem;
    const std::shared_ptr<MusicService> service = m_env.currentService();
    QPointer<SuggestionBloc> self(this);
    // Reads members through this, so after a wait it may be called only once self has been
    // checked.
    const auto stillCurrent
        = [this, &item] { return m_currentItem && m_currentItem->id == item.id; };
    QList<SongRecord> similar;
    QList<SongRecord> hot;
    try {
        if (service) {
            QList<SongRecord> answer = co_await m_env.similarSongs(service, item);
            if (!self)
                co_return;
            if (!answer.isEmpty() && stillCurrent())
                similar = std::move(answer);
            QList<SongRecord> best = co_await m_env.hotSongs(service, item);
            if (!self)
                co_return;
            if (stillCurrent())
                hot = std::move(best);
        }
    } catch (...) {
        if (!self)
            co_return;
        logError(kSuggestionTag, errorText(std::current_exception()));
        // The spinners stop: the load ends with what it has, without roaming.
        if (stillCurrent())
            add(UpdateSuggestionEvent{{}, {}});
        co_return;
    }
    // A load overtaken by another song leaves the state to that song's load; otherwise it always
    // ends in a loaded state, empty lists included, so no spinner stays.
    if (stillCurrent())
        add(UpdateSuggestionEvent{hot, similar});

    // Roaming needs all of these: the setting, a shuffled queue with the id starred_music and an
    // event that allows it. The queue is read after the waits, so a switch made during the load
    // counts.
    const std::optional<PlayQueue> queue = m_env.currentQueue();
    if (!m_env.roamingMode() || !queue || queue->playMode != PlayMode::shuffle
        || queue->id != QLatin1String("starred_music") || !event.tryRoaming)
        co_return;
    co_await roam(similar);
}

QCoro::Task<void> SuggestionBloc::roam(QList<SongRecord> similar)
{
    const bool drawn = m_chance.succeeds(m_env.random());
    std::optional<SongRecord> candidate;
    if (!similar.isEmpty()) {
        // Shuffling and then taking the first song that isn't queued picks at random among the
        // songs left. similar is this coroutine's own copy, so the list sent to the state keeps
        // its order.
        m_env.shuffle(similar);
        const std::optional<PlayQueue> queue = m_env.currentQueue();
        const QList<AudioInfo> queued = queue ? queue->items : QList<AudioInfo>();
        // The queue's items are known by their store id, as the songs are by their row key.
        for (const SongRecord &song : std::as_const(similar)) {
            const bool inQueue = std::any_of(queued.begin(), queued.end(),
                [&song](const AudioInfo &i) { return i.id == song._id; });
            if (!inQueue) {
                candidate = song;
                break;
            }
        }
    }
    // There are two ways to miss: a lost draw, or a won draw with no similar song that isn't
    // queued already.
    if (!drawn || !candidate) {
        m_chance.miss();
        co_return;
    }
    // Reset before the wait below; after it nothing of this object is touched, so no QPointer
    // check is needed.
    m_chance.reset();
    logDebug(kSuggestionTag, QStringLiteral("音乐漫游: ") + candidate->title);
    co_await m_env.addRoamingSong(*candidate);
}
