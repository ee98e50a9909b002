#include "pages/home/home_card_model.h"

#include "service/model/enums.h"

#include <algorithm>

void HomeCardModel::setSongs(const QList<SongRecord> &songs)
{
    // The same rows with newer fields (a sync or a play): changed in place, so a delegate
    // being tapped is not rebuilt under the finger.
    if (!m_holdsAlbums && !m_songs.isEmpty() && songs.size() == m_songs.size()
        && std::equal(songs.cbegin(), songs.cend(), m_songs.cbegin(),
            [](const SongRecord &a, const SongRecord &b) { return a._id == b._id; })) {
        m_songs = songs;
        Q_EMIT dataChanged(index(0), index(int(m_songs.size()) - 1));
        return;
    }
    beginResetModel();
    m_songs = songs;
    m_albums.clear();
    m_holdsAlbums = false;
    m_withCount = false;
    endResetModel();
    Q_EMIT countChanged();
}

void HomeCardModel::setAlbums(const QList<AlbumRecord> &albums, bool withCount)
{
    if (m_holdsAlbums && withCount == m_withCount && !m_albums.isEmpty()
        && albums.size() == m_albums.size()
        && std::equal(albums.cbegin(), albums.cend(), m_albums.cbegin(),
            [](const AlbumRecord &a, const AlbumRecord &b) { return a._id == b._id; })) {
        m_albums = albums;
        Q_EMIT dataChanged(index(0), index(int(m_albums.size()) - 1));
        return;
    }
    beginResetModel();
    m_albums = albums;
    m_songs.clear();
    m_holdsAlbums = true;
    m_withCount = withCount;
    endResetModel();
    Q_EMIT countChanged();
}

int HomeCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QString HomeCardModel::albumArtistsText(const Album &album)
{
    const QStringList &names = album.albumArtists.isEmpty() ? album.artists : album.albumArtists;
    return names.join(QLatin1Char('/'));
}

QVariant HomeCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (m_holdsAlbums) {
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
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {DetailRole, "detail"},
        {CoverArtIdRole, "coverArtId"}, {CoverTypeRole, "kind"}, {ItemIdRole, "itemId"},
        {ServerIdRole, "serverId"}, {AlbumRole, "album"}, {ArtistRole, "artist"},
        {CountRole, "songCount"}, {MissingRole, "missing"}};
}
