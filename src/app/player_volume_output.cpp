#include "app/player_volume_output.h"

#include "playback/player_manager.h"

namespace {

AudioPlayer *currentPlayer()
{
    PlayerManager *manager = playerManager();
    return manager ? manager->currentPlayer() : nullptr;
}

} // namespace

bool PlayerVolumeOutput::hasCurrentPlayer() const
{
    return currentPlayer() != nullptr;
}

void PlayerVolumeOutput::setVolume(double volume)
{
    if (AudioPlayer *player = currentPlayer())
        player->setVolume(volume); // runs on by itself; nothing waits for it
}

void PlayerVolumeOutput::fadeOut()
{
    if (AudioPlayer *player = currentPlayer())
        player->fade();
}
