/*
 * Loads the albums of one artist in a single request, sorts them and hands them to QML as plain
 * maps. A new artist id starts load(), which raises the busy flag, awaits the store call and
 * publishes the sorted list; albumsChanged covers both the rows and the flag. The maps keep the
 * order of m_albums, so the row number passed to openAlbum() finds the same album.
 */
#include "pages/library/artists/artist_albums_tab_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "pages/library/albums/albums_page_rules.h"
#include "service/model/list_filter.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/music_service_ext.h"
#include "views/songs/song_actions.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

ArtistAlbumsTabController::ArtistAlbumsTabController(QObject *parent)
    : QObject(parent)
{
}

void ArtistAlbumsTabController::setArtistId(const QString &id)
{
    // Setting the same id again does not start a second load.
    if (id == m_artistId)
        return;
    m_artistId = id;
    Q_EMIT artistIdChanged();
    if (!id.isEmpty())
        runDetached(this, load());
}

bool ArtistAlbumsTabController::albumBeforeByYear(const AlbumRecord &a, const AlbumRecord &b)
{
    const qint64 yearA = a.album.year.value_or(0);
    const qint64 yearB = b.album.year.value_or(0);
    if (yearA != yearB)
        return yearA > yearB;
    // Reached only for equal years: of two albums from 2001 with the keys "abbey" and "zoo", "zoo"
    // comes first.
    const QString titleA = a.album.titleAlpha.value_or(QString());
    const QString titleB = b.album.titleAlpha.value_or(QString());
    return QString::compare(titleA, titleB) > 0;
}

QVariantList ArtistAlbumsTabController::albumRows() const
{
    QVariantList rows;
    for (const AlbumRecord &record : m_albums) {
        const Album &a = record.album;
        rows << QVariantMap{{QStringLiteral("title"), a.title},
            {QStringLiteral("subtitle"),
                a.year ? QString::number(*a.year)
                       : QCoreApplication::translate("ArtistAlbumsTab", "Unknown")},
            {QStringLiteral("songCount"), a.songCount}, {QStringLiteral("itemId"), a.id},
            {QStringLiteral("serverId"), a.serverId},
            {QStringLiteral("coverArtId"), a.coverArtId.value_or(QString())}};
    }
    return rows;
}

QCoro::Task<void> ArtistAlbumsTabController::load()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<ArtistAlbumsTabController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service || m_artistId.isEmpty())
        co_return;
    m_loading = true;
    Q_EMIT albumsChanged();
    const QList<ListFilter> filters{ListFilter{FilterType::artist, m_artistId}};
    const QList<SortType> sorts{SortType::addTimeDesc};
    // Declared before the try so that a failed call leaves an empty result for the code below.
    PagedResult<AlbumRecord> result;
    try {
        result = co_await MusicServiceExt::albumsExt(service, filters, false, 1, sorts, 0);
    } catch (...) {
        logError(QStringLiteral("ArtistAlbumsTab"), errorText(std::current_exception()));
    }
    // The tab may be gone after the wait, so members are reached through self from here on.
    if (!self)
        co_return;
    QList<AlbumRecord> albums = result.items;
    // Stable, so albums with the same year and key stay in the order of the answer.
    std::stable_sort(albums.begin(), albums.end(), &ArtistAlbumsTabController::albumBeforeByYear);
    self->m_albums = albums;
    // A failed load ends like an empty one: "No Data", no spinner.
    self->m_loading = false;
    Q_EMIT self->albumsChanged();
}

void ArtistAlbumsTabController::openAlbum(int row) const
{
    if (row < 0 || row >= m_albums.size())
        return;
    SongActions::openSongsPage(AlbumsPageRules::albumPageInfo(m_albums.at(row).album));
}
