/*
 * Loads the current server's genres into a flat list model and opens the route of a chosen one.
 * open() starts a load and then tells the tips bloc that the page was entered. A load runs as a
 * detached coroutine that holds the controller only through a QPointer and carries a generation
 * number, so a late result is dropped when the page is gone or a newer load has begun. Genres and
 * gradients are parallel lists and must be replaced together inside one model reset.
 */
#include "pages/library/genres/genres_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/global_blocs.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "shell/router.h"
#include "views/songs/song_list_controller.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cmath>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kGenresTag = QStringLiteral("GenresPage");

// The service is taken by value so that the coroutine's frame keeps it alive while the request
// runs.
QCoro::Task<QList<Genre>> readServerGenres(std::shared_ptr<MusicService> service)
{
    co_return co_await service->genres();
}

} // namespace

GenresPageController::GenresPageController(QObject *parent)
    : QAbstractListModel(parent)
    , m_loader(readServerGenres)
{
}

GenresPageController::~GenresPageController() = default;

int GenresPageController::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent is a tile, and tiles have no children.
    return parent.isValid() ? 0 : int(m_genres.size());
}

QVariant GenresPageController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Genre &genre = m_genres.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        // One literal for every language.
        return genre.title.isEmpty() ? QStringLiteral("Unknown Genre") : genre.title;
    case ItemIdRole:
        return genre.itemId;
    case FirstColorRole:
        return index.row() < m_gradients.size() ? m_gradients.at(index.row()).first : QColor();
    case SecondColorRole:
        return index.row() < m_gradients.size() ? m_gradients.at(index.row()).second : QColor();
    default:
        return {};
    }
}

QHash<int, QByteArray> GenresPageController::roleNames() const
{
    return {{TitleRole, "title"}, {ItemIdRole, "itemId"}, {FirstColorRole, "firstColor"},
        {SecondColorRole, "secondColor"}};
}

// Gradients already drawn keep their colours; the new value is read when the next load starts.
void GenresPageController::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

int GenresPageController::columnsFor(qreal width)
{
    return width > 0 ? int(std::floor(width / 160.0)) : 0;
}

// In the dark theme channels stay at 0-99, so the lightness is at most about 0.39 and the second
// colour is the lighter one. In the light theme they are 120-219 and it can go either way: (150,
// 160, 170) has a lightness of about 0.63, which gives 0.43.
GenresPageController::Gradient GenresPageController::genreGradient(
    bool dark, QRandomGenerator &random)
{
    const int base = dark ? 0 : 120;
    const int r = int(random.bounded(100));
    const int g = int(random.bounded(100));
    const int b = int(random.bounded(100));
    Gradient gradient;
    gradient.first = QColor(base + r, base + g, base + b);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 1;
    gradient.first.getHslF(&hue, &saturation, &lightness, &alpha);
    const float shifted = lightness > 0.5f ? lightness - 0.2f : lightness + 0.2f;
    gradient.second = QColor::fromHslF(hue, saturation, std::clamp(shifted, 0.0f, 1.0f), alpha);
    return gradient;
}

QString GenresPageController::routeNameFor(std::optional<MusicServerType> server)
{
    // An empty optional equals neither kind, so without a server the route is "genresDetail".
    if (server == MusicServerType::jellyfin || server == MusicServerType::plex)
        return QStringLiteral("albums");
    return QStringLiteral("genresDetail");
}

QVariantMap GenresPageController::genreExtra(const Genre &genre)
{
    return QVariantMap{
        {QStringLiteral("itemId"), genre.itemId}, {QStringLiteral("title"), genre.title}};
}

void GenresPageController::setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void GenresPageController::open()
{
    load();
    if (UserTipsBloc *tips = userTipsBloc())
        tips->add(EnterGenreUserTipsEvent{});
}

void GenresPageController::load()
{
    runDetached(this, loadNow());
}

// Raising the generation makes a load still running stale: if load 1 answers after load 2 began,
// it finds 2 in m_generation and returns without touching the model.
QCoro::Task<void> GenresPageController::loadNow()
{
    const int generation = ++m_generation;
    co_await loadGenres(this, generation);
}

QCoro::Task<void> GenresPageController::loadGenres(
    QPointer<GenresPageController> self, int generation)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!self || !service)
        co_return;
    self->m_loading = true;
    self->setStatus(PagedListStatus::fullScreenBusying);
    // setStatus() signals only when the status changes, but the loading property shares this
    // signal and changed as well, so it is sent in either case.
    Q_EMIT self->statusChanged();
    // Theme and loader are copied before the wait, so changing them meanwhile affects the next
    // load only.
    const bool dark = self->m_dark;
    GenreLoader loader = self->m_loader;
    std::optional<QList<Genre>> genres;
    try {
        genres = co_await loader(service);
    } catch (...) {
        logWarning(
            kGenresTag, QStringLiteral("加载流派失败：") + errorText(std::current_exception()));
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->m_loading = false;
    if (!genres) {
        // The tiles of an earlier load stay; the footer offers the retry.
        self->setStatus(PagedListStatus::error);
        Q_EMIT self->statusChanged();
        co_return;
    }
    QList<Gradient> gradients;
    for (qsizetype i = 0; i < genres->size(); ++i) {
        // One fresh generator per genre.
        QRandomGenerator random(QRandomGenerator::global()->generate());
        gradients << genreGradient(dark, random);
    }
    // Both lists change inside the reset, so row i keeps the colours drawn for genre i.
    // rowsChanged follows because the count property listens to it and not to the model's own
    // signals.
    self->beginResetModel();
    self->m_genres = *genres;
    self->m_gradients = gradients;
    self->endResetModel();
    self->setStatus(PagedListStatus::noMoreLoad);
    Q_EMIT self->statusChanged();
    Q_EMIT self->rowsChanged();
}

// The row comes from the view and may be outdated, so one outside the list is ignored.
void GenresPageController::openGenre(int row) const
{
    if (row < 0 || row >= m_genres.size())
        return;
    Router *router = Router::currentSlot();
    if (!router)
        return;
    const std::shared_ptr<MusicService> service = currentMusicService();
    const std::optional<MusicServerType> kind
        = service ? std::optional(service->serverType()) : std::nullopt;
    router->pushNamed(routeNameFor(kind), {}, {}, genreExtra(m_genres.at(row)));
}
