#pragma once

#include <memory>

class AppSettings;
class CustomCacheManager;
class PlayerManager;

// The app's player manager with its own collaborators (output back ends, the song cache
// clean-up). Its owner makes it the instance `playerManager()` answers; its `init` runs later,
// once. `settings` and `caches` must outlive it.
std::unique_ptr<PlayerManager> createAppPlayerManager(
    AppSettings &settings, CustomCacheManager &caches);
