/*
 * Feeds the list of one artist's duplicate groups to the view. Setting the artist starts a load
 * that reads the songs, groups them and swaps in the result at once, then groupsChanged tells the
 * view to read the rows again. Rows are positions in the group list, and the viewed marks are kept
 * by the same positions. Opening a row marks it and pushes the detail route, while a deletion
 * event takes songs out of the loaded groups in place.
 */
#include "pages/library/duplicates/duplicate_group_bloc.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "pages/library/duplicates/duplicate_rules.h"
#include "service/model/list_filter.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "shell/router.h"
#include "store/local_music.h"
#include "store/music_service_ext.h"
#include "views/songs/song_list_controller.h"

#include <QPointer>

namespace {
const QString kGroupBlocTag = QStringLiteral("DuplicateGroupBloc");
} // namespace

int DuplicateGroupBloc::footerStatus()
{
    return PagedListStatus::noMoreLoad;
}

DuplicateGroupBloc::DuplicateGroupBloc(QObject *parent)
    : QObject(parent)
{
    // Without an event bus nothing is subscribed, and the list then changes through loads and
    // viewed marks alone.
    if (CurrentInstance<AppEventBus>::find()) {
        m_deleted = appEventBus().on<SongsDeletedEvent>(
            this, [this](const SongsDeletedEvent &e) { dropDeleted(e.itemIds); });
    }
}

void DuplicateGroupBloc::setArtist(const QVariantMap &artist)
{
    m_artist = artist;
    Q_EMIT artistChanged();
    // The load runs on after the setter returns, so the old groups stay readable until it
    // finishes.
    runDetached(this, load());
}

QVariantList DuplicateGroupBloc::groupRows() const
{
    QVariantList rows;
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        const SongNameGroup &g = m_groups.at(i);
        rows << QVariantMap{{QStringLiteral("name"), g.title},
            {QStringLiteral("count"), groupBadgeText(g.songs.size())},
            {QStringLiteral("viewed"), m_viewed.contains(int(i))},
            {QStringLiteral("coverItemId"), g.cover.itemId},
            {QStringLiteral("coverArtId"), g.cover.coverArtId.value_or(QString())},
            {QStringLiteral("coverType"), int(g.cover.coverType)},
            {QStringLiteral("serverId"), g.cover.serverId},
            {QStringLiteral("album"), g.cover.album.value_or(QString())},
            {QStringLiteral("artist"), g.cover.artist.value_or(QString())}};
    }
    return rows;
}

QCoro::Task<void> DuplicateGroupBloc::load()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<DuplicateGroupBloc> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    const QString artistId = m_artist.value(QStringLiteral("item_id")).toString();
    logTrace(kGroupBlocTag, QStringLiteral("LoadDuplicateGroupsEvent ") + artistId);
    const QList<ListFilter> filters{ListFilter{FilterType::artist, artistId}};
    const QList<SortType> sorts{SortType::ratingDesc};
    PagedResult<SongRecord> all;
    QList<SongNameGroup> groups;
    // Without a service or an artist id the query is skipped; the empty result still goes through
    // grouping, so loaded becomes true.
    if (service && !artistId.isEmpty())
        all = co_await MusicServiceExt::songs(service, 0, filters, false, 1, sorts);
    // The object may be destroyed while the query waits; its members must not be touched before
    // this check.
    if (!self)
        co_return;
    groups = co_await groupByNormalizedName(all.items);
    if (!self)
        co_return;
    self->m_groups = groups;
    // Counted over all the groups, so an album's number in a summary can be higher than its songs
    // in the opened group.
    self->m_albumCounts = albumCountsOf(groups);
    self->m_loaded = true;
    Q_EMIT self->groupsChanged();
}

void DuplicateGroupBloc::markViewed(int row)
{
    logTrace(kGroupBlocTag, QStringLiteral("GroupViewedEvent %1").arg(row));
    // A row already marked returns here and does not make the view rebuild its rows.
    if (row < 0 || row >= m_groups.size() || m_viewed.contains(row))
        return;
    m_viewed.insert(row);
    Q_EMIT groupsChanged();
}

void DuplicateGroupBloc::openGroup(int row)
{
    if (row < 0 || row >= m_groups.size())
        return;
    // Marking comes before the router lookup, so the row counts as viewed even when no page can be
    // opened.
    markViewed(row);
    const SongNameGroup &group = m_groups.at(row);
    QStringList ids;
    for (const SongRecord &song : group.songs)
        ids << song.id;
    Router *router = Router::currentSlot();
    if (!router)
        return;
    // The ids travel as one text: "a" and "b" become "a,b".
    router->push(QStringLiteral("/duplicate_detail"),
        QVariantMap{{QStringLiteral("songIds"), ids.join(QLatin1Char(','))},
            {QStringLiteral("albumText"), albumSummaryOf(group, m_albumCounts)}});
}

void DuplicateGroupBloc::dropDeleted(const QStringList &itemIds)
{
    logTrace(kGroupBlocTag, QStringLiteral("DuplicateGroupsChangedEvent"));
    // Songs leave but groups do not, so the positions in m_viewed keep pointing at the same
    // groups.
    const QSet<QString> gone(itemIds.cbegin(), itemIds.cend());
    // Groups that fall below two songs stay in the list.
    for (SongNameGroup &group : m_groups)
        group.songs.removeIf([&](const SongRecord &s) { return gone.contains(s.id); });
    Q_EMIT groupsChanged();
}
