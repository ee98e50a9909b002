// What a settings page finds in the running app, made for a test: the stores in a folder of
// its own, the theme, a service hub on a hand-moved clock, the router, the dialogs and the
// cache manager, each registered while it lives.
#pragma once

#include "service/music_service_hub.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"

#include <memory>

struct SettingsPageParts
{
    TempDir dir;
    SettingsParts parts{
        dir.filePath(QStringLiteral("preferences.ini")), dir.filePath(QStringLiteral("secrets"))};
    Registered<Theme> theme{nullptr};
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    Registered<MusicServiceHub> hub{timers};
    Registered<Router> router{nullptr};
    Registered<DialogHost> dialogs{nullptr};
    Registered<CustomCacheManager> caches{
        CustomCacheManager::Locations{
            dir.filePath(QStringLiteral("cache")), dir.filePath(QStringLiteral("support"))},
        &Clock::system(), std::make_unique<ManualTimer>()};
};
