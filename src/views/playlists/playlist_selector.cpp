/*
 * Fills the add-to-playlist dialog in stages and passes the dialog's songs on to a playlist, the
 * favourites or the create page. Loading publishes the filtered playlists first, then the
 * favourites total, then the counts of playlists stored with 0 songs, and emits playlistsChanged
 * after each step so that rows show before the slower queries end. The row index given to the add
 * action refers to the same list that the rows are built from.
 */
#include "views/playlists/playlist_selector.h"

#include "core/async/detached.h"
#include "service/model/list_filter.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "store/music_service_ext.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"
#include "views/songs/song_actions.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>

// Keeps the order of the input. With a known user "ann" who is no administrator, a playlist owned
// by "bob" is dropped and her own stays; the rules test comes first, so even an administrator gets
// no playlist with rules.
QList<PlaylistRecord> changeablePlaylists(
    const QList<PlaylistRecord> &playlists, const std::optional<MSUser> &user)
{
    QList<PlaylistRecord> shown;
    for (const PlaylistRecord &p : playlists) {
        if (p.playlist.rules)
            continue;
        const bool mine = user ? (user->admin || p.playlist.owner == user->username)
                               : !p.playlist.owner || p.playlist.owner->isEmpty();
        if (mine)
            shown << p;
    }
    return shown;
}

// An equal list returns early, so setting the same ids again does not make QML bindings
// re-evaluate.
void PlaylistSelector::setSongIds(const QStringList &ids)
{
    if (ids == m_songIds)
        return;
    m_songIds = ids;
    Q_EMIT songIdsChanged();
}

// Builds fresh rows on every read; a change in m_playlists therefore reaches QML only once
// playlistsChanged is emitted.
QVariantList PlaylistSelector::playlists() const
{
    QVariantList rows;
    for (const PlaylistRecord &p : m_playlists)
        rows << QVariantMap{{QStringLiteral("playlistId"), p.playlist.itemId},
            {QStringLiteral("name"), p.playlist.name},
            {QStringLiteral("songCount"), p.playlist.songCount}};
    return rows;
}

void PlaylistSelector::setSkipDuplicates(bool on)
{
    if (on == m_skipDuplicates)
        return;
    m_skipDuplicates = on;
    Q_EMIT skipDuplicatesChanged();
}

void PlaylistSelector::load()
{
    runDetached(this, loadNow());
}

QCoro::Task<void> PlaylistSelector::loadNow()
{
    // The selector can be destroyed while a query is suspended, so self is tested after each
    // co_await before a member is touched.
    QPointer<PlaylistSelector> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service) {
        // Without a service the load still counts as finished, otherwise a view bound to loaded
        // would keep waiting.
        m_loaded = true;
        Q_EMIT playlistsChanged();
        co_return;
    }
    const QList<PlaylistRecord> all = co_await MusicServiceExt::playlistsExt(service);
    if (!self)
        co_return;
    m_playlists = changeablePlaylists(all, service->user());
    Q_EMIT playlistsChanged();
    QList<ListFilter> favouriteFilter;
    QList<SortType> byAddTime;
    byAddTime << SortType::addTimeDesc;
    ListFilter favourite;
    favourite.type = FilterType::favorite;
    favouriteFilter << favourite;
    const PagedResult<SongRecord> favourites
        = co_await MusicServiceExt::songs(service, 1, favouriteFilter, false, 1, byAddTime);
    if (!self)
        co_return;
    // Just the total of this result is used; a missing total shows as 0.
    m_favouritesCount = favourites.total.value_or(0);
    Q_EMIT playlistsChanged();
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    const SortType sort = settings ? settings->sort.songListSongSortType : SortType::idAsc;
    // Walks by index and reads the size again each round, because m_playlists can be replaced by
    // another load while this one is suspended.
    for (qsizetype j = 0; j < m_playlists.size(); ++j) {
        if (m_playlists.at(j).playlist.songCount != 0)
            continue;
        const QString id = m_playlists.at(j).playlist.itemId;
        const QString name = m_playlists.at(j).playlist.name;
        QList<SortType> sorts;
        sorts << sort;
        const PagedResult<SongRecord> one
            = co_await MusicServiceExt::songsInPlaylist(service, id, name, 1, sorts);
        // The bound is tested again after the wait: a list that became shorter would make the
        // write below run out of range.
        if (!self || j >= self->m_playlists.size())
            co_return;
        // A stored 0 with a reported total of 12 becomes 12 and is handed to updatePlaylistRecord;
        // a total of 0 or none leaves the row as it is.
        if (one.total.value_or(0) > 0) {
            m_playlists[j].playlist.songCount = *one.total;
            const PlaylistRecord counted = m_playlists.at(j);
            co_await updatePlaylistRecord(counted);
            if (!self)
                co_return;
            Q_EMIT playlistsChanged();
        }
    }
    // Set only after the last count, so loaded stays false on a first load while rows are already
    // visible.
    m_loaded = true;
    Q_EMIT playlistsChanged();
}

void PlaylistSelector::addToPlaylist(int row)
{
    runDetached(this, addToPlaylistNow(row));
}

// Gives false without a service or for a row outside the list, and in both cases leaves the dialog
// open.
QCoro::Task<bool> PlaylistSelector::addToPlaylistNow(int row)
{
    if (!currentMusicService()) {
        showWarningToast(
            QCoreApplication::translate("SongMenu", "Not connected to the music service"));
        co_return false;
    }
    if (row < 0 || row >= m_playlists.size())
        co_return false;
    // The dialog (and this selector with it) goes: everything needed is copied first.
    const QString id = m_playlists.at(row).playlist.itemId;
    const QString name = m_playlists.at(row).playlist.name;
    const QStringList songs = m_songIds;
    const bool skip = m_skipDuplicates;
    if (DialogHost *host = DialogHost::currentSlot())
        host->close();
    co_return co_await PlaylistActions::addSongs(id, name, songs, skip);
}

void PlaylistSelector::addToFavourites()
{
    const QStringList songs = m_songIds;
    if (DialogHost *host = DialogHost::currentSlot())
        host->close();
    runDetached(this, SongActions::setSongsFavourite(true, songs));
}

void PlaylistSelector::createPlaylist()
{
    // Copied before the close, since the route arguments below must not depend on this object.
    const QStringList songs = m_songIds;
    if (DialogHost *host = DialogHost::currentSlot())
        host->close();
    if (Router *router = Router::currentSlot())
        router->pushNamed(QStringLiteral("playlistsEdit"), {}, {},
            QVariantMap{{QStringLiteral("songIds"), songs}});
}
