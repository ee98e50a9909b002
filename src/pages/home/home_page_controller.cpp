/*
 * Turns the states of the home data bloc into the card models the page shows, and the page's taps
 * into navigation, playback and menus. follow() receives a state, compares it with the last one
 * shown and refills only the models whose lists differ, so untouched sections keep their rows. The
 * two played sections share their models between songs and albums, depending on a setting. Actions
 * take a row number, check it against the current list and do nothing when it does not fit.
 */
#include "pages/home/home_page_controller.h"

#include "core/clock.h"
#include "core/i18n/relative_time.h"
#include "playback/play_service_bloc.h"
#include "service/server_capabilities.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/songs/delete_file_dialog.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_context_menu.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

const AppSettings *homePageSettings()
{
    return CurrentInstance<AppSettings>::find();
}

// Hands over the whole list together with the tapped position. A missing play service or a row
// outside the list is ignored, which is why callers need not check the row.
void homePlay(const QList<SongRecord> &songs, int index, PageInfo page, PlayMode mode)
{
    PlayServiceBloc *service = PlayServiceBloc::currentSlot();
    if (!service || index < 0 || index >= songs.size())
        return;
    service->add(PlayServicePlayEvent{songs, std::move(page), mode, index});
}

} // namespace

HomePageController::HomePageController(QObject *parent)
    : QObject(parent)
{
    // The bloc is looked up once, at construction. If none is registered the controller has
    // nothing to follow until setBloc() is called.
    setBloc(HomeDataBloc::currentSlot());
}

HomePageController::~HomePageController() = default;

void HomePageController::setBloc(HomeDataBloc *bloc)
{
    // Ends the old subscription first, so states of the previous bloc no longer reach follow().
    if (m_listening)
        QObject::disconnect(m_listening);
    m_bloc = bloc;
    if (!bloc)
        return;
    m_listening = bloc->listen(this, [this](const HomeDataState &state) { follow(state); });
    m_shown = HomeDataFields{};
    // A default HomeDataFields holds an empty recommendation list, just as a fresh bloc does.
    // Dropping it makes the two differ, so the follow() below refills m_recommend and removes
    // cards of an earlier bloc.
    m_shown.recommendSongs.reset();
    // Shows the state the bloc already has, without waiting for its next change.
    follow(bloc->state());
}

int HomePageController::loadingCount() const
{
    return m_loading;
}

void HomePageController::follow(const HomeDataState &state)
{
    const HomeDataFields &now = homeDataFields(state);
    // Read again with every state, so a changed setting takes effect when the next state arrives.
    const bool albums = homePageSettings()
        && homePageSettings()->personalization.homeSuggestionType == HomeSuggestionType::album;
    // The played models may hold the other type of record now, so they need refilling even when
    // the lists themselves have not changed.
    const bool kindChanged = albums != m_shownAlbums;
    m_shownAlbums = albums;
    const auto albumList = [](const std::optional<QList<AlbumRecord>> &list) {
        // A list not loaded yet is shown as an empty section.
        return list.value_or(QList<AlbumRecord>{});
    };
    const auto songList = [](const std::optional<QList<SongRecord>> &list) {
        return list.value_or(QList<SongRecord>{});
    };
    if (now.recentAddedAlbums != m_shown.recentAddedAlbums)
        m_recentAdded.setAlbums(albumList(now.recentAddedAlbums), true);
    if (now.recommendSongs != m_shown.recommendSongs)
        m_recommend.setSongs(songList(now.recommendSongs));
    if (albums) {
        // The played sections pass false and show no song counts; recently added and random albums
        // pass true.
        if (kindChanged || now.recentPlayedAlbums != m_shown.recentPlayedAlbums)
            m_recentPlayed.setAlbums(albumList(now.recentPlayedAlbums), false);
        if (kindChanged || now.oftenPlayedAlbums != m_shown.oftenPlayedAlbums)
            m_oftenPlayed.setAlbums(albumList(now.oftenPlayedAlbums), false);
    } else {
        if (kindChanged || now.recentPlayedSongs != m_shown.recentPlayedSongs)
            m_recentPlayed.setSongs(songList(now.recentPlayedSongs));
        if (kindChanged || now.oftenPlayedSongs != m_shown.oftenPlayedSongs)
            m_oftenPlayed.setSongs(songList(now.oftenPlayedSongs));
    }
    if (now.randomAlbums != m_shown.randomAlbums)
        m_randomAlbums.setAlbums(albumList(now.randomAlbums), true);
    // The count is compared as well because setBloc() resets m_shown but not the model. With 4 old
    // cards and a new bloc without playlists the lists are equal, yet 4 differs from 0 and the old
    // cards go.
    if (now.playlists != m_shown.playlists || m_playlists.count() != now.playlists.size())
        m_playlists.setPlaylists(now.playlists);
    // Must follow the comparisons above, which need the previous state.
    m_shown = now;
    // Emits when the number of loading sections changes, after the models have been filled.
    if (now.loadingCount() != m_loading) {
        m_loading = now.loadingCount();
        Q_EMIT loadingChanged();
    }
}

int HomePageController::recommendColumns(qreal width)
{
    // Written as a negation so that NaN is caught too, which would make the conversion to int
    // undefined.
    if (!(width > 0))
        return 1;
    // One column per full 300 units, held between 1 and 3: 299 gives 0 and becomes 1, 650 gives 2,
    // and 1200 gives 4 and becomes 3.
    return std::clamp(int(std::floor(width / 300.0)), 1, 3);
}

// Up to three rows of cards: a width of 650 has 2 columns and room for 6, but with 4 songs the
// answer is 4.
int HomePageController::recommendShown(qreal width) const
{
    return std::min(recommendColumns(width) * 3, m_recommend.count());
}

// Forces a new recommendation id even on the same day and asks for the sections again. The bloc
// skips the reload while sections are loading, and playlists are not part of this.
void HomePageController::refresh()
{
    if (!m_bloc)
        return;
    LoadHomeDataEvent load;
    load.loadRecommend = true;
    load.resetRecommendDate = true;
    m_bloc->add(load);
}

void HomePageController::openSearch() const
{
    if (Router *router = Router::currentSlot())
        router->go(QStringLiteral("/search/"));
}

PageInfo HomePageController::albumPageInfo(const Album &album)
{
    PageInfo page;
    page.type = QStringLiteral("album");
    page.pageTitle = album.title;
    page.pageSubTitle = QCoreApplication::translate("HomePage", "year: ")
        + (album.year ? QString::number(*album.year)
                      : QCoreApplication::translate("HomePage", "Unknown"));
    page.id = album.id;
    return page;
}

PageInfo HomePageController::suggestPageInfo() const
{
    // m_clock, when set, replaces the system clock for the date shown.
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    PageInfo page;
    page.type = QStringLiteral("suggest");
    page.pageTitle = QCoreApplication::translate("HomePage", "Daily Recommended");
    page.pageSubTitle = clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const AppSettings *settings = homePageSettings();
    // The same id that loadRecommend() passes as its stamp, so page and card section refer to one
    // recommendation list.
    page.id = settings ? settings->dataFetch.suggestionListId : QString();
    return page;
}

PageInfo HomePageController::playlistPageInfo(const Playlist &playlist) const
{
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    PageInfo page;
    page.type = QStringLiteral("song_list");
    page.pageTitle = playlist.name;
    // Audio Station playlists and those without a valid creation time get no subtitle.
    if (playlist.serverType != enumName(MusicServerType::audioStation)
        && playlist.created.isValid())
        page.pageSubTitle = QCoreApplication::translate("HomeTvPage", "Created at: ")
            + relativeTimePhrase(playlist.created, clock.now());
    page.id = playlist.itemId;
    // The mere presence of rules marks a smart playlist; their content is not looked at.
    page.isSmartPlaylist = playlist.rules.has_value();
    page.playlistVisible = playlist.isPublic;
    page.playlistComment = playlist.comment.value_or(QString());
    return page;
}

void HomePageController::openPlaylist(int row) const
{
    if (row < 0 || row >= m_playlists.count())
        return;
    SongActions::openSongsPage(playlistPageInfo(m_playlists.playlistRecords().at(row).playlist));
}

// Accepts three types; another string leaves without opening a page.
void HomePageController::openShortcut(const QString &type) const
{
    PageInfo page;
    if (type == u"suggest") {
        page = suggestPageInfo();
    } else if (type == u"starred_music") {
        page.type = type;
        page.pageTitle = QCoreApplication::translate("HomeTvPage", "Favorite Songs");
    } else if (type == u"local_music") {
        page.type = type;
        page.pageTitle = QCoreApplication::translate("HomeTvPage", "Local");
    } else {
        return;
    }
    SongActions::openSongsPage(page);
}

void HomePageController::openAlbum(HomeCardModel *section, int row) const
{
    // The row is checked after the kind, because count() refers to the albums only when the
    // section holds albums.
    if (!section || !section->holdsAlbums() || row < 0 || row >= section->count())
        return;
    SongActions::openSongsPage(albumPageInfo(section->albumRecords().at(row).album));
}

void HomePageController::playSong(HomeCardModel *section, int row) const
{
    if (!section || section->holdsAlbums())
        return;
    PageInfo page;
    // The section is recognised by its address, and the page type follows from that. Other models
    // have no page type here and are not played.
    if (section == &m_recentPlayed)
        page.type = QStringLiteral("recent_played_song");
    else if (section == &m_oftenPlayed)
        page.type = QStringLiteral("frequently_song");
    else
        return;
    homePlay(section->songs(), row, page, PlayMode::all);
}

void HomePageController::playRecommend(int row) const
{
    // Recommendations use their own play mode setting, unlike the played sections, which use
    // PlayMode::all.
    const AppSettings *settings = homePageSettings();
    const PlayMode mode = settings ? settings->playMode.suggestSong : PlayMode::all;
    homePlay(m_recommend.songs(), row, suggestPageInfo(), mode);
}

void HomePageController::openMore() const
{
    SongActions::openSongsPage(suggestPageInfo());
}

// Builds the menu for one recommended song, or returns null when there is no bloc, no loaded list
// or no such row.
ContextMenuModel *HomePageController::recommendMenu(int row) const
{
    // The record as the bloc holds it now: a rating or a play marked a moment ago shows.
    if (!m_bloc)
        return nullptr;
    const std::optional<QList<SongRecord>> &songs = homeDataFields(m_bloc->state()).recommendSongs;
    if (!songs || row < 0 || row >= songs->size())
        return nullptr;
    // A copy, captured by value below: the actions run later, when the bloc may have moved on to
    // another state and a reference into its list would dangle.
    const SongRecord song = songs->at(row);
    SongMenuActions actions;
    actions.setFavourite
        = [song](bool star) { SongActions::setSongsFavourite(star, QStringList{song.id}); };
    actions.markPlayed = [song] { SongActions::markSongPlayed(song); };
    // The flag decides the place in the queue: true puts the song next, false at the end.
    actions.playNext = [song] { SongActions::addToQueue(song, true); };
    actions.addToQueueEnd = [song] { SongActions::addToQueue(song, false); };
    actions.addToPlaylist = [song] {
        if (DialogHost *host = DialogHost::currentSlot())
            host->show(DialogContent{QStringLiteral("AddToPlaylistDialog"),
                {{QStringLiteral("songIds"), QStringList{song.id}}}});
    };
    // The rating is kept only once the server took it (the song actions tell the lists).
    actions.rate = [song](int stars) { SongActions::setSongRating(song, stars * ratingDivisor()); };
    actions.viewArtist = [song] { SongActions::openSongArtists(song); };
    actions.viewAlbum = [song] { SongActions::openAlbumSongs(song); };
    actions.viewInfo = [song] { SongActions::openSongInfo(song.id); };
    // The dialog host is looked up when the entry is chosen, not when the menu is built; without
    // one the choice has no effect. Adding to a playlist and deleting the file work the same way.
    actions.download = [song] {
        if (DialogHost *host = DialogHost::currentSlot())
            showDownloadDialog(*host, {song});
    };
    actions.deleteFile = [song] {
        if (DialogHost *host = DialogHost::currentSlot())
            DeleteFileDialog{{song}}.show(*host);
    };
    // The entries are built for the type of the current server.
    return ContextMenuModel::build(
        songTileMenu(song, false, currentServerType(), actions, false), nullptr);
}
