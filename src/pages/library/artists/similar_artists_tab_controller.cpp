/*
 * Feeds a tab with the similar artists that the service reports for one artist. Setting a new
 * artist id starts loadSimilarArtists(), which asks for the artist's detail, converts its similar
 * artists to records and replaces `m_artists` in one step. The signal artistsChanged() covers both
 * the rows and the loading flag, so it is sent when a load starts and again when it ends.
 */
#include "pages/library/artists/similar_artists_tab_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "views/songs/music_kit_provider.h"

#include <QPointer>

SimilarArtistsTabController::SimilarArtistsTabController(QObject *parent)
    : QObject(parent)
{
}

void SimilarArtistsTabController::setArtistId(const QString &id)
{
    // Setting the same id again neither signals nor asks the server a second time.
    if (id == m_artistId)
        return;
    m_artistId = id;
    Q_EMIT artistIdChanged();
    // An empty id starts no load and leaves the rows as they are.
    if (!id.isEmpty())
        runDetached(this, loadSimilarArtists());
}

QVariantList SimilarArtistsTabController::artistRows() const
{
    QVariantList rows;
    for (const ArtistRecord &record : m_artists) {
        const Artist &a = record.artist;
        rows << QVariantMap{{QStringLiteral("name"), a.name}, {QStringLiteral("itemId"), a.itemId},
            {QStringLiteral("serverId"), a.serverId},
            {QStringLiteral("artistImageUrl"), a.artistImageUrl.value_or(QString())}};
    }
    return rows;
}

QCoro::Task<void> SimilarArtistsTabController::loadSimilarArtists()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<SimilarArtistsTabController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service || m_artistId.isEmpty())
        co_return;
    m_loading = true;
    Q_EMIT artistsChanged();
    const QString artistId = m_artistId;
    std::optional<Artist> detail;
    try {
        detail = co_await service->artistDetail(artistId);
    } catch (...) {
        // A failed answer ends like an empty one: "No Data", no endless spinner.
        logError(QStringLiteral("SimilarArtistsTab"), errorText(std::current_exception()));
    }
    // The wait may outlast the tab, so nothing of the object is touched before this check.
    if (!self)
        co_return;
    QList<ArtistRecord> artists;
    // Both optionals can be empty: no detail after a failure, or a detail without similar artists.
    // Either way the empty list replaces the old rows.
    if (detail && detail->similarArtists) {
        for (const Artist &a : *detail->similarArtists)
            artists.append(ArtistRecord::fromArtist(a));
    }
    self->m_artists = artists;
    self->m_loading = false;
    Q_EMIT self->artistsChanged();
}

void SimilarArtistsTabController::openArtist(int row) const
{
    if (row < 0 || row >= m_artists.size())
        return;
    MusicKitProvider::openArtistInfo(m_artists.at(row));
}
