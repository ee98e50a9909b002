#include "playback/audio_session.h"

#include "core/log/app_logger.h"

void configureAudioSession(AudioPlayer &, bool)
{
    // The flag lives on the back end already (allowPlayWithOtherApps); mixing with other
    // programs is what the sound server does anyway.
}

bool ensureAudioSession()
{
    return true;
}

bool requestAudioFocus(bool wanted)
{
    if (!wanted)
        return false;
    const bool granted = ensureAudioSession();
    if (!granted)
        logWarning(QStringLiteral("MpvAudioPlayer"), QStringLiteral("获取音频焦点失败"));
    return granted;
}
