#pragma once

#include "core/bloc/bloc.h"
#include "core/event_bus/app_event_bus.h"
#include "service/model/song_record.h"
#include "store/tables/album_table.h"
#include "store/tables/playlist_table.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class MusicService;

// What the home page shows: the current server's playlists, the day's recommended songs, the
// recently added albums, the recently and frequently played songs or albums and random albums.
// A list of none is not loaded yet.
struct HomeDataFields
{
    QList<PlaylistRecord> playlists;
    bool loadingRecentAdded = false;
    bool loadingRecommend = false;
    bool loadingRecentPlayed = false;
    bool loadingOftenPlayed = false;
    bool loadingRandomAlbums = false;
    std::optional<QList<SongRecord>> recommendSongs = QList<SongRecord>{};
    std::optional<QList<AlbumRecord>> recentAddedAlbums;
    std::optional<QList<SongRecord>> recentPlayedSongs;
    std::optional<QList<AlbumRecord>> recentPlayedAlbums;
    std::optional<QList<SongRecord>> oftenPlayedSongs;
    std::optional<QList<AlbumRecord>> oftenPlayedAlbums;
    std::optional<QList<AlbumRecord>> randomAlbums;

    // How many sections are loading now.
    int loadingCount() const;
};

struct HomeDataInitial : HomeDataFields
{
    QString toString() const { return QStringLiteral("HomeDataInitial"); }
    // The playlists, the number of set flags and the seven other lists.
    bool operator==(const HomeDataInitial &other) const;
};

// Every update is a new state (its own id), so two equal updates in a row still reach the views.
struct HomeDataUpdated : HomeDataFields
{
    QUuid uuid = QUuid::createUuid();
    QString toString() const { return QStringLiteral("HomeDataUpdated"); }
    bool operator==(const HomeDataUpdated &other) const { return uuid == other.uuid; }
};

using HomeDataState = std::variant<HomeDataInitial, HomeDataUpdated>;
const HomeDataFields &homeDataFields(const HomeDataState &state);

struct LoadHomeDataEvent
{
    bool loadPlaylist = false;
    bool loadRecommend = false;
    bool resetRecommendDate = false;
    bool checkAndLoadRecommend = false;
    QString toString() const;
};

// Each field given replaces the state's; the others keep their values.
struct UpdateHomeDataEvent
{
    std::optional<QList<PlaylistRecord>> playlists;
    std::optional<bool> loadingRecentAdded;
    std::optional<bool> loadingRecommend;
    std::optional<bool> loadingRecentPlayed;
    std::optional<bool> loadingOftenPlayed;
    std::optional<bool> loadingRandomAlbums;
    std::optional<QList<SongRecord>> recommendSongs;
    std::optional<QList<AlbumRecord>> recentAddedAlbums;
    std::optional<QList<SongRecord>> recentPlayedSongs;
    std::optional<QList<AlbumRecord>> recentPlayedAlbums;
    std::optional<QList<SongRecord>> oftenPlayedSongs;
    std::optional<QList<AlbumRecord>> oftenPlayedAlbums;
    std::optional<QList<AlbumRecord>> randomAlbums;
    // Set by the bloc's own loaders: the load it belongs to (an update of a load that a clear
    // overtook is dropped). -1 for every other sender.
    int generation = -1;
    QString toString() const;
};

struct ClearHomeDataEvent
{
    QString toString() const { return QStringLiteral("ClearHomeDataEvent"); }
};

struct DeletePlaylistEvent
{
    QString playlistId;
    QString toString() const;
};

using HomeDataEvent
    = std::variant<LoadHomeDataEvent, UpdateHomeDataEvent, ClearHomeDataEvent, DeletePlaylistEvent>;

// The home page's data, for the whole run. Loads start their section loaders without waiting
// for them; each loader sets its flag, reads its list (from the store, or the server in direct
// mode) and clears the flag again with the list, also when the reading fails, so the Refresh
// button never stays disabled. A loader started before a ClearHomeDataEvent (a server switch)
// reports nothing afterwards. Songs changed elsewhere (a rating, a favourite, a play) replace
// the shown records of the same songs.
class HomeDataBloc : public Bloc<HomeDataEvent, HomeDataState>
{
public:
    using ServiceSource = std::function<std::shared_ptr<MusicService>()>;
    // Deletes a playlist on the server and in the store (with its toasts); answers whether the
    // server deleted it.
    using PlaylistDeleter = std::function<QCoro::Task<bool>(QString playlistId)>;

    // `clock` must outlive the bloc; the defaults are the app's current service, the system
    // clock and the app's playlist deletion.
    explicit HomeDataBloc(ServiceSource service = {}, const Clock *clock = nullptr,
        PlaylistDeleter deleter = {}, QObject *parent = nullptr);
    ~HomeDataBloc() override;

    // Renews the recommendation id when it is not of today (or `force`), and saves it.
    void renewRecommendationId(bool force);

    static HomeDataBloc *&currentSlot();

protected:
    void onEvent(const HomeDataEvent &event) override;

private:
    void apply(const UpdateHomeDataEvent &update);
    void reloadSections();
    QCoro::Task<void> loadPlaylists(int generation);
    QCoro::Task<void> loadRecommend(std::shared_ptr<MusicService> service, int generation);
    QCoro::Task<void> loadRecentAdded(std::shared_ptr<MusicService> service, int generation);
    QCoro::Task<void> loadPlayed(
        std::shared_ptr<MusicService> service, bool recent, bool albums, int generation);
    QCoro::Task<void> loadRandomAlbums(std::shared_ptr<MusicService> service, int generation);
    QCoro::Task<void> deletePlaylist(QString playlistId);
    // Adds the update unless a clear came after the loader started.
    void report(int generation, UpdateHomeDataEvent update);
    void replaceSongs(const QList<SongRecord> &changed);

    ServiceSource m_service;
    const Clock *m_clock;
    PlaylistDeleter m_deleter;
    int m_generation = 0;
    EventSubscription m_songsChanged;
};
