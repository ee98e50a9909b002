#pragma once

#include "service/model/entities.h"
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"
#include "views/songs/song_list_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MusicService;

// The page of one genre: the genre's artists and its first 20 albums by name (both from the
// server), and all its songs as a paged song list (pages of 200, from the server). A row the
// server does not answer stays hidden; a song page it does not answer shows the footer's
// error, never songs of other genres.
class GenreDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's genre: {itemId, title}.
    Q_PROPERTY(QVariant genre READ genreValue WRITE setGenreValue NOTIFY genreChanged)
    Q_PROPERTY(QString title READ title NOTIFY genreChanged)
    Q_PROPERTY(SongListController *songList READ songList CONSTANT)
    // {name, itemId, serverId, coverArtId} maps.
    Q_PROPERTY(QVariantList artists READ artistRows NOTIFY sectionsChanged)
    // {title, subtitle (artists joined with "/"), songCount, itemId, serverId, coverArtId} maps.
    Q_PROPERTY(QVariantList albums READ albumRows NOTIFY sectionsChanged)
    Q_PROPERTY(bool sectionsLoading READ sectionsLoading NOTIFY sectionsChanged)

public:
    static constexpr qint64 albumCount = 20;
    using ArtistLoader = std::function<QCoro::Task<QList<ArtistRecord>>(
        std::shared_ptr<MusicService>, QString genreId)>;
    using AlbumLoader = std::function<QCoro::Task<QList<AlbumRecord>>(
        std::shared_ptr<MusicService>, QString genreId)>;

    explicit GenreDetailController(QObject *parent = nullptr);
    ~GenreDetailController() override;

    QVariant genreValue() const;
    void setGenreValue(const QVariant &genre);
    // Sets the genre and points the song list at it; with `startLoading` its first page is
    // asked for a moment later.
    void setGenre(const Genre &genre, bool startLoading = true);
    const std::optional<Genre> &genre() const { return m_genre; }
    QString title() const;
    SongListController *songList() const { return m_songs.get(); }
    const QList<ArtistRecord> &artists() const { return m_artists; }
    const QList<AlbumRecord> &albums() const { return m_albums; }
    QVariantList artistRows() const;
    QVariantList albumRows() const;
    bool sectionsLoading() const { return m_sectionsLoading; }

    // Tests: other readers of the two rows.
    void setArtistLoader(ArtistLoader loader) { m_artistLoader = std::move(loader); }
    void setAlbumLoader(AlbumLoader loader) { m_albumLoader = std::move(loader); }

    // Loads the artist and the album rows at the same time.
    Q_INVOKABLE void loadSections();
    QCoro::Task<void> loadSectionsNow();
    // An artist's page, an album's songs, the albums page of the genre; each ends multi-select
    // first.
    Q_INVOKABLE void openArtist(int row);
    Q_INVOKABLE void openAlbum(int row);
    Q_INVOKABLE void openAlbums();

Q_SIGNALS:
    void genreChanged();
    void sectionsChanged();

private:
    static QCoro::Task<void> loadArtistRow(QPointer<GenreDetailController> self,
        std::shared_ptr<MusicService> service, QString genreId, int generation);
    static QCoro::Task<void> loadAlbumRow(QPointer<GenreDetailController> self,
        std::shared_ptr<MusicService> service, QString genreId, int generation);
    void leaveMultiSelect();

    std::unique_ptr<SongListController> m_songs;
    std::optional<Genre> m_genre;
    ArtistLoader m_artistLoader;
    AlbumLoader m_albumLoader;
    QList<ArtistRecord> m_artists;
    QList<AlbumRecord> m_albums;
    bool m_sectionsLoading = false;
    int m_generation = 0;
};
