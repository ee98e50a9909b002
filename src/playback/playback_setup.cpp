#include "playback/playback_setup.h"

#include "playback/player_manager.h"
#include "store/cache/custom_cache_manager.h"

std::unique_ptr<PlayerManager> createAppPlayerManager()
{
    PlayerManager::Options options;
    // No output back end is built into this version yet: the manager keeps the queue and
    // answers "no player" until one is.
    options.playerFactory
        = [](PlayerType, AudioQueueManager *) { return std::unique_ptr<AudioPlayer>(); };
    options.cleanSongCache = [] { CustomCacheManager::instance().cleanSongCacheDirectory(); };
    return std::make_unique<PlayerManager>(std::move(options));
}
