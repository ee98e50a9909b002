/*
 * Loads the home page's lists and publishes them as successive states. A load event starts
 * detached coroutines that read from the service and hand their results back as update events,
 * which apply() merges into a copy of the current fields. Two things guard this asynchronous path:
 * a generation number, raised by a clear, that makes late results drop out, and a QPointer tested
 * after an await in case the bloc is gone. The five loading flags are raised before the section
 * loaders start and decide whether another load may begin. Songs changed elsewhere arrive over the
 * event bus and go through the same update path.
 */
#include "pages/home/home_data_bloc.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/clock.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "playback/audio_queue_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/local_music.h"
#include "store/music_service_ext.h"
#include "views/playlists/playlist_actions.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

#include <exception>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kHomeTag = QStringLiteral("HomeDataBloc");

QString homeFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString homeOptFlag(const std::optional<bool> &value)
{
    return value ? homeFlag(*value) : QStringLiteral("null");
}

// Null when no settings are registered, so callers test the pointer or use fallback values.
AppSettings *homeSettings()
{
    return CurrentInstance<AppSettings>::find();
}

// An empty `given` means "not mentioned" and keeps the field. An update therefore cannot turn a
// loaded list back into an unloaded one; a clear does that by starting from a new HomeDataInitial.
template <typename T> void homeTake(std::optional<T> &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}

void homeTakeFlag(bool &field, const std::optional<bool> &given)
{
    if (given)
        field = *given;
}

// Swaps in the changed records by _id and keeps the order and length of the list, so the card
// model can update its rows in place.
template <typename List> void homeReplaceIn(List &list, const QHash<QString, SongRecord> &byKey)
{
    for (SongRecord &song : list) {
        const auto it = byKey.constFind(song._id);
        if (it != byKey.cend()) {
            // Copied first because the assignment below overwrites the whole record. A changed
            // record without local file info then keeps what the shown one already had.
            const std::optional<LocalSongInfo> local = song.localInfo;
            song = *it;
            if (!song.localInfo)
                song.localInfo = local;
        }
    }
}

// Log lines of the loaders, made outside the coroutines (g++ 12 cannot keep string literals
// in a coroutine frame).
void homeLogFailure(const char *what)
{
    // Call it from inside a catch block: std::current_exception() is null anywhere else.
    logError(kHomeTag, QString::fromUtf8(what) + errorText(std::current_exception()));
}

void homeLogTook(const char *what, qint64 ms)
{
    // The labels passed in contain non-ASCII text, hence fromUtf8().
    logDebug(kHomeTag, QString::fromUtf8(what) + QString::number(ms) + QStringLiteral("ms"));
}

void homeLogNewAlbums(qsizetype count)
{
    logInfo(kHomeTag, QStringLiteral("loaded new albums: ") + QString::number(count));
}

void homeLogNoPlaylists()
{
    logWarning(kHomeTag, QStringLiteral("未加载到任何歌单"));
}

} // namespace

// Ranges from 0 to 5. Playlists have no flag, so loading them is not counted.
int HomeDataFields::loadingCount() const
{
    return int(loadingRecentAdded) + int(loadingRecommend) + int(loadingRecentPlayed)
        + int(loadingOftenPlayed) + int(loadingRandomAlbums);
}

bool HomeDataInitial::operator==(const HomeDataInitial &other) const
{
    return playlists == other.playlists && loadingCount() == other.loadingCount()
        && recommendSongs == other.recommendSongs && recentAddedAlbums == other.recentAddedAlbums
        && recentPlayedSongs == other.recentPlayedSongs
        && recentPlayedAlbums == other.recentPlayedAlbums
        && oftenPlayedSongs == other.oftenPlayedSongs
        && oftenPlayedAlbums == other.oftenPlayedAlbums && randomAlbums == other.randomAlbums;
}

const HomeDataFields &homeDataFields(const HomeDataState &state)
{
    // Both alternatives derive from HomeDataFields, and the explicit return type gives the visitor
    // one common reference type without a copy. The reference is valid only as long as the state
    // passed in.
    return std::visit([](const auto &s) -> const HomeDataFields & { return s; }, state);
}

QString LoadHomeDataEvent::toString() const
{
    return QStringLiteral("LoadHomeDataEvent { loadPlaylist: ") + homeFlag(loadPlaylist)
        + QStringLiteral(", loadRecommend: ") + homeFlag(loadRecommend)
        + QStringLiteral(", checkAndLoadRecommend: ") + homeFlag(checkAndLoadRecommend)
        + QStringLiteral(", resetRecommendDate: ") + homeFlag(resetRecommendDate)
        + QStringLiteral(" }");
}

QString UpdateHomeDataEvent::toString() const
{
    // Logs the flags alone; a flag the update does not carry prints as null, and the lists are
    // left out.
    return QStringLiteral("UpdateHomeDataEvent { loadingRecentAdded: ")
        + homeOptFlag(loadingRecentAdded) + QStringLiteral(", loadingRecommend: ")
        + homeOptFlag(loadingRecommend) + QStringLiteral(", loadingRecentPlayed: ")
        + homeOptFlag(loadingRecentPlayed) + QStringLiteral(", loadingOftenPlayed: ")
        + homeOptFlag(loadingOftenPlayed) + QStringLiteral(", loadingRandomAlbums: ")
        + homeOptFlag(loadingRandomAlbums) + QStringLiteral(" }");
}

QString DeletePlaylistEvent::toString() const
{
    return QStringLiteral("DeletePlaylistEvent { playlistId: ") + playlistId + QStringLiteral(" }");
}

// Returns a reference to the static pointer, so the owner registers a bloc by assigning to it. It
// is null until then, and readers have to allow for that.
HomeDataBloc *&HomeDataBloc::currentSlot()
{
    static HomeDataBloc *slot = nullptr;
    return slot;
}

HomeDataBloc::HomeDataBloc(
    ServiceSource service, const Clock *clock, PlaylistDeleter deleter, QObject *parent)
    : Bloc(QStringLiteral("HomeDataBloc"), HomeDataInitial{}, parent)
    , m_service(std::move(service))
    , m_clock(clock ? clock : &Clock::system())
    , m_deleter(std::move(deleter))
{
    setEventLogLevel(LogLevel::debug);
    if (!m_service)
        m_service = [] { return currentMusicService(); };
    if (!m_deleter)
        m_deleter = [](QString id) { return PlaylistActions::deletePlaylist(std::move(id)); };
    // The bus is looked up once, here: a bloc built before the bus exists gets no song changes
    // later.
    if (CurrentInstance<AppEventBus>::find()) {
        m_songsChanged
            = appEventBus().on<SongsChangedEvent>(this, [this](const SongsChangedEvent &event) {
                  if (event.songs)
                      replaceSongs(*event.songs);
              });
    }
}

HomeDataBloc::~HomeDataBloc() = default;

void HomeDataBloc::onEvent(const HomeDataEvent &event)
{
    if (const auto *load = std::get_if<LoadHomeDataEvent>(&event)) {
        // Playlists load independently of the section flags, so this starts even while sections
        // are still loading.
        if (load->loadPlaylist)
            runDetached(this, loadPlaylists(m_generation));
        // Must come before the id is read below. After a forced renewal the id begins with today,
        // so the same event no longer counts as stale.
        if (load->resetRecommendDate)
            renewRecommendationId(true);
        const AppSettings *settings = homeSettings();
        const QString id = settings ? settings->dataFetch.suggestionListId : QString();
        const QString today = m_clock->now().date().toString(QStringLiteral("yyyy-MM-dd"));
        // The id starts with the day it was made, so a prefix test tells whether the
        // recommendations are from today. Without settings the id is empty and the check counts as
        // stale.
        const bool stale = load->checkAndLoadRecommend && !id.startsWith(today);
        const bool idle = homeDataFields(state()).loadingCount() == 0;
        // A stale id reloads even when sections are still loading, while a plain loadRecommend is
        // ignored until all five flags are down.
        if (stale || (load->loadRecommend && idle))
            reloadSections();
    } else if (const auto *update = std::get_if<UpdateHomeDataEvent>(&event)) {
        apply(*update);
    } else if (std::holds_alternative<ClearHomeDataEvent>(event)) {
        // Raising the number before the new state is emitted disowns the loaders still running:
        // their results carry the old number and are dropped.
        ++m_generation;
        emitState(HomeDataInitial{});
    } else if (const auto *del = std::get_if<DeletePlaylistEvent>(&event)) {
        runDetached(this, deletePlaylist(del->playlistId));
    }
}

void HomeDataBloc::apply(const UpdateHomeDataEvent &u)
{
    // report() has already compared the numbers, but a clear can be handled between adding the
    // update and reaching this point. An update stamped 3 is dropped here once m_generation is 4;
    // the default -1 skips the test.
    if (u.generation >= 0 && u.generation != m_generation)
        return;
    HomeDataUpdated next;
    // Copies just the shared fields. The new uuid of `next` stays, which is what makes this state
    // differ from the one before it.
    static_cast<HomeDataFields &>(next) = homeDataFields(state());
    // playlists is a plain list and not an optional in the state, so homeTake() does not fit it.
    if (u.playlists)
        next.playlists = *u.playlists;
    homeTakeFlag(next.loadingRecentAdded, u.loadingRecentAdded);
    homeTakeFlag(next.loadingRecommend, u.loadingRecommend);
    homeTakeFlag(next.loadingRecentPlayed, u.loadingRecentPlayed);
    homeTakeFlag(next.loadingOftenPlayed, u.loadingOftenPlayed);
    homeTakeFlag(next.loadingRandomAlbums, u.loadingRandomAlbums);
    homeTake(next.recommendSongs, u.recommendSongs);
    homeTake(next.recentAddedAlbums, u.recentAddedAlbums);
    homeTake(next.recentPlayedSongs, u.recentPlayedSongs);
    homeTake(next.recentPlayedAlbums, u.recentPlayedAlbums);
    homeTake(next.oftenPlayedSongs, u.oftenPlayedSongs);
    homeTake(next.oftenPlayedAlbums, u.oftenPlayedAlbums);
    homeTake(next.randomAlbums, u.randomAlbums);
    emitState(std::move(next));
}

// Gives the recommendations a new identity. Without `force` an id of today is kept, so repeated
// calls on one day change nothing and save nothing.
void HomeDataBloc::renewRecommendationId(bool force)
{
    AppSettings *settings = homeSettings();
    if (!settings)
        return;
    const QString today = m_clock->now().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!force && settings->dataFetch.suggestionListId.startsWith(today))
        return;
    // The date has to come first because the staleness tests look at the prefix. The random tail
    // makes a forced renewal on the same day yield a different id.
    settings->dataFetch.suggestionListId = today + QLatin1Char(' ') + randomString(9);
    settings->saveDataFetchSettings();
}

void HomeDataBloc::report(int generation, UpdateHomeDataEvent update)
{
    if (generation != m_generation)
        return;
    // Stamped so that apply() can repeat the comparison when the queued event is handled.
    update.generation = generation;
    add(std::move(update));
}

// Restarts the five sections with one service and one generation. The loaders share ownership of
// the service, so it stays alive while they run even if the current service changes.
void HomeDataBloc::reloadSections()
{
    const std::shared_ptr<MusicService> service = m_service();
    // Without a service no loader sets its flag.
    if (!service)
        return;
    const AppSettings *settings = homeSettings();
    // Read once for both played sections, so they load the same kind of record even if the setting
    // changes in between.
    const bool albums
        = settings && settings->personalization.homeSuggestionType == HomeSuggestionType::album;
    const int generation = m_generation;
    // The flags are set here, before the next event is handled: a second load right behind
    // this one (a connect and a finished sync together) sees them and reloads nothing.
    UpdateHomeDataEvent start;
    start.loadingRecommend = true;
    start.loadingRecentAdded = true;
    start.loadingRecentPlayed = true;
    start.loadingOftenPlayed = true;
    start.loadingRandomAlbums = true;
    start.generation = generation;
    // Called directly, since an event passed to add() could be handled after another load has
    // already looked at the flags.
    apply(start);
    runDetached(this, loadRecommend(service, generation));
    runDetached(this, loadRecentAdded(service, generation));
    // The first bool selects recently played (true) or often played (false).
    runDetached(this, loadPlayed(service, true, albums, generation));
    runDetached(this, loadPlayed(service, false, albums, generation));
    runDetached(this, loadRandomAlbums(service, generation));
}

// Unlike the section loaders it fetches the service itself and reports a list in any case: with no
// service or a failed read that list is empty and replaces the one shown.
QCoro::Task<void> HomeDataBloc::loadPlaylists(int generation)
{
    const QPointer<HomeDataBloc> self(this);
    const std::shared_ptr<MusicService> service = m_service();
    QList<PlaylistRecord> playlists;
    if (service) {
        try {
            playlists = co_await MusicServiceExt::playlistsExt(service);
        } catch (...) {
            homeLogFailure("playlistsExt error: ");
        }
    }
    // The bloc may have been destroyed during the await, so no member may be used before this
    // test.
    if (!self)
        co_return;
    if (playlists.isEmpty())
        homeLogNoPlaylists();
    UpdateHomeDataEvent update;
    update.playlists = playlists;
    report(generation, std::move(update));
}

QCoro::Task<void> HomeDataBloc::loadRecommend(std::shared_ptr<MusicService> service, int generation)
{
    const QPointer<HomeDataBloc> self(this);
    // Ensures an id of today before the stamp is read below. After a refresh the id is already new
    // and this changes nothing.
    renewRecommendationId(false);
    const AppSettings *settings = homeSettings();
    // The setting is multiplied by 60, so the fallback of 7 gives 420.
    const qint64 maxDuration = (settings ? settings->player.longAudioMinDuration : 7) * 60;
    const qint64 count = settings ? settings->dataFetch.suggestionSize : 50;
    const QString stamp = settings ? settings->dataFetch.suggestionListId : QString();
    // Prepared before the read with the flag lowered and no list. If the read throws, this same
    // event ends the loading state and leaves the previous songs in place; the other section
    // loaders work the same way.
    UpdateHomeDataEvent done;
    done.loadingRecommend = false;
    QElapsedTimer took;
    took.start();
    try {
        const QList<ListFilter> noFilters;
        const PagedResult<SongRecord> songs
            = co_await dailyRecommendations(service, maxDuration, count, stamp, false, noFilters);
        done.recommendSongs = songs.items;
        homeLogTook("每日推荐耗时：", took.elapsed());
    } catch (...) {
        homeLogFailure("dailyRecommendations error: ");
    }
    // The result is reported outside the try block, so success and failure share one exit that
    // lowers the flag.
    if (self)
        report(generation, std::move(done));
}

// Asks for albums with the newest additions first and reports them as the recently added section.
QCoro::Task<void> HomeDataBloc::loadRecentAdded(
    std::shared_ptr<MusicService> service, int generation)
{
    const QPointer<HomeDataBloc> self(this);
    UpdateHomeDataEvent done;
    done.loadingRecentAdded = false;
    const QList<ListFilter> noFilters;
    const QList<SortType> sorts{SortType::addTimeDesc};
    try {
        const PagedResult<AlbumRecord> albums
            = co_await MusicServiceExt::albumsExt(service, noFilters, false, 1, sorts, 20);
        done.recentAddedAlbums = albums.items;
        homeLogNewAlbums(albums.items.size());
    } catch (...) {
        homeLogFailure("albumsExt error: ");
    }
    if (self)
        report(generation, std::move(done));
}

// Serves two sections and two record types. `recent` picks the flag, the sort order and the
// target, and `albums` picks the type: recent = false with albums = true sorts by play count,
// fills oftenPlayedAlbums and lowers loadingOftenPlayed. The list of the other type is not
// mentioned, so it keeps its old value in the state.
QCoro::Task<void> HomeDataBloc::loadPlayed(
    std::shared_ptr<MusicService> service, bool recent, bool albums, int generation)
{
    const QPointer<HomeDataBloc> self(this);
    UpdateHomeDataEvent done;
    (recent ? done.loadingRecentPlayed : done.loadingOftenPlayed) = false;
    const QList<SortType> sorts{recent ? SortType::playTimeDesc : SortType::playCountDesc};
    const QList<ListFilter> noFilters;
    try {
        if (albums) {
            const PagedResult<AlbumRecord> found
                = co_await MusicServiceExt::albumsExt(service, noFilters, false, 1, sorts, 20);
            (recent ? done.recentPlayedAlbums : done.oftenPlayedAlbums) = found.items;
        } else {
            // Here 20 is the second argument, whereas albumsExt() takes it last.
            const PagedResult<SongRecord> found
                = co_await MusicServiceExt::songs(service, 20, noFilters, false, 1, sorts);
            (recent ? done.recentPlayedSongs : done.oftenPlayedSongs) = found.items;
        }
    } catch (...) {
        homeLogFailure(recent ? "recent played error: " : "often played error: ");
    }
    if (self)
        report(generation, std::move(done));
}

// Has the same shape as loadRecentAdded() with a random order, so a reload can bring other albums.
QCoro::Task<void> HomeDataBloc::loadRandomAlbums(
    std::shared_ptr<MusicService> service, int generation)
{
    const QPointer<HomeDataBloc> self(this);
    UpdateHomeDataEvent done;
    done.loadingRandomAlbums = false;
    const QList<SortType> sorts{SortType::random};
    const QList<ListFilter> noFilters;
    QElapsedTimer took;
    took.start();
    try {
        const PagedResult<AlbumRecord> albums
            = co_await MusicServiceExt::albumsExt(service, noFilters, false, 1, sorts, 20);
        done.randomAlbums = albums.items;
        homeLogTook("随机专辑耗时：", took.elapsed());
    } catch (...) {
        homeLogFailure("albumsExt error: ");
    }
    if (self)
        report(generation, std::move(done));
}

// The id is taken by value because the coroutine can outlive the event it came from.
QCoro::Task<void> HomeDataBloc::deletePlaylist(QString playlistId)
{
    const QPointer<HomeDataBloc> self(this);
    // The deletion checks the service, asks the server, tells the outcome and only then
    // touches the store.
    const bool deleted = co_await m_deleter(playlistId);
    // The list is read again through a normal load event and not edited here; sections are not
    // reloaded, as only loadPlaylist is set.
    if (deleted && self) {
        LoadHomeDataEvent load;
        load.loadPlaylist = true;
        add(load);
    }
}

void HomeDataBloc::replaceSongs(const QList<SongRecord> &changed)
{
    if (changed.isEmpty())
        return;
    // If a song occurs twice in `changed`, the later record wins, since insert() replaces an
    // existing key.
    QHash<QString, SongRecord> byKey;
    for (const SongRecord &song : changed)
        byKey.insert(song._id, song);
    const HomeDataFields &now = homeDataFields(state());
    const auto holds = [&](const std::optional<QList<SongRecord>> &list) {
        if (!list)
            return false;
        for (const SongRecord &song : *list)
            if (byKey.contains(song._id))
                return true;
        return false;
    };
    // An emitted HomeDataUpdated differs from any before it and reaches the views, so changes to
    // songs that are not on the page stop here.
    if (!holds(now.recommendSongs) && !holds(now.recentPlayedSongs) && !holds(now.oftenPlayedSongs))
        return;
    UpdateHomeDataEvent update;
    // Pairs each song list of the state with the matching field of the update. Once one list holds
    // a changed song, every loaded list is copied and sent; lists not loaded yet stay out and
    // remain unloaded.
    for (auto [field, target] : {std::pair{&now.recommendSongs, &update.recommendSongs},
             std::pair{&now.recentPlayedSongs, &update.recentPlayedSongs},
             std::pair{&now.oftenPlayedSongs, &update.oftenPlayedSongs}}) {
        if (!*field)
            continue;
        QList<SongRecord> list = **field;
        homeReplaceIn(list, byKey);
        *target = list;
    }
    add(std::move(update));
}
