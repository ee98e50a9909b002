/*
 * Mirrors the player's playing state for the buttons and forwards their actions as detached tasks.
 * The actions leave m_playing alone; it follows when the player reports a change.
 */
#include "views/controls/transport_controller.h"

#include "core/async/detached.h"
#include "playback/audio_player.h"
#include "playback/player_manager.h"

TransportController::TransportController(QObject *parent)
    : QObject(parent)
{
    // The state is read first because the signal only tells of later changes. Without a player
    // here, no subscription is made and playing stays false.
    if (PlayerManager *player = playerManager()) {
        if (AudioPlayer *current = player->currentPlayer())
            m_playing = current->isPlaying();
        m_subscription = connect(player, &PlayerManager::playingChanged, this,
            [this](bool playing) { setPlaying(playing); });
    }
}

TransportController::~TransportController()
{
    disconnect(m_subscription);
}

void TransportController::setPlaying(bool playing)
{
    // A repeated report of the same state emits nothing.
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void TransportController::previous()
{
    if (PlayerManager *player = playerManager())
        runDetached(std::shared_ptr<void>(), player->previous());
}

void TransportController::toggle()
{
    PlayerManager *player = playerManager();
    // The choice rests on the current back end's own state, not on the mirrored m_playing.
    AudioPlayer *current = player ? player->currentPlayer() : nullptr;
    if (!current)
        return;
    if (current->isPlaying())
        runDetached(std::shared_ptr<void>(), current->pause());
    else
        runDetached(std::shared_ptr<void>(), current->play());
}

void TransportController::next()
{
    if (PlayerManager *player = playerManager())
        runDetached(std::shared_ptr<void>(), player->next(true));
}
