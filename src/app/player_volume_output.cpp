#include "app/player_volume_output.h"

#include "core/async/detached.h"
#include "playback/global_blocs.h"
#include "playback/player_manager.h"

#include <QPointer>

namespace {

AudioPlayer *currentPlayerOf(const PlayerManager *manager)
{
    return manager ? manager->currentPlayer() : nullptr;
}

} // namespace

bool PlayerVolumeOutput::hasCurrentPlayer() const
{
    return currentPlayerOf(m_manager) != nullptr;
}

void PlayerVolumeOutput::setVolume(double volume)
{
    if (AudioPlayer *player = currentPlayerOf(m_manager))
        runDetached(nullptr, player->setVolume(volume)); // runs on by itself; nothing waits for it
}

void PlayerVolumeOutput::mute()
{
    AudioPlayer *player = currentPlayerOf(m_manager);
    if (!player)
        return;
    // A fade (where the player fades) and then volume 0 itself, so muting does not depend on
    // the fades setting; an unmute during the fade leaves the volume alone.
    runDetached(nullptr,
        [](QPointer<AudioPlayer> player, QPointer<PlayerManager> manager) -> QCoro::Task<void> {
            co_await player->fade(true);
            const VolumeBloc *bloc = volumeBloc();
            if (player && player == currentPlayerOf(manager) && bloc
                && volumeFields(bloc->state()).muted)
                co_await player->setVolume(0);
        }(QPointer<AudioPlayer>(player), m_manager));
}
