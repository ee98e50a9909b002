/*
 * Turns the route's arguments into two lists of artists for QML. loadNow() finds the song or album
 * record in the store and hands its id and name lists to loadArtists(), which asks the service for
 * one artist after another and appends the answers to `m_artists` or `m_albumArtists`. Both lists
 * and the loading flag share the signal listsChanged(). The object may be destroyed during any
 * wait, so the coroutines go on through a QPointer and check it before they touch members again.
 */
#include "pages/library/artists/select_artist_controller.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "pages/library/artists/artists_page_rules.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/music_service_ext.h"
#include "store/tables/album_table.h"
#include "store/tables/song_table.h"
#include "views/songs/music_kit_provider.h"

#include <QPointer>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kSelectArtistTag = QStringLiteral("SelectArtistPage");

// Builds the maps the tiles bind to; an artist without a picture gets an empty `imageUrl`, and the
// placeholder is supplied either way.
QVariantList itemsOf(const QList<ArtistRecord> &list)
{
    QVariantList items;
    for (const ArtistRecord &r : list) {
        const Artist &a = r.artist;
        items << QVariantMap{{QStringLiteral("itemId"), a.itemId}, {QStringLiteral("name"), a.name},
            {QStringLiteral("placeholder"), ArtistsPageRules::placeholderOf(a.name)},
            {QStringLiteral("imageUrl"), a.artistImageUrl.value_or(QString())},
            {QStringLiteral("serverId"), a.serverId}};
    }
    return items;
}

// Folds a missing key, a null value and an empty text into nullopt, so callers have a single "not
// given" case to test.
std::optional<QString> nonEmpty(const QVariant &value)
{
    const QString text = value.toString();
    if (!value.isValid() || value.isNull() || text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

SelectArtistController::SelectArtistController(QObject *parent)
    : QObject(parent)
{
}

SelectArtistController::~SelectArtistController() = default;

void SelectArtistController::setArguments(const QVariantMap &arguments)
{
    m_arguments = arguments;
    Q_EMIT argumentsChanged();
}

std::optional<QString> SelectArtistController::songId() const
{
    return nonEmpty(m_arguments.value(QStringLiteral("songId")));
}

std::optional<QString> SelectArtistController::albumId() const
{
    return nonEmpty(m_arguments.value(QStringLiteral("albumId")));
}

// Has three outcomes, and loadArtists() depends on the difference: nullopt loads both sections,
// true only the album artists, false only the artists. A value that is not a bool is compared as
// text, and just the exact "true" counts, so "True" or "1" gives false.
std::optional<bool> SelectArtistController::onlyAlbumArtist() const
{
    const QVariant value = m_arguments.value(QStringLiteral("onlyLoadAlbumArtist"));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text == QLatin1String("true");
}

QVariantList SelectArtistController::artistItems() const
{
    return itemsOf(m_artists);
}

QVariantList SelectArtistController::albumArtistItems() const
{
    return itemsOf(m_albumArtists);
}

// Searches both sections, which is why an id loaded as an artist is skipped when it comes up again
// as an album artist.
bool SelectArtistController::listed(const QString &itemId) const
{
    for (const QList<ArtistRecord> *list : {&m_artists, &m_albumArtists})
        for (const ArtistRecord &r : *list)
            if (r.artist.itemId == itemId)
                return true;
    return false;
}

QCoro::Task<void> SelectArtistController::loadNow()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<SelectArtistController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        co_return;
    const QString serverId = service->config().id;
    const std::optional<QString> song = songId();
    const std::optional<QString> album = albumId();
    // Still before the first wait, so members are used directly here; after a wait they are
    // reached through `self`.
    m_loading = true;
    Q_EMIT listsChanged();
    try {
        // A song id wins when both ids are given; the album is then not read.
        if (song) {
            const QString id = *song;
            const std::optional<SongRecord> record = co_await songRecordByItemId(serverId, id);
            // A record that is not in the store loads nothing, and the lists stay as they were.
            // `self` is tested first because the object may have gone during the read.
            if (self && record)
                co_await self->loadArtists(record->albumArtistIds, record->albumArtists,
                    record->artistIds, record->artists);
        } else if (album) {
            const QString id = *album;
            const std::optional<AlbumRecord> record
                = co_await albumDao().findByItemId(id, serverId);
            if (self && record)
                co_await self->loadArtists(record->album.albumArtistIds, record->album.albumArtists,
                    record->album.artistIds, record->album.artists);
        }
    } catch (...) {
        // Catches failures of the store reads. loadArtists() handles a failing artist itself, so
        // one bad answer does not end up here and stop the rest.
        logWarning(kSelectArtistTag, errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success, failure and a missing record alike, so the loading state ends in each
    // case.
    self->m_loading = false;
    Q_EMIT self->listsChanged();
}

// The four lists are taken by value and so live in the coroutine's frame, which keeps `ids` and
// `names` valid across the waits below. Names belong to ids by position.
QCoro::Task<void> SelectArtistController::loadArtists(QStringList albumArtistIds,
    QStringList albumArtistNames, QStringList artistIds, QStringList artistNames)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<SelectArtistController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        co_return;
    const std::optional<bool> only = onlyAlbumArtist();
    // Artists come first (kind 0), then album artists (kind 1). This order decides where an artist
    // found in both goes, because listed() skips the second occurrence.
    for (int kind = 0; kind < 2; ++kind) {
        const bool albumArtists = kind == 1;
        if (albumArtists ? (only && !*only) : (only && *only))
            continue;
        const QStringList &ids = albumArtists ? albumArtistIds : artistIds;
        const QStringList &names = albumArtists ? albumArtistNames : artistNames;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QString id = ids.at(i);
            // Skips empty ids and artists already shown, so a second load() does not duplicate
            // tiles. An artist that failed earlier is not listed and is therefore asked for again.
            if (id.isEmpty() || self->listed(id))
                continue;
            // `value()` gives an empty name when there are fewer names than ids, where `at()`
            // would be out of range.
            const QString name = names.value(i);
            std::optional<ArtistRecord> artist;
            try {
                artist = co_await MusicServiceExt::artistDetailExt(service, id, name);
            } catch (...) {
                logWarning(kSelectArtistTag, errorText(std::current_exception()));
            }
            // Has to follow the catch: the object can be gone after a failed request as well as
            // after an answered one.
            if (!self)
                co_return;
            if (artist)
                (albumArtists ? self->m_albumArtists : self->m_artists) << *artist;
        }
        // Sent once per section, so the artists can appear while the album artists are still being
        // read.
        Q_EMIT self->listsChanged();
    }
}

void SelectArtistController::openArtist(bool albumArtist, int index) const
{
    const QList<ArtistRecord> &list = albumArtist ? m_albumArtists : m_artists;
    // The index comes from QML and is checked before `at()`, which requires a valid position.
    if (index < 0 || index >= list.size())
        return;
    MusicKitProvider::openArtistInfo(list.at(index));
}
