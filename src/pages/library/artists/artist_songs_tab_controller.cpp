/*
 * Joins an artist to a song list: the route object becomes an ArtistRecord, its item id becomes
 * the list's page information, and the mode kept in the settings goes to the list with it. A mode
 * chosen on the page goes through setPlayMode() to the settings and then to the list, whose own
 * mode signal is passed on. An artist has to be set before playAll() does anything.
 */
#include "pages/library/artists/artist_songs_tab_controller.h"

#include "core/log/app_logger.h"
#include "service/settings/app_settings.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_list_controller.h"

namespace {

const QString kArtistSongsTag = QStringLiteral("ArtistSongs");

AppSettings *artistSongsSettings()
{
    return CurrentInstance<AppSettings>::find();
}

PlayMode storedArtistSongMode()
{
    // Without a settings instance the mode falls back to PlayMode::all.
    const AppSettings *s = artistSongsSettings();
    return s ? s->playMode.artistSong : PlayMode::all;
}

} // namespace

ArtistSongsTabController::ArtistSongsTabController(QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<SongListController>())
{
    // A mode changed on the list itself must also refresh the `shuffle` property, which reads it
    // from there.
    connect(m_list.get(), &SongListController::playModeChanged, this,
        &ArtistSongsTabController::playModeChanged);
}

ArtistSongsTabController::~ArtistSongsTabController() = default;

PageInfo ArtistSongsTabController::pageInfoOf(const ArtistRecord &artist)
{
    PageInfo info;
    info.type = QStringLiteral("artist_song");
    info.id = artist.artist.itemId;
    return info;
}

void ArtistSongsTabController::setArtistValue(const QVariant &value)
{
    m_artistValue = value;
    const std::optional<ArtistRecord> artist = MusicKitProvider::artistFromRouteObject(value);
    // A value that yields no artist clears the current one, so artistName() turns empty and
    // playAll() does nothing.
    if (!artist) {
        m_artist.reset();
        Q_EMIT artistChanged();
        return;
    }
    setArtist(*artist);
}

void ArtistSongsTabController::setArtist(const ArtistRecord &artist, bool startLoading)
{
    m_artist = artist;
    m_list->setPageInfo(pageInfoOf(artist), storedArtistSongMode(), false, startLoading);
    Q_EMIT artistChanged();
    Q_EMIT playModeChanged();
}

bool ArtistSongsTabController::shuffle() const
{
    return m_list->playMode() == PlayMode::shuffle;
}

void ArtistSongsTabController::setPlayMode(int value)
{
    // The mode arrives as a plain int, so a value outside all..one is dropped before the cast.
    if (value < int(PlayMode::all) || value > int(PlayMode::one))
        return;
    const PlayMode mode = PlayMode(value);
    logInfo(kArtistSongsTag, QStringLiteral("播放模式切换至：") + enumText(mode));
    if (AppSettings *s = artistSongsSettings()) {
        s->playMode.artistSong = mode;
        s->savePlayModeSettings();
    }
    m_list->setPlayMode(mode);
    Q_EMIT playModeChanged();
}

void ArtistSongsTabController::switchPlayMode()
{
    setPlayMode(int(shuffle() ? PlayMode::all : PlayMode::shuffle));
}

void ArtistSongsTabController::playAll()
{
    if (m_artist)
        m_list->play(-1);
}

void ArtistSongsTabController::playWith(bool shuffled)
{
    setPlayMode(int(shuffled ? PlayMode::shuffle : PlayMode::all));
    playAll();
}
