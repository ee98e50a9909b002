#pragma once

#include "playback/volume_bloc.h"

// The volume's output: the player manager's current back end, looked up at each change (the
// volume state machine exists before the player manager and outlives a switch of output).
class PlayerVolumeOutput final : public VolumeOutput
{
public:
    bool hasCurrentPlayer() const override;
    void setVolume(double volume) override;
    void mute() override;
};
