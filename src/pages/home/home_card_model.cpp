/*
 * Holds the cards of one section as a flat Qt list model that contains songs, albums or playlists
 * at a given moment. A setter swaps the content and records its kind; count() and data() then read
 * the list belonging to that kind, so kind and lists have to change together inside one model
 * reset. Songs and albums whose ids are unchanged are updated in place instead. Playlist covers
 * are worked out when the list is set and kept row for row beside it, so data() only looks them
 * up.
 */
#include "pages/home/home_card_model.h"

#include "service/model/enums.h"
#include "core/util/current_instance.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/navidrome/navidrome_service.h"

#include <algorithm>

void HomeCardModel::setSongs(const QList<SongRecord> &songs)
{
    // The same rows with newer fields (a sync or a play): changed in place, so a delegate
    // being tapped is not rebuilt under the finger.
    if (m_kind == Kind::songs && !m_songs.isEmpty() && songs.size() == m_songs.size()
        && std::equal(songs.cbegin(), songs.cend(), m_songs.cbegin(),
            [](const SongRecord &a, const SongRecord &b) { return a._id == b._id; })) {
        // Ids are compared row by row: [a, b, c] over [a, b, c] lands here, while [a, c, b] or a
        // shorter list goes through the reset. The non-empty test keeps the last index below from
        // becoming -1.
        m_songs = songs;
        Q_EMIT dataChanged(index(0), index(int(m_songs.size()) - 1));
        return;
    }
    beginResetModel();
    reset(Kind::songs);
    m_songs = songs;
    m_withCount = false;
    endResetModel();
    // This signal also notifies the albums and playlists properties, so it is needed even when the
    // number of rows stays the same, as when five songs replace five albums.
    Q_EMIT countChanged();
}

void HomeCardModel::setAlbums(const QList<AlbumRecord> &albums, bool withCount)
{
    // A changed withCount takes the reset path too, because this in-place branch leaves
    // m_withCount as it is.
    if (m_kind == Kind::albums && withCount == m_withCount && !m_albums.isEmpty()
        && albums.size() == m_albums.size()
        && std::equal(albums.cbegin(), albums.cend(), m_albums.cbegin(),
            [](const AlbumRecord &a, const AlbumRecord &b) { return a._id == b._id; })) {
        m_albums = albums;
        Q_EMIT dataChanged(index(0), index(int(m_albums.size()) - 1));
        return;
    }
    beginResetModel();
    reset(Kind::albums);
    m_albums = albums;
    m_withCount = withCount;
    endResetModel();
    Q_EMIT countChanged();
}

void HomeCardModel::setPlaylists(const QList<PlaylistRecord> &playlists)
{
    beginResetModel();
    reset(Kind::playlists);
    m_playlists = playlists;
    // One entry is added per playlist, an empty one included, because data() reads both lists with
    // the same row.
    for (const PlaylistRecord &p : playlists)
        m_playlistCovers << playlistCardCover(p);
    endResetModel();
    Q_EMIT countChanged();
}

// Empties every list, so the caller fills the one that matches the new kind. It must run between
// beginResetModel() and endResetModel(); m_withCount is left to the setters.
void HomeCardModel::reset(Kind kind)
{
    m_kind = kind;
    m_songs.clear();
    m_albums.clear();
    m_playlists.clear();
    m_playlistCovers.clear();
}

int HomeCardModel::count() const
{
    switch (m_kind) {
    case Kind::albums:
        return int(m_albums.size());
    case Kind::playlists:
        return int(m_playlists.size());
    case Kind::songs:
        break;
    }
    return int(m_songs.size());
}

std::optional<CoverArtRef> HomeCardModel::playlistCover(const Playlist &playlist)
{
    CoverArtRef ref;
    ref.itemId = playlist.itemId;
    ref.coverArtId = playlist.coverArtId;
    ref.title = playlist.name;
    ref.coverType = CoverType::playlist;
    ref.serverId = playlist.serverId;
    if (!CurrentInstance<MusicServiceHub>::find())
        return std::nullopt;
    const std::shared_ptr<MusicService> service = ref.service();
    // Navidrome draws playlist pictures from 0.56 on; the other servers' answers are not
    // pictures of the playlist.
    const auto *navidrome = dynamic_cast<const NavidromeService *>(service.get());
    // The cast of a null service gives null as well, so an unknown server and one of another type
    // both end here.
    if (!navidrome || !navidrome->supportsPlaylistCoverArt())
        return std::nullopt;
    return ref;
}

std::optional<CoverArtRef> HomeCardModel::playlistCardCover(const PlaylistRecord &playlist)
{
    if (std::optional<CoverArtRef> own = playlistCover(playlist.playlist))
        return own;
    // Takes the first match in list order: with sizes 0, 0 and 4096 the third song gives the
    // cover.
    for (const SongRecord &song : playlist.songs)
        if (song.size > 0)
            return CoverArtRef::forSongRecord(song);
    return std::nullopt;
}

int HomeCardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : count();
}

QString HomeCardModel::albumArtistsText(const Album &album)
{
    const QStringList &names = album.albumArtists.isEmpty() ? album.artists : album.albumArtists;
    return names.join(QLatin1Char('/'));
}

QVariant HomeCardModel::data(const QModelIndex &index, int role) const
{
    // checkIndex() tests the row against rowCount(), which counts the list chosen by m_kind. After
    // it the at() calls below stay in range for that same list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (m_kind == Kind::playlists) {
        const Playlist &p = m_playlists.at(index.row()).playlist;
        // The cover may come from a song. The cover roles then describe that song (type, item id,
        // server, album, artist) while the title stays the playlist's name, so item id is not a
        // playlist key here.
        const std::optional<CoverArtRef> &cover = m_playlistCovers.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return p.name;
        case SubtitleRole:
        case DetailRole:
            return QString();
        case CoverArtIdRole:
            return cover ? cover->coverArtId.value_or(QString()) : QString();
        case CoverTypeRole:
            return int(cover ? cover->coverType : CoverType::playlist);
        case ItemIdRole:
            return cover ? cover->itemId : QString();
        case ServerIdRole:
            return cover ? cover->serverId : p.serverId;
        case AlbumRole:
            return cover ? cover->album.value_or(QString()) : QString();
        case ArtistRole:
            return cover ? cover->artist.value_or(QString()) : QString();
        case CountRole:
            return 0;
        case MissingRole:
            return false;
        default:
            return {};
        }
    }
    if (m_kind == Kind::albums) {
        const Album &a = m_albums.at(index.row()).album;
        switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return a.title;
        case SubtitleRole:
        case DetailRole:
        case ArtistRole:
            return albumArtistsText(a);
        case CoverArtIdRole:
            return a.coverArtId.value_or(QString());
        case CoverTypeRole:
            return int(CoverType::album);
        case ItemIdRole:
            return a.id;
        case ServerIdRole:
            return a.serverId;
        case AlbumRole:
            return a.title;
        case CountRole:
            // Zero tells the card to show no count; it does not mean the album is empty.
            return m_withCount ? a.songCount : 0;
        case MissingRole:
            return false;
        default:
            return {};
        }
    }
    const SongRecord &s = m_songs.at(index.row());
    const QString artists = s.artists.join(QLatin1Char('/'));
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return s.title;
    case SubtitleRole:
    case ArtistRole:
        return artists;
    case DetailRole:
        return QString(artists + QStringLiteral(" - ") + s.album);
    case CoverArtIdRole:
        return s.coverArtId.value_or(QString());
    case CoverTypeRole:
        return int(CoverType::song);
    case ItemIdRole:
        return s.id;
    case ServerIdRole:
        return s.serverId;
    case AlbumRole:
        return s.album;
    case CountRole:
        return 0;
    case MissingRole:
        return s.missing;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeCardModel::roleNames() const
{
    // These strings are the names delegates bind to, and two differ from their role: CoverTypeRole
    // is "kind" and CountRole is "songCount".
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {DetailRole, "detail"},
        {CoverArtIdRole, "coverArtId"}, {CoverTypeRole, "kind"}, {ItemIdRole, "itemId"},
        {ServerIdRole, "serverId"}, {AlbumRole, "album"}, {ArtistRole, "artist"},
        {CountRole, "songCount"}, {MissingRole, "missing"}};
}
