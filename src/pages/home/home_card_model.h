#pragma once

#include "service/model/song_record.h"
#include "store/tables/album_table.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The cards of one home section: songs or albums, with the texts and cover of each.
class HomeCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the home page makes its sections")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool albums READ holdsAlbums NOTIFY countChanged)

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

    int count() const { return int(m_holdsAlbums ? m_albums.size() : m_songs.size()); }
    bool holdsAlbums() const { return m_holdsAlbums; }
    const QList<SongRecord> &songs() const { return m_songs; }
    const QList<AlbumRecord> &albumRecords() const { return m_albums; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The album card's subtitle: album artists joined with "/", its artists when it has none.
    static QString albumArtistsText(const Album &album);

Q_SIGNALS:
    void countChanged();

private:
    QList<SongRecord> m_songs;
    QList<AlbumRecord> m_albums;
    bool m_holdsAlbums = false;
    bool m_withCount = false;
};
