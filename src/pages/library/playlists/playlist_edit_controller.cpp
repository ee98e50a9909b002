/*
 * Holds the form state of a playlist being created or edited and hands it to the shared save
 * action. Setting the route arguments fills the fields, and the kind of the current service
 * decides which optional fields are shown. Turning the public flag on goes through a confirmation,
 * while turning it off is immediate. Both the confirmation and the save suspend, so each checks
 * that the page still exists before touching its members again.
 */
#include "pages/library/playlists/playlist_edit_controller.h"

#include "core/async/detached.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "shell/router.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"

#include <QPointer>

namespace {
std::optional<MusicServerType> currentKind()
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        return std::nullopt;
    return service->serverType();
}
} // namespace

void PlaylistEditController::setArgs(const QVariantMap &args)
{
    m_args = args;
    const QVariant id = args.value(QStringLiteral("playlistId"));
    // A missing, null or empty id all leave this unset, which is what puts the page in create
    // mode.
    m_playlistId = id.isNull() || id.toString().isEmpty() ? std::nullopt
                                                          : std::optional<QString>(id.toString());
    m_name = args.value(QStringLiteral("playlistName")).toString();
    m_comment = args.value(QStringLiteral("comment")).toString();
    m_isPublic = args.value(QStringLiteral("isPublic")).toBool();
    Q_EMIT publicChanged();
    m_songIds = args.value(QStringLiteral("songIds")).toStringList();
    Q_EMIT argsChanged();
}

bool PlaylistEditController::publicShown() const
{
    // Without a service the optional is empty and equals none of these kinds, so the field stays
    // hidden.
    const std::optional<MusicServerType> kind = currentKind();
    return kind == MusicServerType::subsonic || kind == MusicServerType::navidrome
        || kind == MusicServerType::jellyfin;
}

bool PlaylistEditController::commentShown() const
{
    const std::optional<MusicServerType> kind = currentKind();
    return kind == MusicServerType::subsonic || kind == MusicServerType::navidrome;
}

void PlaylistEditController::setPublicWanted(bool on)
{
    if (!on) {
        m_isPublic = false;
        Q_EMIT publicChanged();
        return;
    }
    // The flag is left as it was until the question is answered; askPublic then sets it either
    // way.
    runDetached(this, askPublic());
}

QCoro::Task<void> PlaylistEditController::askPublic()
{
    QPointer<PlaylistEditController> self(this);
    DialogHost *host = DialogHost::currentSlot();
    // Stays false when there is no dialog host, so the playlist can't become public without a
    // confirmation.
    bool yes = false;
    if (host) {
        ConfirmDialog dialog;
        dialog.type = DialogType::warning;
        dialog.title = tr("Warning");
        dialog.message = tr("Creating public playlists on others' servers is usually an "
                            "unwelcome behavior. Do you want to continue?");
        dialog.confirmText = tr("Continue");
        dialog.cancelText = tr("Cancel");
        yes = (co_await confirm(*host, dialog)).confirmed;
    }
    // The page may have been closed while the dialog was open.
    if (!self)
        co_return;
    m_isPublic = yes;
    Q_EMIT publicChanged(); // a refusal puts the switch back
}

void PlaylistEditController::save()
{
    runDetached(this, saveNow());
}

QCoro::Task<bool> PlaylistEditController::saveNow()
{
    // A second save during a running one returns false at once and sends nothing.
    if (m_busy)
        co_return false;
    QPointer<PlaylistEditController> self(this);
    m_busy = true;
    Q_EMIT busyChanged();
    // The values are copied before the wait, so typing during the save doesn't alter what is sent.
    PlaylistEdit edit;
    edit.playlistId = m_playlistId;
    edit.name = m_name;
    edit.isPublic = m_isPublic;
    edit.comment = m_comment;
    edit.songIds = m_songIds;
    const bool done = co_await PlaylistActions::savePlaylist(edit);
    // The outcome is still reported to the caller, but without the page there is no state to reset
    // and no route to pop.
    if (!self)
        co_return done;
    m_busy = false;
    Q_EMIT busyChanged();
    // After a failure the page stays open with its fields intact and, no longer busy, can save
    // again.
    if (done) {
        Q_EMIT saved();
        if (Router *router = Router::currentSlot())
            router->pop();
    }
    co_return done;
}
