/*
 * Lists the songs of one artist that findUnorganizedSongs() picks out, and plays or opens them by
 * row. Setting the artist starts load(), which asks the service for songs filtered by the artist's
 * id and keeps only the picked ones in `m_songs`. The rows and the loaded flag change together
 * under songsChanged().
 */
#include "pages/library/artists/unorganized_songs_page_controller.h"

#include "core/async/detached.h"
#include "core/util/utils.h"
#include "pages/library/artists/unorganized_songs.h"
#include "playback/player_manager.h"
#include "service/model/list_filter.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/music_service_ext.h"
#include "views/songs/song_actions.h"

#include <QPointer>

UnorganizedSongsPageController::UnorganizedSongsPageController(QObject *parent)
    : QObject(parent)
{
}

void UnorganizedSongsPageController::setArtist(const QVariantMap &artist)
{
    m_artist = artist;
    Q_EMIT artistChanged();
    // There is no check for an equal value, so setting the same artist again reads the songs anew.
    runDetached(this, load());
}

QVariantList UnorganizedSongsPageController::songRows() const
{
    QVariantList rows;
    for (const SongRecord &s : m_songs) {
        rows << QVariantMap{{QStringLiteral("heading"), joinWithDash(s.title, s.album)},
            {QStringLiteral("created"), s.createTime ? formatDate(*s.createTime) : QString()},
            {QStringLiteral("path"), s.path.value_or(QString())}, {QStringLiteral("itemId"), s.id}};
    }
    return rows;
}

QCoro::Task<void> UnorganizedSongsPageController::load()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<UnorganizedSongsPageController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    const QString artistId = m_artist.value(QStringLiteral("item_id")).toString();
    // Without a service or an artist id the page still counts as loaded, with no rows, so it does
    // not keep waiting for an answer that will not come.
    if (!service || artistId.isEmpty()) {
        m_songs.clear();
        m_loaded = true;
        Q_EMIT songsChanged();
        co_return;
    }
    const QList<ListFilter> filters{ListFilter{FilterType::artist, artistId}};
    const QList<SortType> sorts{SortType::ratingDesc};
    const PagedResult<SongRecord> all
        = co_await MusicServiceExt::songs(service, 0, filters, false, 1, sorts);
    // The page may be closed while the service answers; the result is then dropped.
    if (!self)
        co_return;
    self->m_songs = findUnorganizedSongs(all.items);
    self->m_loaded = true;
    Q_EMIT self->songsChanged();
}

void UnorganizedSongsPageController::play(int row) const
{
    if (row < 0 || row >= m_songs.size())
        return;
    // The player is given the row key `_id`, whereas openInfo() passes the item id `id`; the two
    // are not interchangeable.
    if (PlayerManager *player = playerManager())
        runDetached(this, player->playSong(m_songs.at(row)._id));
}

void UnorganizedSongsPageController::openInfo(int row) const
{
    if (row < 0 || row >= m_songs.size())
        return;
    SongActions::openSongInfo(m_songs.at(row).id);
}
