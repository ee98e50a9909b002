#include "playback/playback_setup.h"

#include "playback/mpv/mpv_audio_player.h"
#include "playback/player_manager.h"
#include "playback/queue_persistence.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"

std::unique_ptr<PlayerManager> createAppPlayerManager()
{
    PlayerManager::Options options;
    // This computer plays through mpv; the network renderer has no back end in this version.
    options.playerFactory
        = [](PlayerType type, AudioQueueManager *queue) -> std::unique_ptr<AudioPlayer> {
        if (type != PlayerType::local)
            return nullptr;
        const AppSettings &settings = AppSettings::instance();
        return std::make_unique<MpvAudioPlayer>(queue,
            settings.personalization.allowPlayWithOtherApps, settings.player.volumeFadeInOut,
            MpvAudioPlayer::Options{});
    };
    options.cleanSongCache = [] { CustomCacheManager::instance().cleanSongCacheDirectory(); };
    options.restoreQueue = &QueuePersistence::restore;
    return std::make_unique<PlayerManager>(std::move(options));
}
