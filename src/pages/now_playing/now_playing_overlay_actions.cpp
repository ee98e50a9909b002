/*
 * Carries out the overlay's song buttons through replaceable callbacks in the environment. Adding
 * to a playlist needs just the item id and runs at once; the other two start a detached coroutine
 * that takes the current item, awaits its details and then opens a dialog. Since the object may be
 * destroyed during that wait, the coroutines are static and hold it through a QPointer.
 */
#include "pages/now_playing/now_playing_overlay_actions.h"

#include "core/async/detached.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "store/music_service_ext.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/songs/delete_file_dialog.h"
#include "views/toast_host.h"

#include <QCoreApplication>

NowPlayingOverlayActions::Environment NowPlayingOverlayActions::appEnvironment()
{
    Environment env;
    env.player = playerManager();
    // The id is taken by value so that it lives in the coroutine frame across the wait, and the
    // local shared pointer keeps the service alive for as long as the request runs.
    env.songDetail = [](QString itemId) -> QCoro::Task<std::optional<SongRecord>> {
        std::shared_ptr<MusicService> service = currentMusicService();
        if (!service)
            co_return std::nullopt;
        co_return co_await MusicServiceExt::songDetailExt(service, itemId);
    };
    env.showDialog = [](const QString &view, const QVariantMap &properties) {
        // The dialog host is looked up at each call, so a host that appears or goes later is
        // respected; without one the request is dropped.
        if (DialogHost *host = DialogHost::currentSlot())
            host->open(view, properties);
    };
    env.download = [](const SongRecord &song) {
        if (DialogHost *host = DialogHost::currentSlot())
            showDownloadDialog(*host, {song});
    };
    env.deleteFile = [](const SongRecord &song) {
        if (DialogHost *host = DialogHost::currentSlot())
            runDetached(nullptr, DeleteFileDialog{{song}}.show(*host));
    };
    env.errorToast = [](const QString &message) { showErrorToast(message); };
    return env;
}

NowPlayingOverlayActions::NowPlayingOverlayActions(QObject *parent)
    : NowPlayingOverlayActions(appEnvironment(), parent)
{
}

NowPlayingOverlayActions::NowPlayingOverlayActions(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
}

void NowPlayingOverlayActions::addToPlaylist()
{
    const std::optional<AudioInfo> item
        = m_env.player ? m_env.player->currentItem() : std::optional<AudioInfo>();
    // The dialog expects a list, so the single id is wrapped in one.
    if (!item || !m_env.showDialog)
        return;
    m_env.showDialog(QStringLiteral("AddToPlaylistDialog"),
        {{QStringLiteral("songIds"), QStringList{item->itemId}}});
}

void NowPlayingOverlayActions::downloadOrDelete()
{
    runDetached(this, downloadOrDeleteNow(this));
}

void NowPlayingOverlayActions::openSongMenu()
{
    runDetached(this, openSongMenuNow(this));
}

// The part up to the first wait runs while the caller still exists, which is why self is used
// unchecked there and tested after it.
QCoro::Task<void> NowPlayingOverlayActions::downloadOrDeleteNow(
    QPointer<NowPlayingOverlayActions> self)
{
    const std::optional<AudioInfo> item
        = self->m_env.player ? self->m_env.player->currentItem() : std::optional<AudioInfo>();
    if (!item || !self->m_env.songDetail)
        co_return;
    // Decided before the wait, from the item that was playing at the press: a track change
    // meanwhile cannot turn a download into a delete. A missing path and an empty one both count
    // as not local.
    const bool local = !item->cachedFilePath.value_or(QString()).isEmpty();
    // The copy in the coroutine frame keeps the callable alive even if the object and its m_env
    // are destroyed during the wait.
    const auto detail = self->m_env.songDetail;
    const std::optional<SongRecord> song = co_await detail(item->itemId);
    if (!self)
        co_return;
    if (!song) {
        if (self->m_env.errorToast)
            self->m_env.errorToast(
                QCoreApplication::translate("NowPlayingOverlay", "Failed to get song info"));
        co_return;
    }
    if (local) {
        if (self->m_env.deleteFile)
            self->m_env.deleteFile(*song);
    } else if (self->m_env.download) {
        self->m_env.download(*song);
    }
}

QCoro::Task<void> NowPlayingOverlayActions::openSongMenuNow(QPointer<NowPlayingOverlayActions> self)
{
    const std::optional<AudioInfo> item
        = self->m_env.player ? self->m_env.player->currentItem() : std::optional<AudioInfo>();
    if (!item || !self->m_env.songDetail)
        co_return;
    const auto detail = self->m_env.songDetail;
    const std::optional<SongRecord> song = co_await detail(item->itemId);
    // Unlike the download button, missing details end this quietly with no toast. The self test
    // has to come first, as the last operand reads through it.
    if (!self || !song || !self->m_env.showDialog)
        co_return;
    self->m_env.showDialog(QStringLiteral("SongMenuPanel"), {{QStringLiteral("song"), song->_id}});
}
