/*
 * Builds the player manager by filling its options with callbacks for creating outputs, cleaning
 * the song cache and restoring the queue. Nothing is created or restored here: the manager calls
 * them later, so they hold references to the settings and caches.
 */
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

std::unique_ptr<PlayerManager> createAppPlayerManager(
    AppSettings &settings, CustomCacheManager &caches)
{
    PlayerManager::Options options;
    // This computer plays through mpv; a network renderer through the native library's
    // control point (none when the library could not be loaded).
    options.playerFactory = [&settings](PlayerType type, AudioQueueManager *queue,
                                StopTimer *stopTimer) -> std::unique_ptr<AudioPlayer> {
        if (type == PlayerType::dlna) {
            if (!NativeLibrary::isInitialized())
                return nullptr;
            // A failure to set up the renderer is turned into "no back end": the manager skips a
            // null player and goes on with the others.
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
        MpvAudioPlayer::Options options;
        options.stopTimer = stopTimer;
        // These settings are read when the factory is called, not when the options are put
        // together.
        return std::make_unique<MpvAudioPlayer>(queue,
            settings.personalization.allowPlayWithOtherApps, settings.player.volumeFadeInOut,
            std::move(options));
    };
    // The callback returns nothing to wait on, so the clean-up coroutine runs detached.
    options.cleanSongCache = [&caches] { runDetached(nullptr, caches.cleanSongCacheDirectory()); };
    options.restoreQueue = [&settings](AudioQueueManager *queue) {
        // The task is handed back so that `init` can wait for the restore before it creates the
        // outputs.
        return QueuePersistence::restore(queue, settings);
    };
    return std::make_unique<PlayerManager>(std::move(options));
}
