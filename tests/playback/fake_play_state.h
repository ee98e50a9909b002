/*
 * Answers the play-state queries straight from public fields, so a test changes the player's state
 * by plain assignment; untouched, it is a present player with no item, not playing, at position 0
 * and rate 1.0.
 */
#pragma once

#include "playback/server_data_notify.h"

#include <chrono>
#include <optional>

// The player as a test sets it, for the play-state reporter.
class FakePlayState final : public PlayStateSource
{
public:
    std::optional<AudioInfo> currentItem() const override { return item; }
    bool hasPlayer() const override { return player; }
    bool isPlaying() const override { return playing; }
    std::chrono::milliseconds position() const override { return at; }
    std::chrono::milliseconds duration() const override { return length; }
    double speed() const override { return rate; }

    std::optional<AudioInfo> item;
    bool player = true;
    bool playing = false;
    std::chrono::milliseconds at{0};
    std::chrono::milliseconds length{0};
    double rate = 1.0;
};
