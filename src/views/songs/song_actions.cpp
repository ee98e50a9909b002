/*
 * Runs the song actions behind list rows, menus and the selection bar. An action that changes a
 * song on the server first waits for the current music service to accept it; then the stored row
 * is written and SongsChangedEvent lets open lists follow. SongRowActions is the side QML calls:
 * it looks up what it needs, copies the song out of the list and hands a coroutine to runDetached,
 * so QML does not wait for a result. Service, player, router and dialog host are looked up anew on
 * each call, because any of them may be absent.
 */
#include "views/songs/song_actions.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/page_info.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/navidrome/navidrome_service.h"
#include "service/server_capabilities.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "store/library_store.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/menus/context_menu.h"
#include "views/songs/delete_file_dialog.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_context_menu.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_selection.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrlQuery>

#include <exception>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {
QString operationSuccessfulText()
{
    return QCoreApplication::translate("SongMenu", "Operation successful");
}

std::shared_ptr<MusicService> currentService()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->currentService() : nullptr;
}

void notConnected()
{
    showWarningToast(QCoreApplication::translate("SongMenu", "Not connected to the music service"));
}

// Lists match the records by `_id` and merge them into their rows, so the songs passed here should
// be whole records with the change already applied. Without an event bus the list is dropped.
void fireSongsChanged(QList<SongRecord> songs)
{
    if (CurrentInstance<AppEventBus>::find())
        appEventBus().fire(SongsChangedEvent{std::move(songs)});
}

void closeOpenDialog()
{
    if (DialogHost *host = DialogHost::currentSlot())
        host->close();
}

void push(const QString &location)
{
    if (Router *router = Router::currentSlot())
        router->push(location);
}

// The null test has to stay first, since `count()` is read through the pointer. For a list of 10
// songs, rows 0 to 9 pass, while -1 and 10 do not.
bool validRow(SongListController *list, int row)
{
    return list && row >= 0 && row < list->count();
}

// The list's song action, after a warning asks whether to go on.
QCoro::Task<void> confirmThenSend(QPointer<SongListController> list, SongRecord song)
{
    // With no dialog host nobody can be asked, so nothing is removed: the server call is reached
    // only through a confirmed answer.
    DialogHost *host = DialogHost::currentSlot();
    if (!host)
        co_return;
    ConfirmDialog dialog;
    dialog.type = DialogType::warning;
    dialog.title = QCoreApplication::translate("SongSelection", "Warning");
    dialog.message = QCoreApplication::translate(
        "SongListTile", "Are you sure you want to remove the missing file: %1?")
                         .arg(song.title);
    dialog.confirmText = QCoreApplication::translate("SongMenu", "Remove");
    dialog.cancelText = QCoreApplication::translate("SongSelection", "Cancel");
    const ConfirmOutcome outcome = co_await confirm(*host, dialog);
    if (!outcome.confirmed)
        co_return;
    // The removal goes on even if the list was destroyed while the dialog was open. Only the
    // signal afterwards needs the list, hence the QPointer test after this await and not before
    // it.
    const bool removed = co_await SongActions::removeMissingFile(song);
    if (removed && list)
        Q_EMIT list->songAction(SongListAction::removeMissingFiles, song.id);
}
} // namespace

namespace SongActions {

QCoro::Task<bool> setSongsFavourite(bool star, QStringList itemIds, bool notify)
{
    // The shared pointer is held over all the awaits below, so the service stays alive and the
    // same one for the whole batch even if the hub changes its current service meanwhile.
    const std::shared_ptr<MusicService> service = currentService();
    if (!service) {
        notConnected();
        co_return false;
    }
    bool all = true;
    // The songs go one by one so that progress can be shown: four songs give 0/4, 1/4, 2/4 and 3/4
    // with fractions 0, 0.25, 0.5 and 0.75, each before its request is sent. A single song shows
    // no progress.
    for (qsizetype i = 0; i < itemIds.size(); ++i) {
        if (itemIds.size() > 1) {
            showLoading(QString::number(i) + QLatin1Char('/') + QString::number(itemIds.size()),
                double(i) / double(itemIds.size()));
        }
        ItemTarget target;
        target.id = itemIds.at(i);
        bool accepted = false;
        try {
            // An exception leaves `accepted` false, so a network error and a plain refusal take
            // the same way out below.
            accepted = star ? co_await service->star(target) : co_await service->unstar(target);
        } catch (...) {
            logWarning(QStringLiteral("SongActions"),
                QStringLiteral("收藏失败：") + errorText(std::current_exception()));
        }
        if (!accepted) {
            all = false;
            break;
        }
    }
    // Runs on success and on failure alike, under the same size test that showed the progress;
    // returning before it would leave the loading display up.
    if (itemIds.size() > 1)
        dismissLoading();
    if (!all) {
        if (notify)
            showNotice(QCoreApplication::translate("SongMenu", "Operation failed"));
        co_return false;
    }
    // Taken from the service that did the work rather than looked up again, so the stored rows
    // written below belong to the server that accepted the change.
    const QString serverId = service->config().id;
    for (const QString &id : itemIds) {
        if (star)
            co_await setSongStarredNow(id, serverId);
        else
            co_await clearSongStarred(id, serverId);
    }
    // The playing item holds its own copy of the song, so it has to be refreshed separately from
    // the rows. This comes after the stored rows are written and is skipped when the current item
    // is not in the batch.
    if (PlayerManager *player = ::playerManager()) {
        const std::optional<AudioInfo> item = player->currentItem();
        const QString currentItemId = item ? item->itemId : QString();
        if (item && itemIds.contains(currentItemId))
            co_await player->queueManager()->refreshCurrentItem();
    }
    // The rows are read back from the store because only ids came in, while the event needs full
    // records. A caller that passes `notify` as false also gets no notice on failure and has to
    // tell the user and the lists itself.
    if (notify) {
        const QList<SongRecord> rows = co_await songRecordsByItemIds(itemIds, serverId);
        fireSongsChanged(rows);
    }
    co_return true;
}

QCoro::Task<void> markSongPlayed(SongRecord song)
{
    const std::shared_ptr<MusicService> service = currentService();
    if (!service)
        co_return;
    PlayStateReport report;
    report.songId = song.id;
    report.submission = true;
    // Milliseconds since the epoch for the server; the stored row below takes a QDateTime of its
    // own, read after the report has gone through.
    report.time = QDateTime::currentMSecsSinceEpoch();
    report.remember = false;
    // The row changes and success is said only once the server took the report.
    bool reported = false;
    try {
        co_await service->reportPlayState(report);
        reported = true;
    } catch (...) {
        logWarning(QStringLiteral("SongActions"),
            QStringLiteral("上报播放失败：") + errorText(std::current_exception()));
    }
    if (!reported) {
        showErrorToast(QCoreApplication::translate("SongMenu", "Operation failed"));
        co_return;
    }
    // Changes the coroutine's own copy, so the count starts from what the caller saw. A song going
    // from 0 to 1 turns into a played row in the lists, and its next context menu no longer offers
    // to mark it as played.
    song.lastPlayTime = QDateTime::currentDateTime();
    song.playCount += 1;
    co_await updateSongRow(song);
    fireSongsChanged({song});
    showSuccessToast(operationSuccessfulText());
    closeOpenDialog();
}

QCoro::Task<bool> removeMissingFile(SongRecord song)
{
    // Only Navidrome keeps entries of missing files that a client can remove.
    const std::shared_ptr<MusicService> service = currentService();
    // A dynamic_cast of a null pointer gives null, so having no service and having another kind of
    // service both skip the call and end in the "Operation failed" toast.
    auto *navidrome = dynamic_cast<NavidromeService *>(service.get());
    bool removed = false;
    const QList<QString> ids{song.id};
    if (navidrome) {
        try {
            removed = co_await navidrome->removeMissingFiles(ids);
        } catch (...) {
            logWarning(QStringLiteral("SongActions"),
                QStringLiteral("删除缺失文件失败：") + errorText(std::current_exception()));
        }
    }
    if (!removed)
        showErrorToast(QCoreApplication::translate("SongMenu", "Operation failed"));
    co_return removed;
}

// The rating is stored exactly as sent, without conversion: with a divisor of 2, four stars arrive
// here as 8 and 8 is written to the row. None is answered both without a service and after a
// refusal; the toast tells the two apart.
QCoro::Task<std::optional<SongRecord>> setSongRating(SongRecord song, int rating)
{
    const std::shared_ptr<MusicService> service = currentService();
    if (!service) {
        notConnected();
        co_return std::nullopt;
    }
    ItemTarget target;
    target.id = song.id;
    bool accepted = false;
    try {
        accepted = co_await service->setRating(rating, target);
    } catch (...) {
        logWarning(QStringLiteral("SongActions"),
            QStringLiteral("评分失败：") + errorText(std::current_exception()));
    }
    if (!accepted) {
        showErrorToast(QCoreApplication::translate("SongMenu", "Operation failed"));
        co_return std::nullopt;
    }
    // Only set after the server accepted, so the row, the event and the answer carry the same
    // rating and a refused one leaves no trace.
    song.rating = rating;
    co_await updateSongRow(song);
    fireSongsChanged({song});
    showSuccessToast(operationSuccessfulText());
    co_return song;
}

// Without a player the call ends silently, with no toast, since nothing was queued.
QCoro::Task<void> addToQueue(SongRecord song, bool afterCurrent)
{
    PlayerManager *player = ::playerManager();
    if (!player)
        co_return;
    co_await player->queueManager()->addSongToQueue(song, afterCurrent);
    showSuccessToast(operationSuccessfulText());
}

void openSongsPage(const PageInfo &page)
{
    QUrlQuery query;
    const QMap<QString, QString> values = page.toQuery();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    // Full encoding keeps titles from breaking the route: an `&` in a playlist name becomes %26
    // instead of starting a new parameter.
    push(QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded));
}

void openAlbumSongs(const SongRecord &song)
{
    closeOpenDialog();
    PageInfo page;
    page.type = QStringLiteral("album");
    page.id = song.albumId;
    page.pageTitle = song.album;
    // A song without a year says so; 1970 is only a queue item's stand-in for a missing year.
    page.pageSubTitle = QCoreApplication::translate("SongMenu", "year: ")
        + (song.year && *song.year > 0 ? QString::number(*song.year)
                                       : QCoreApplication::translate("SongMenu", "Unknown"));
    openSongsPage(page);
}

void openSongInfo(const QString &itemId)
{
    closeOpenDialog();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), itemId);
    push(QStringLiteral("/song_info?") + query.toString(QUrl::FullyEncoded));
}

void openSongArtists(const SongRecord &song)
{
    closeOpenDialog();
    runDetached(nullptr, MusicKitProvider::openArtistPage(song.id));
}

} // namespace SongActions

// The menu may stay open while the list changes, so the closures hold a copy of the song and not
// its row number or a reference into the list. Rows can move, and the list can let go of a page's
// records, without the menu acting on another song.
ContextMenuModel *SongRowActions::tileMenu(SongListController *list, int row) const
{
    if (!validRow(list, row))
        return nullptr;
    const SongRecord song = list->song(row);
    QPointer<SongListController> guard(list);
    SongMenuActions actions;
    actions.setFavourite = [song](bool star) {
        runDetached(nullptr, SongActions::setSongsFavourite(star, QStringList{song.id}));
    };
    // The one action that needs the list itself, hence the guard. The list's own handler looks the
    // row up by id again, so a row that moved since the menu opened is still found.
    actions.remove = [guard, song] {
        if (guard)
            Q_EMIT guard->songAction(SongListAction::removeFromSongList, song.id);
    };
    actions.markPlayed = [song] { runDetached(nullptr, SongActions::markSongPlayed(song)); };
    actions.playNext = [song] { runDetached(nullptr, SongActions::addToQueue(song, true)); };
    actions.addToQueueEnd = [song] { runDetached(nullptr, SongActions::addToQueue(song, false)); };
    actions.addToPlaylist = [song] {
        if (DialogHost *host = DialogHost::currentSlot())
            host->show(DialogContent{QStringLiteral("AddToPlaylistDialog"),
                {{QStringLiteral("songIds"), QStringList{song.id}}}});
    };
    // Turns menu stars into the server's scale before sending; the menu uses the same divisor the
    // other way round to find the checked entry. Zero stars stay 0 on any scale.
    actions.rate = [song](int stars) {
        runDetached(nullptr, SongActions::setSongRating(song, stars * ratingDivisor()));
    };
    actions.viewArtist = [song] { SongActions::openSongArtists(song); };
    actions.viewAlbum = [song] { SongActions::openAlbumSongs(song); };
    actions.viewInfo = [song] { SongActions::openSongInfo(song.id); };
    actions.download = [song] {
        if (DialogHost *host = DialogHost::currentSlot())
            showDownloadDialog(*host, {song});
    };
    actions.deleteFile = [song] {
        if (DialogHost *host = DialogHost::currentSlot())
            runDetached(nullptr, DeleteFileDialog{{song}}.show(*host));
    };
    // The playing song is recognised by `_id`, the row key, and not by the server's `id`. The test
    // for an empty key keeps a song from counting as current while nothing plays.
    return ContextMenuModel::build(
        songTileMenu(song, list->removable(), currentServerType(), actions,
            !list->currentSongId().isEmpty() && list->currentSongId() == song._id),
        nullptr);
}

bool SongRowActions::offersRemoveMissing() const
{
    // Without settings TV mode counts as off, so the administrator rule alone decides.
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    const bool tv = settings && settings->personalization.tvMode;
    return !tv && currentUserIsAdmin();
}

void SongRowActions::confirmRemoveMissing(SongListController *list, int row) const
{
    // The row number is used only here, before the dialog opens. The coroutine gets a copy of the
    // song and a guarded pointer, so later changes to the list cannot redirect the removal.
    if (validRow(list, row))
        runDetached(this, confirmThenSend(list, list->song(row)));
}

void SongRowActions::deleteFile(SongListController *list, int row) const
{
    DialogHost *host = DialogHost::currentSlot();
    if (validRow(list, row) && host)
        runDetached(nullptr, DeleteFileDialog{{list->song(row)}}.show(*host));
}

void SongRowActions::addSelectedToPlaylist(SongListController *list) const
{
    if (DialogHost *host = DialogHost::currentSlot())
        runDetached(this, SongSelection::addSelectedToPlaylist(list, *host));
}

void SongRowActions::deleteSelected(SongListController *list) const
{
    if (DialogHost *host = DialogHost::currentSlot())
        runDetached(this, SongSelection::deleteSelected(list, *host));
}

void SongRowActions::downloadSelected(SongListController *list) const
{
    if (DialogHost *host = DialogHost::currentSlot())
        runDetached(this, SongSelection::downloadSelected(list, *host));
}

void SongRowActions::unfavouriteSelected(SongListController *list) const
{
    // Default arguments do not travel with a function pointer, so the code that receives
    // `setSongsFavourite` has to give `notify` itself.
    if (DialogHost *host = DialogHost::currentSlot())
        runDetached(
            this, SongSelection::unfavouriteSelected(list, *host, &SongActions::setSongsFavourite));
}

void SongRowActions::openFolder(const QString &folderId, const QString &name) const
{
    PageInfo page;
    page.type = QStringLiteral("folder");
    page.pageTitle = name;
    page.id = folderId;
    SongActions::openSongsPage(page);
}

bool SongRowActions::footerBusy(int status) const
{
    // QML passes the status as a plain int. The footer rule lives in `loadMoreFooterFromStatus`,
    // which both this and `footerError` ask, so the two cannot disagree about a status.
    return loadMoreFooterFromStatus(PagedListStatus::Value(status)).isBusy;
}

bool SongRowActions::footerError(int status) const
{
    return loadMoreFooterFromStatus(PagedListStatus::Value(status)).isError;
}

bool SongRowActions::doubleClickToPlay() const
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    return settings && settings->personalization.doubleClickToPlay;
}

bool SongRowActions::powerSaveMode() const
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    // Missing settings count as power saving on, the opposite default from `doubleClickToPlay`,
    // which is off without them.
    return !settings || settings->theme.powerSaveMode;
}

QString SongRowActions::listEndingTips() const
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    return settings ? settings->customContent.listEndingTips.value_or(QString()) : QString();
}
