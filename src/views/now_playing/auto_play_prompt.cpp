/*
 * Shows the prompt, suspends until it closes, and on a true result starts playback before opening
 * the now-playing page.
 */
#include "views/now_playing/auto_play_prompt.h"

#include "core/async/async_primitives.h"
#include "playback/audio_player.h"
#include "playback/player_manager.h"
#include "views/dialog_host.h"

#include <QPointer>

QCoro::Task<void> offerAutoPlay(PlayerManager *player, DialogHost *dialogs, bool enabled,
    std::function<void()> showNowPlayingPage)
{
    if (!enabled || !player || !dialogs || !player->currentItem())
        co_return;
    // The player may be destroyed while the prompt is open; the guard then turns null.
    QPointer<PlayerManager> guard(player);
    const QVariant result = co_await wait(
        dialogs->show(DialogContent{QStringLiteral("AutoPlayDialog"), {}}, true, true));
    // A result that is not a bool counts as a refusal.
    if (!guard || result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    if (AudioPlayer *current = guard->currentPlayer())
        co_await current->play();
    if (showNowPlayingPage)
        showNowPlayingPage();
}
