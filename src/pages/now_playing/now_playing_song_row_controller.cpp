/*
 * Supplies the texts of the song row and handles its links and buttons. Display getters read
 * m_item, a copy of the player's current item refreshed by signal, while the navigation actions
 * ask the player directly and fall back to m_item without one. Album and song-menu actions first
 * read the song's store row in a coroutine, then check that the controller still exists. Pages are
 * opened by pushing a location with its query, after which the now-playing panel is hidden.
 */
#include "pages/now_playing/now_playing_song_row_controller.h"

#include "core/async/detached.h"
#include "playback/page_info.h"
#include "playback/player_manager.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/router.h"
#include "store/tables/song_table.h"
#include "views/dialog_host.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_actions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUrlQuery>

// A missing year, 0 and negative values all read "Unknown"; 1984 gives "year: 1984" in the
// untranslated text.
QString albumYearSubtitle(std::optional<qint64> year)
{
    const QString label = QCoreApplication::translate("NowPlayingSongRow", "year: ");
    if (!year || *year <= 0)
        return label + QCoreApplication::translate("NowPlayingSongRow", "Unknown");
    return label + QString::number(*year);
}

NowPlayingSongRowController::Environment NowPlayingSongRowController::appEnvironment()
{
    Environment env;
    env.player = playerManager();
    env.bar = MusicBarModel::currentSlot();
    // The router is resolved at each push, so none is held here; without one the location is
    // dropped.
    env.push = [](const QString &location) {
        if (Router *router = Router::currentSlot())
            router->push(location);
    };
    env.setFavourite = [](bool star, QStringList ids) -> QCoro::Task<bool> {
        co_return co_await SongActions::setSongsFavourite(star, ids);
    };
    env.openArtist = [] { runDetached(nullptr, MusicKitProvider::openArtistPage()); };
    env.songRecord = [](QString storeId) -> QCoro::Task<std::optional<SongRecord>> {
        co_return co_await songRecordById(storeId);
    };
    env.showSongActions = [](const QString &storeId) {
        if (DialogHost *host = DialogHost::currentSlot())
            host->open(QStringLiteral("SongMenuPanel"), {{QStringLiteral("song"), storeId}});
    };
    return env;
}

NowPlayingSongRowController::NowPlayingSongRowController(QObject *parent)
    : NowPlayingSongRowController(appEnvironment(), parent)
{
}

NowPlayingSongRowController::NowPlayingSongRowController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // A filter on the application object sees the events of other objects too, hence the check of
    // the watched object in eventFilter.
    QCoreApplication::instance()->installEventFilter(this);
    if (m_env.player) {
        m_item = m_env.player->currentItem();
        connect(m_env.player, &PlayerManager::currentItemChanged, this,
            &NowPlayingSongRowController::onItem);
    }
}

bool NowPlayingSongRowController::eventFilter(QObject *watched, QEvent *event)
{
    // The getters translate on each read, so emitting changed is enough to make QML fetch the
    // fallback texts in the new language. The event is passed on, not consumed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

void NowPlayingSongRowController::onItem(const std::optional<AudioInfo> &item)
{
    // Publishing an equal item again emits nothing, which spares the bindings a needless update.
    if (item == m_item)
        return;
    m_item = item;
    Q_EMIT changed();
}

QString NowPlayingSongRowController::title() const
{
    if (!m_item || m_item->title.isEmpty())
        return QCoreApplication::translate("NowPlayingSongRow", "Song Name");
    return m_item->title;
}

bool NowPlayingSongRowController::showsLinks() const
{
    // One of the two is enough: a song with an album but no artists still shows the links, and
    // artists() then supplies its fallback text.
    return m_item && (!m_item->artists.isEmpty() || !m_item->album.value_or(QString()).isEmpty());
}

QString NowPlayingSongRowController::artists() const
{
    if (!m_item || m_item->artists.isEmpty())
        return QCoreApplication::translate("NowPlayingSongRow", "Artist Name");
    return m_item->artists;
}

QString NowPlayingSongRowController::placeholder() const
{
    if (radio())
        return QCoreApplication::translate("NowPlayingSongRow", "Please enjoy the radio program");
    return QCoreApplication::translate("NowPlayingSongRow", "Connect your music");
}

bool NowPlayingSongRowController::localCopy() const
{
    // An absent path and an empty one both mean there is no local copy.
    return m_item && !m_item->cachedFilePath.value_or(QString()).isEmpty();
}

void NowPlayingSongRowController::hideNowPlaying()
{
    if (m_env.bar)
        m_env.bar->setNowPlayingPanelShown(false);
}

void NowPlayingSongRowController::openCurrentSongInfo()
{
    const std::optional<AudioInfo> item = m_env.player ? m_env.player->currentItem() : m_item;
    if (!item)
        return;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), item->itemId);
    // Full encoding keeps the location valid for ids with special characters: an id of "a b"
    // becomes "/song_info?id=a%20b".
    if (m_env.push)
        m_env.push(QStringLiteral("/song_info?") + query.toString(QUrl::FullyEncoded));
    hideNowPlaying();
}

void NowPlayingSongRowController::openCurrentAlbum()
{
    runDetached(this, openAlbum(this));
}

// Builds the album page's location from the item taken at the start, so a track change during the
// store read does not mix two songs. Static with a guarded pointer, since the controller may go
// away during the wait.
QCoro::Task<void> NowPlayingSongRowController::openAlbum(QPointer<NowPlayingSongRowController> self)
{
    const std::optional<AudioInfo> item
        = self->m_env.player ? self->m_env.player->currentItem() : self->m_item;
    if (!item)
        co_return;
    // The queue item carries 1970 for a song without a year; its store row tells a missing year
    // from a real one.
    std::optional<qint64> year = item->year == 1970 ? std::nullopt : std::optional(item->year);
    // An empty id skips the read and the item's own year stands: 1984 is kept, 1970 shows as
    // "Unknown".
    if (self->m_env.songRecord && !item->id.isEmpty()) {
        // Copied into the coroutine frame so that the callable outlives the controller if that is
        // destroyed during the read.
        const auto read = self->m_env.songRecord;
        const std::optional<SongRecord> song = co_await read(item->id);
        if (!self)
            co_return;
        // A found row replaces the year even when it holds none, so a stored 1970 is shown as 1970
        // while an empty one gives "Unknown". Without a row the item's value remains.
        if (song)
            year = song->year;
    }
    PageInfo page;
    page.type = QStringLiteral("album");
    page.pageTitle = item->album.value_or(QString());
    page.pageSubTitle = albumYearSubtitle(year);
    page.id = item->albumId.value_or(QString());
    QUrlQuery query;
    // The page description travels entirely in the query, so its title, subtitle and id need the
    // encoding applied below.
    const QMap<QString, QString> values = page.toQuery();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    if (self->m_env.push)
        self->m_env.push(QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded));
    self->hideNowPlaying();
}

void NowPlayingSongRowController::openCurrentArtist()
{
    if (m_env.openArtist)
        m_env.openArtist();
}

void NowPlayingSongRowController::openCurrentSongActions()
{
    runDetached(this, openSongActions(this));
}

QCoro::Task<void> NowPlayingSongRowController::openSongActions(
    QPointer<NowPlayingSongRowController> self)
{
    const std::optional<AudioInfo> item
        = self->m_env.player ? self->m_env.player->currentItem() : self->m_item;
    if (!item || !self->m_env.songRecord)
        co_return;
    const auto read = self->m_env.songRecord;
    // The store row is looked up by id, whereas song info and favourites use itemId; the two are
    // separate fields and must not be swapped.
    const std::optional<SongRecord> song = co_await read(item->id);
    if (!self || !song || !self->m_env.showSongActions)
        co_return;
    // The menu gets the row's own key and not the item's, so a song without a store row opens no
    // menu.
    self->m_env.showSongActions(song->_id);
}

void NowPlayingSongRowController::toggleCurrentFavourite()
{
    if (!m_item || !m_env.setFavourite)
        return;
    // The heart follows the current item: it turns once the refreshed item is published.
    const auto setFavourite = m_env.setFavourite;
    QStringList ids;
    ids << m_item->itemId;
    // Sends the opposite of the shown state and leaves m_item unchanged, so a second press before
    // the refreshed item arrives asks for the same value again instead of undoing the first.
    runDetached(this, setFavourite(!m_item->starred, ids));
}
