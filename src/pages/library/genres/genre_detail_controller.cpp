/*
 * Backs the page of one genre, which has a paged song list and two rows of artists and albums.
 * Setting the genre points the song list at it, while the rows are loaded by a separate call that
 * needs the genre to be set already. The two rows load side by side and are shown as they arrive;
 * a generation number shared by all loads lets a newer load discard the answers of an older one.
 * The open methods end multi-select and then go to another page.
 */
#include "pages/library/genres/genre_detail_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "pages/library/albums/albums_page_rules.h"
#include "pages/library/genres/genres_page_controller.h"
#include "playback/page_info.h"
#include "service/model/list_filter.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "shell/router.h"
#include "store/music_service_ext.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_list_controller.h"

#include <QCoreApplication>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kGenreDetailTag = QStringLiteral("GenreDetailPage");

// The parameters are taken by value, so the coroutine holds its own copies while it waits and does
// not depend on the caller's variables.
QCoro::Task<QList<ArtistRecord>> readGenreArtists(
    std::shared_ptr<MusicService> service, QString genreId)
{
    const QList<ListFilter> filters{ListFilter{FilterType::genre, genreId}};
    co_return co_await MusicServiceExt::artistsExt(service, filters, true);
}

QCoro::Task<QList<AlbumRecord>> readGenreAlbums(
    std::shared_ptr<MusicService> service, QString genreId)
{
    const QList<ListFilter> filters{ListFilter{FilterType::genre, genreId}};
    const QList<SortType> sorts{SortType::nameAsc};
    // Sorting is part of the request, so the limit picks the first albums by name and not just
    // some albums.
    const PagedResult<AlbumRecord> page = co_await MusicServiceExt::albumsExt(
        service, filters, true, 1, sorts, GenreDetailController::albumCount);
    // Cuts once more, so the row holds at most 20 albums even if the answer has more.
    co_return page.items.mid(0, GenreDetailController::albumCount);
}

} // namespace

// The two loaders start out as the readers above and can be replaced through the setters before a
// load.
GenreDetailController::GenreDetailController(QObject *parent)
    : QObject(parent)
    , m_songs(std::make_unique<SongListController>())
    , m_artistLoader(readGenreArtists)
    , m_albumLoader(readGenreAlbums)
{
}

GenreDetailController::~GenreDetailController() = default;

QVariant GenreDetailController::genreValue() const
{
    return m_genre ? QVariant(GenresPageController::genreExtra(*m_genre)) : QVariant();
}

void GenreDetailController::setGenreValue(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // A value that is no map also converts to an empty one, so it leaves the current genre in
    // place.
    if (map.isEmpty())
        return;
    Genre genre;
    // "id" is used when the key "itemId" is missing; an "itemId" that is present but empty is
    // taken as it is.
    genre.itemId = map.value(QStringLiteral("itemId"), map.value(QStringLiteral("id"))).toString();
    genre.title = map.value(QStringLiteral("title")).toString();
    setGenre(genre);
}

// The artist and album rows are left as they are here; loadSections() has to be called to read
// them for the new genre.
void GenreDetailController::setGenre(const Genre &genre, bool startLoading)
{
    m_genre = genre;
    PageInfo info;
    info.type = QStringLiteral("genre");
    info.id = genre.itemId;
    m_songs->setPageInfo(info, PlayMode::all, false, startLoading);
    Q_EMIT genreChanged();
}

QString GenreDetailController::title() const
{
    // No genre gives an empty title, whereas a genre with an empty title gets the placeholder
    // text.
    if (!m_genre)
        return {};
    return m_genre->title.isEmpty() ? QStringLiteral("Unknown Genre") : m_genre->title;
}

QVariantList GenreDetailController::artistRows() const
{
    QVariantList rows;
    for (const ArtistRecord &record : m_artists) {
        const Artist &a = record.artist;
        rows << QVariantMap{{QStringLiteral("name"), a.name}, {QStringLiteral("itemId"), a.itemId},
            {QStringLiteral("serverId"), a.serverId}};
    }
    return rows;
}

QVariantList GenreDetailController::albumRows() const
{
    QVariantList rows;
    for (const AlbumRecord &record : m_albums) {
        const Album &a = record.album;
        // A missing cover id becomes an empty text, so the view finds the key in every map.
        rows << QVariantMap{{QStringLiteral("title"), a.title},
            {QStringLiteral("subtitle"), a.artists.join(QLatin1Char('/'))},
            {QStringLiteral("songCount"), a.songCount}, {QStringLiteral("itemId"), a.id},
            {QStringLiteral("serverId"), a.serverId},
            {QStringLiteral("coverArtId"), a.coverArtId.value_or(QString())}};
    }
    return rows;
}

void GenreDetailController::loadSections()
{
    runDetached(this, loadSectionsNow());
}

QCoro::Task<void> GenreDetailController::loadSectionsNow()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<GenreDetailController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    // Returns before the generation goes up, so a load already under way stays the current one.
    if (!service || !m_genre)
        co_return;
    // After a second call the number is 2; the rows of the first call, still holding 1, see the
    // difference and drop their answers.
    const int generation = ++m_generation;
    const QString genreId = m_genre->itemId;
    m_sectionsLoading = true;
    Q_EMIT sectionsChanged();
    // Both rows are asked for at once; each goes in when it is there.
    QCoro::Task<void> artists = loadArtistRow(self, service, genreId, generation);
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first is awaited. Awaiting the artist call directly would put the albums behind it.
    QCoro::Task<void> albums = loadAlbumRow(self, service, genreId, generation);
    co_await artists;
    co_await albums;
    // Only the newest load may clear the loading flag; an older one that ends late would otherwise
    // clear it while the newer one is still waiting.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_sectionsLoading = false;
    Q_EMIT self->sectionsChanged();
}

// Static and given a guarded pointer, so after the wait it reaches the controller through a
// pointer that turns null when the controller is destroyed.
QCoro::Task<void> GenreDetailController::loadArtistRow(QPointer<GenreDetailController> self,
    std::shared_ptr<MusicService> service, QString genreId, int generation)
{
    // The copy lives in the coroutine, so the loader outlasts the wait even if the controller is
    // destroyed or gets another loader.
    ArtistLoader loader = self->m_artistLoader;
    std::optional<QList<ArtistRecord>> artists;
    try {
        artists = co_await loader(service, genreId);
    } catch (...) {
        // The error ends here: it does not reach loadSectionsNow(), which goes on to await the
        // album row and clear the loading flag.
        logWarning(kGenreDetailTag,
            QStringLiteral("加载流派歌手失败：") + errorText(std::current_exception()));
    }
    if (!self || self->m_generation != generation)
        co_return;
    // A failed read empties the row, so artists of an earlier genre do not stay on the page.
    self->m_artists = artists.value_or(QList<ArtistRecord>{});
    Q_EMIT self->sectionsChanged();
}

QCoro::Task<void> GenreDetailController::loadAlbumRow(QPointer<GenreDetailController> self,
    std::shared_ptr<MusicService> service, QString genreId, int generation)
{
    AlbumLoader loader = self->m_albumLoader;
    std::optional<QList<AlbumRecord>> albums;
    // Handled apart from the artists, so either row can fail while the other is still shown.
    try {
        albums = co_await loader(service, genreId);
    } catch (...) {
        logWarning(kGenreDetailTag,
            QStringLiteral("加载流派专辑失败：") + errorText(std::current_exception()));
    }
    // Tested after a failure too, so an outdated load cannot empty the row that a newer one has
    // filled.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_albums = albums.value_or(QList<AlbumRecord>{});
    Q_EMIT self->sectionsChanged();
}

void GenreDetailController::leaveMultiSelect()
{
    // The call toggles, so without this test it would switch multi-select on when it is off.
    if (m_songs->selectionMode())
        m_songs->toggleMultiSelect();
}

void GenreDetailController::openArtist(int row)
{
    // Another load may have replaced the list since the view took its row number, so the range is
    // tested against the current one.
    if (row < 0 || row >= m_artists.size())
        return;
    // Comes before the router lookup, so multi-select ends even when there is no router to open
    // the page.
    leaveMultiSelect();
    const Artist &artist = m_artists.at(row).artist;
    if (Router *router = Router::currentSlot()) {
        router->pushNamed(QStringLiteral("artistInfo"), {}, {},
            QVariantMap{{QStringLiteral("itemId"), artist.itemId},
                {QStringLiteral("name"), artist.name},
                {QStringLiteral("serverId"), artist.serverId}});
    }
}

void GenreDetailController::openAlbum(int row)
{
    if (row < 0 || row >= m_albums.size())
        return;
    leaveMultiSelect();
    SongActions::openSongsPage(AlbumsPageRules::albumPageInfo(m_albums.at(row).album));
}

void GenreDetailController::openAlbums()
{
    // The route's data is built from the genre, which must exist before it is dereferenced below.
    if (!m_genre)
        return;
    leaveMultiSelect();
    if (Router *router = Router::currentSlot())
        router->pushNamed(
            QStringLiteral("albums"), {}, {}, GenresPageController::genreExtra(*m_genre));
}
