/*
 * Runs the playlist operations as coroutines on the current music service, with toasts for the
 * user and log lines for failures. Each operation takes the service once as a shared pointer,
 * which keeps that server alive and the same through its awaits even if the user switches
 * meanwhile. Server changes that answer true or false go through accepted(), which makes an
 * exception look like a refusal; after the change the store is updated and the sidebar reloaded
 * through loadPlaylists. saveOrder is the exception: it involves no server, only the stored order
 * and the sidebar.
 */
#include "views/playlists/playlist_actions.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "store/music_service_ext.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {
const QString kTag = QStringLiteral("PlaylistActions");

QString tr(const char *text)
{
    return QCoreApplication::translate("PlaylistActions", text);
}

QString notConnectedText()
{
    return QCoreApplication::translate("SongMenu", "Not connected to the music service");
}

QString rowKeyOf(const MusicService &service, const QString &playlistId)
{
    // The server's type and configuration id are part of the key's input because a playlist id
    // alone says nothing about which server it belongs to.
    return defaultRowKey(enumName(service.serverType()), service.config().id, playlistId);
}

// The sidebar shows the playlists as the store now holds them.
void showInSidebar(const QList<PlaylistRecord> &playlists)
{
    Sidebar *sidebar = Sidebar::currentSlot();
    if (!sidebar)
        return;
    QList<Playlist> list;
    for (const PlaylistRecord &p : playlists)
        list << p.playlist;
    sidebar->setPlaylists(list);
}

// A server call that may throw: false and a log line instead.
template <typename Call> QCoro::Task<bool> accepted(const QString &what, Call call)
{
    // `call` is held by value in this coroutine's frame, while the lambdas passed in capture their
    // caller's locals by reference. That holds only because the callers await the result at once;
    // starting this detached would leave the references dangling.
    try {
        co_return co_await call();
    } catch (...) {
        logWarning(kTag, what + QStringLiteral(" failed: ") + errorText(std::current_exception()));
    }
    co_return false;
}
} // namespace

namespace PlaylistActions {

QCoro::Task<QList<PlaylistRecord>> loadPlaylists(bool withSongs)
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    QList<PlaylistRecord> playlists;
    if (!service)
        co_return playlists;
    playlists = co_await MusicServiceExt::playlistsExt(service);
    // An empty answer is logged but not treated as a failure: the sidebar is still updated, which
    // clears its playlists.
    if (playlists.isEmpty())
        logWarning(kTag, QStringLiteral("未加载到任何歌单"));
    if (withSongs && !service->directMode()) {
        // A playlist the server fails on keeps its stored songs.
        co_await MusicServiceExt::syncPlaylistSongs(service, playlists);
    }
    // The server may have been switched during the awaits. A late answer from the old one must not
    // replace the new server's playlists in the sidebar, though the caller still gets the list.
    if (currentMusicService() == service)
        showInSidebar(playlists);
    co_return playlists;
}

QCoro::Task<void> refreshPlaylistRecord(QString playlistId)
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        co_return;
    std::optional<PlaylistRecord> playlist
        = co_await MusicServiceExt::playlistDetailExt(service, playlistId);
    // Without details there is nothing to announce, so neither the event nor the sidebar reload
    // below happens.
    if (!playlist)
        co_return;
    if (!service->directMode()) {
        // Every entry, so that the stored entries (and their places) are the server's again.
        const QString name = playlist->playlist.name;
        const QList<SortType> sorts{SortType::idAsc};
        const PagedResult<SongRecord> held
            = co_await MusicServiceExt::songsInPlaylist(service, playlistId, name, 0, sorts);
        // The total can be absent and then counts as 0, so the larger of the two is taken: no
        // total with 12 items gives 12, a total of 300 with 100 items gives 300.
        const qint64 count = std::max<qint64>(held.total.value_or(0), held.items.size());
        // Only a count of 0 is filled in; a count the server did report stands, even when it
        // differs from the entries read.
        if (playlist->playlist.songCount == 0 && count > 0) {
            playlist->playlist.songCount = count;
            co_await savePlaylistRecord(*playlist);
        }
    }
    // Built after the count is filled in, so that listeners receive the corrected record.
    const PlaylistChangedEvent changed{*playlist, PlaylistChangedEvent::Kind::add};
    appEventBus().fire(changed);
    co_await loadPlaylists(false);
}

QCoro::Task<bool> deletePlaylist(QString playlistId)
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service) {
        showWarningToast(notConnectedText());
        co_return false;
    }
    const QString what = QStringLiteral("Delete playlist");
    const auto call
        = [&]() -> QCoro::Task<bool> { co_return co_await service->deletePlaylist(playlistId); };
    const bool done = co_await accepted(what, call);
    if (!done) {
        showErrorToast(tr("Delete failed"));
        co_return false;
    }
    showSuccessToast(tr("Delete Success"));
    // The key comes from the service that did the deletion, not from the one current now, so a
    // switch during the call cannot make it point at another server's row.
    const QString key = rowKeyOf(*service, playlistId);
    // The entries go before the row: a stop between the two steps leaves a playlist without
    // entries rather than entries without a playlist.
    co_await deletePlaylistRelations(key);
    co_await deletePlaylistRow(key);
    co_await loadPlaylists(false);
    co_return true;
}

QCoro::Task<void> confirmDeletePlaylist(QString playlistId, QString playlistName)
{
    DialogHost *host = DialogHost::currentSlot();
    if (!host)
        co_return;
    ConfirmDialog dialog;
    dialog.type = DialogType::info;
    dialog.title = tr("Tips");
    dialog.message = tr("Are you sure you want to delete the playlist %1?").arg(playlistName);
    dialog.confirmText = tr("Confirm");
    dialog.cancelText = tr("Cancel");
    const ConfirmOutcome outcome = co_await confirm(*host, dialog);
    if (!outcome.confirmed)
        co_return;
    // The page is left before the server is asked, so the user is already off it when the deletion
    // ends; a refusal then shows only as a toast.
    if (Router *router = Router::currentSlot())
        router->pop();
    co_await deletePlaylist(playlistId);
}

QCoro::Task<bool> addSongs(
    QString playlistId, QString playlistName, QStringList songIds, bool skipDuplicates)
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service) {
        showWarningToast(notConnectedText());
        co_return false;
    }
    QStringList toAdd;
    if (!skipDuplicates) {
        toAdd = songIds;
    } else {
        const QList<SortType> sorts{SortType::idAsc};
        const PagedResult<SongRecord> held = co_await MusicServiceExt::songsInPlaylist(
            service, playlistId, playlistName, 0, sorts);
        // Maps each held song's id to its title: the id decides what is skipped, the title is for
        // the log line. With songs 3 and 4 held, a request for 4 and 5 sends only 5.
        QHash<QString, QString> titles;
        for (const SongRecord &song : held.items)
            titles.insert(song.id, song.title);
        for (const QString &id : std::as_const(songIds)) {
            if (titles.contains(id))
                logWarning(QStringLiteral("PlaylistSelector"),
                    QStringLiteral("跳过重复歌曲 ") + titles.value(id));
            else
                toAdd << id;
        }
    }
    // An empty request without skipDuplicates ends here as well, with the same notice.
    if (toAdd.isEmpty()) {
        // Nothing to send: no call, and the user hears why.
        showNotice(tr("The playlist already holds these songs"));
        co_return false;
    }
    showLoading();
    PlaylistChange change;
    change.playlistId = playlistId;
    change.songIdsToAdd = toAdd;
    const QString what = QStringLiteral("Add to playlist");
    const auto call
        = [&]() -> QCoro::Task<bool> { co_return co_await service->changePlaylistItems(change); };
    const bool done = co_await accepted(what, call);
    // Dismissed before the outcome is looked at, so that neither branch leaves the loading display
    // up. accepted() does not let the call's exceptions past, so this line is reached after a
    // failed call too.
    dismissLoading();
    if (!done) {
        showErrorToast(tr("Add failed"));
        // A server that failed part way through holds some of the songs: so does the store.
        co_await refreshPlaylistRecord(playlistId);
        co_return false;
    }
    showSuccessToast(tr("Added successfully"));
    co_await refreshPlaylistRecord(playlistId);
    co_return true;
}

QCoro::Task<bool> savePlaylist(PlaylistEdit edit)
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service) {
        showWarningToast(notConnectedText());
        co_return false;
    }
    if (edit.name.trimmed().isEmpty()) {
        showWarningToast(tr("Playlist Name") + tr(" cannot be empty"));
        co_return false;
    }
    // A comment of blanks only is treated as no comment, so it also does not set off the follow-up
    // call for a Subsonic server below.
    if (edit.comment && edit.comment->trimmed().isEmpty())
        edit.comment.reset();
    bool done = false;
    if (!edit.playlistId) {
        std::optional<QString> id;
        // Creation has its own try block because it answers with an id, which accepted() could not
        // pass on.
        try {
            CreatePlaylistRequest request;
            request.name = edit.name;
            request.isPublic = edit.isPublic;
            request.comment = edit.comment;
            id = co_await service->createPlaylist(request);
        } catch (...) {
            logWarning(kTag,
                QStringLiteral("Create playlist failed: ") + errorText(std::current_exception()));
        }
        // An answer without an id, or with an empty one, is a failure: the follow-up call would
        // have no playlist to name.
        done = id.has_value() && !id->isEmpty();
        // A Subsonic server takes only the name when it creates a playlist: the public flag and
        // the comment the user chose follow in the next call, or they would be lost unsaid.
        const bool settingsFollow
            = service->serverType() == MusicServerType::subsonic && (edit.isPublic || edit.comment);
        // A playlist without songs needs no second call unless settings have to follow. When the
        // second call fails, the whole operation counts as failed although the playlist now exists
        // on the server.
        if (done && (!edit.songIds.isEmpty() || settingsFollow)) {
            showLoading();
            PlaylistChange change;
            change.playlistId = *id;
            change.songIdsToAdd = edit.songIds;
            // For other servers the flag and the comment went with the creation, so this change
            // leaves them at their defaults.
            if (settingsFollow) {
                change.isPublic = edit.isPublic;
                change.comment = edit.comment;
            }
            const QString what = QStringLiteral("Add to playlist");
            const auto call = [&]() -> QCoro::Task<bool> {
                co_return co_await service->changePlaylistItems(change);
            };
            done = co_await accepted(what, call);
            dismissLoading();
        }
    } else {
        // Changing an existing playlist covers its name, public flag and comment; edit.songIds is
        // read only when creating one.
        PlaylistChange change;
        change.playlistId = *edit.playlistId;
        change.name = edit.name;
        change.isPublic = edit.isPublic;
        change.comment = edit.comment;
        const QString what = QStringLiteral("Change playlist");
        const auto call = [&]() -> QCoro::Task<bool> {
            co_return co_await service->changePlaylistItems(change);
        };
        done = co_await accepted(what, call);
    }
    if (!done) {
        showErrorToast(tr("Operation failed"));
        // Reloaded after a failure too, because a new playlist may have been created before its
        // second call failed, and the sidebar should then show it.
        co_await loadPlaylists(false);
        co_return false;
    }
    showSuccessToast(tr("Operation successful"));
    if (edit.playlistId) {
        // The open page of the playlist shows its new name.
        const QString id = *edit.playlistId;
        co_await refreshPlaylistRecord(id);
    } else {
        co_await loadPlaylists(false);
    }
    co_return true;
}

QCoro::Task<void> saveOrder(QList<PlaylistRecord> playlists)
{
    QList<LocalPlaylistRecord> order;
    for (qsizetype j = 0; j < playlists.size(); ++j) {
        PlaylistRecord &p = playlists[j];
        // A playlist that was never arranged has no order record yet; one is made under its row
        // key, and its 0 is overwritten on the next line.
        if (!p.localOrder)
            p.localOrder = LocalPlaylistRecord{p._id, 0};
        // `p` refers into this coroutine's own copy of the list, so the places set here are
        // visible to the sidebar call below but not to the caller's list. Positions 0, 1, 2 become
        // places 1, 2, 3.
        p.localOrder->orderIndex = j + 1;
        order << *p.localOrder;
    }
    co_await saveLocalPlaylistOrder(order);
    showInSidebar(playlists);
}

} // namespace PlaylistActions
