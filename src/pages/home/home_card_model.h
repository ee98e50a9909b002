#pragma once

#include "service/model/cover_art_ref.h"
#include "service/model/song_record.h"
#include "store/tables/album_table.h"
#include "store/tables/playlist_table.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The cards of one home section: songs, albums or playlists, with the texts and cover of each.
class HomeCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the home page makes its sections")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool albums READ holdsAlbums NOTIFY countChanged)
    Q_PROPERTY(bool playlists READ holdsPlaylists NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole, // album cards: album artists (else artists) joined with "/"; songs: artists
        DetailRole, // song cells: the artists, " - " and the album
        CoverArtIdRole,
        CoverTypeRole,
        ItemIdRole,
        ServerIdRole,
        AlbumRole,
        ArtistRole,
        CountRole, // an album's song count where the section shows it, else 0
        MissingRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setSongs(const QList<SongRecord> &songs);
    // `withCount`: the cards carry the albums' song counts.
    void setAlbums(const QList<AlbumRecord> &albums, bool withCount);
    void setPlaylists(const QList<PlaylistRecord> &playlists);

    int count() const;
    bool holdsAlbums() const { return m_kind == Kind::albums; }
    bool holdsPlaylists() const { return m_kind == Kind::playlists; }
    const QList<SongRecord> &songs() const { return m_songs; }
    const QList<AlbumRecord> &albumRecords() const { return m_albums; }
    const QList<PlaylistRecord> &playlistRecords() const { return m_playlists; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The album card's subtitle: album artists joined with "/", its artists when it has none.
    static QString albumArtistsText(const Album &album);
    // The cover of a playlist's own picture: none when its server's service is unknown or
    // offers no playlist covers.
    static std::optional<CoverArtRef> playlistCover(const Playlist &playlist);
    // A playlist card's cover: its own picture, else the cover of the first of its loaded
    // songs that has a file size; none without either.
    static std::optional<CoverArtRef> playlistCardCover(const PlaylistRecord &playlist);

Q_SIGNALS:
    void countChanged();

private:
    enum class Kind { songs, albums, playlists };
    void reset(Kind kind);

    QList<SongRecord> m_songs;
    QList<AlbumRecord> m_albums;
    QList<PlaylistRecord> m_playlists;
    // The playlist cards' covers, made with the list.
    QList<std::optional<CoverArtRef>> m_playlistCovers;
    Kind m_kind = Kind::songs;
    bool m_withCount = false;
};
