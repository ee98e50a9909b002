#pragma once

class AudioPlayer;

// The platform audio session the back ends take before they play. Linux has no such session
// (no interruptions, no focus to ask for): the functions keep their contract and answer as a
// session that is always granted.

// Notes the back end's mixing wish and configures the session for music playback.
void configureAudioSession(AudioPlayer &player, bool allowPlayWithOtherApps);
// False without doing anything when playback is not about to start; else the session's answer
// (logged when refused).
bool requestAudioFocus(bool wanted);
// Configures the session when nothing has yet; always true.
bool ensureAudioSession();
