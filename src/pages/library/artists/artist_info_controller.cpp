/*
 * Backs an artist's page: it holds one artist, fills in what the record lacks and carries out
 * rating, favouring and metadata matching. setArtist() resets the derived state and by default
 * starts load(), which adds counts, biography, agents and the checks for unorganized and duplicate
 * songs step by step. The coroutines share m_artist, so after a wait they check that the
 * controller still exists and, before writing to the artist, that it does too. A new biography,
 * rating or favourite mark goes out both as artistChanged for the page and as an event on the
 * app's bus.
 */
#include "pages/library/artists/artist_info_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "pages/library/artists/unorganized_songs.h"
#include "playback/audio_queue_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/server_capabilities.h"
#include "shell/router.h"
#include "store/music_service_ext.h"
#include "store/song_filters.h"
#include "views/songs/music_kit_provider.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <QCoroTimer>

#include <algorithm>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kArtistInfoTag = QStringLiteral("ArtistInfoController");

QString artistInfoText(const char *text)
{
    return QCoreApplication::translate("ArtistInfoController", text);
}

bool blankText(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

QList<ListFilter> artistFiltersOf(const ArtistRecord &artist)
{
    return {ListFilter{FilterType::artist, artist.artist.itemId},
        ListFilter{FilterType::artistName, artist.artist.name}};
}

void announceArtist(const ArtistRecord &artist)
{
    SongsChangedEvent event;
    event.artist = artist;
    appEventBus().fire(event);
}

QCoro::Task<void> waitArtistInfoMs(int ms)
{
    if (ms <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

ArtistInfoController::ArtistInfoController(QObject *parent)
    : QObject(parent)
{
}

ArtistInfoController::~ArtistInfoController() = default;

void ArtistInfoController::setArtistValue(const QVariant &value)
{
    m_artistValue = value;
    const std::optional<ArtistRecord> artist = MusicKitProvider::artistFromRouteObject(value);
    // A value that holds no artist empties the page and starts no load; coroutines still waiting
    // find m_artist empty and stop before writing to it.
    if (!artist) {
        m_artist.reset();
        Q_EMIT artistChanged();
        return;
    }
    setArtist(*artist);
}

void ArtistInfoController::setArtist(const ArtistRecord &artist, bool startLoading)
{
    m_artist = artist;
    // The old artist's results are cleared before the signal, so the page does not show them
    // beside the new name. load() relies on this, as it does not reset the two flags itself.
    m_loaded = false;
    m_hasUnorganized = false;
    m_hasDuplicates = false;
    m_agents.clear();
    Q_EMIT artistChanged();
    if (startLoading)
        runDetached(this, load());
}

void ArtistInfoController::notifyArtist()
{
    Q_EMIT artistChanged();
}

QString ArtistInfoController::plainBiography(const QString &biography)
{
    // Last.fm ends a biography with a link to the rest of it: that link goes with its text.
    static const QRegularExpression trailingLink(
        QStringLiteral("<a\\b[^>]*>[^<]*</a>[\\s.]*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    static const QRegularExpression breaks(
        QStringLiteral("<\\s*br\\s*/?\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QString text = biography;
    // The order matters: line breaks become newlines before the general tag pattern would delete
    // them, and the closing link goes while its tags still mark where its text begins. "Singer.",
    // a break, "Born 1970." and a link "Read more" come out as two lines, without "Read more".
    text.replace(breaks, QStringLiteral("\n"));
    text.remove(trailingLink);
    text.remove(tag);
    // Entities are decoded after the tags are gone, so an escaped less-than sign in the text isn't
    // taken for the start of a tag.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text.trimmed();
}

QString ArtistInfoController::biography() const
{
    if (!m_artist || blankText(m_artist->artist.biography))
        return {};
    return plainBiography(*m_artist->artist.biography);
}

int ArtistInfoController::albumCount() const
{
    return m_artist ? int(m_artist->artist.albumCount) : 0;
}

int ArtistInfoController::songCount() const
{
    return m_artist ? int(m_artist->artist.songCount.value_or(0)) : 0;
}

double ArtistInfoController::ratingStars() const
{
    // An artist without a rating shows 0 stars. The stored value is in the server's units: with a
    // divisor of 2, a rating of 7 is 3.5 stars. rateOrStar() multiplies by the same divisor on the
    // way back.
    if (!m_artist || !m_artist->artist.rating)
        return 0.0;
    return *m_artist->artist.rating / double(ratingDivisor());
}

bool ArtistInfoController::showRating() const
{
    const std::optional<MusicServerType> kind = currentServerType();
    return kind && canRate(kind) && *kind != MusicServerType::audioStation;
}

bool ArtistInfoController::halfStars() const
{
    return ratingDivisor() == 2;
}

bool ArtistInfoController::showFavourite() const
{
    const std::optional<MusicServerType> kind = currentServerType();
    return kind && *kind != MusicServerType::audioStation;
}

bool ArtistInfoController::showSimilar() const
{
    return currentServerType() != MusicServerType::audioStation;
}

bool ArtistInfoController::showMatch() const
{
    return currentServerType() == MusicServerType::plex;
}

QCoro::Task<void> ArtistInfoController::load()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<ArtistInfoController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    // With nothing to load, the page still gets its loaded state and loadFinished, so a listener
    // isn't left waiting.
    if (!m_artist || !service) {
        m_loaded = true;
        Q_EMIT artistChanged();
        Q_EMIT loadFinished();
        co_return;
    }
    const ArtistRecord start = *m_artist;
    const QList<ListFilter> filters = artistFiltersOf(start);
    const QList<SortType> byRating{SortType::ratingDesc};
    const QList<SortType> byPublished{SortType::publishTimeDesc};
    PagedResult<SongRecord> countedSongs;
    PagedResult<AlbumRecord> countedAlbums;
    std::optional<ArtistRecord> detail;
    QList<MetadataAgent> agents;
    PagedResult<SongRecord> allSongs;
    QList<SongRecord> unorganized;
    QList<SongNameGroup> duplicates;
    // A count of 0 is treated as unknown, so an artist who truly has no songs is counted again at
    // each load.
    const bool needSongCount = start.artist.songCount.value_or(0) == 0;
    const bool needAlbumCount = start.artist.albumCount == 0;
    const bool needBiography = blankText(start.artist.biography);
    const bool direct = service->directMode();
    const QString artistId = start.artist.itemId;
    const QString artistName = start.artist.name;
    if (needSongCount) {
        // Only the total of the answer is used; the rows are dropped.
        countedSongs = co_await MusicServiceExt::songs(service, 1, filters, false, 1, byRating);
        // Both can be gone after a wait: the controller destroyed, or the artist emptied by
        // setArtistValue().
        if (!self || !self->m_artist)
            co_return;
        self->m_artist->artist.songCount = countedSongs.total;
    }
    if (needAlbumCount) {
        countedAlbums
            = co_await MusicServiceExt::albumsExt(service, filters, false, 1, byPublished, 1);
        if (!self || !self->m_artist)
            co_return;
        self->m_artist->artist.albumCount = countedAlbums.total.value_or(0);
    }
    Q_EMIT self->artistChanged();
    if (needBiography) {
        detail = co_await MusicServiceExt::artistDetailExt(service, artistId, artistName);
        if (!self || !self->m_artist)
            co_return;
        if (detail && !blankText(detail->artist.biography)) {
            self->m_artist->artist.biography = detail->artist.biography;
            Q_EMIT self->artistChanged();
            announceArtist(*self->m_artist);
        }
    }
    // The agents are an extra: a failure is logged, the list stays empty and the load goes on.
    try {
        agents = co_await service->metadataAgents();
    } catch (...) {
        logError(kArtistInfoTag, errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    self->m_agents.clear();
    for (const MetadataAgent &a : agents)
        self->m_agents << QVariantMap{
            {QStringLiteral("identifier"), a.identifier}, {QStringLiteral("name"), a.name}};
    // Both checks work on the artist's songs, which are read for them outside direct mode only; in
    // direct mode the flags keep the false set by setArtist().
    if (!direct) {
        allSongs = co_await MusicServiceExt::songs(service, 0, filters, false, 1, byRating);
        if (!self)
            co_return;
        unorganized = findUnorganizedSongs(allSongs.items);
        self->m_hasUnorganized = !unorganized.isEmpty();
        duplicates = co_await groupByNormalizedName(allSongs.items);
        if (!self)
            co_return;
        self->m_hasDuplicates = !duplicates.isEmpty();
    }
    self->m_loaded = true;
    Q_EMIT self->artistChanged();
    Q_EMIT self->loadFinished();
}

// No success text is passed, so an accepted rating raises no toast: the stars themselves show it.
void ArtistInfoController::rate(double stars)
{
    // A refused rating is put back and said so: the stars jump back, never silently.
    runDetached(this,
        rateOrStar(stars, std::nullopt, std::nullopt,
            artistInfoText(QT_TRANSLATE_NOOP("ArtistInfoController", "Operation failed"))));
}

void ArtistInfoController::toggleFavourite()
{
    if (!m_artist)
        return;
    // Read before the request, as both the direction and the success text depend on the state at
    // the click.
    const bool wasFavourite = starred();
    runDetached(this,
        rateOrStar(std::nullopt, !wasFavourite,
            wasFavourite
                ? artistInfoText(QT_TRANSLATE_NOOP("ArtistInfoController", "Successfully removed"))
                : artistInfoText(
                    QT_TRANSLATE_NOOP("ArtistInfoController", "Added to favorites successfully")),
            artistInfoText(QT_TRANSLATE_NOOP("ArtistInfoController", "Operation failed"))));
}

// Serves both actions: stars sets a rating, otherwise favourite picks star or unstar. The new
// rating is shown at once and put back on refusal, while the favourite mark changes only after the
// server accepts.
QCoro::Task<void> ArtistInfoController::rateOrStar(std::optional<double> stars,
    std::optional<bool> favourite, std::optional<QString> successText,
    std::optional<QString> failureText)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<ArtistInfoController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!m_artist || !service || m_busy || (!stars && !favourite))
        co_return;
    // Set before the first wait, so a second click during the request is dropped by the test
    // above.
    m_busy = true;
    // Kept to be put back when the server refuses.
    const std::optional<qint64> oldRating = m_artist->artist.rating;
    const std::optional<QDateTime> oldStarred = m_artist->artist.starred;
    // Converts stars to the server's units and cuts off the fraction: 3.5 stars are 7 with a
    // divisor of 2, and 3 with a divisor of 1.
    const int value = stars ? int(*stars * ratingDivisor()) : 0;
    if (stars)
        m_artist->artist.rating = value;
    Q_EMIT artistChanged();
    ItemTarget target;
    target.artistId = m_artist->artist.itemId;
    const QString artistId = m_artist->artist.itemId;
    const QString artistName = m_artist->artist.name;
    // Stays true when the server took the change but the read-back below threw. The change is then
    // kept and the error only logged, not shown.
    bool accepted = false;
    std::optional<ArtistRecord> readBack;
    try {
        if (stars)
            accepted = co_await service->setRating(value, target);
        else if (*favourite)
            accepted = co_await service->star(target);
        else
            accepted = co_await service->unstar(target);
        if (accepted)
            readBack = co_await MusicServiceExt::artistDetailExt(service, artistId, artistName);
    } catch (...) {
        logError(
            kArtistInfoTag, QStringLiteral("评分失败: ") + errorText(std::current_exception()));
        if (!accepted)
            showErrorToast(errorText(std::current_exception()));
    }
    if (!self || !self->m_artist)
        co_return;
    if (accepted) {
        // Without a read-back a rating needs no step here, as m_artist already holds the new
        // value.
        if (readBack) {
            self->m_artist->artist.rating = readBack->artist.rating;
            self->m_artist->artist.starred = readBack->artist.starred;
        } else if (favourite) {
            // Taken but not read back: the mark the server accepted.
            self->m_artist->artist.starred = *favourite
                ? std::optional<QDateTime>(QDateTime::currentDateTime())
                : std::nullopt;
        }
        if (successText)
            showSuccessToast(*successText);
        announceArtist(*self->m_artist);
        self->m_busy = false;
        Q_EMIT self->artistChanged();
        co_return;
    }
    self->m_artist->artist.rating = oldRating;
    self->m_artist->artist.starred = oldStarred;
    self->m_busy = false;
    Q_EMIT self->artistChanged();
    if (failureText)
        showErrorToast(*failureText);
}

QCoro::Task<bool> ArtistInfoController::autoMatch(QString agent)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<ArtistInfoController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service || !m_artist)
        co_return false;
    const QString artistId = m_artist->artist.itemId;
    const QString artistName = m_artist->artist.name;
    const int delayMs = m_matchRetryDelayMs;
    QList<MatchCandidate> candidates;
    bool applied = false;
    std::optional<ArtistRecord> readBack;
    try {
        candidates = co_await service->matchCandidates(agent, artistId);
        if (candidates.isEmpty())
            co_return false;
        // The highest score goes first and ties keep the service's order: scores of 80, 95 and 95
        // pick the second candidate.
        std::stable_sort(candidates.begin(), candidates.end(),
            [](const MatchCandidate &a, const MatchCandidate &b) { return a.score > b.score; });
        const MatchCandidate best = candidates.first();
        const QString guid = best.guid;
        const QString bestName = best.name;
        applied = co_await service->applyMatch(guid, artistId, bestName);
    } catch (...) {
        logError(kArtistInfoTag, errorText(std::current_exception()));
        co_return false;
    }
    if (!applied)
        co_return false;
    // The artist is read up to three times, with the delay before each read: a delay of 500 ms
    // gives reads after about 500, 1000 and 1500 ms, plus the time of the reads. The match counts
    // as done once a biography arrives; three blank reads give false even though the match was
    // applied.
    for (int attempt = 0; attempt < 3; ++attempt) {
        co_await waitArtistInfoMs(delayMs);
        if (!self)
            co_return false;
        readBack = co_await MusicServiceExt::artistDetailExt(service, artistId, artistName);
        if (!self || !self->m_artist)
            co_return false;
        if (readBack && !blankText(readBack->artist.biography)) {
            self->m_artist->artist.rating = readBack->artist.rating;
            self->m_artist->artist.starred = readBack->artist.starred;
            self->m_artist->artist.biography = readBack->artist.biography;
            announceArtist(*self->m_artist);
            Q_EMIT self->artistChanged();
            co_return true;
        }
    }
    co_return false;
}

void ArtistInfoController::startAutoMatch(const QString &agent)
{
    // The controller and the agent are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda during the first wait.
    runDetached(
        nullptr, [](QPointer<ArtistInfoController> self, QString chosen) -> QCoro::Task<void> {
            if (!self)
                co_return;
            const bool matched = co_await self->autoMatch(chosen);
            // The toast doesn't need the page, so it appears even when the controller is gone;
            // only the signal needs it.
            if (matched)
                showSuccessToast(
                    artistInfoText(QT_TRANSLATE_NOOP("ArtistInfoController", "Match Success")));
            else
                showErrorToast(
                    artistInfoText(QT_TRANSLATE_NOOP("ArtistInfoController", "Match Failed")));
            if (self)
                Q_EMIT self->matchFinished(matched);
        }(QPointer<ArtistInfoController>(this), agent));
}

void ArtistInfoController::openUnorganized() const
{
    openWithArtistQuery(QStringLiteral("/unorganized_detail"));
}

void ArtistInfoController::openDuplicates() const
{
    openWithArtistQuery(QStringLiteral("/duplicate_detection"));
}

// Puts the artist itself into the route: each column of its row becomes a query item. Without an
// artist or a router nothing opens.
void ArtistInfoController::openWithArtistQuery(const QString &path) const
{
    if (!m_artist)
        return;
    Router *router = Router::currentSlot();
    if (!router)
        return;
    QUrlQuery query;
    const RowValues row = m_artist->toRow();
    // A null column is sent as an empty string, so its key stays in the query.
    for (const auto &[key, value] : row)
        query.addQueryItem(key, value.isNull() ? QString() : value.toString());
    // Full encoding escapes spaces and non-ASCII letters, such as those in names, which would
    // otherwise stand raw in the route.
    router->push(path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded));
}
