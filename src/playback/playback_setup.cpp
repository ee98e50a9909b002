#include "playback/playback_setup.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/dlna/dlna_player.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/player_manager.h"
#include "playback/queue_persistence.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"

std::unique_ptr<PlayerManager> createAppPlayerManager()
{
    PlayerManager::Options options;
    // This computer plays through mpv; a network renderer through the native library's
    // control point (none when the library could not be loaded).
    options.playerFactory = [](PlayerType type, AudioQueueManager *queue,
                                StopTimer *stopTimer) -> std::unique_ptr<AudioPlayer> {
        if (type == PlayerType::dlna) {
            if (!NativeLibrary::isInitialized())
                return nullptr;
            try {
                DlnaPlayer::Options options;
                options.stopTimer = stopTimer;
                return std::make_unique<DlnaPlayer>(
                    queue, createNativeDlnaControl(), std::move(options));
            } catch (...) {
                logError(QStringLiteral("DlnaPlayer"),
                    QStringLiteral("DLNA 初始化失败：") + errorText(std::current_exception()));
                return nullptr;
            }
        }
        const AppSettings &settings = AppSettings::instance();
        MpvAudioPlayer::Options options;
        options.stopTimer = stopTimer;
        return std::make_unique<MpvAudioPlayer>(queue,
            settings.personalization.allowPlayWithOtherApps, settings.player.volumeFadeInOut,
            std::move(options));
    };
    options.cleanSongCache
        = [] { runDetached(nullptr, CustomCacheManager::instance().cleanSongCacheDirectory()); };
    options.restoreQueue = &QueuePersistence::restore;
    return std::make_unique<PlayerManager>(std::move(options));
}
