#pragma once

#include "playback/volume_bloc.h"

#include <QPointer>

class PlayerManager;

// The volume's output: the player manager's current back end, looked up at each change (the
// volume state machine exists before the player manager and outlives a switch of output).
class PlayerVolumeOutput final : public VolumeOutput
{
public:
    // The manager whose current back end takes the changes; none (or a manager gone) takes
    // nothing.
    void attach(PlayerManager *manager) { m_manager = manager; }

    bool hasCurrentPlayer() const override;
    void setVolume(double volume) override;
    void mute() override;

private:
    QPointer<PlayerManager> m_manager;
};
