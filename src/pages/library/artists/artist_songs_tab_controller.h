#pragma once

#include "playback/page_info.h"
#include "store/tables/artist_table.h"
#include "views/songs/song_list_controller.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The "Songs" tab of an artist's page: every song of the artist as a paged list (pages of 100,
// best rated first) that plays in order or shuffled, under the artist-songs play mode kept in
// the settings, with multi-select.
class ArtistSongsTabController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The artist's route object (item id, name, server...).
    Q_PROPERTY(QVariant artist READ artistValue WRITE setArtistValue NOTIFY artistChanged)
    Q_PROPERTY(QString artistName READ artistName NOTIFY artistChanged)
    Q_PROPERTY(SongListController *songList READ songList CONSTANT)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY playModeChanged)

public:
    explicit ArtistSongsTabController(QObject *parent = nullptr);
    ~ArtistSongsTabController() override;

    QVariant artistValue() const { return m_artistValue; }
    void setArtistValue(const QVariant &artist);
    void setArtist(const ArtistRecord &artist, bool startLoading = true);
    const std::optional<ArtistRecord> &artist() const { return m_artist; }
    QString artistName() const { return m_artist ? m_artist->artist.name : QString(); }
    SongListController *songList() const { return m_list.get(); }
    bool shuffle() const;
    // The list's page information: type "artist_song", the artist's item id.
    static PageInfo pageInfoOf(const ArtistRecord &artist);

    // Stores the mode as the artist-songs mode and gives it to the list.
    Q_INVOKABLE void setPlayMode(int mode);
    // The header's mode button: in order when shuffled, else shuffled.
    Q_INVOKABLE void switchPlayMode();
    // The header's play: the list with its current mode.
    Q_INVOKABLE void playAll();
    // Stores the mode (shuffle or all), then plays the list from its start.
    Q_INVOKABLE void playWith(bool shuffle);

Q_SIGNALS:
    void artistChanged();
    void playModeChanged();

private:
    QVariant m_artistValue;
    std::optional<ArtistRecord> m_artist;
    std::unique_ptr<SongListController> m_list;
};
